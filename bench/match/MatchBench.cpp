// One frame of a 10-player team battle on one device, against an empty engine
// frame of the same run: the match controller, the local first-person player
// and 9 remote bodies whose owners (bare room clients on an in-process hub)
// stream their state at the room's 20 Hz and fire 10 shots a second each, with
// hits on one another. The owners' work and the hub's are outside the timing;
// what is timed is this device's frame and its room-client turn. Then the
// bytes a client receives each second from the 9 streams, from the encoded size
// of the batches the room server sends.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "combat/BulletBehaviour.h"
#include "combat/CatalogueCombatProfile.h"
#include "combat/CombatNetwork.h"
#include "combat/FPSPlayerController.h"
#include "combat/FirstPersonProfile.h"
#include "combat/PlayerStateStream.h"
#include "combat/RoomCombatNetwork.h"
#include "combat/TPSPlayerController.h"
#include "combat/TPSWeaponBehaviour.h"
#include "combat/WeaponBehaviour.h"
#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "match/MatchCalls.h"
#include "match/MatchScene.h"
#include "platform/animation/Animator.h"
#include "platform/character/CharacterController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/room/InProcessRoomClient.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "roomd/wire/WireCodec.h"
#include "session/GameMaster.h"
#include "session/ItemCatalogue.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

// The size of shotClock and the loop in StreamBytesPerSecond follow this count, but the report
// texts in main spell out 9 and 10 players, so a change here needs those strings changed too.
constexpr int kRemotePlayers = 9;
constexpr float kFrame = 1.0f / 60;
constexpr float kShotInterval = 0.1f;
constexpr const char* kRoomName = "00000007";

// Answers the profile queries from constants, so the local player's setup needs no account data.
// ItemIdInUse indexes the default loadout directly, without a range check: the slot must be a
// valid index of kDefaultItemIds.
struct BenchProfile : FirstPersonProfile {
    std::int32_t ItemIdInUse(std::int32_t slot, bool) const override {
        return PlayerLoadout::kDefaultItemIds[slot];
    }
    bool CheckItemHave(std::int32_t) const override { return true; }
    bool CheckItemExistedInDb(std::int32_t) const override { return true; }
    std::int32_t LevelSpeed() const override { return 100; }
};

// The state one remote owner streams: running a circle, its own transform values.
ValueList OwnerState(int index, double time) {
    // Owners turn at 0.8 rad/s and start one radian apart, on circles of radius 6 m (index 0) to
    // 14 m (index 8), so the bodies neither bunch up nor share a path.
    const float angle = static_cast<float>(time) * 0.8f + static_cast<float>(index);
    const Vector3 position{std::cos(angle) * (6.0f + index), 0.05f, std::sin(angle) * (6.0f + index)};
    ValueList values;
    // The order matters: PlayerState writes its values first and the packed pose follows at index
    // 4, where OwnersTurn reads it back to place a shot.
    PlayerState{1, 1, {0.2f, 0.95f}, 100}.Write(values);
    // 57.3 turns radians into the degrees Euler takes. The velocity points along the tangent of
    // the circle, with a fixed length of 4 whatever the radius.
    values.push_back(CompactPose::Pack(position, Quaternion::Euler(0, angle * 57.3f, 0),
                                       Vector3{-std::sin(angle) * 4.0f, 0, std::cos(angle) * 4.0f}, 45.0f));
    return values;
}

// A remote player's client with its own work queue. The constructor's lambda captures this, so an
// Owner must stay at one address; the match therefore holds each through a unique_ptr.
struct Owner {
    explicit Owner(InProcessRoomHub& hub)
        : room(hub, [this](std::function<void()> work) { queue.Post(std::move(work)); }) {}
    // Declared before room so that it is built first and destroyed last: the room client posts its
    // work into this queue, which runs only when OwnersTurn calls RunPending.
    MainThreadQueue queue;
    InProcessRoomClient room;
    // Zero until the owner has joined and allocated a view; OwnersTurn sends nothing for an owner
    // still at zero.
    std::int32_t viewId = 0;
};

GameObject& Child(Engine& engine, GameObject& parent, const std::string& name, Vector3 at) {
    GameObject& child = engine.CreateGameObject(name);
    child.transform().SetParent(&parent.transform(), false);
    child.transform().SetLocalPosition(at);
    return child;
}

