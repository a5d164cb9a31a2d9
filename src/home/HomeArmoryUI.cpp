/*
 * Runs the armory page: it fills eight item lists from the catalogue, shows the details of the
 * chosen item, and handles buying, equipping, upgrading and rewards for watched videos. OnShow
 * builds the lists once and refreshes their state on each opening. Tabs, type buttons and entry
 * clicks all lead to SelectEntry, which records the type and item and then updates stats, buttons,
 * character preview and close-up model. The purchase and equip handlers act on that recorded
 * selection, change GameMaster first and then repaint the widgets. Types run from 1 to 8, and the
 * arrays are indexed by type minus 1.
 */
#include "home/HomeArmoryUI.h"

#include "home/CloseUpPlacement.h"
#include "home/HomeController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "session/DailyMissionEvents.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

// The position is the type minus 1, so this order has to match kListNames, kTypeButtons and the
// switches in ItemInUse and SetItemInUse. Type 4, for example, is Sniper in each of them.
constexpr ItemKind kKinds[8] = {ItemKind::Rifle,   ItemKind::ShortGun, ItemKind::Melee,   ItemKind::Sniper,
                                ItemKind::Grenade, ItemKind::Restore,  ItemKind::Policer, ItemKind::Gangter};
constexpr std::string_view kEntryTemplate = "UI/Home/ArmoryEntry";

// Guards the lookups at type - 1: type 0 would read before the start of the entries array and type
// 9 past its end.
bool IsValidType(int type) { return type >= 1 && type <= 8; }

}  // namespace

HomeArmoryUI::~HomeArmoryUI() {
    // The pointer is cleared just when it still names this object, so destroying an old page does
    // not unregister a newer one that has taken its place.
    if (staticScript == this) staticScript = nullptr;
}

void HomeArmoryUI::Awake() {
    staticScript = this;
    WireButtons();
}

void HomeArmoryUI::Update() {
    GameObject* model = closeUpModel.Get();
    // A hidden model is neither moved nor turned, and it continues from its last angle when it is
    // displayed again.
    if (model == nullptr || !model->activeInHierarchy()) return;
    PlaceCloseUp();
    // Multiplying by the frame time keeps the turning speed the same at any frame rate.
    model->transform().Rotate({0, kCloseUpTurnSpeed * engine().time().deltaTime, 0});
}

void HomeArmoryUI::PlaceCloseUp() {
    // The window is looked up on first use and again if it has been destroyed, which avoids a
    // search by name in every frame.
    if (closeUpWindow.Get() == nullptr) {
        if (GameObject* window = Find("DetailWeaponView")) closeUpWindow = window->ref();
    }
    GameObject* window = closeUpWindow.Get();
    // The model's parent is moved, not the model, so placing it does not interfere with the
    // model's own rotation.
    Transform* anchor = closeUpModel.Get() != nullptr ? closeUpModel.Get()->transform().parent() : nullptr;
    if (window == nullptr || anchor == nullptr) return;
    const auto* rect = window->GetComponent<RectTransform>();
    const Canvas* canvas = rect != nullptr ? rect->canvas() : nullptr;
    const Camera* camera = anchor->gameObject().GetComponentInParent<Camera>();
    // Without a canvas or a camera above the anchor there is nothing to compute from, so the
    // anchor keeps its place and the next frame tries again.
    if (canvas == nullptr || camera == nullptr) return;
    // The anchor keeps its distance from the camera and moves across to the window's centre.
    const Vector3 now = anchor->localPosition();
    if (const auto position = CloseUpPosition(rect->rect(), canvas->size(), camera->fieldOfView, now.z))
        anchor->SetLocalPosition(*position);
}

void HomeArmoryUI::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

GameObject* HomeArmoryUI::Find(std::string_view name) const { return engine().Find(name, true); }

