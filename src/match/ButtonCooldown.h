// The cooldown of the grenade and restore-HP buttons: on use the fill drops to
// 0, its background to 1 and the button is disabled; every 0.2 s the elapsed
// time grows by 0.2 and the fill shows elapsed / cooldown (the background the
// rest); at 1 the button is enabled again. A cooldown of 0 or less never locks.
#pragma once

namespace sf {

class ButtonCooldown {
public:
    static constexpr float kTickSeconds = 0.2f;

    void SetCooldownTime(float seconds) { cooldownTime = seconds; }
    float CooldownTime() const { return cooldownTime; }

    void Start();
    // Advances by the frame time; true when the display changed.
    bool Update(float deltaTime);
    // The end of the match stops it where it is.
    void Stop() { isRunning = false; }

    bool IsReady() const { return !isRunning; }
    float Fill() const { return fill; }
    float BackgroundFill() const { return 1 - fill; }
    bool IsRunning() const { return isRunning; }

private:
    float cooldownTime = 0;
    int ticks = 0;
    float sinceTick = 0;
    float fill = 1;
    bool isRunning = false;
};

}  // namespace sf
