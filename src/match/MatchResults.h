// The end of an online match of mode 1 or 2 as the player sees it: once the
// controller has finished the match and opened the victory or defeat panel,
// the bonus and the star score are computed (the score is added at once), the
// panel plays its script, and the close button pays the bonus once. The
// multiplied payment is RewardedBonus's; its buttons stay hidden until
// rewarded completions reach the match.
#pragma once

#include <cstdint>

#include "match/RewardedBonus.h"
#include "platform/engine/Component.h"

namespace sf {

class GameController;

class MatchResults : public Component {
public:
    void Update() override;

    void OnClickCloseWin() { Close(); }
    void OnClickCloseLose() { Close(); }

    const RewardedBonus& reward() const { return rewardValue; }
    MatchRewards::StarScore stars() const { return starsValue; }
    bool IsShown() const { return isShown; }

private:
    void Show(GameController& controller, bool isWon);
    void Close();
    Routine PlayScript(bool isWon);
    std::string Suffix() const { return isWon ? "Win" : "Lose"; }

    RewardedBonus rewardValue;
    MatchRewards::StarScore starsValue;
    bool isShown = false;
    bool isWon = false;
    bool areButtonsBound = false;
};

}  // namespace sf
