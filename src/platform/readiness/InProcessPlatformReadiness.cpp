/*
 * Answers readiness checks from a settable status, either posted at once or stored until released.
 * The status is copied when the answer is posted, so a later SetStatus does not change it.
 */
#include "platform/readiness/InProcessPlatformReadiness.h"

namespace sf {

InProcessPlatformReadiness::InProcessPlatformReadiness(PostToMainThread postToMainThread)
    : postToMainThread(std::move(postToMainThread)) {}

void InProcessPlatformReadiness::CheckAndFixDependencies(ReadinessCallback onChecked) {
    ++checkCount;
    if (isHeld) {
        held.push_back(std::move(onChecked));
        return;
    }
    postToMainThread([onChecked = std::move(onChecked), answer = status] { onChecked(answer); });
}

void InProcessPlatformReadiness::ReleaseHeld() {
    std::vector<ReadinessCallback> waiting;
    // Emptied before posting, so a check made from a callback cannot alter the list being walked.
    // Holding stays on afterwards.
    waiting.swap(held);
    for (ReadinessCallback& onChecked : waiting) {
        postToMainThread([onChecked = std::move(onChecked), answer = status] { onChecked(answer); });
    }
}

}  // namespace sf
