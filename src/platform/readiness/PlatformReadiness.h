// The readiness check of the platform services (remote configuration, analytics)
// that start-up waits on: it runs away from the main thread and hands its status
// back through the main-thread queue, once per check. 0 (Available) means ready.
#pragma once

#include <functional>

#include "platform/remote_config/RemoteConfig.h"

namespace sf {

using ReadinessCallback = std::function<void(DependencyStatus)>;

class PlatformReadiness {
public:
    virtual ~PlatformReadiness() = default;
    virtual void CheckAndFixDependencies(ReadinessCallback onChecked) = 0;
};

}  // namespace sf
