// What the local player sees of a kill it made: the enemy-death sound, the
// victim's name rising from its head for 2.5 s, and the kill coin flying from
// the head to the coin counter, where it pays one coin (with the hit-coin
// sound and the icon's pulse) the moment it arrives. Positions are canvas units
// of the HUD's canvas, which are the reference units the coin's flight uses.
#pragma once

#include <string>
#include <vector>

#include "match/FlyingCoin.h"
#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace sf {

class AudioSource;
class Canvas;

class KillFeedback : public Component {
public:
    static constexpr float kLabelSeconds = 2.5f;
    static constexpr float kCoinSize = 40;

    void Awake() override;
    void Update() override;

    // ShowEnemyDieEff: a kill of this device's player, seen at the victim's head.
    void Show(Vector3 headPosition, const std::string& victimName);
    // IncreaseUserCoinEff: a kill coin reached the counter.
    void IncreaseUserCoinEff();

    std::size_t CoinsInFlight() const { return coins.size(); }
    std::size_t LabelsShown() const { return labels.size(); }

private:
    struct Coin {
        FlyingCoin flight;
        ObjectRef<GameObject> widget;
    };
    struct KillLabel {
        Vector3 world;
        float upSpeed = 0;
        float scale = 1;
        float age = 0;
        ObjectRef<GameObject> widget;
    };
    Canvas* HudCanvas() const;
    Routine PulseCoinIcon();

    AudioSource* sound = nullptr;
    std::vector<Coin> coins;
    std::vector<KillLabel> labels;
};

}  // namespace sf
