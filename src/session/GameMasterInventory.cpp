// The hub's catalogue, inventory, progression, remote value and interstitial
// operations (see GameMaster.h): thin forwards to the types that hold the rules.
#include "platform/ads/Ads.h"
#include "platform/analytics/Analytics.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/leaderboard/Leaderboard.h"
#include "session/FirebaseRemoteConfig.h"
#include "session/GameMaster.h"
#include "session/ItemDataReader.h"
#include "session/LevelInfoTable.h"

namespace sf {
namespace {

// Asks Has before Get, so a type that is not registered gives null. The result is not kept, so
// each caller sees what is registered at the moment of its call and must itself be ready for null.
template <class T>
T* FindService() {
    return Services::Has<T>() ? Services::Get<T>() : nullptr;
}

// Reads the static pointer anew on each use, so the getters below follow the component as it
// appears or goes away. Null means no component, and each getter then picks its own fallback.
FirebaseRemoteConfig* RemoteValues() { return FirebaseRemoteConfig::staticInstance; }

}  // namespace

// Fills listItemInfo from one of two sources, with the running engine taking precedence over the
// data folder. Each path assigns a whole catalogue, so a reload replaces the earlier one instead
// of adding to it.
void GameMaster::LoadItemInfo() {
    GameMaster* hub = LiveHub("LoadItemInfo");
    if (hub == nullptr) return;
    // The running engine's resources, or the source data folder for tools and tests.
    if (const Engine* engine = Engine::Current()) {
        const std::optional<std::string> text = engine->resources().LoadText(kItemDataResource);
        if (!text) {
            LogError("Item catalogue " + std::string(kItemDataResource) +
                     " is unreadable; the catalogue is empty");
            // An unreadable resource also clears a catalogue loaded earlier, so lookups after a
            // failed reload do not go on answering from old data.
            hub->listItemInfo = ItemCatalogue();
            return;
        }
        hub->listItemInfo = ParseItemInfo(*text, kItemDataResource);
        return;
    }
    // The sf:: is needed: inside this member the plain name finds GameMaster::LoadItemInfo, which
    // takes no argument and hides the free function.
    hub->listItemInfo = sf::LoadItemInfo(DefaultItemDataFile());
}

Item GameMaster::GetItemInfo(std::int32_t id, std::int32_t level) {
    const GameMaster* hub = LiveHub("GetItemInfo");
    return hub != nullptr ? hub->listItemInfo.GetItemInfo(id, level) : Item{};
}

bool GameMaster::CheckItemExistedInDb(std::int32_t id) {
    const GameMaster* hub = LiveHub("CheckItemExistedInDb");
    return hub != nullptr && hub->listItemInfo.CheckItemExistedInDb(id);
}

const ItemCatalogue& GameMaster::ListItemInfo() {
    // The function returns a reference, so the answer without a hub needs an object that outlives
    // the call.
    static const ItemCatalogue empty;
    const GameMaster* hub = LiveHub("ListItemInfo");
    return hub != nullptr ? hub->listItemInfo : empty;
}

void GameMaster::LoadListUserItem() {
    GameMaster* hub = LiveHub("LoadListUserItem");
    if (hub == nullptr) return;
    // The inventory stored the drawn skins with the list; the hub takes them in memory.
    if (const std::optional<StarterSkins> skins = hub->inventory.LoadListUserItem()) {
        // Only the fields are set here; SetItemIdPolicerInUser and SetItemIdGangterInUser would
        // write the store a second time. When no skins come back, both ids keep their values.
        hub->itemIdPolicerInUser = skins->policer;
        hub->itemIdGangterInUser = skins->gangter;
    }
}

void GameMaster::SaveListUserItem() {
    if (GameMaster* hub = LiveHub("SaveListUserItem")) hub->inventory.SaveListUserItem();
}

void GameMaster::CallSaveListUserItem() {
    if (GameMaster* hub = LiveHub("CallSaveListUserItem")) hub->inventory.CallSaveListUserItem();
}

void GameMaster::AddItemToListUserItem(std::int32_t itemId, std::int32_t itemNum) {
    if (GameMaster* hub = LiveHub("AddItemToListUserItem"))
        hub->inventory.AddItemToListUserItem(itemId, itemNum);
}

void GameMaster::AddItemToListUserItemNotSave(std::int32_t itemId, std::int32_t itemNum) {
    if (GameMaster* hub = LiveHub("AddItemToListUserItemNotSave")) {
        hub->inventory.AddItemToListUserItemNotSave(itemId, itemNum);
    }
}

void GameMaster::UpgradeLevelItem(std::int32_t itemId, std::int32_t level) {
    if (GameMaster* hub = LiveHub("UpgradeLevelItem")) hub->inventory.UpgradeLevelItem(itemId, level);
}

bool GameMaster::CheckItemHave(std::int32_t itemId) {
    const GameMaster* hub = LiveHub("CheckItemHave");
    return hub != nullptr && hub->inventory.CheckItemHave(itemId);
}

// The answer without a hub is level 1, where GetCountUnlockByAds and FindBestRifle fall back to 0.
// A result of 1 therefore does not prove that the item is owned; CheckItemHave answers that.
std::int32_t GameMaster::CheckItemLevel(std::int32_t itemId) {
    const GameMaster* hub = LiveHub("CheckItemLevel");
    return hub != nullptr ? hub->inventory.CheckItemLevel(itemId) : 1;
}

std::int32_t GameMaster::FindBestRifle() {
    const GameMaster* hub = LiveHub("FindBestRifle");
    return hub != nullptr ? hub->inventory.FindBestRifle() : 0;
}

const IdMap& GameMaster::ListItemUser() {
    static const IdMap empty;
    const GameMaster* hub = LiveHub("ListItemUser");
    return hub != nullptr ? hub->inventory.ListItemUser() : empty;
}

void GameMaster::LoadListItemUnlockByAds() {
    if (GameMaster* hub = LiveHub("LoadListItemUnlockByAds")) hub->inventory.LoadListItemUnlockByAds();
}

void GameMaster::IncreaseUnlockByAds(std::int32_t itemId) {
    if (GameMaster* hub = LiveHub("IncreaseUnlockByAds")) hub->inventory.IncreaseUnlockByAds(itemId);
}

std::int32_t GameMaster::GetCountUnlockByAds(std::int32_t itemId) {
    const GameMaster* hub = LiveHub("GetCountUnlockByAds");
    return hub != nullptr ? hub->inventory.GetCountUnlockByAds(itemId) : 0;
}

void GameMaster::LoadListItemFreeTrial() {
    if (GameMaster* hub = LiveHub("LoadListItemFreeTrial")) hub->inventory.LoadListItemFreeTrial();
}

void GameMaster::SetTimeItemFreeTrial(std::int32_t itemId, std::int64_t timeAt) {
    if (GameMaster* hub = LiveHub("SetTimeItemFreeTrial"))
        hub->inventory.SetTimeItemFreeTrial(itemId, timeAt);
}

std::int64_t GameMaster::GetTimeItemFreeTrial(std::int32_t itemId) {
    const GameMaster* hub = LiveHub("GetTimeItemFreeTrial");
    return hub != nullptr ? hub->inventory.GetTimeItemFreeTrial(itemId) : 0;
}

void GameMaster::LoadListItemFreeTrialUnlock() {
    if (GameMaster* hub = LiveHub("LoadListItemFreeTrialUnlock"))
        hub->inventory.LoadListItemFreeTrialUnlock();
}

void GameMaster::SetItemFreeTrialUnlock(std::int32_t itemId) {
    if (GameMaster* hub = LiveHub("SetItemFreeTrialUnlock")) hub->inventory.SetItemFreeTrialUnlock(itemId);
}

std::int32_t GameMaster::GetItemFreeTrialUnlock(std::int32_t itemId) {
    const GameMaster* hub = LiveHub("GetItemFreeTrialUnlock");
    return hub != nullptr ? hub->inventory.GetItemFreeTrialUnlock(itemId) : 0;
}

void GameMaster::RemoveItemFreeTrialUnlock(std::int32_t itemId) {
    if (GameMaster* hub = LiveHub("RemoveItemFreeTrialUnlock"))
        hub->inventory.RemoveItemFreeTrialUnlock(itemId);
}

// The inventory applies the purchase rules, and the hub's part is to hand over its userCoin field.
// A missing hub is reported as StoreFailed, so a caller cannot tell it from the same result coming
// from the inventory.
PurchaseResult GameMaster::BuyItem(std::int32_t itemId) {
    GameMaster* hub = LiveHub("BuyItem");
    return hub != nullptr ? hub->inventory.BuyItem(itemId, hub->userCoin) : PurchaseResult::StoreFailed;
}

PurchaseResult GameMaster::UpgradeItem(std::int32_t itemId) {
    GameMaster* hub = LiveHub("UpgradeItem");
    return hub != nullptr ? hub->inventory.UpgradeItem(itemId, hub->userCoin) : PurchaseResult::StoreFailed;
}

bool GameMaster::IsFreeTrialAvailable(std::int32_t itemId, std::int64_t todayStart) {
    const GameMaster* hub = LiveHub("IsFreeTrialAvailable");
    return hub != nullptr && hub->inventory.IsFreeTrialAvailable(itemId, todayStart);
}

bool GameMaster::StartFreeTrial(std::int32_t itemId, std::int64_t todayStart) {
    GameMaster* hub = LiveHub("StartFreeTrial");
    return hub != nullptr && hub->inventory.StartFreeTrial(itemId, todayStart);
}

// Passes the rifle in use to the inventory, which answers with a replacement id or with nothing.
// Nothing leaves both the persisted id and the temporary one alone. With an answer of 12, for
// example, SetItemIdRifleInUser puts 12 in memory and in the store, and itemIdRifleInUserTmp
// becomes 12 as well, in memory only.
void GameMaster::EndFreeTrialOfRifleInUse() {
    GameMaster* hub = LiveHub("EndFreeTrialOfRifleInUse");
    if (hub == nullptr) return;
    if (const std::optional<std::int32_t> best = hub->inventory.EndFreeTrialOfRifle(hub->itemIdRifleInUser)) {
        SetItemIdRifleInUser(*best);
        hub->itemIdRifleInUserTmp = *best;
    }
}

bool GameMaster::CheckLevelUp() {
    GameMaster* hub = LiveHub("CheckLevelUp");
    if (hub == nullptr) return false;
    if (hub->levelTable == nullptr) {
        LogError("GameMaster.CheckLevelUp: no level table");
        return false;
    }
    return Progression::CheckLevelUp(hub->prefs, *hub->levelTable,
                                     {hub->userLevel, hub->userExp, hub->userCoin, hub->currLevelInfo});
}

// Without a hub or a table the level asked for is still copied into the answer: GetLevelInfo(7)
// then returns a default LevelInfo with Level set to 7. The other fields are only defaults in that
// case.
LevelInfo GameMaster::GetLevelInfo(std::int32_t level) {
    const GameMaster* hub = LiveHub("GetLevelInfo");
    if (hub == nullptr || hub->levelTable == nullptr) {
        LevelInfo defaults;
        defaults.Level = level;
        return defaults;
    }
    return hub->levelTable->GetLevelInfo(level);
}

void GameMaster::SetRewardedAdsListener(AdsListener* listener) {
    GameMaster* hub = LiveHub("SetRewardedAdsListener");
    if (hub == nullptr) return;
    // A listener can be attached only after InitializeAds; one passed earlier is dropped, not kept
    // for later. Clearing with null before that point is silent, because there is nothing to
    // detach.
    if (!hub->interstitialAds) {
        if (listener != nullptr) LogError("GameMaster.SetRewardedAdsListener: ads not initialised");
        return;
    }
    hub->interstitialAds->SetOtherPlacementListener(listener);
}

void GameMaster::SetLeaderboardIds(LeaderboardIds ids) {
    if (GameMaster* hub = LiveHub("SetLeaderboardIds")) hub->leaderboardIds = std::move(ids);
}

void GameMaster::UpdateBestScore(std::int32_t newScore) {
    if (const GameMaster* hub = LiveHub("UpdateBestScore")) {
        // Progression is built for this one call, so it uses the leaderboard service registered
        // now and the ids last given to SetLeaderboardIds. Those ids must be set before scores are
        // reported. The service pointer may be null.
        Progression(FindService<Leaderboard>(), hub->leaderboardIds).UpdateBestScore(newScore);
    }
}

void GameMaster::UpdateTopLevel(std::int32_t newLevel) {
    if (const GameMaster* hub = LiveHub("UpdateTopLevel")) {
        Progression(FindService<Leaderboard>(), hub->leaderboardIds).UpdateTopLevel(newLevel);
    }
}

void GameMaster::ShowLeaderBoard() {
    if (const GameMaster* hub = LiveHub("ShowLeaderBoard")) {
        Progression(FindService<Leaderboard>(), hub->leaderboardIds).ShowLeaderBoard();
    }
}

// Without the wrapper component every read is its not-ready value.
std::int32_t GameMaster::GetRemoteConfigBonusKill() {
    return RemoteValues() ? RemoteValues()->GetBonusCoinKill() : 1;
}

std::int32_t GameMaster::GetRemoteConfigBonusHeadshot() {
    return RemoteValues() ? RemoteValues()->GetBonusCoinHeadshot() : 1;
}

std::int32_t GameMaster::GetRemoteConfigForceUpdateVersion() {
    return RemoteValues() ? RemoteValues()->GetForceUpdateVersion() : 0;
}

std::int32_t GameMaster::GetRemoteConfigNoticeUpdateVersion() {
    return RemoteValues() ? RemoteValues()->GetNoticeUpdateVersion() : 0;
}

std::int32_t GameMaster::GetTimeOfBattle() {
    return RemoteValues() ? RemoteValues()->GetTimeOfBattle() : 215;
}

std::int32_t GameMaster::GetEnableSendLocalPush() {
    return RemoteValues() ? RemoteValues()->GetEnableSendLocalPush() : 1;
}

std::int32_t GameMaster::GetRemoteConfigGetShowFullAdsAfterCount() {
    return RemoteValues() ? RemoteValues()->GetShowFullAdsAfterCount() : 0;
}

void GameMaster::RefreshRemoteConfig() {
    if (RemoteValues()) RemoteValues()->FetchData();
}

void GameMaster::InitializeAds(const std::string& gameId) {
    GameMaster* hub = LiveHub("InitializeAds");
    if (hub == nullptr) return;
    // The three callbacks capture no hub pointer; they go through the static accessors, which look
    // up the hub or the remote values each time. The counter therefore stays in the hub, where
    // SetShowAdsCounter also persists it, and remote values that arrive later are picked up. The
    // service pointers, by contrast, are looked up once, here. A second call replaces the object,
    // and a listener set on the old one is not carried over by this code.
    hub->interstitialAds = std::make_unique<InterstitialAds>(
        FindService<Ads>(), FindService<Analytics>(),
        InterstitialPacingValues{[] { return ShowAdsCounter(); },
                                 [](std::int32_t value) { SetShowAdsCounter(value); },
                                 [] { return GetRemoteConfigGetShowFullAdsAfterCount(); }});
    hub->interstitialAds->InitializeAds(gameId);
}

void GameMaster::LoadInterstitialAd() {
    GameMaster* hub = LiveHub("LoadInterstitialAd");
    if (hub == nullptr) return;
    // The object exists only after InitializeAds, so a load requested too early is logged and
    // dropped, not queued.
    if (!hub->interstitialAds) {
        LogError("GameMaster.LoadInterstitialAd: ads were not initialised");
        return;
    }
    hub->interstitialAds->LoadInterstitialAd();
}

void GameMaster::ShowInterstitialAd() {
    GameMaster* hub = LiveHub("ShowInterstitialAd");
    if (hub == nullptr) return;
    if (!hub->interstitialAds) {
        LogError("GameMaster.ShowInterstitialAd: ads were not initialised");
        return;
    }
    hub->interstitialAds->ShowInterstitialAd();
}

void GameMaster::CountAdOccasion() {
    GameMaster* hub = LiveHub("CountAdOccasion");
    if (hub == nullptr) return;
    if (!hub->interstitialAds) {
        LogError("GameMaster.CountAdOccasion: ads were not initialised");
        return;
    }
    hub->interstitialAds->CountAdOccasion();
}

void GameMaster::ShowBanner() {
    // The banner goes straight to the ads service and uses neither the hub nor interstitialAds, so
    // the checks in ShowInterstitialAd do not apply here.
    if (Ads* ads = FindService<Ads>()) {
        ads->ShowBanner(std::string(adBannerUnitId));
    } else {
        LogError("GameMaster.ShowBanner: no ads service");
    }
}

void GameMaster::HideBanner() {
    // Without a service there is no banner to hide, so unlike ShowBanner this stays silent.
    if (Ads* ads = FindService<Ads>()) ads->HideBanner();
}

}  // namespace sf
