// Two or more devices of one online match in one process: each has its own
// engine on the manual clock, hub, room client on one in-process room hub,
// combat network and profiles, and a map scene built in code (a floor, the
// spawn groups, pickup points, the scene camera) with small fixture templates
// under the resource paths the match instantiates, or, given a map id, that
// map's file and every body, weapon and effect built from data/ through the
// real loader with the game's component types. The devices run in lockstep;
// before a device runs, its services are the registered ones.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/CatalogueCombatProfile.h"
#include "combat/FirstPersonProfile.h"
#include "combat/RoomCombatNetwork.h"
#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/room/EnetRoomClient.h"
#include "platform/room/InProcessRoomClient.h"
#include "session/GameMaster.h"
#include "session/ItemCatalogue.h"

namespace sf::test {

struct FixtureProfile : FirstPersonProfile {
    std::int32_t ItemIdInUse(std::int32_t slot, bool) const override;
    bool CheckItemHave(std::int32_t) const override { return true; }
    bool CheckItemExistedInDb(std::int32_t itemId) const override;
    std::int32_t LevelSpeed() const override { return 100; }
    const ItemCatalogue* catalogue = nullptr;
};

struct MatchDevice {
    // An empty `dataMap` builds the fixture map and templates.
    MatchDevice(InProcessRoomHub& hub, int number, std::int32_t battleMode, const std::string& dataMap = "");
    // The same device talking to a roomd at `address` over loopback UDP; `onPost`
    // runs after each report its network thread posts (a test may wait on it).
    MatchDevice(const RoomServerAddress& address, std::function<void()> onPost, int number,
                std::int32_t battleMode);
    ~MatchDevice();

    // The connection drops as a lost network would, without a goodbye.
    void LoseConnection();

    // Makes this device's engine, hub and services the live ones.
    void Activate();
    // Builds the map scene and adds the match controller.
    void LoadMatchScene();

    std::string name;
    std::string dataMap;
    Engine engine;
    ComponentRegistry componentTypes;
    std::unique_ptr<ObjectFileLoader> loader;  // with a data map only
    MemoryPreferenceStore store;
    std::unique_ptr<GameMaster> hub;
    std::unique_ptr<RoomClient> roomClient;
    RoomClient& room;
    RoomCombatNetwork network{room};
    ItemCatalogue catalogue;
    CatalogueCombatProfile combatProfile{catalogue};
    FixtureProfile firstPersonProfile;
    GameController* controller = nullptr;

    // Pauses delivery the moment the room is joined, as matchmaking does.
    struct PauseOnJoin : RoomServiceListener {
        explicit PauseOnJoin(RoomService& room) : room(room) {}
        void OnJoinedRoom() override { room.PauseDelivery(); }
        RoomService& room;
    } pauseOnJoin{room};

private:
    using ClientMaker = std::function<std::unique_ptr<RoomClient>(PostToMainThread)>;
    // The client is made once the engine it posts to exists.
    MatchDevice(const ClientMaker& makeClient, int number, std::int32_t battleMode, const std::string& dataMap);
};

// A bare room client in the match room: it records the match calls that reach
// the match view and sends whatever a test makes it send (a forged or broken peer).
struct Spy {
    Spy(InProcessRoomHub& hub);
    void Send(const std::string& name, ReceiverGroup receivers, ValueList args);
    std::vector<RoomCall> Received(const std::string& name) const;

    MainThreadQueue queue;
    InProcessRoomClient room;
    std::vector<RoomCall> calls;
};

// A device given a data map also gets stand-ins for the HUD objects the
// controller drives; where the real HUD is loaded they would hide the real
// ones, so a HUD test renames them out of the way before the first frame.
void DropHudStandIns(Engine& engine);


class MatchDevices {
public:
    static constexpr float kFrame = 0.02f;
    static constexpr const char* kRoomName = "00000042";

    // A map id (e.g. "Map_04") makes every device load that map and its templates from data.
    explicit MatchDevices(std::int32_t battleMode = kBattleModeTeam, std::string dataMap = "");
    ~MatchDevices();

    // A new device connected and in the room (the first creates it), with its
    // delivery paused as matchmaking leaves it, scene not loaded yet.
    MatchDevice& Join();
    // Join and load the match scene.
    MatchDevice& JoinAndLoad();
    // Both start a team battle (start buttons pressed) and are past spawn protection.
    void StartAll();
    Spy& JoinSpy();
    // One more bare client in the room, beside the spy (a seat or a team to fill).
    Spy& JoinExtraSpy();
    // The device owning a view id.
    MatchDevice& Owner(std::int32_t viewId);

    // Runs every device one frame, then the hub's clock.
    void Step(float seconds = kFrame);
    void Run(float seconds, float frame = kFrame);

private:
    void EnterRoom(Spy& joining);

public:

    InProcessRoomHub hub;
    std::vector<std::unique_ptr<MatchDevice>> devices;
    std::unique_ptr<Spy> spy;
    std::vector<std::unique_ptr<Spy>> extraSpies;
    std::int32_t battleMode;
    std::string dataMap;
};

}  // namespace sf::test
