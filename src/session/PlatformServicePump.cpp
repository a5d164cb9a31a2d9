#include "session/PlatformServicePump.h"

#include "platform/ads/HeadlessAdPresenter.h"
#include "platform/engine/Engine.h"
#include "platform/notifications/LocalNotifications.h"

namespace sf {
namespace {

// Reminders are due to the second; looking once a second spares a clock read per frame.
constexpr float kNotificationCheckSeconds = 1.0f;

}  // namespace

void PlatformServicePump::Update() {
    const float delta = engine().time().unscaledDeltaTime;
    if (adPresenter != nullptr) adPresenter->Advance(delta);
    secondsSinceNotificationCheck += delta;
    if (notifications != nullptr && secondsSinceNotificationCheck >= kNotificationCheckSeconds) {
        secondsSinceNotificationCheck = 0;
        notifications->FireDue();
    }
}

}  // namespace sf