// Builds in code the objects the match asks for by path, so no prefab files are loaded. The
// references between components are wired by hand here, and registration has to come before the
// controller and the spawn calls that use these paths.
void RegisterTemplates(Engine& engine) {
    ObjectTemplates& templates = engine.templates();
    templates.Register("Prefabs/Player/FPSPlayer", [](Engine& e) {
        GameObject& body = e.CreateGameObject("FPSPlayer");
        body.AddComponent<CharacterController>();
        body.AddComponent<RoomTransformView>();
        GameObject& camera = Child(e, body, "Camera", {0, 1.545f, 0});
        GameObject& holder = Child(e, camera, "WeaponOrder", {});
        // The transform view must already be on the body, since it is fetched with GetComponent a
        // few lines down.
        auto* player = body.AddComponent<FPSPlayerController>();
        player->playerCamera = &camera.transform();
        player->WeaponOrder = &holder.transform();
        player->m_TransformView = body.GetComponent<RoomTransformView>();
        return &body;
    });
    // The number in this path is the 3201 that each owner sends in its spawn call; change the two
    // together.
    templates.Register("Prefabs/Characters/tps_3201", [](Engine& e) {
        GameObject& root = e.CreateGameObject("TPS");
        root.SetLayer(9);
        GameObject& head = Child(e, root, "Head", {0, 1.75f, 0});
        head.SetLayer(9);
        GameObject& plate = Child(e, root, "NamePlate", {0, 1.9f, 0});
        GameObject& hand = Child(e, root, "WeaponPos", {0.3f, 1.2f, 0.3f});
        auto* body = root.AddComponent<TPSPlayerController>();
        // The capsule is 1.6 high and centred at 0.8, which puts its lower end at the body's
        // origin, on the ground. The head has its own sphere on a child object, so head and body
        // are separate colliders.
        body->bodyCollider =
            root.AddComponent<Collider>(CollisionShape::Capsule(0.35f, 1.6f), Vector3{0, 0.8f, 0}, true);
        body->headCollider = head.AddComponent<Collider>(CollisionShape::Sphere(0.2f), Vector3{}, true);
        body->namePlate = &plate;
        body->nameText = plate.AddComponent<Label>();
        body->hpBar = plate.AddComponent<Image>();
        body->animator = root.AddComponent<Animator>();
        body->WeaponPos = &hand.transform();
        body->m_TransformView = root.AddComponent<RoomTransformView>();
        return &root;
    });
    for (const std::int32_t id : PlayerLoadout::kDefaultItemIds) {
        char path[48];
        std::snprintf(path, sizeof path, "Weapons/weapon_%04d", static_cast<int>(id));
        // The id is captured by value because the template runs long after this loop has ended.
        templates.Register(path, [id](Engine& e) {
            GameObject& weapon = e.CreateGameObject("Weapon");
            // Integer division by 100 leaves the item's group: 1101 gives 11 and passes 1, 1201
            // gives 12 and passes 2, and 1304 gives 13 and falls through to 4.
            weapon.AddComponent<WeaponBehaviour>(id, id / 100 == 11 ? 1 : id / 100 == 12 ? 2 : 4);
            return &weapon;
        });
    }
    // The same four ids that the owners list in their spawn call as "1101;1201;1304;1401"; an id
    // added there needs a template here.
    for (const std::int32_t id : {1101, 1201, 1304, 1401}) {
        char path[48];
        std::snprintf(path, sizeof path, "TPSWeapons/weapon_tps_%04d", static_cast<int>(id));
        templates.Register(path, [](Engine& e) {
            GameObject& weapon = e.CreateGameObject("TPSWeapon");
            weapon.AddComponent<TPSGunController>();
            return &weapon;
        });
    }
    templates.Register("Effects/OtherShotBullet", [](Engine& e) {
        GameObject& bullet = e.CreateGameObject("OtherBullet");
        bullet.AddComponent<Collider>(CollisionShape::Sphere(0.05f), Vector3{}, true);
        // Without gravity the bullet keeps a straight line from the position and direction in the
        // fire call.
        bullet.AddComponent<Rigidbody>()->SetUseGravity(false);
        bullet.AddComponent<TPSBulletController>();
        return &bullet;
    });
    templates.Register("Effects/TPSBulletMuzzleEffect",
                       [](Engine& e) { return &e.CreateGameObject("Muzzle"); });
}

