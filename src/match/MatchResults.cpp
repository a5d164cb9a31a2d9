/*
 * Runs the end of a match as a chain: Update notices the finished match and calls Show once, Show
 * computes the bonus and starts the timed PlayScript, and that script reveals the claim buttons
 * near its end. A claim goes either through Close or through AskRewarded and the ad report in
 * OnShowComplete; both add to the user's coins and experience, then hand over to PayFlying, which
 * leads to ShowNextStep. From there the free-trial panel or the players-met list opens. Both claim
 * paths share rewardValue, which is asked before anything is paid.
 */
#include "match/MatchResults.h"

#include <algorithm>
#include <cstdio>

#include "match/GameController.h"
#include "match/KillFeedback.h"
#include "match/PlayersMetList.h"
#include "match/ReconnectController.h"
#include "match/ResultPresentation.h"
#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "session/DailyMissionEvents.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {

namespace {

// Waiting time per coin, so the next panel opens later the more coins were paid.
constexpr float kCoinSecondsSingle = 0.02f;

// Null when no ads service is registered; each caller tests for that before use.
Ads* RewardedAds() { return Services::Has<Ads>() ? Services::Get<Ads>() : nullptr; }

}  // namespace

// Registers for the ad reports before asking for a video, so the answer already finds its
// listener. When a video is still loaded from earlier, nothing is requested and the retry count is
// left alone.
void MatchResults::Start() {
    if (RewardedAds()) {
        GameMaster::SetRewardedAdsListener(this);
        isListening = true;
    }
    if (!GameMaster::AdRewardIsLoaded()) {
        rewardValue.ResetLoadRetries();
        LoadRewardedVideo();
    }
    LoadFriendLists();
}

void MatchResults::OnDestroy() {
    // Clears the listener slot only if this component filled it; without an ads service at Start
    // it stays untouched.
    if (isListening) GameMaster::SetRewardedAdsListener(nullptr);
    isListening = false;
}

void MatchResults::LoadFriendLists() {
    if (!Services::Has<PlayersMetSocial>()) return;
    PlayersMetSocial* social = Services::Get<PlayersMetSocial>();
    // The answer may come after this component is gone, so the captured ref is tested before a
    // member is touched. An empty answer keeps the list already held.
    social->GetListFriend([self = ref(), this](std::map<std::string, bool> list) {
        if (self && !list.empty()) friendsOfUser = std::move(list);
    });
    social->GetListFriendRequested([self = ref(), this](std::map<std::string, bool> list) {
        if (self && !list.empty()) requestsSent = std::move(list);
    });
}

void MatchResults::LoadRewardedVideo() {
    if (Ads* ads = RewardedAds()) ads->Load(kRewardedPlacement);
}

// Polls the controller's status each frame. isShown lets one finished match produce one result,
// and it is cleared as soon as the status leaves finished.
void MatchResults::Update() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    if (controller->gameStatus != GameController::kStatusFinished) {
        // A replay starts a new match: the next end shows a new result, and what
        // the last one left open goes.
        if (isShown) {
            for (const char* panel : {"PanelFreeTrial", "PanelFriendInRoom", "PanelReloadRewardAds"})
                controller->Ui().SetActive(panel, false);
            // The name must match the one given to Invoke in PayFlying. Without the cancel, a next
            // step still waiting from the last result would open its panel during the new match.
            CancelInvoke("CheckToShowFreeTrailOrFriendList");
        }
        isShown = false;
        return;
    }
    if (isShown) return;
    MatchUi& ui = controller->Ui();
    // The status may be finished while neither panel is open yet; isShown then stays false and the
    // next frame looks again.
    if (ui.IsActive("PanelVictory")) {
        Show(*controller, true);
    } else if (ui.IsActive("PanelDefeat")) {
        Show(*controller, false);
    }
}

void MatchResults::Show(GameController& controller, bool won) {
    isShown = true;
    // Suffix reads isWon, so it has to be set before any widget name is built below.
    isWon = won;
    const std::int32_t k = controller.numberEnemyKilled, d = controller.numberDeath, h = controller.numberHeadShot;
    // The bonus is fixed here but not yet added to the account; that waits for Close or a
    // completed video.
    rewardValue.SetBonus(MatchRewards::MatchBonus(won, k, h, GameMaster::CurrLevelInfo(),
                                                  GameMaster::GetRemoteConfigBonusKill(),
                                                  GameMaster::GetRemoteConfigBonusHeadshot()));
    // A defeat leaves starsValue and the score as they were, and PlayScript reads the stars only
    // for a victory.
    if (won) {
        starsValue = MatchRewards::VictoryStars(k, d);
        GameMaster::SetUserScore(GameMaster::UserScore() + starsValue.score);
    }
    MatchUi& ui = controller.Ui();
    const std::string suffix = Suffix();
    // The suffix lets one table serve both panels: a victory fills "WinTitle" and
    // "txtDeathWinCaption", a defeat "LoseTitle" and "txtDeathLoseCaption".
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
    // Buttons, stars and follow-up panels can still be open from an earlier result, so they all
    // start hidden; the script turns the stars and the claim buttons on at their time.
    for (const std::string& name : {"btnClose" + suffix, "btnCloseX2" + suffix, "btnCloseX5" + suffix})
        ui.SetActive(name, false);
    for (int star = 1; star <= 3; ++star) ui.SetActive("imgStar" + std::to_string(star), false);
    for (const char* panel : {"PanelFreeTrial", "PanelFriendInRoom", "PanelReloadRewardAds"}) ui.SetActive(panel, false);
    BindButtons();
    StartCoroutine(PlayScript(won));
}

