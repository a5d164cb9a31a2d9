// Drives the local platform services that live on the engine clock: each frame
// it fires the local notifications that are due and moves the headless ad
// presenter's clock on by the frame's real time. Sits on the hub's object, so
// it runs for the whole run.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class LocalNotifications;
class HeadlessAdPresenter;

class PlatformServicePump : public Component {
public:
    // Either may be null.
    PlatformServicePump(LocalNotifications* notifications, HeadlessAdPresenter* adPresenter)
        : notifications(notifications), adPresenter(adPresenter) {}

    void Update() override;

private:
    LocalNotifications* notifications;
    HeadlessAdPresenter* adPresenter;
    float secondsSinceNotificationCheck = 0;
};

}  // namespace sf