void HomeArmoryUI::SetActive(std::string_view name, bool isActive) const {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

void HomeArmoryUI::SetText(std::string_view name, std::string text) const {
    if (GameObject* object = Find(name)) {
        if (auto* label = object->GetComponent<Label>()) label->SetText(std::move(text));
    }
}

void HomeArmoryUI::SetChild(GameObject* entry, std::string_view child, bool isActive) const {
    if (entry == nullptr) return;
    if (Transform* found = entry->transform().Find(child)) found->gameObject().SetActive(isActive);
}

void HomeArmoryUI::SetChildText(GameObject* entry, std::string_view child, std::string text) const {
    if (entry == nullptr) return;
    if (Transform* found = entry->transform().Find(child)) {
        if (auto* label = found->gameObject().GetComponent<Label>()) label->SetText(std::move(text));
    }
}

// Returns null for an invalid type, an unknown id or a destroyed entry. SetChild and SetChildText
// accept null, so callers pass the result on unchecked.
GameObject* HomeArmoryUI::EntryOf(int type, std::int32_t itemId) const {
    if (!IsValidType(type)) return nullptr;
    const auto found = entries[type - 1].find(itemId);
    return found != entries[type - 1].end() ? found->second.Get() : nullptr;
}

void HomeArmoryUI::WireButtons() {
    const std::pair<std::string_view, void (HomeArmoryUI::*)()> handlers[] = {
        {"btnTabWeapon", &HomeArmoryUI::ShowCategoryWeapon},
        {"btnTabItem", &HomeArmoryUI::ShowCategoryItem},
        {"btnTabCharacter", &HomeArmoryUI::ShowCategoryCharacter},
        {"btnBuyItem", &HomeArmoryUI::OnClickBuyItem},
        {"btnConfirmBuy", &HomeArmoryUI::OnClickBuyItemFromConfirm},
        {"btnCancelBuy", &HomeArmoryUI::OnClickCancelConfirmBuyItem},
        {"btnEqiuptItem", &HomeArmoryUI::OnClickEquiptItem},
        {"btnConfirmEquip", &HomeArmoryUI::OnClickEquiptItemInConfirm},
        {"btnCancelEquip", &HomeArmoryUI::OnClickCancelEquipItem},
        {"btnUpgradeItem", &HomeArmoryUI::ShowUpgradeUI},
        {"btnUpgradeItemInPopup", &HomeArmoryUI::DoUpgradeItem},
        {"btnCloseUpgrade", &HomeArmoryUI::HideUpgradeUI},
        {"btnUnlockByAds", &HomeArmoryUI::OnClickUnlockByAds},
        {"btnFreeTrial", &HomeArmoryUI::OnClickFreeTrial},
    };
    for (const auto& [name, handler] : handlers) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) continue;
        // The handle is checked at the click, so a button that outlives this page does nothing.
        button->onClick.AddListener([self = ref(), handler = handler] {
            if (auto* armory = static_cast<HomeArmoryUI*>(self.Get())) (armory->*handler)();
        });
    }
    static constexpr std::string_view kTypeButtons[8] = {
        "btnTypeRifle",   "btnTypeShortGun", "btnTypeMelee",   "btnTypeSnipper",
        "btnTypeGrenade", "btnTypeRestore",  "btnTypePolicer", "btnTypeGangter"};
    for (int type = 1; type <= 8; ++type) {
        GameObject* object = Find(kTypeButtons[type - 1]);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) continue;
        // The type is captured by value; a reference to the loop variable would no longer be valid
        // when the click comes.
        button->onClick.AddListener([self = ref(), type] {
            if (auto* armory = static_cast<HomeArmoryUI*>(self.Get())) armory->ShowType(type);
        });
    }
}

std::int32_t HomeArmoryUI::ItemInUse(int type) {
    switch (type) {
        case 1:
            return GameMaster::ItemIdRifleInUser();
        case 2:
            return GameMaster::ItemIdShortGunInUser();
        case 3:
            return GameMaster::ItemIdMeleeInUser();
        case 4:
            return GameMaster::ItemIdSniperInUser();
        case 5:
            return GameMaster::ItemIdGrenadeInUser();
        case 6: {
            // Restore items have a default: when no positive id is stored, kDefaultRestoreId
            // counts as the one in use. The other types return the stored id as it is.
            const std::int32_t restore = GameMaster::ItemIdRestoreInUser();
            return restore > 0 ? restore : kDefaultRestoreId;
        }
        case 7:
            return GameMaster::ItemIdPolicerInUser();
        case 8:
            return GameMaster::ItemIdGangterInUser();
        default:
            return 0;
    }
}

// An item can be equipped when it is owned or, for rifles, while its free trial count is above
// zero.
bool HomeArmoryUI::IsUsable(int type, std::int32_t itemId) const {
    if (GameMaster::CheckItemHave(itemId)) return true;
    return type == 1 && GameMaster::GetItemFreeTrialUnlock(itemId) > 0;
}

void HomeArmoryUI::SetItemInUse(int type, std::int32_t itemId) {
    switch (type) {
        case 1:
            GameMaster::SetItemIdRifleInUser(itemId);
            break;
        case 2:
            GameMaster::SetItemIdShortGunInUser(itemId);
            break;
        case 3:
            GameMaster::SetItemIdMeleeInUser(itemId);
            break;
        case 4:
            GameMaster::SetItemIdSniperInUser(itemId);
            break;
        case 5:
            GameMaster::SetItemIdGrenadeInUser(itemId);
            break;
        case 6:
            GameMaster::SetItemIdRestoreInUser(itemId);
            break;
        case 7:
            GameMaster::SetItemIdPolicerInUser(itemId);
            break;
        case 8:
            GameMaster::SetItemIdGangterInUser(itemId);
            break;
        default:
            break;
    }
}