void BuildMap(Engine& engine) {
    GameObject& floor = engine.CreateGameObject("Floor");
    floor.SetLayer(10);
    floor.SetTag("Ground");
    // The box has a half height of 0.5, so centring it at -0.5 puts the walking surface at y = 0.
    // The spawn points sit 0.05 above it.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<Collider>(CollisionShape::Box({40, 0.5f, 40}));
    // Twelve walls centred from x = -22 to 22, 4 m apart and 3 m wide, which leaves gaps of 1 m.
    // At z = 18 they stand outside the widest owner circle of 14 m.
    for (int i = 0; i < 12; ++i) {
        GameObject& wall = engine.CreateGameObject("Wall");
        wall.SetLayer(10);
        wall.SetTag("Brick");
        wall.transform().SetPosition({-22.0f + 4 * i, 1.5f, 18});
        wall.AddComponent<Collider>(CollisionShape::Box({1.5f, 1.5f, 0.3f}));
    }
    GameObject& team1 = engine.CreateGameObject("ListSpawPos1");
    GameObject& team2 = engine.CreateGameObject("ListSpawPos2");
    Child(engine, team1, "Spawn", {0, 0.05f, -15});
    Child(engine, team2, "Spawn", {0, 0.05f, 15});
    GameObject& pickups = engine.CreateGameObject("ListItemRestorePos");
    for (int i = 0; i < 8; ++i) Child(engine, pickups, "Pickup", {-14.0f + 4 * i, 0.5f, 0});
    GameObject& camera = engine.CreateGameObject("SceneCamera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    // Called for its effect on the engine, not for the result. EmptyFrame makes the same call, so
    // the two measured frames differ by the match and not by the physics scene.
    PhysicsScene::Of(engine);
}

PreferenceSecrets Secrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "match-bench";
    secrets.mixIns = {"a", "b", "c", "d"};
    return secrets;
}

// This device and the 9 owners, joined and playing.
struct TenPlayerMatch {
    // Brings the match to a steady state before any timing: game data and services first, then the
    // local room, then the owners, and the map and controller last. Each wait runs whole frames,
    // so owners that joined earlier already stream and shoot while later ones are still
    // connecting.
    TenPlayerMatch() {
        // The list includes the four weapons the owners carry. They all get the same level, rate
        // and ammunition.
        for (const std::int32_t id : {1101, 1201, 1301, 1304, 1401, 2101}) {
            Item item;
            item.Id = id;
            item.Level = 1;
            item.FireRate = 300;
            item.BulletNumber = 30;
            item.Capacity = 90;
            catalogue.Add(item);
        }
        // These setters are static; the hubMaster member is already constructed by the time the
        // constructor's body runs.
        GameMaster::SetUserId("1");
        GameMaster::SetUserName("Bench");
        GameMaster::SetBattleMode(kBattleModeTeam);
        GameMaster::SetUserLevel(3);
        // This is a copy, so the changed health limit takes effect only through the
        // SetCurrLevelInfo call below.
        LevelInfo level = GameMaster::CurrLevelInfo();
        level.HpMax = 100;
        GameMaster::SetCurrLevelInfo(level);
        RegisterTemplates(engine);
        // The services are pointers to members of this object, set before the controller and
        // player that look them up exist.
        Services::Set<RoomService>(&room);
        Services::Set<CombatNetwork>(&network);
        Services::Set<CombatProfile>(&combatProfile);
        Services::Set<FirstPersonProfile>(&profile);
        room.SetLogLevel(LogLevel::Error);

        room.Connect(kRoomGameVersion, true);
        Settle([&] { return room.State() == RoomClientState::InLobby; });
        room.CreateRoom(kRoomName, BattleMaps::MatchRoomOptions(), {{"M", Value("Map_08")}, {"B", Value(1)}});
        Settle([&] { return room.IsInRoom(); });
        // Paused before the first owner joins, because there is no match controller yet to receive
        // the spawn calls sent in the loop below.
        room.PauseDelivery();
        for (int i = 0; i < kRemotePlayers; ++i) {
            owners.push_back(std::make_unique<Owner>(hub));
            Owner& owner = *owners.back();
            owner.room.SetLogLevel(LogLevel::Error);
            owner.room.Connect(kRoomGameVersion, true);
            Settle([&] { return owner.room.State() == RoomClientState::InLobby; });
            owner.room.JoinRoom(kRoomName);
            Settle([&] { return owner.room.IsInRoom(); });
            // Only after the join: view ids are numbered per player, as the actor *
            // kViewIdsPerPlayer + 1 in StreamBytesPerSecond shows, and the player's number comes
            // from the room.
            owner.viewId = owner.room.AllocateViewId();
            RoomViewHandlers handlers;
            // Runs later, whenever the owner's client is due to send, so i is captured by value,
            // while clock is read through this to give the time of the sending.
            handlers.writeState = [i, this](ValueList& values) { values = OwnerState(i, clock); };
            owner.room.RegisterView(owner.viewId, std::move(handlers));
            // Buffered, so the call also reaches clients that join later. The body starts 1000 m
            // below the map and comes into play through the poses streamed after it.
            owner.room.SendRemoteCall(
                kDefaultMatchViewId, kSpawnOnNetworkCall, ReceiverGroup::OthersBuffered,
                {Value(Vector3{0, -1000, 0}), Value(Quaternion::Identity()), Value(owner.viewId),
                 Value(std::to_string(100 + i)), Value("Owner" + std::to_string(i)),
                 Value("1101;1201;1304;1401"), Value(2), Value(3201), Value(100)});
        }
        // The floor, spawn roots and camera go in before the controller, so they are there when it
        // first looks for them.
        BuildMap(engine);
        controller = AddGameController(engine);
        // A fixed seed keeps the controller's random choices the same from run to run.
        controller->SeedRandom(3);
        for (int i = 0; i < 10; ++i) Frame();
        controller->OnClickStartBattle();
        // 240 frames are 4 s of match time, in which the bodies spawn and the stream and the
        // shooting reach their normal rate before the first timed frame.
        for (int i = 0; i < 240; ++i) Frame();
    }