void MatchResults::BindButtons() {
    GameController* controller = GameController::staticScript;
    // Replays show the same panels again: the buttons are bound once.
    if (!controller || areButtonsBound) return;
    areButtonsBound = true;
    MatchUi& ui = controller->Ui();
    const std::pair<const char*, void (MatchResults::*)()> buttons[] = {
        {"btnCloseWin", &MatchResults::OnClickCloseWin},
        {"btnCloseLose", &MatchResults::OnClickCloseLose},
        {"btnCloseX2Win", &MatchResults::OnClickCloseX2Win},
        {"btnCloseX5Win", &MatchResults::OnClickCloseX5Win},
        {"btnCloseX2Lose", &MatchResults::OnClickCloseX2Lose},
        {"btnCloseX5Lose", &MatchResults::OnClickCloseX5Lose},
        {"btnEquipFreeTrialGun", &MatchResults::OnClickEquipFreeTrialGun},
        {"btnNoThankFreeTrialGun", &MatchResults::OnClickNoThankFreeTrialGun},
        {"btnCloseReloadRewardAds", &MatchResults::OnClickHideReloadRewardAds},
        {"btnReloadRewardAds", &MatchResults::OnClickReloadRewardAds}};
    for (const auto& [name, action] : buttons) {
        GameObject* object = ui.Find(name);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button) continue;
        // The button belongs to the UI and may outlive this component, so the listener tests the
        // ref before calling the member through this.
        button->onClick.AddListener([self = ref(), this, action] {
            if (self) (this->*action)();
        });
    }
    // These two find the controller at click time and use nothing of this component, so they need
    // no ref test. The replay click does nothing when the controller has no ReconnectController.
    const std::pair<const char*, std::function<void()>> leave[] = {
        {"btnPlayAgain",
         [] {
             GameController* live = GameController::staticScript;
             ReconnectController* reconnect = live ? live->GetComponent<ReconnectController>() : nullptr;
             if (reconnect) reconnect->OnClickReplay();
         }},
        {"btnExitMatch", [] {
             if (GameController* live = GameController::staticScript) live->OnClickExit();
         }}};
    for (const auto& [name, action] : leave) {
        GameObject* object = ui.Find(name);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (button) button->onClick.AddListener(action);
    }
}

// Plays the steps by their absolute times: at holds the time already reached, so only the
// difference is waited for. Steps at 0.5, 0.5 and 1.2 s wait 0.5 s, not at all and 0.7 s. The
// steps must be sorted by time, because one earlier than at runs immediately.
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
        // The match may have gone away during the wait, so the controller is fetched again for
        // each step instead of being kept across the suspension.
        controller = GameController::staticScript;
        if (!controller) co_return;
        MatchUi& ui = controller->Ui();
        switch (step.kind) {
            case ResultStep::Kind::ShowStar: ui.SetActive("imgStar" + std::to_string(step.value), true); break;
            case ResultStep::Kind::ShowExp: ui.SetText("txtExp" + suffix, std::to_string(step.value)); break;
            case ResultStep::Kind::ShowCoin: ui.SetText("txtCoin" + suffix, std::to_string(step.value)); break;
            case ResultStep::Kind::ShowButtons:
                // Paid already (a quick close): nothing more to offer.
                if (rewardValue.IsPaid()) break;
                ui.SetActive("btnClose" + suffix, true);
                // Just one multiple is offered beside the single claim, and the step decides
                // which.
                ui.SetActive((step.isFiveFold ? "btnCloseX5" : "btnCloseX2") + suffix, true);
                break;
        }
    }
}