void HomeArmoryUI::BuildLists() {
    if (isBuilt) return;
    // The flag is set before the work, so a list that cannot be found is logged once and not tried
    // again on later openings.
    isBuilt = true;
    const ItemCatalogue& catalogue = GameMaster::ListItemInfo();
    for (int type = 1; type <= 8; ++type) {
        GameObject* list = Find(kListNames[type - 1]);
        if (list == nullptr) {
            LogError("Armory: no list " + std::string(kListNames[type - 1]));
            continue;
        }
        Transform* contentTransform = list->transform().Find("Content");
        // A list without a "Content" child holds its entries directly.
        GameObject* content = contentTransform != nullptr ? &contentTransform->gameObject() : list;
        auto* scroll = list->GetComponent<ScrollList>();
        if (scroll == nullptr) scroll = list->AddComponent<ScrollList>();
        scroll->spacing = 8;
        scroll->padding = 8;
        if (auto* rect = content->GetComponent<RectTransform>()) scroll->SetContent(rect);
        for (const std::int32_t itemId : catalogue.GetItemIdsOfKind(kKinds[type - 1])) {
            // Level 1 is read here because the entry shows the buying price and the unlock rules,
            // which this page takes from the first level throughout.
            const Item record = catalogue.GetItemInfo(itemId, 1);
            GameObject* entry = engine().Instantiate(kEntryTemplate, Vector3{}, Quaternion::Identity(),
                                                     &content->transform());
            if (entry == nullptr) continue;
            entry->SetName("Item_" + std::to_string(itemId));
            SetChildText(entry, "txtName", record.Name);
            SetChildText(entry, "coinValue", std::to_string(record.Price));
            // A rifle offers either unlocking by videos or a free trial, so one of the two markers
            // goes. A rifle with UnlockByAds of 5 hides its trial marker; one with 0 loses the
            // video marker and its counter.
            if (type == 1 && record.UnlockByAds > 0) {
                SetChild(entry, "haveTrial", false);
            } else if (Transform* unlock = entry->transform().Find("unlockByAds")) {
                // Only rifles that can be unlocked by videos keep the marker.
                Destroy(unlock->gameObject());
                if (Transform* count = entry->transform().Find("adsViewedCount"))
                    Destroy(count->gameObject());
            }
            if (type != 1) {
                if (Transform* trial = entry->transform().Find("haveTrial")) Destroy(trial->gameObject());
            }
            if (auto* button = entry->GetComponent<Button>()) {
                // Type and id are copied into the listener, so each entry selects its own item
                // long after the loop has ended.
                button->onClick.AddListener([self = ref(), type, itemId] {
                    if (auto* armory = static_cast<HomeArmoryUI*>(self.Get()))
                        armory->OnSelectItem(type, itemId);
                });
            }
            // The entry is stored as a handle, so later repaints find null, and not a dangling
            // pointer, if the entry has been destroyed.
            entries[type - 1][itemId] = entry->ref();
        }
    }
}

void HomeArmoryUI::OnShow() {
    // The lists have to exist first, because the status refresh and the selection both walk the
    // entries.
    BuildLists();
    LoadAllItemStatus();
    UpdateCoinLabel();
    HideCloseUps();
    ShowTabLists(1);
    LoadCharacter(GameMaster::ItemIdPolicerInUser());
    currItemTypeSelected = 1;
    const std::int32_t rifle = GameMaster::ItemIdRifleInUser();
    // The rifle is selected again after LoadCharacter, so that the character now in the preview is
    // the one given the weapon. Passing false leaves the list without a highlighted entry when the
    // page opens.
    SelectEntry(1, rifle, false);
    for (const auto& [id, entry] : entries[0]) SetChild(entry.Get(), "selected", false);
    // Opening the page offers the trial whenever the rifle has one.
    if (!GameMaster::CheckItemHave(rifle) && GameMaster::GetItemFreeTrialUnlock(rifle) <= 0 &&
        GameMaster::GetItemInfo(rifle, 1).UnlockByAds <= 0) {
        SetActive("btnFreeTrial", GameMaster::GetItemInfo(rifle, 1).HaveTrial > 0);
    }
    WriteStats(rifle);
}

void HomeArmoryUI::UpdateCoinLabel() { SetText("txtUserCoinArmory", std::to_string(GameMaster::UserCoin())); }

