#include "match/MatchResults.h"

#include "match/GameController.h"
#include "match/ResultPresentation.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {

void MatchResults::Update() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    if (controller->gameStatus != GameController::kStatusFinished) {
        // A replay starts a new match: the next end shows a new result.
        isShown = false;
        return;
    }
    if (isShown) return;
    MatchUi& ui = controller->Ui();
    if (ui.IsActive("PanelVictory")) {
        Show(*controller, true);
    } else if (ui.IsActive("PanelDefeat")) {
        Show(*controller, false);
    }
}

void MatchResults::Show(GameController& controller, bool won) {
    isShown = true;
    isWon = won;
    const std::int32_t k = controller.numberEnemyKilled, d = controller.numberDeath, h = controller.numberHeadShot;
    rewardValue.SetBonus(MatchRewards::MatchBonus(won, k, h, GameMaster::CurrLevelInfo(),
                                                  GameMaster::GetRemoteConfigBonusKill(),
                                                  GameMaster::GetRemoteConfigBonusHeadshot()));
    if (won) {
        starsValue = MatchRewards::VictoryStars(k, d);
        GameMaster::SetUserScore(GameMaster::UserScore() + starsValue.score);
    }
    MatchUi& ui = controller.Ui();
    const std::string suffix = Suffix();
    const std::pair<std::string, const char*> captions[] = {
        {suffix + "Title", won ? "RESULT_VICTORY" : "RESULT_DEFEAT"},
        {"txtEnemyKilled" + suffix + "Caption", "RESULT_KILLS"},
        {"txtHeadShot" + suffix + "Caption", "RESULT_HEADSHOTS"},
        {"txtDeath" + suffix + "Caption", "RESULT_DEATHS"},
        {"btnClose" + suffix + "Label", "RESULT_CLAIM"},
        {"btnCloseX2" + suffix + "Label", "RESULT_CLAIM_X2"},
        {"btnCloseX5" + suffix + "Label", "RESULT_CLAIM_X5"}};
    for (const auto& [name, key] : captions) {
        if (ui.Find(name)) ui.SetText(name, Localize::translate(key));
    }
    ui.SetText("txtEnemyKilled" + suffix, std::to_string(k));
    ui.SetText("txtHeadShot" + suffix, std::to_string(h));
    ui.SetText("txtDeath" + suffix, std::to_string(d));
    for (const std::string& name : {"btnClose" + suffix, "btnCloseX2" + suffix, "btnCloseX5" + suffix})
        ui.SetActive(name, false);
    for (int star = 1; star <= 3; ++star) ui.SetActive("imgStar" + std::to_string(star), false);
    if (!areButtonsBound) {
        areButtonsBound = true;
        for (const char* name : {"btnCloseWin", "btnCloseLose"}) {
            GameObject* object = ui.Find(name);
            if (Button* button = object ? object->GetComponent<Button>() : nullptr)
                button->onClick.AddListener([this] { Close(); });
        }
    }
    StartCoroutine(PlayScript(won));
}

Routine MatchResults::PlayScript(bool won) {
    GameController* controller = GameController::staticScript;
    if (!controller) co_return;
    const MatchRewards::Bonus bonus = rewardValue.bonus();
    const auto steps = won ? ResultPresentation::Victory(starsValue.stars, bonus.exp, bonus.coin, GameMaster::MatchCounter())
                           : ResultPresentation::Defeat(bonus.exp, bonus.coin, GameMaster::MatchCounter());
    const std::string suffix = Suffix();
    double at = 0;
    for (const ResultStep& step : steps) {
        if (step.atSeconds > at) {
            co_await WaitForSeconds(static_cast<float>(step.atSeconds - at));
            at = step.atSeconds;
        }
        controller = GameController::staticScript;
        if (!controller) co_return;
        MatchUi& ui = controller->Ui();
        switch (step.kind) {
            case ResultStep::Kind::ShowStar: ui.SetActive("imgStar" + std::to_string(step.value), true); break;
            case ResultStep::Kind::ShowExp: ui.SetText("txtExp" + suffix, std::to_string(step.value)); break;
            case ResultStep::Kind::ShowCoin: ui.SetText("txtCoin" + suffix, std::to_string(step.value)); break;
            case ResultStep::Kind::ShowButtons: ui.SetActive("btnClose" + suffix, true); break;
        }
    }
}

void MatchResults::Close() {
    const std::optional<MatchRewards::Bonus> paid = rewardValue.PayOnce();
    if (!paid) return;
    GameMaster::PlaySoundClick();
    GameMaster::SetUserCoin(GameMaster::UserCoin() + paid->coin);
    GameMaster::SetUserExp(GameMaster::UserExp() + paid->exp);
    if (GameController* controller = GameController::staticScript) {
        const std::string suffix = Suffix();
        for (const std::string& name : {"btnClose" + suffix, "btnCloseX2" + suffix, "btnCloseX5" + suffix})
            controller->Ui().SetActive(name, false);
    }
}

}  // namespace sf