// PayOnce yields nothing once the bonus is paid, so a second click returns before the sound and
// the payment.
void MatchResults::Close() {
    const std::optional<MatchRewards::Bonus> paid = rewardValue.PayOnce();
    if (!paid) return;
    GameMaster::PlaySoundClick();
    GameMaster::SetUserCoin(GameMaster::UserCoin() + paid->coin);
    GameMaster::SetUserExp(GameMaster::UserExp() + paid->exp);
    if (GameController* controller = GameController::staticScript) {
        const std::string suffix = Suffix();
        // The single payment also ends the offer of a multiple, so the video buttons go with the
        // close button.
        for (const std::string& name : {"btnClose" + suffix, "btnCloseX2" + suffix, "btnCloseX5" + suffix})
            controller->Ui().SetActive(name, false);
    }
    // 100 coins give 100 * 0.02 + 2 = 4 s before the next step. Without coins the wait is 0 and
    // PayFlying moves on at once.
    PayFlying(*paid, paid->coin, paid->coin > 0 ? static_cast<float>(paid->coin) * kCoinSecondsSingle + 2.0f : 0.0f);
}

// Shows a payment but does not make it: the callers have added the coins beforehand, so
// txtUserCoin gets the new total. coinsToFly is passed separately because a video's outcome brings
// its own number of flying coins.
void MatchResults::PayFlying(const MatchRewards::Bonus& paid, std::int32_t coinsToFly, float secondsToNextStep) {
    if (paid.coin > 0) {
        if (GameController* controller = GameController::staticScript) {
            controller->Ui().SetText("txtUserCoin", std::to_string(GameMaster::UserCoin()));
            if (KillFeedback* coins = controller->GetComponent<KillFeedback>()) coins->ShowerBonusCoins(coinsToFly);
        }
    }
    if (secondsToNextStep <= 0) {
        ShowNextStep();
        return;
    }
    Invoke("CheckToShowFreeTrailOrFriendList", secondsToNextStep, [this] { ShowNextStep(); });
}

void MatchResults::AskRewarded(std::int32_t mode, const char* action, bool opensReloadPanel) {
    // The free trial is offered after the bonus has been paid, so it is the one mode let through
    // here.
    if (rewardValue.IsPaid() && mode != RewardedBonus::kFreeTrial) return;
    GameMaster::PlaySoundClick();
    if (action) GameMaster::LogEventAction(action);
    Ads* ads = RewardedAds();
    if (GameMaster::AdRewardIsLoaded() && ads) {
        // Recorded before the video starts, because the completion report names only the
        // placement; the stored mode later tells which claim, or the trial, was watched.
        rewardValue.Request(mode);
        ads->Show(kRewardedPlacement);
    } else if (opensReloadPanel) {
        if (GameController* controller = GameController::staticScript)
            controller->Ui().SetActive("PanelReloadRewardAds", true);
    }
}

void MatchResults::OnClickHideReloadRewardAds() {
    GameMaster::PlaySoundClick();
    if (GameController* controller = GameController::staticScript)
        controller->Ui().SetActive("PanelReloadRewardAds", false);
}

void MatchResults::OnAdLoaded(const std::string& placement) {
    // The flag is kept in GameMaster, not here, which is how Start can find a video loaded earlier
    // and skip the request.
    if (placement == kRewardedPlacement) GameMaster::SetAdRewardIsLoaded(true);
}

// Retries at once, without a delay, for as long as rewardValue allows it. Start resets that count
// when it finds no video loaded.
void MatchResults::OnAdFailedToLoad(const std::string& placement, const std::string& message) {
    if (placement != kRewardedPlacement) return;
    if (!rewardValue.ShouldRetryLoad()) {
        Log("Match: rewarded video load failed (" + message + "); no more retries");
        return;
    }
    LoadRewardedVideo();
}

void MatchResults::OnShowFailure(const std::string& placement, const std::string& message) {
    if (placement != kRewardedPlacement) return;
    Log("Match: rewarded video failed to show: " + message);
    // Ends the pending request in rewardValue; the panels are left as they are.
    rewardValue.OnShowFinished(AdShowResult::Failed);
}

// Turns a finished video into its effect, using the mode stored by AskRewarded. Without an outcome
// it returns before anything is paid or hidden.
void MatchResults::OnShowComplete(const std::string& placement, AdShowCompletion completion) {
    if (placement != kRewardedPlacement) return;
    const std::optional<RewardedBonus::Outcome> outcome = rewardValue.OnShowFinished(
        completion == AdShowCompletion::Completed ? AdShowResult::Completed : AdShowResult::Skipped);
    if (!outcome) return;
    GameController* controller = GameController::staticScript;
    if (outcome->mode == RewardedBonus::kFreeTrial) {
        if (controller) controller->Ui().SetActive("PanelFreeTrial", false);
        // The next life of this scene carries the rifle.
        GameMaster::SetItemIdRifleInUserTmp(freeTrialRifle);
        ShowListFriendInRoom();
        GameMaster::LogEventAction("FREE_TRIAL_INGAME_" + std::to_string(freeTrialRifle));
    } else if (outcome->paid != MatchRewards::Bonus{}) {
        GameMaster::SetUserCoin(GameMaster::UserCoin() + outcome->paid.coin);
        GameMaster::SetUserExp(GameMaster::UserExp() + outcome->paid.exp);
        if (controller) {
            const std::string suffix = Suffix();
            // The script showed only one of the two multiples, so the mode tells which button to
            // hide along with the single close.
            const bool isFive = outcome->mode == RewardedBonus::kFiveWin || outcome->mode == RewardedBonus::kFiveLose;
            controller->Ui().SetActive("btnClose" + suffix, false);
            controller->Ui().SetActive((isFive ? "btnCloseX5" : "btnCloseX2") + suffix, false);
        }
        PayFlying(outcome->paid, outcome->coinsToFly, outcome->secondsToNextStep);
    }
    // The video is used up, so the flag is cleared before the next load. In the other order, a
    // load reported at once would have its flag wiped.
    GameMaster::SetAdRewardIsLoaded(false);
    LoadRewardedVideo();
}