// Repaints each entry from the current ownership, trial and equipment data. Entries that can be
// used show a ready or equipped text in place of the price; the rest show the price and, for
// rifles, the way to get them by videos.
void HomeArmoryUI::LoadAllItemStatus() {
    const std::int64_t today = HomeController::ServerDayStart();
    for (int type = 1; type <= 8; ++type) {
        const std::int32_t inUse = ItemInUse(type);
        for (const auto& [itemId, entryRef] : entries[type - 1]) {
            GameObject* entry = entryRef.Get();
            if (entry == nullptr) continue;
            const Item record = GameMaster::GetItemInfo(itemId, 1);
            const bool isOwned = GameMaster::CheckItemHave(itemId);
            // A trial counts just for a rifle that is not owned, so buying the rifle ends its
            // trial display.
            const bool isTrial = type == 1 && !isOwned && GameMaster::GetItemFreeTrialUnlock(itemId) > 0;
            const bool hasUnlockMarker = entry->transform().Find("unlockByAds") != nullptr;
            SetChild(entry, "selected", false);
            if (isOwned || isTrial) {
                SetChild(entry, "coinIcon", false);
                SetChild(entry, "coinValue", false);
                const bool isInUse = itemId == inUse;
                // A trial rifle in use gets the text but not the "equipted" mark, which also
                // requires ownership.
                SetChild(entry, "equipted", isInUse && isOwned);
                SetChild(entry, "txtequipted", isInUse);
                SetChild(entry, "selected", isInUse);
                SetChild(entry, "txtReady", !isInUse);
                // The recorded selection of each type follows the item in use, so a choice left
                // over from an earlier visit is replaced.
                if (isInUse) currItemSelected[type - 1] = itemId;
                SetChild(entry, "unlockByAds", false);
                SetChild(entry, "adsViewedCount", false);
                SetChild(entry, "haveTrial", false);
                continue;
            }
            SetChild(entry, "coinIcon", true);
            SetChild(entry, "coinValue", true);
            SetChildText(entry, "coinValue", std::to_string(record.Price));
            SetChild(entry, "equipted", false);
            SetChild(entry, "txtequipted", false);
            SetChild(entry, "txtReady", false);
            if (type != 1) continue;
            // The marker tells the two kinds of rifle apart: with it the entry shows progress such
            // as "2/5", and without it the entry shows whether a trial is available today.
            if (hasUnlockMarker) {
                const bool isUnlockable = record.UnlockByAds >= 1;
                SetChild(entry, "unlockByAds", isUnlockable);
                SetChild(entry, "adsViewedCount", isUnlockable);
                SetChildText(entry, "adsViewedCount",
                             std::to_string(GameMaster::GetCountUnlockByAds(itemId)) + "/" +
                                 std::to_string(record.UnlockByAds));
            } else {
                SetChild(entry, "haveTrial", GameMaster::IsFreeTrialAvailable(itemId, today));
            }
        }
    }
}

// Expects the first type of a tab: 1 for weapons, 5 for items or 7 for characters. Types 6 and 8
// belong to the last two tabs but match no comparison here; they are reached through ShowType.
void HomeArmoryUI::ShowTabLists(int firstType) {
    SetActive("TabWeapon", firstType <= 4);
    SetActive("TabItem", firstType == 5);
    SetActive("TabCharacter", firstType == 7);
    ShowType(firstType);
}

void HomeArmoryUI::ShowCategoryWeapon() {
    GameMaster::PlaySoundClick();
    // The character tab may have left a different character in the preview, so the equipped one is
    // loaded again. This comes before ShowTabLists, whose selection puts the weapon into that
    // character's hands.
    LoadCharacter(GameMaster::ItemIdPolicerInUser());
    ShowTabLists(1);
}

void HomeArmoryUI::ShowCategoryItem() {
    GameMaster::PlaySoundClick();
    ShowTabLists(5);
}

void HomeArmoryUI::ShowCategoryCharacter() {
    GameMaster::PlaySoundClick();
    ShowTabLists(7);
}

void HomeArmoryUI::ShowType(int type) {
    if (!IsValidType(type)) return;
    for (int other = 1; other <= 8; ++other) SetActive(kListNames[other - 1], other == type);
    currItemTypeSelected = type;
    // Changing the type goes back to the item in use, so a choice that was viewed but not equipped
    // is dropped.
    SelectEntry(type, ItemInUse(type), true);
}

void HomeArmoryUI::OnSelectItem(int type, std::int32_t itemId) {
    GameMaster::PlaySoundClick();
    SelectEntry(type, itemId, true);
}

