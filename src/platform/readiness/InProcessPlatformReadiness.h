// A readiness check for tests: answers the status the test sets, through the
// main-thread queue; or, while held, keeps every check waiting until the test
// releases them (services that are slow or never get ready).
#pragma once

#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/readiness/PlatformReadiness.h"

namespace sf {

class InProcessPlatformReadiness : public PlatformReadiness {
public:
    explicit InProcessPlatformReadiness(PostToMainThread postToMainThread);

    void CheckAndFixDependencies(ReadinessCallback onChecked) override;

    void SetStatus(DependencyStatus value) { status = value; }
    void SetHeld(bool isHeldValue) { isHeld = isHeldValue; }
    // Answers every waiting check with the current status.
    void ReleaseHeld();
    int CheckCount() const { return checkCount; }

private:
    const PostToMainThread postToMainThread;
    DependencyStatus status = DependencyStatus::Available;
    bool isHeld = false;
    int checkCount = 0;
    std::vector<ReadinessCallback> held;
};

}  // namespace sf
