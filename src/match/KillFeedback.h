// What the local player sees of a kill it made: the enemy-death sound, the
// victim's name rising from its head for 2.5 s, and the kill coin flying from
// the head to the coin counter, where it pays one coin (with the hit-coin
// sound and the icon's pulse) the moment it arrives. It also showers a paid
// match bonus over the result panel: the earn-coin sound and one coin a frame
// from around the middle down past the bottom edge, paying nothing on arrival.
// Positions are canvas units, the reference units the coin's flight uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "match/FlyingCoin.h"
#include "base/Math.h"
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
    // The coins of a paid bonus, shown only (the bonus is paid already).
    void ShowerBonusCoins(std::int32_t count);

    std::size_t CoinsInFlight() const { return coins.size(); }
    std::size_t BonusCoinsInFlight() const { return bonusCoins.size() + static_cast<std::size_t>(bonusCoinsToStart); }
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
    Canvas* CanvasNamed(const char* name) const;
    void StartBonusCoin();
    Routine PulseCoinIcon();

    AudioSource* sound = nullptr;
    std::vector<Coin> coins;
    std::vector<KillLabel> labels;
    std::vector<Coin> bonusCoins;
    std::int32_t bonusCoinsToStart = 0;
};

}  // namespace sf