// The central step of the page: the type and item recorded here are what the buy, equip and
// upgrade buttons act on afterwards. With marksSelected false the item is still chosen, but no
// entry is highlighted.
void HomeArmoryUI::SelectEntry(int type, std::int32_t itemId, bool marksSelected) {
    if (!IsValidType(type)) return;
    currItemTypeSelected = type;
    currItemSelected[type - 1] = itemId;
    for (const auto& [id, entry] : entries[type - 1])
        SetChild(entry.Get(), "selected", marksSelected && id == itemId);
    WriteStats(itemId);
    const Item record = GameMaster::GetItemInfo(itemId, GameMaster::CheckItemLevel(itemId));
    const bool isOwned = GameMaster::CheckItemHave(itemId);
    const bool isInUse = itemId == ItemInUse(type);
    // Upgrading needs ownership and a level below the record's NextLevel. An item at level 2 with
    // NextLevel 3 can be upgraded; one at level 3 with NextLevel 3 cannot.
    const bool canUpgrade = isOwned && GameMaster::CheckItemLevel(itemId) < record.NextLevel;
    if (type == 1) {
        const bool isTrial = !isOwned && GameMaster::GetItemFreeTrialUnlock(itemId) > 0;
        const Item first = GameMaster::GetItemInfo(itemId, 1);
        if (isOwned) {
            SetButtons(false, !isInUse, canUpgrade, false, false);
        } else if (isTrial) {
            // A trial rifle can be equipped but not upgraded, and the buy button is hidden while
            // the trial lasts.
            SetButtons(false, !isInUse, false, false, false);
        } else if (first.UnlockByAds > 0) {
            // A rifle that videos can unlock may also be bought, so both buttons are offered, with
            // the number of videos watched beside them.
            SetButtons(true, false, false, true, false);
            SetText("txtAdsViewedCount", std::to_string(GameMaster::GetCountUnlockByAds(itemId)) + "/" +
                                             std::to_string(first.UnlockByAds));
        } else {
            SetButtons(true, false, false, false,
                       GameMaster::IsFreeTrialAvailable(itemId, HomeController::ServerDayStart()));
        }
        if (PlayerAtHome* player = characterPreview.player()) player->ReplaceWeapon(itemId);
        SetActive("DetailWeaponPos", true);
        LoadCloseUp(itemId);
        // Rifles are finished here; the shorter rule below knows nothing of trials or videos.
        return;
    }
    SetButtons(!isOwned, isOwned && !isInUse, canUpgrade, false, false);
    // Characters show in the preview itself; every other entry gets its close-up in the details.
    SetActive("DetailWeaponPos", type <= 6);
    if (type <= 6) LoadCloseUp(itemId);
    // Short guns, melee weapons and snipers go into the character's hands. Grenades and restore
    // items have just the close-up, and types 7 and 8 replace the character itself.
    if (type <= 4) {
        if (PlayerAtHome* player = characterPreview.player()) player->ReplaceWeapon(itemId);
    } else if (type >= 7) {
        LoadCharacter(itemId);
    }
}

// Each call sets all five buttons, so nothing remains from the item selected before. The order is
// buy, equip, upgrade, unlock by videos, free trial.
void HomeArmoryUI::SetButtons(bool buy, bool equip, bool upgrade, bool unlock, bool trial) const {
    SetActive("btnBuyItem", buy);
    SetActive("btnEqiuptItem", equip);
    SetActive("btnUpgradeItem", upgrade);
    SetActive("btnUnlockByAds", unlock);
    SetActive("btnFreeTrial", trial);
}

// Stats of zero or less are left out, so one text serves all item types. A record with damage 40
// and nothing else gives a single line ending in " = 40". The values belong to the item's current
// level.
std::string HomeArmoryUI::ItemStatsText(std::int32_t itemId) const {
    const Item record = GameMaster::GetItemInfo(itemId, GameMaster::CheckItemLevel(itemId));
    const std::pair<const char*, std::int32_t> stats[] = {
        {"ACCURACY", record.Accuracy}, {"FIRE_RATE", record.FireRate}, {"CAPACITY", record.Capacity},
        {"DAMAGE", record.Damage},     {"COOLDOWN", record.Cooldown},  {"RESTORE_HP", record.RestoreHp}};
    std::string text;
    for (const auto& [key, value] : stats) {
        if (value > 0) text += Localize::translate(key) + " = " + std::to_string(value) + "\n";
    }
    return text;
}

void HomeArmoryUI::WriteStats(std::int32_t itemId) const {
    SetText("txtItemName", GameMaster::GetItemInfo(itemId, GameMaster::CheckItemLevel(itemId)).Name);
    SetText("txtItemInfo", ItemStatsText(itemId));
}

void HomeArmoryUI::LoadCharacter(std::int32_t characterId) {
    GameObject* anchor = Find("ArmoryPlayerPos");
    // This is read before the load, which may change the current id. It keeps the first character
    // of a visit from appearing with the change effect.
    const bool wasShown = characterPreview.currCharacterId != 0;
    if (!characterPreview.LoadPlayerAtHome(engine(), anchor != nullptr ? &anchor->transform() : nullptr,
                                           characterId))
        return;
    if (!wasShown || anchor == nullptr) return;
    // The change effect: a short burst at chest height, gone after 2 s.
    if (GameObject* effect = engine().Instantiate("Effects/ChangeEffect", Vector3{}, Quaternion::Identity(),
                                                  &anchor->transform())) {
        // The position is set again in local space, since the pose given to Instantiate is a world
        // one and would ignore the anchor.
        effect->transform().SetLocalPosition({0, 0.8f, 0});
        effect->transform().SetLocalEulerAngles({-90, 0, 0});
        Destroy(*effect, 2.0f);
    }
}