    // The owners go first, while the hub they are connected to still exists; then this device
    // leaves the room. The room and network services are cleared before the members they point to
    // are destroyed.
    ~TenPlayerMatch() {
        owners.clear();
        room.Disconnect();
        Services::Set<RoomService>(nullptr);
        Services::Set<CombatNetwork>(nullptr);
    }

    // Runs whole frames until the condition holds, at most 50. It gives up silently; a join that
    // failed shows up later as a missing body, which MatchFrameOf10Players checks.
    template <class Done>
    void Settle(Done done) {
        for (int i = 0; i < 50 && !done(); ++i) Frame();
    }

    // The owners' turn: their state updates at the room's rate, their shots and hits.
    void OwnersTurn() {
        clock += kFrame;
        for (std::size_t i = 0; i < owners.size(); ++i) {
            Owner& owner = *owners[i];
            // Must come before the room check: a joining owner's callbacks wait in this queue, and
            // if they were not run it would never get into the room.
            owner.queue.RunPending();
            if (!owner.room.IsInRoom() || owner.viewId == 0) continue;
            // Sends a state update when one is due at the room's rate, through the writeState
            // handler, and so reads the clock advanced above.
            owner.room.Tick(clock);
            shotClock[i] += kFrame;
            // The wait grows by 10 ms per index, from 0.10 s for owner 0 to 0.18 s for owner 8, so
            // the owners drift out of step instead of all firing in the same frame.
            if (shotClock[i] >= kShotInterval + 0.01f * static_cast<float>(i)) {
                shotClock[i] = 0;
                const ValueList state = OwnerState(static_cast<int>(i), clock);
                const Vector3 from = CompactPose::Expand(state[4])->at(0).AsVector3() + Vector3{0, 1.5f, 0};
                owner.room.SendRemoteCall(owner.viewId, kPunFireCall, ReceiverGroup::Others,
                                          {Value(from), Value(Vector3{0.3f, 0, 1}), Value(100.0f)});
                // Every third shot hits the next owner's body, as a body hit to All.
                if (++shots % 3 == 0) {
                    // The counter is shared by all owners, so it is every third shot of the whole
                    // group. The index wraps round, so the last owner hits the first. The call
                    // goes to the victim's view and carries the shooter's view id as an argument.
                    const Owner& victim = *owners[(i + 1) % owners.size()];
                    owner.room.SendRemoteCall(victim.viewId, kGetShotCall, ReceiverGroup::All,
                                              {Value(1), Value(owner.viewId)});
                }
            }
        }
        // Advanced once per turn, after every owner has queued its messages, so that they all fall
        // into the same hub step.
        hub.AdvanceTime(kFrame);
    }

    // This device's frame and room-client turn.
    void DeviceFrame() {
        // The engine steps first because the room client's tick takes its time from the engine
        // clock that this step moves on.
        engine.StepFrame(kFrame);
        room.Tick(engine.time().unscaledTime);
    }

