// The player's inventory: owned items (id -> level), rewarded-video unlock counters,
// free-trial days and running free-trial marks, each persisted as an id map under
// its key and written at once on every change (except AddItemToListUserItemNotSave).
// Buying and upgrading pay and store in one batch of the checked store: the coins
// and the item change together or not at all. Owned levels are never lowered by an
// addition.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "session/CheckedPrefs.h"
#include "session/IdMap.h"
#include "session/ItemCatalogue.h"

namespace sf {

// The two skins drawn for a profile that has no owned-item list yet.
struct StarterSkins {
    std::int32_t policer = 0;
    std::int32_t gangter = 0;
};

enum class PurchaseResult {
    Done,
    NotEnoughCoin,
    AlreadyOwned,  // buying an owned item
    NotOwned,      // upgrading an item that is not owned
    AtLastLevel,   // the owned level is not below its record's NextLevel
    UnknownItem,   // no level-1 record in the catalogue
    StoreFailed,   // nothing was paid or stored
};

class Inventory {
public:
    // A rifle is any item below this id.
    static constexpr std::int32_t kFirstNonRifleId = 1200;
    // A trial day recorded less than this many seconds before today's start blocks a trial.
    static constexpr std::int64_t kTrialDayMargin = 100;

    Inventory(CheckedPrefs& prefs, const ItemCatalogue& catalogue,
              std::uint32_t seed = std::random_device{}());

    // Builds the owned map from "list_user_item". When none is stored, draws a police
    // skin from 3101..3108 and a gangster skin from 3201..3208 and stores them in the
    // two skin slots together with the starter list; the drawn skins are returned so
    // the hub can take them into its slot properties.
    std::optional<StarterSkins> LoadListUserItem();
    bool SaveListUserItem() const;
    bool CallSaveListUserItem() const { return SaveListUserItem(); }
    // Absent: added at itemNum; present at 0 or less: set to itemNum; owned: unchanged.
    void AddItemToListUserItem(std::int32_t itemId, std::int32_t itemNum);
    void AddItemToListUserItemNotSave(std::int32_t itemId, std::int32_t itemNum);
    void UpgradeLevelItem(std::int32_t itemId, std::int32_t level);
    bool CheckItemHave(std::int32_t itemId) const;
    // The stored level when present, else 1.
    std::int32_t CheckItemLevel(std::int32_t itemId) const;
    // The owned rifle with the highest Damage at its owned level (earlier wins a tie); 0 when none.
    std::int32_t FindBestRifle() const;
    const IdMap& ListItemUser() const { return listItemUser; }
    // Empties the owned map and reads it again (after an account is restored).
    std::optional<StarterSkins> ReloadListUserItem();

    // Buys the item at level 1 for its level-1 Price out of `userCoin`, also ending a
    // running trial of it; `userCoin` changes only when the store took the purchase.
    PurchaseResult BuyItem(std::int32_t itemId, std::int32_t& userCoin);
    // Pays the owned level's PriceUpgrade and moves the item to that record's NextLevel.
    PurchaseResult UpgradeItem(std::int32_t itemId, std::int32_t& userCoin);

    void LoadListItemUnlockByAds();
    // Adds one watched video (the first makes the count 1) and saves.
    void IncreaseUnlockByAds(std::int32_t itemId);
    std::int32_t GetCountUnlockByAds(std::int32_t itemId) const;

    void LoadListItemFreeTrial();
    void SetTimeItemFreeTrial(std::int32_t itemId, std::int64_t timeAt);
    // The day start (seconds) of the item's last free trial; 0 when never given.
    std::int64_t GetTimeItemFreeTrial(std::int32_t itemId) const;

    void LoadListItemFreeTrialUnlock();
    void SetItemFreeTrialUnlock(std::int32_t itemId);
    std::int32_t GetItemFreeTrialUnlock(std::int32_t itemId) const;
    void RemoveItemFreeTrialUnlock(std::int32_t itemId);

    // One trial per rifle per day: the item offers trials (HaveTrial above 0) and its
    // last trial day lies before `todayStart` (less the margin).
    bool IsFreeTrialAvailable(std::int32_t itemId, std::int64_t todayStart) const;
    // Records today as the trial day and sets the running mark, in one batch.
    bool StartFreeTrial(std::int32_t itemId, std::int64_t todayStart);
    // A match ended or was left with `rifleInUse` in the rifle slot: when that rifle is
    // on trial its mark is removed and the best owned rifle is returned when it differs
    // from the slot (the hub puts it in the rifle slot and the match rifle).
    std::optional<std::int32_t> EndFreeTrialOfRifle(std::int32_t rifleInUse);

private:
    void Add(std::int32_t itemId, std::int32_t itemNum);
    bool SaveMap(const IdMap& map, std::string_view key) const;

    CheckedPrefs& prefs;
    const ItemCatalogue& catalogue;
    std::mt19937 random;
    IdMap listItemUser;
    IdMap listItemUnlockByAds;
    IdMap listItemFreeTrial;
    IdMap listItemFreeTrialUnlock;
};

}  // namespace sf