// ---- Buying and equipping

void HomeArmoryUI::OnClickBuyItem() {
    GameMaster::PlaySoundClick();
    const std::int32_t itemId = currSelection();
    // Zero or a negative id means that nothing is selected for this type.
    if (itemId <= 0) return;
    const Item record = GameMaster::GetItemInfo(itemId, 1);
    // Having exactly the price is enough: 500 coins open the confirmation for an item that costs
    // 500. This check just chooses the panel; BuyItem gives its own result when the purchase is
    // confirmed.
    if (GameMaster::UserCoin() < record.Price) {
        SetActive("PanelNotEnoughCoin", true);
        return;
    }
    SetText("txtItemPriceInConfirm", std::to_string(record.Price));
    SetText("txtItemNameInConfirm", record.Name);
    SetActive("PanelConfirmBuyItem", true);
    // Types 7 and 8 use the character camera, and the others use the item camera.
    ShowCloseUp(itemId, currItemTypeSelected >= 7);
}

void HomeArmoryUI::OnClickBuyItemFromConfirm() {
    GameMaster::PlaySoundClick();
    // The purchase runs first because the equip panel below depends on whether the item can now be
    // used. If it failed, just the confirmation closes, and a panel about missing coins may
    // already be open.
    ProcessBuyItem();
    const std::int32_t itemId = currSelection();
    SetText("txtItemNameInEquip", GameMaster::GetItemInfo(itemId, 1).Name);
    // The equip offer only makes sense when the purchase went through.
    SetActive("PanelConfirmEquipItem", IsUsable(currItemTypeSelected, itemId));
    SetActive("PanelConfirmBuyItem", false);
}

void HomeArmoryUI::OnClickCancelConfirmBuyItem() {
    GameMaster::PlaySoundClick();
    SetActive("PanelConfirmBuyItem", false);
    HideCloseUps();
}

void HomeArmoryUI::ProcessBuyItem() {
    const std::int32_t itemId = currSelection();
    if (itemId <= 0) return;
    const PurchaseResult result = GameMaster::BuyItem(itemId);
    // Any result other than Done leaves the entry, the buttons and the coin label as they were,
    // and no purchase is counted for the daily missions.
    if (result != PurchaseResult::Done) {
        if (result == PurchaseResult::NotEnoughCoin) SetActive("PanelNotEnoughCoin", true);
        Log("Armory: buying " + std::to_string(itemId) + " did not go through");
        return;
    }
    UpdateCoinLabel();
    // The single entry is repainted by hand, so the whole list need not be refreshed after a
    // purchase.
    GameObject* entry = EntryOf(currItemTypeSelected, itemId);
    SetChild(entry, "coinIcon", false);
    SetChild(entry, "coinValue", false);
    SetChild(entry, "txtReady", true);
    SetChild(entry, "unlockByAds", false);
    SetChild(entry, "adsViewedCount", false);
    SetChild(entry, "haveTrial", false);
    SetButtons(false, true, true, false, false);
    DailyMissionEvents::ItemBought();
}

void HomeArmoryUI::OnClickEquiptItem() {
    GameMaster::PlaySoundClick();
    const int type = currItemTypeSelected;
    const std::int32_t itemId = currSelection();
    if (!IsValidType(type) || itemId <= 0) return;
    // The check is repeated here because the handler is also reached from the confirmation panel,
    // and an item that cannot be used must not be stored as the one in use.
    if (!IsUsable(type, itemId)) {
        Log("Armory: " + std::to_string(itemId) + " is not owned; not equipped");
        return;
    }
    SetItemInUse(type, itemId);
    // The whole list is walked, so the item equipped before loses its mark in the same pass. It
    // gets the ready text back if it can still be used.
    for (const auto& [id, entryRef] : entries[type - 1]) {
        GameObject* entry = entryRef.Get();
        const bool isNew = id == itemId;
        SetChild(entry, "equipted", isNew);
        SetChild(entry, "txtequipted", isNew);
        SetChild(entry, "txtReady", !isNew && IsUsable(type, id));
    }
    // The home page's avatar is refreshed just for type 7; equipping a type 8 character leaves it
    // alone.
    if (type == 7) {
        if (HomeController* home = HomeController::staticScript) home->UpdatePlayerAvatar();
    }
    SetActive("btnEqiuptItem", false);
}

void HomeArmoryUI::OnClickEquiptItemInConfirm() {
    // This call also plays the click sound, so none is played here.
    OnClickEquiptItem();
    SetActive("PanelConfirmEquipItem", false);
    HideCloseUps();
}

void HomeArmoryUI::OnClickCancelEquipItem() {
    GameMaster::PlaySoundClick();
    SetActive("PanelConfirmEquipItem", false);
    HideCloseUps();
}

