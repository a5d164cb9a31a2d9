// Stored form of the four maps: id ":" value pairs joined by "," in the order the
// ids were first added ("1101:1,1201:1,3104:1"); trial days are 64-bit decimals.
#include "session/Inventory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/Log.h"
#include "session/ProfileKeys.h"

namespace sf {
namespace {

// Ends in a comma because LoadListUserItem appends the two drawn skins directly.
constexpr std::string_view kStarterWeapons = "1101:1,1201:1,1301:1,1401:1,2101:1,";

// Saturates instead of wrapping, since the maps hold 64-bit values: 3000000000 becomes 2147483647,
// not a negative level.
std::int32_t ToLevel(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Both references are kept, so the store and the catalogue must outlive the inventory. A fixed
// seed makes the starter draw repeatable.
Inventory::Inventory(CheckedPrefs& prefs, const ItemCatalogue& catalogue, std::uint32_t seed)
    : prefs(prefs), catalogue(catalogue), random(seed) {}

// An empty result means that a stored list was found; a value means that starter items were just
// drawn, even if storing them failed.
std::optional<StarterSkins> Inventory::LoadListUserItem() {
    listItemUser.Clear();
    std::string text = prefs.GetString(kListUserItem.key, kListUserItem.defaultValue);
    std::optional<StarterSkins> drawn;
    if (text.empty()) {
        StarterSkins skins;
        skins.policer = std::uniform_int_distribution<std::int32_t>(3101, 3108)(random);
        skins.gangter = std::uniform_int_distribution<std::int32_t>(3201, 3208)(random);
        // Draws of 3104 and 3207 extend the starter weapons to "...,2101:1,3104:1,3207:1", the
        // same form that a stored list has.
        text = std::string(kStarterWeapons) + std::to_string(skins.policer) + ":1," +
               std::to_string(skins.gangter) + ":1";
        // Slots and list together, so a restart never finds skins in use that are not owned.
        if (!prefs.SetValues({{std::string(kItemIdPolicerInUse.key), skins.policer},
                              {std::string(kItemIdGangterInUse.key), skins.gangter},
                              {std::string(kListUserItem.key), text}})) {
            LogError("Could not store the starter items; they are used for this run only");
        }
        drawn = skins;
    }
    // Fresh and stored lists both go through the parser, so the map in memory comes from the same
    // text that is in the store.
    listItemUser = IdMap::Parse(text);
    return drawn;
}

std::optional<StarterSkins> Inventory::ReloadListUserItem() { return LoadListUserItem(); }

// Writes the whole map as one text, replacing what the key held; the result tells whether the
// store took it.
bool Inventory::SaveMap(const IdMap& map, std::string_view key) const {
    return prefs.SetString(key, map.ToText());
}

bool Inventory::SaveListUserItem() const { return SaveMap(listItemUser, kListUserItem.key); }

void Inventory::Add(std::int32_t itemId, std::int32_t itemNum) {
    const std::optional<std::int64_t> owned = listItemUser.Find(itemId);
    if (!owned || *owned <= 0) listItemUser.Set(itemId, itemNum);
}

void Inventory::AddItemToListUserItem(std::int32_t itemId, std::int32_t itemNum) {
    Add(itemId, itemNum);
    SaveListUserItem();
}

// The addition lives only in memory until something writes the owned list: SaveListUserItem, or a
// purchase or upgrade, which store a copy of the full map. Loading the list before that drops the
// addition.
void Inventory::AddItemToListUserItemNotSave(std::int32_t itemId, std::int32_t itemNum) {
    Add(itemId, itemNum);
}

// Sets the level as given, without asking whether the item is owned or the level is higher, and
// takes no coins; UpgradeItem is the path that checks and pays.
void Inventory::UpgradeLevelItem(std::int32_t itemId, std::int32_t level) {
    listItemUser.Set(itemId, level);
    SaveListUserItem();
}

bool Inventory::CheckItemHave(std::int32_t itemId) const { return listItemUser.Find(itemId).value_or(0) > 0; }

// Not a test of ownership: an absent item answers 1, while a stored 0 comes back as 0.
// CheckItemHave tells the two apart from owned items.
std::int32_t Inventory::CheckItemLevel(std::int32_t itemId) const {
    return ToLevel(listItemUser.Find(itemId).value_or(1));
}

std::int32_t Inventory::FindBestRifle() const {
    std::int32_t bestId = 0;
    // Starting at 0 with a strict comparison means that a rifle without Damage, such as one the
    // catalogue does not know, is never chosen.
    std::int32_t bestDamage = 0;
    for (const auto& [itemId, level] : listItemUser) {
        // A level of 0 or less is not owned; it must not come back into the rifle slot.
        if (itemId >= kFirstNonRifleId || level <= 0) continue;
        // A level without a record is judged by the level-1 Damage, because GetItemInfo falls back
        // to that record.
        const std::int32_t damage = catalogue.GetItemInfo(itemId, ToLevel(level)).Damage;
        if (damage > bestDamage) {
            bestDamage = damage;
            bestId = itemId;
        }
    }
    return bestId;
}

// The checks run from item to coins, then the change is prepared on copies, stored, and only then
// taken into memory.
PurchaseResult Inventory::BuyItem(std::int32_t itemId, std::int32_t& userCoin) {
    // Must come before the price is read: an unknown item yields an all-zero record and would
    // otherwise cost 0.
    if (!catalogue.CheckItemExistedInDb(itemId)) return PurchaseResult::UnknownItem;
    if (CheckItemHave(itemId)) return PurchaseResult::AlreadyOwned;
    const std::int32_t price = catalogue.GetItemInfo(itemId, 1).Price;
    if (userCoin < price) return PurchaseResult::NotEnoughCoin;

    // Working on copies leaves nothing to undo when the store refuses the batch.
    IdMap owned = listItemUser;
    owned.Set(itemId, 1);
    IdMap trialMarks = listItemFreeTrialUnlock;
    // A mark left on a bought rifle would make EndFreeTrialOfRifle treat it as still on trial and
    // possibly swap it out of the slot.
    const bool endsTrial = trialMarks.Remove(itemId);
    std::vector<CheckedWrite> writes = {{std::string(kUserCoin.key), userCoin - price},
                                        {std::string(kListUserItem.key), owned.ToText()}};
    if (endsTrial) writes.push_back({std::string(kListItemFreeTrialUnlock.key), trialMarks.ToText()});
    if (!prefs.SetValues(writes)) {
        LogError("Purchase of item " + std::to_string(itemId) + " could not be stored; nothing was paid");
        return PurchaseResult::StoreFailed;
    }
    // Reached only after the store took the batch. With 500 coins and a price of 300, the 200
    // already stored now becomes the caller's balance too.
    userCoin -= price;
    listItemUser = std::move(owned);
    listItemFreeTrialUnlock = std::move(trialMarks);
    return PurchaseResult::Done;
}

PurchaseResult Inventory::UpgradeItem(std::int32_t itemId, std::int32_t& userCoin) {
    if (!CheckItemHave(itemId)) return PurchaseResult::NotOwned;
    const std::int32_t level = CheckItemLevel(itemId);
    const Item record = catalogue.GetItemInfo(itemId, level);
    // NextLevel 0 or the item's own level marks the end of the upgrades. A stored level without a
    // record reads the level-1 record, so level 8 against a NextLevel of 2 stops here instead of
    // dropping to 2.
    if (level >= record.NextLevel) return PurchaseResult::AtLastLevel;
    if (userCoin < record.PriceUpgrade) return PurchaseResult::NotEnoughCoin;

    IdMap owned = listItemUser;
    owned.Set(itemId, record.NextLevel);
    if (!prefs.SetValues({{std::string(kUserCoin.key), userCoin - record.PriceUpgrade},
                          {std::string(kListUserItem.key), owned.ToText()}})) {
        LogError("Upgrade of item " + std::to_string(itemId) + " could not be stored; nothing was paid");
        return PurchaseResult::StoreFailed;
    }
    userCoin -= record.PriceUpgrade;
    listItemUser = std::move(owned);
    return PurchaseResult::Done;
}

// Has to run before IncreaseUnlockByAds, which saves the whole map: a count raised on a map not
// yet loaded would replace the stored counts of the other items. The same order holds for the two
// trial maps and their setters.
void Inventory::LoadListItemUnlockByAds() {
    listItemUnlockByAds =
        IdMap::Parse(prefs.GetString(kListItemUnlockByAds.key, kListItemUnlockByAds.defaultValue));
}

void Inventory::IncreaseUnlockByAds(std::int32_t itemId) {
    listItemUnlockByAds.Set(itemId, listItemUnlockByAds.Find(itemId).value_or(0) + 1);
    SaveMap(listItemUnlockByAds, kListItemUnlockByAds.key);
}

std::int32_t Inventory::GetCountUnlockByAds(std::int32_t itemId) const {
    return ToLevel(listItemUnlockByAds.Find(itemId).value_or(0));
}

void Inventory::LoadListItemFreeTrial() {
    listItemFreeTrial =
        IdMap::Parse(prefs.GetString(kListItemFreeTrial.key, kListItemFreeTrial.defaultValue));
}

// Stores the day alone, without a running mark; StartFreeTrial writes both.
void Inventory::SetTimeItemFreeTrial(std::int32_t itemId, std::int64_t timeAt) {
    listItemFreeTrial.Set(itemId, timeAt);
    SaveMap(listItemFreeTrial, kListItemFreeTrial.key);
}

std::int64_t Inventory::GetTimeItemFreeTrial(std::int32_t itemId) const {
    return listItemFreeTrial.Find(itemId).value_or(0);
}

void Inventory::LoadListItemFreeTrialUnlock() {
    listItemFreeTrialUnlock =
        IdMap::Parse(prefs.GetString(kListItemFreeTrialUnlock.key, kListItemFreeTrialUnlock.defaultValue));
}

void Inventory::SetItemFreeTrialUnlock(std::int32_t itemId) {
    listItemFreeTrialUnlock.Set(itemId, 1);
    SaveMap(listItemFreeTrialUnlock, kListItemFreeTrialUnlock.key);
}

std::int32_t Inventory::GetItemFreeTrialUnlock(std::int32_t itemId) const {
    return ToLevel(listItemFreeTrialUnlock.Find(itemId).value_or(0));
}

// Writes only when a mark was really removed, so calling it for an item without one costs no store
// access.
void Inventory::RemoveItemFreeTrialUnlock(std::int32_t itemId) {
    if (listItemFreeTrialUnlock.Remove(itemId))
        SaveMap(listItemFreeTrialUnlock, kListItemFreeTrialUnlock.key);
}

// An item never tried has day 0 and passes for any real date. With todayStart 864000 the limit is
// 863900: a trial recorded today (864000) blocks, one from the day before (777600) does not.
// Unknown items have HaveTrial 0 and are refused.
bool Inventory::IsFreeTrialAvailable(std::int32_t itemId, std::int64_t todayStart) const {
    return catalogue.GetItemInfo(itemId, 1).HaveTrial > 0 &&
           GetTimeItemFreeTrial(itemId) < todayStart - kTrialDayMargin;
}

// Does not ask IsFreeTrialAvailable itself, so the caller has to. The owned list stays untouched:
// a rifle on trial still counts as not owned in CheckItemHave.
bool Inventory::StartFreeTrial(std::int32_t itemId, std::int64_t todayStart) {
    IdMap days = listItemFreeTrial;
    days.Set(itemId, todayStart);
    IdMap marks = listItemFreeTrialUnlock;
    marks.Set(itemId, 1);
    // Together, so a trial mark never stands without the day that limits it to one a day.
    if (!prefs.SetValues({{std::string(kListItemFreeTrial.key), days.ToText()},
                          {std::string(kListItemFreeTrialUnlock.key), marks.ToText()}})) {
        LogError("Free trial of item " + std::to_string(itemId) + " could not be stored");
        return false;
    }
    listItemFreeTrial = std::move(days);
    listItemFreeTrialUnlock = std::move(marks);
    return true;
}

// An empty result covers three cases: the rifle was not on trial, no owned rifle qualifies, or the
// best one is already in the slot. In the last two the mark is gone all the same. The trial itself
// never entered the owned map, so it cannot make its own rifle the best.
std::optional<std::int32_t> Inventory::EndFreeTrialOfRifle(std::int32_t rifleInUse) {
    if (GetItemFreeTrialUnlock(rifleInUse) <= 0) return std::nullopt;
    RemoveItemFreeTrialUnlock(rifleInUse);
    const std::int32_t best = FindBestRifle();
    // With no owned rifle at all the slot keeps what it has rather than becoming empty.
    if (best == 0 || best == rifleInUse) return std::nullopt;
    return best;
}

}  // namespace sf
