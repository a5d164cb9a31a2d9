// The battle page: the team battle on a chosen map (or any map), the deathmatch, and
// the friend room made under a six-digit key or joined with one; it also leads to the
// offline mission board. It only chooses: the choice goes to the hub's battle mode,
// map and room key, and the room search is the room manager's (JoinToRoom).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace sf {

class GameObject;

class HomeBattleUI : public Component {
public:
    static inline HomeBattleUI* staticScript = nullptr;
    static constexpr std::array<std::string_view, 8> kMapIds = {
        "", "Map_08", "Map_04", "Map_11", "Map_21", "Map_15", "Map_16", "Map_20"};
    // Map index to map id; an index outside 0 to 7 reads as 0 (any map).
    static int ClampMapIndex(int index) { return index >= 0 && index < 8 ? index : 0; }
    static std::string MapIdOf(int index) { return std::string(kMapIds[ClampMapIndex(index)]); }
    // A friend-room key: six digits from 100000 up to but not including 1000000.
    static std::string DrawRoomKey(std::mt19937& random);

    // Joins a room (isDirectToRoom, map, roomName); the room manager by default.
    using JoinToRoom = std::function<void(bool, const std::string&, const std::string&)>;

    explicit HomeBattleUI(std::uint32_t randomSeed = std::random_device{}());
    ~HomeBattleUI() override;
    void Awake() override;
    void OnDestroy() override;

    // The page became visible (from the home's ShowBattleUI): the team tab again.
    void OnShow();
    void ShowModeTeam();
    void ShowModeDeadMatch();
    void ShowModeFriendDrovik();
    void OnClickMap(int index);
    void OnClickOpenStep(int step);  // 1 to 4
    void OnClickStartBattle();
    void OnClickStartBattleCreateRoom();
    void OnClickStartBattleJoinRoom();
    void OnClickCopyRoomName();
    void OnClickZombieDrovik();

    int currMapIdSelected = 0;
    std::string shownRoomKey;
    JoinToRoom joinToRoom;

private:
    GameObject* Find(std::string_view name) const;
    void SetActive(std::string_view name, bool isActive) const;
    void WireButtons();
    void FitScreen();
    void ShowTab(int mode);
    void MarkSelectedMap(std::string_view list) const;
    std::string TypedRoomKey() const;
    void Join(const std::string& map, const std::string& roomName) const;

    std::mt19937 random;
};

}  // namespace sf