// Switches between the two close-up cameras so that one of them is active. A character needs no
// model of its own here, because SelectEntry has already loaded it into the preview.
void HomeArmoryUI::ShowCloseUp(std::int32_t itemId, bool isCharacter) {
    SetActive("CameraShowItem", !isCharacter);
    SetActive("CameraShowCharacter", isCharacter);
    if (!isCharacter) LoadCloseUp(itemId);
}

void HomeArmoryUI::LoadCloseUp(std::int32_t itemId) {
    // Choosing the same item again keeps the model and its current angle. If the earlier load
    // failed, the handle is empty and the load is tried once more.
    if (itemId == currWeaponDetailId && closeUpModel.Get() != nullptr) return;
    if (GameObject* old = closeUpModel.Get()) Destroy(*old);
    // The handle is emptied before loading, so a failed Instantiate leaves no link to the old
    // model.
    closeUpModel = {};
    currWeaponDetailId = itemId;
    GameObject* anchor = Find("DetailWeaponPos");
    if (GameObject* model =
            engine().Instantiate(DetailWeaponModelPath(itemId), Vector3{}, Quaternion::Identity(),
                                 anchor != nullptr ? &anchor->transform() : nullptr)) {
        // The pose given above is a world one: the model sits at the anchor itself.
        model->transform().SetLocalPosition(Vector3{});
        model->transform().SetLocalRotation(Quaternion::Identity());
        closeUpModel = model->ref();
    }
}

void HomeArmoryUI::HideCloseUps() {
    SetActive("CameraShowItem", false);
    SetActive("CameraShowCharacter", false);
}

// ---- Upgrading

void HomeArmoryUI::ShowUpgradeUI() {
    GameMaster::PlaySoundClick();
    // FillUpgradePopup disables this button at the top level, so it is enabled first; otherwise it
    // would stay off for the next item as well.
    if (GameObject* button = Find("btnUpgradeItemInPopup")) {
        if (auto* widget = button->GetComponent<Button>()) widget->interactable = true;
    }
    FillUpgradePopup(true);
}

// Fills the popup for the selected item. ShowUpgradeUI passes true to open it, and DoUpgradeItem
// passes false to refresh it in place after a successful upgrade, without restarting the close-up
// or hiding the effect.
void HomeArmoryUI::FillUpgradePopup(bool opensPopup) {
    const std::int32_t itemId = currSelection();
    if (itemId <= 0) return;
    const std::int32_t level = GameMaster::CheckItemLevel(itemId);
    const Item current = GameMaster::GetItemInfo(itemId, level);
    SetText("UpgradeItemName", current.Name);
    SetText("txtUpgradeItemPrice", std::to_string(current.PriceUpgrade));
    // At the top level there is no next record to compare with, so the button is disabled and the
    // comparison rows are not filled.
    if (current.Level >= current.NextLevel) {
        if (GameObject* button = Find("btnUpgradeItemInPopup")) {
            if (auto* widget = button->GetComponent<Button>()) widget->interactable = false;
        }
        return;
    }
    SetText("UpgradeCurrLevel", std::to_string(level));
    SetText("UpgradeNextLevel", std::to_string(current.NextLevel));
    const Item next = GameMaster::GetItemInfo(itemId, level + 1);
    struct Row {
        const char* key;
        std::int32_t current, next;
        // Marks a stat that improves by getting smaller, which here is the cooldown.
        bool isDecrease;
    };
    const Row rows[] = {{"ACCURACY", current.Accuracy, next.Accuracy, false},
                        {"FIRE_RATE", current.FireRate, next.FireRate, false},
                        {"CAPACITY", current.Capacity, next.Capacity, false},
                        {"DAMAGE", current.Damage, next.Damage, false},
                        {"COOLDOWN", current.Cooldown, next.Cooldown, true},
                        {"RESTORE_HP", current.RestoreHp, next.RestoreHp, false}};
    int filled = 0;
    // All four rows are hidden first, so an item with fewer stats does not show rows left by the
    // previous one.
    for (int i = 0; i < 4; ++i) SetActive("ListUpgradeProb" + std::to_string(i), false);
    for (const Row& row : rows) {
        // Rows are filled without gaps, in the table's order, with the stats the item has, up to
        // four. An item with damage and cooldown alone uses rows 0 and 1.
        if (row.current <= 0 || filled >= 4) continue;
        const std::string index = std::to_string(filled++);
        SetActive("ListUpgradeProb" + index, true);
        SetText("ListUpgradeProbLabel" + index, Localize::translate(row.key));
        // The change is shown, not the new value: damage from 30 to 35 gives "+5", and a cooldown
        // from 10 to 8 gives "-2".
        SetText("ListUpgradeProbValue" + index, row.isDecrease
                                                    ? "-" + std::to_string(row.current - row.next)
                                                    : "+" + std::to_string(row.next - row.current));
    }
    if (!opensPopup) return;
    SetActive("UpgradeUI", true);
    ShowCloseUp(itemId, currItemTypeSelected >= 7);
    SetActive("aniUpgradeItemeff", false);
}

