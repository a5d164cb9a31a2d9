// The armory page: eight lists under three tabs (weapons: rifles, short guns, melee,
// snipers; items: grenades, restores; characters: policer, gangter), one entry per
// catalogue item, built when the page first opens. It shows the chosen entry's stats
// and offers buying at the level-1 price, upgrading level by level, equipping, and for
// rifles unlocking by rewarded videos or a one-match trial once per server day. Coins
// and items change together through the hub's store batch (GameMaster::BuyItem and
// UpgradeItem); only owned or trial-unlocked items are ever put in use.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "home/PlayerAtHome.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class GameObject;

class HomeArmoryUI : public Component {
public:
    static inline HomeArmoryUI* staticScript = nullptr;
    static constexpr std::int32_t kDefaultRestoreId = 2201;
    static constexpr std::array<std::string_view, 8> kListNames = {
        "ListItemInRifle",   "ListItemInShortGun", "ListItemInMelee",   "ListItemInSnipper",
        "ListItemInGrenade", "ListItemInRestore",  "ListItemInPolicer", "ListItemInGanger"};

    ~HomeArmoryUI() override;
    void Awake() override;
    void OnDestroy() override;
    // Turns the weapon close-up.
    void Update() override;

    // The page became visible (from the home's ShowArmoryUI).
    void OnShow();
    // Builds the eight lists from the catalogue (once; later calls only refresh the markers).
    void BuildLists();
    void LoadAllItemStatus();
    void UpdateCoinLabel();

    void ShowCategoryWeapon();
    void ShowCategoryItem();
    void ShowCategoryCharacter();
    // List 1 to 8 (ShowTypeRifle ... ShowTypeGangter).
    void ShowType(int type);
    // An entry tapped in list `type`.
    void OnSelectItem(int type, std::int32_t itemId);

    void OnClickBuyItem();
    void OnClickBuyItemFromConfirm();
    void OnClickCancelConfirmBuyItem();
    void OnClickEquiptItem();
    void OnClickEquiptItemInConfirm();
    void OnClickCancelEquipItem();
    void ShowUpgradeUI();
    void DoUpgradeItem();
    void HideUpgradeUI();
    void OnClickHidePanelNotEnoughCoin();
    void OnClickUnlockByAds();
    void OnClickFreeTrial();
    void CallHandleWhenRewardClosed(int kind);

    int currItemTypeSelected = 1;
    std::array<std::int32_t, 8> currItemSelected{};  // one selection per list, by type - 1
    std::int32_t currWeaponDetailId = 0;
    // Degrees a second the weapon close-up turns about its vertical axis.
    static constexpr float kCloseUpTurnSpeed = 30;
    // The close-up now loaded (null when none is).
    GameObject* closeUp() const { return closeUpModel.Get(); }
    std::int32_t currSelection() const { return currItemSelected[currItemTypeSelected - 1]; }
    // The item in use of a list (restores: 0 reads as 2201).
    static std::int32_t ItemInUse(int type);
    // The list entries of a type, item id -> entry object.
    const std::map<std::int32_t, ObjectRef<GameObject>>& entriesOf(int type) const {
        return entries[type - 1];
    }
    const CharacterPreview& preview() const { return characterPreview; }
    std::string ItemStatsText(std::int32_t itemId) const;

private:
    GameObject* Find(std::string_view name) const;
    void SetActive(std::string_view name, bool isActive) const;
    void SetText(std::string_view name, std::string text) const;
    void SetChild(GameObject* entry, std::string_view child, bool isActive) const;
    void SetChildText(GameObject* entry, std::string_view child, std::string text) const;
    GameObject* EntryOf(int type, std::int32_t itemId) const;
    void WireButtons();
    void ShowTabLists(int firstType);
    void SelectEntry(int type, std::int32_t itemId, bool marksSelected);
    void SetButtons(bool buy, bool equip, bool upgrade, bool unlock, bool trial) const;
    void WriteStats(std::int32_t itemId) const;
    void ProcessBuyItem();
    void SetItemInUse(int type, std::int32_t itemId);
    void ShowCloseUp(std::int32_t itemId, bool isCharacter);
    // Loads the close-up of a weapon or item under the details' anchor (once per id).
    void LoadCloseUp(std::int32_t itemId);
    // Keeps the close-up's anchor over the details' window, whatever the screen's shape.
    void PlaceCloseUp();
    void HideCloseUps();
    void FillUpgradePopup(bool reloadsCloseUp);
    void LoadCharacter(std::int32_t characterId);
    bool IsUsable(int type, std::int32_t itemId) const;

    std::array<std::map<std::int32_t, ObjectRef<GameObject>>, 8> entries;
    bool isBuilt = false;
    CharacterPreview characterPreview;
    ObjectRef<GameObject> closeUpModel;
    ObjectRef<GameObject> closeUpWindow;
};

}  // namespace sf