    void Frame() {
        OwnersTurn();
        DeviceFrame();
    }

    // Declaration order is construction order, and the members below depend on it: room needs hub
    // and engine, network needs room, combatProfile needs catalogue, and hubMaster needs store.
    // Destruction runs in reverse, so the engine goes last.
    Engine engine;
    MemoryPreferenceStore store;
    GameMaster hubMaster{store, GameMasterServices{"bench-device", Secrets()}};
    InProcessRoomHub hub;
    InProcessRoomClient room{hub, engine.MainThreadPoster()};
    RoomCombatNetwork network{room};
    ItemCatalogue catalogue;
    CatalogueCombatProfile combatProfile{catalogue};
    BenchProfile profile;
    std::vector<std::unique_ptr<Owner>> owners;
    std::array<float, kRemotePlayers> shotClock{};
    GameController* controller = nullptr;
    double clock = 0;
    int shots = 0;
};

void EmptyFrame(benchmark::State& state) {
    Engine engine;
    PhysicsScene::Of(engine);
    for (auto _ : state) engine.StepFrame(kFrame);
}

void MatchFrameOf10Players(benchmark::State& state) {
    TenPlayerMatch match;
    // A join or spawn that failed would leave fewer bodies and a flatteringly cheap frame, so the
    // run is reported as an error instead.
    if (match.controller->RemoteBodyIds().size() != static_cast<std::size_t>(kRemotePlayers)) {
        state.SkipWithError("the remote bodies did not all arrive");
        return;
    }
    for (auto _ : state) {
        // The owners' turn has to run for each iteration even though it is not timed: without
        // fresh states and shots, the timed frame would have less to do.
        state.PauseTiming();
        match.OwnersTurn();
        state.ResumeTiming();
        match.DeviceFrame();
    }
    state.counters["bodies"] = static_cast<double>(match.controller->RemoteBodyIds().size());
}

BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatchFrameOf10Players)->Unit(benchmark::kMicrosecond);

// Bytes one client receives each second from the other 9 players' streams: the
// room server sends each client one batch of the updates due in a turn.
double StreamBytesPerSecond(std::size_t& updateBytes, std::size_t& batchBytes) {
    StreamBatchWriter batch;
    for (int i = 0; i < kRemotePlayers; ++i) {
        // Actor 1 is the receiving client, so the senders are numbered 2 to 10.
        const std::int32_t actor = i + 2;
        const Packet update = EncodeStreamUpdate(
            StreamStateEvent{actor, actor * kViewIdsPerPlayer + 1, OwnerState(i, 12.34 + i)});
        // Overwritten on each pass, so the caller gets the size of the last update, while
        // batchBytes covers all nine with the batch's own framing.
        updateBytes = update.size();
        batch.Add(update);
    }
    batchBytes = batch.Finish().size();
    // One batch goes out per send turn, so bytes per second are batch size times send rate: a
    // 400-byte batch at 20 Hz would be 8000 B/s.
    const double rate = BattleMaps::MatchRoomOptions().sendRate;
    return static_cast<double>(batchBytes) * rate;
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    const double empty = times->Of("EmptyFrame");
    const double match = times->Of("MatchFrameOf10Players");
    // Both times are needed for the ratio; if a filter left either benchmark out, the line is
    // dropped rather than dividing by zero.
    if (empty > 0 && match > 0)
        std::printf(
            "match frame with 10 players (9 remote bodies streaming at 20 Hz, 90 shots/s): %.1f us "
            "(goal under 2000 us), %.0fx the empty frame (%.2f us)\n",
            match, match / empty, empty);
    std::size_t updateBytes = 0;
    std::size_t batchBytes = 0;
    // Computed directly, not as a benchmark, so it prints whichever benchmarks were selected. It
    // must run before the printf, which reads the two sizes it fills in.
    const double perSecond = sf::StreamBytesPerSecond(updateBytes, batchBytes);
    std::printf(
        "stream down per client in a 10-player room: %.0f B/s = %.2f KB/s (goal at most 8 KB/s): "
        "one update %zu B, a batch of 9 %zu B, %d batches a second; UDP/IP and ENet headers not counted\n",
        perSecond, perSecond / 1024, updateBytes, batchBytes, sf::BattleMaps::MatchRoomOptions().sendRate);
    return 0;
}