void HomeArmoryUI::DoUpgradeItem() {
    GameMaster::PlaySoundClick();
    const std::int32_t itemId = currSelection();
    if (itemId <= 0) return;
    const PurchaseResult result = GameMaster::UpgradeItem(itemId);
    // Missing coins open their own panel; other failures end without a message, and in both cases
    // the displayed level stays as it was.
    if (result == PurchaseResult::NotEnoughCoin) {
        SetActive("PanelNotEnoughCoin", true);
        return;
    }
    if (result != PurchaseResult::Done) return;
    UpdateCoinLabel();
    // The stats are written after the upgrade because they are looked up by the item's current
    // level, which has just changed.
    WriteStats(itemId);
    SetActive("aniUpgradeItemeff", true);
    if (HomeController* home = HomeController::staticScript) home->PlaySoundUpgradeItem();
    // The effect is switched on just above and taken away after one second, while the popup stays
    // open.
    Invoke("HideUpgradeEffect", 1.0f, [this] { SetActive("aniUpgradeItemeff", false); });
    FillUpgradePopup(false);
    DailyMissionEvents::ItemUpgraded();
}

void HomeArmoryUI::HideUpgradeUI() {
    GameMaster::PlaySoundClick();
    SetActive("UpgradeUI", false);
    SetActive("CameraShowItem", false);
}

void HomeArmoryUI::OnClickHidePanelNotEnoughCoin() {
    GameMaster::PlaySoundClick();
    SetActive("PanelNotEnoughCoin", false);
}

// ---- Rewarded videos

void HomeArmoryUI::OnClickUnlockByAds() {
    // The number 30 identifies this request: CallHandleWhenRewardClosed uses it for one more step
    // towards unlocking, and 31 for starting a trial. Nothing is granted at the click itself.
    if (HomeController* home = HomeController::staticScript) home->CallShowRewardAds(30);
}

void HomeArmoryUI::OnClickFreeTrial() {
    if (HomeController* home = HomeController::staticScript) home->CallShowRewardAds(31);
}

// Grants what a watched video was for. Both rewards concern rifles, so the item comes from the
// first slot and the rifle type must still be selected.
void HomeArmoryUI::CallHandleWhenRewardClosed(int kind) {
    HomeController* home = HomeController::staticScript;
    const std::int32_t itemId = currItemSelected[0];
    if (kind == 30) {
        if (home != nullptr) home->PlaySoundUpgradeItem();
        if (currItemTypeSelected != 1 || itemId <= 0) return;
        GameMaster::IncreaseUnlockByAds(itemId);
        // The count is read back after the increase, so the label and the comparison below include
        // the video just watched.
        const std::int32_t count = GameMaster::GetCountUnlockByAds(itemId);
        const std::int32_t needed = GameMaster::GetItemInfo(itemId, 1).UnlockByAds;
        GameObject* entry = EntryOf(1, itemId);
        // With three videos needed, the second shows "2/3" and stops here; the third goes on to
        // give the rifle.
        if (count < needed) {
            const std::string shown = std::to_string(count) + "/" + std::to_string(needed);
            SetText("txtAdsViewedCount", shown);
            SetChildText(entry, "adsViewedCount", shown);
            return;
        }
        // The rifle is added at level 1, and its entry and buttons are then set as after a
        // purchase.
        GameMaster::AddItemToListUserItem(itemId, 1);
        SetChild(entry, "coinIcon", false);
        SetChild(entry, "coinValue", false);
        SetChild(entry, "unlockByAds", false);
        SetChild(entry, "adsViewedCount", false);
        SetChild(entry, "txtReady", true);
        SetButtons(false, true, true, false, false);
        GameMaster::LogEventAction("UNLOCK_BY_ADS_" + std::to_string(itemId));
        return;
    }
    if (kind != 31 || currItemTypeSelected != 1 || itemId <= 0) return;
    if (home != nullptr) home->PlaySoundUpgradeItem();
    // If the trial does not start, the entry and buttons stay unchanged and no event is logged.
    if (!GameMaster::StartFreeTrial(itemId, HomeController::ServerDayStart())) return;
    GameObject* entry = EntryOf(1, itemId);
    SetChild(entry, "coinIcon", false);
    SetChild(entry, "coinValue", false);
    SetChild(entry, "haveTrial", false);
    SetChild(entry, "txtReady", true);
    // Equip is offered without upgrade, the same choice SelectEntry makes for a rifle on trial.
    SetButtons(false, true, false, false, false);
    GameMaster::LogEventAction("FREE_TRIAL_BY_ADS_" + std::to_string(itemId));
}

}  // namespace sf