void MatchResults::ShowNextStep() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    // Both counters are passed by reference: an offer resets the controller's battle count and
    // raises freeTrialsShown. The distribution includes both ends, hence count - 1; count is at
    // least 1 here, since no draw is made without candidates.
    const auto offer = MatchRewards::NextFreeTrialOffer(
        controller->numberBattleCount, freeTrialsShown, [](std::int32_t itemId) { return GameMaster::CheckItemHave(itemId); },
        [this](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); });
    if (offer) {
        ShowFreeTrial(*offer);
        return;
    }
    ShowListFriendInRoom();
}

void MatchResults::ShowFreeTrial(std::int32_t itemId) {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    // Kept for OnShowComplete, which hands out this rifle once the trial video has been watched.
    freeTrialRifle = itemId;
    MatchUi& ui = controller->Ui();
    ui.SetActive("PanelVictory", false);
    ui.SetActive("PanelDefeat", false);
    char digits[16];
    // Pads the id to four digits: 1108 becomes "Gun_Icons/Gun_1108", while 7 would become
    // "Gun_Icons/Gun_0007".
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(itemId));
    if (GameObject* icon = ui.Find("imgFreeTrialGun")) {
        if (Image* image = icon->GetComponent<Image>()) image->sprite = std::string("Gun_Icons/Gun_") + digits;
    }
    const Item item = GameMaster::GetItemInfo(itemId, 1);
    ui.SetText("txtFreeTrialGunName", item.Name);
    ui.SetText("txtFreeTrialDamage", std::to_string(item.Damage));
    ui.SetText("txtFreeTrialAccuracy", std::to_string(item.Accuracy));
    ui.SetText("txtFreeTrialCapacity", std::to_string(item.Capacity));
    ui.SetText("txtFreeTrialFireRate", std::to_string(item.FireRate));
    ui.SetActive("PanelFreeTrial", true);
}

// Passes no action to log; the trial's event is logged in OnShowComplete, after the video, with
// the rifle id.
void MatchResults::OnClickEquipFreeTrialGun() { AskRewarded(RewardedBonus::kFreeTrial, nullptr, true); }

void MatchResults::OnClickNoThankFreeTrialGun() {
    if (GameController* controller = GameController::staticScript) controller->Ui().SetActive("PanelFreeTrial", false);
    ShowListFriendInRoom();
}

// The last stop after a payment, reached when there is no offer, when the offer is declined, or
// after the trial video.
void MatchResults::ShowListFriendInRoom() {
    GameController* controller = GameController::staticScript;
    if (!controller) return;
    GameMaster::PlaySoundClick();
    MatchUi& ui = controller->Ui();
    ui.SetActive("PanelVictory", false);
    ui.SetActive("PanelDefeat", false);
    // friendsOfUser and requestsSent are still empty if the social service has not answered
    // LoadFriendLists by now.
    const std::vector<PlayersMet::Entry> entries =
        PlayersMet::Relations(controller->listFriendIdInRoom, GameMaster::UserId(), friendsOfUser, requestsSent);
    const bool metFriend = std::any_of(entries.begin(), entries.end(),
                                       [](const PlayersMet::Entry& entry) { return entry.relation == PlayersMet::kFriend; });
    // One friend is enough, and the mission hears of it once per listing however many friends were
    // in the room.
    if (metFriend) DailyMissionEvents::PlayedWithFriend();
    ui.SetActive("PanelFriendInRoom", true);
    if (GameObject* panel = ui.Find("PanelFriendInRoom")) {
        // The list component is added at the first showing and reused when a later match opens the
        // panel again.
        PlayersMetList* list = panel->GetComponent<PlayersMetList>();
        if (!list) list = panel->AddComponent<PlayersMetList>();
        list->Show(entries);
    }
    GameMaster::CountAdOccasion();
}

}  // namespace sf
