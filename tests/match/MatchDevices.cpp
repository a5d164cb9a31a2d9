/*
 * Runs several game clients in one process, each with its own engine, game master and room client,
 * for tests that step them by hand. Service and static pointers are shared by the whole process,
 * so Activate() must point them at a device before that device's code runs. Join() enters the
 * room, LoadMatchScene() builds the map and its controller, and StartAll() begins the battle.
 * Step() drains the spies, gives each device a frame and then advances the hub. Spies are bare
 * room clients that record the match's remote calls; a device must have created the room before
 * one can join.
 */
#include "MatchDevices.h"

#include "app/application/GameComponentTypes.h"

#include <cstdio>
#include <stdexcept>

#include "combat/CombatProfile.h"
#include "combat/FPSPlayerController.h"
#include "combat/PeerFaults.h"
#include "combat/TPSPlayerController.h"
#include "combat/TPSWeaponBehaviour.h"
#include "combat/WeaponBehaviour.h"
#include "match/BattleMaps.h"
#include "match/MatchScene.h"
#include "platform/animation/Animator.h"
#include "platform/character/CharacterController.h"
#include "platform/engine/Services.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace sf::test {
namespace {

// Weapons differ only in id and ammunition; damage, accuracy and fire rate are the same for all of
// them. Record(1101, 30, 90) puts 30 in BulletNumber and 90 in Capacity.
Item Record(std::int32_t id, std::int32_t magazine, std::int32_t reserve) {
    Item item;
    item.Id = id;
    item.Level = 1;
    item.Damage = 20;
    item.Accuracy = 100;
    item.FireRate = 300;
    item.Capacity = reserve;
    item.BulletNumber = magazine;
    return item;
}

// Pads with zeros on the left, so 42 gives "0042" and 1101 is unchanged. The buffer holds seven
// characters and the terminator; snprintf cuts off anything longer.
std::string FourDigits(std::int32_t id) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(id));
    return digits;
}

PreferenceSecrets Secrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "match-test";
    secrets.mixIns = {"a", "b", "c", "d"};
    return secrets;
}

// The parent is set before the position, so localPosition is an offset from the parent and not a
// place in the world.
GameObject& Child(Engine& engine, GameObject& parent, const std::string& name, Vector3 localPosition) {
    GameObject& child = engine.CreateGameObject(name);
    child.transform().SetParent(&parent.transform(), false);
    child.transform().SetLocalPosition(localPosition);
    return child;
}

// The local first-person body: capsule walker, camera with weapon holder, transform view.
GameObject* MakeFirstPersonBody(Engine& engine) {
    GameObject& body = engine.CreateGameObject("FPSPlayer");
    body.SetTag("Player");
    body.AddComponent<CharacterController>();
    body.AddComponent<RoomTransformView>();
    GameObject& camera = Child(engine, body, "Camera", {0, 1.545f, 0});
    GameObject& holder = Child(engine, camera, "WeaponOrder", {});
    auto* player = body.AddComponent<FPSPlayerController>();
    player->playerCamera = &camera.transform();
    player->WeaponOrder = &holder.transform();
    // Found on the body itself, so the view has to be added before this lookup.
    player->m_TransformView = body.GetComponent<RoomTransformView>();
    return &body;
}

// A third-person body: body capsule and head sphere on the hit-volume layer, a
// name plate with its text and bar, an animator, the hand, the transform view.
GameObject* MakeThirdPersonBody(Engine& engine, std::int32_t characterId) {
    GameObject& root = engine.CreateGameObject("TPS" + std::to_string(characterId));
    root.SetTag("Enemy");
    root.SetLayer(9);
    GameObject& head = Child(engine, root, "Head", {0, 1.75f, 0});
    // Head and body share layer 9, so the tag is what tells a head hit from a body hit.
    head.SetTag("EnemyHead");
    head.SetLayer(9);
    GameObject& plate = Child(engine, root, "NamePlate", {0, 1.9f, 0});
    GameObject& hand = Child(engine, root, "WeaponPos", {0.3f, 1.2f, 0.3f});
    auto* body = root.AddComponent<TPSPlayerController>();
    body->characterId = characterId;
    body->bodyCollider =
        root.AddComponent<Collider>(CollisionShape::Capsule(0.35f, 1.6f), Vector3{0, 0.8f, 0}, true);
    // The sphere sits on the head object at 1.75 with radius 0.2, so it covers heights from 1.55
    // to 1.95 above the root.
    body->headCollider = head.AddComponent<Collider>(CollisionShape::Sphere(0.2f), Vector3{}, true);
    body->namePlate = &plate;
    body->nameText = plate.AddComponent<Label>();
    body->hpBar = plate.AddComponent<Image>();
    body->animator = root.AddComponent<Animator>();
    body->WeaponPos = &hand.transform();
    body->m_TransformView = root.AddComponent<RoomTransformView>();
    return &root;
}

// Maps resource paths to functions that build the objects in code, for devices that load no object
// files. Each function creates a new object whenever it is called.
void RegisterTemplates(Engine& engine) {
    ObjectTemplates& templates = engine.templates();
    templates.Register("Prefabs/Player/FPSPlayer", MakeFirstPersonBody);
    // Registers twenty bodies: ids 3101 to 3110 and 3201 to 3210.
    for (std::int32_t i = 0; i < 10; ++i) {
        for (const std::int32_t skin : {3101 + i, 3201 + i})
            templates.Register("Prefabs/Characters/tps_" + std::to_string(skin),
                               [skin](Engine& e) { return MakeThirdPersonBody(e, skin); });
    }
    const std::pair<std::int32_t, std::int32_t> weapons[] = {{1101, WeaponBehaviour::kRifle},
                                                             {1102, WeaponBehaviour::kRifle},
                                                             {1201, WeaponBehaviour::kShortGun},
                                                             {1301, 3},
                                                             {1304, 3},
                                                             {1401, WeaponBehaviour::kSniper},
                                                             {2101, 0}};
    for (const auto& [id, type] : weapons) {
        // The init captures copy id and type into the lambda, which runs long after this loop and
        // its variables are gone.
        templates.Register("Weapons/weapon_" + FourDigits(id), [id = id, type = type](Engine& e) {
            GameObject& weapon = e.CreateGameObject("Weapon" + std::to_string(id));
            weapon.AddComponent<WeaponBehaviour>(id, type);
            return &weapon;
        });
        templates.Register("TPSWeapons/weapon_tps_" + FourDigits(id), [id = id, type = type](Engine& e) {
            GameObject& weapon = e.CreateGameObject("TPSWeapon" + std::to_string(id));
            // Type 3 alone gets the melee controller; every other type in the table, 0 included,
            // gets the gun controller.
            if (type == 3) {
                weapon.AddComponent<TPSMeleeController>();
            } else {
                weapon.AddComponent<TPSGunController>();
            }
            return &weapon;
        });
    }
    for (const char* path : {"Prefabs/Items/ItemRestoreHp", "Prefabs/Items/ItemBullet"}) {
        // The tag follows from the end of the path: "ItemBullet" keeps that name, while
        // "ItemRestoreHp" is tagged "Item". The same text is used as the object's name.
        const std::string tag = std::string(path).ends_with("Bullet") ? "ItemBullet" : "Item";
        templates.Register(path, [tag](Engine& e) {
            GameObject& item = e.CreateGameObject(tag);
            item.SetTag(tag);
            item.AddComponent<Collider>(CollisionShape::Box({0.3f, 0.3f, 0.3f}), Vector3{}, true);
            return &item;
        });
    }
}

// The HUD objects the controller drives, found by name.
void BuildHud(Engine& engine) {
    // The spelling must match the names looked up, odd ones included. Every widget gets a Label,
    // panels too, and starts hidden, so a test that finds one active knows something switched it
    // on.
    for (const char* name :
         {"UIMain", "CrossHair", "PanelStartBattle", "PanelSelectTeam", "UITeam1", "UITeam2", "UIPanelKilled",
          "PanelGamePause", "PanelSetting", "PanelVictory", "PanelDefeat", "PanelFriendResult",
          "BloodOverlay", "txtReadyCoundown", "TxtClockCountDown", "txtTimeoutCountDown",
          "TxtCountDownRespaw", "txtEnemyKilled", "txtYouKilled", "txtErrorSelectTeam",
          "PanelWaitToStatBattle", "btnStartFriendDrovik", "PanelFriendDrovikGameFinish", "UITeam1AtFriendDrovik",
          "UITeam2AtFriendDrovik", "TitleAWinL", "TitleAWinR", "TitleALoseL", "TitleALoseR", "TitleASpawL",
          "TitleASpawR", "txtRooomIdOnWait", "txtRooomIdInGame", "lblRooomIdInGame"}) {
        GameObject& widget = engine.CreateGameObject(name);
        widget.AddComponent<Label>();
        widget.SetActive(false);
    }
    // The friend room's name slots and result rows.
    for (const char* column : {"txtMemberTeam", "txtPlayerScoreTeam", "txtPlayerNameTeam"}) {
        // Makes thirty labels, from txtMemberTeamA1 to txtPlayerNameTeamB5. Unlike the widgets
        // above, they stay active.
        for (const char* team : {"A", "B"}) {
            for (int slot = 1; slot <= 5; ++slot)
                engine.CreateGameObject(column + std::string(team) + std::to_string(slot)).AddComponent<Label>();
        }
    }
}

}  // namespace

// Takes the listed names away from the HUD objects built in code, so that a lookup finds the real
// widgets. An object counts as real when it has a RectTransform. The others are renamed and not
// destroyed, which keeps pointers to them valid.
void DropHudStandIns(Engine& engine) {
    for (const char* name : {"UIMain", "CrossHair", "BloodOverlay", "txtTimeoutCountDown", "TxtClockCountDown",
                             "PanelGamePause", "PanelSetting", "PanelVictory", "PanelDefeat", "PanelStartBattle",
                             "UIPanelKilled", "TxtCountDownRespaw"}) {
        // Each rename lets the next Find reach another object of that name. The loop ends when
        // none is left or when the one found has a RectTransform.
        for (GameObject* object = engine.Find(name, true); object && !object->GetComponent<RectTransform>();
             object = engine.Find(name, true))
            object->SetName(std::string("StandIn_") + name);
    }
}

namespace {

void BuildMap(Engine& engine) {
    GameObject& floor = engine.CreateGameObject("Floor");
    floor.SetTag("Ground");
    floor.SetLayer(10);
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<Collider>(CollisionShape::Box({60, 0.5f, 60}));
    GameObject& team1 = engine.CreateGameObject("ListSpawPos1");
    GameObject& team2 = engine.CreateGameObject("ListSpawPos2");
    // Team one stands at x -20, -16 and -12 on z -20; team two mirrors it at 20, 16 and 12 on z
    // 20, so the sides start at opposite corners.
    for (int i = 0; i < 3; ++i) {
        Child(engine, team1, "Spawn1_" + std::to_string(i), {-20.0f + 4 * i, 0.05f, -20});
        Child(engine, team2, "Spawn2_" + std::to_string(i), {20.0f - 4 * i, 0.05f, 20});
    }
    GameObject& pickups = engine.CreateGameObject("ListItemRestorePos");
    // Eight pickup points four units apart, from x -14 to x 14, on the line halfway between the
    // teams.
    for (int i = 0; i < 8; ++i)
        Child(engine, pickups, "Pickup" + std::to_string(i), {-14.0f + 4 * i, 0.5f, 0});
    BuildHud(engine);
    GameObject& camera = engine.CreateGameObject("SceneCamera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    camera.transform().SetPosition({0, 20, -30});
    PhysicsScene::Of(engine);
}

}  // namespace

// Slots 0 to 4 index the table, so slot 1 gives 1101 and slot 4 gives 1401; any other slot gives
// 0. The flag makes no difference here.
std::int32_t FixtureProfile::ItemIdInUse(std::int32_t slot, bool) const {
    static constexpr std::int32_t kEquipped[] = {2101, 1101, 1201, 1301, 1401};
    return slot >= 0 && slot < 5 ? kEquipped[slot] : 0;
}

// Without a catalogue no item exists. The device's constructor sets the pointer.
bool FixtureProfile::CheckItemExistedInDb(std::int32_t itemId) const {
    return catalogue && catalogue->CheckItemExistedInDb(itemId);
}

// In-process variant. The client is built on the hub passed in, so the hub has to outlive the
// device.
MatchDevice::MatchDevice(InProcessRoomHub& roomHub, int number, std::int32_t battleMode,
                         const std::string& dataMap)
    : MatchDevice([&roomHub](PostToMainThread post) { return std::make_unique<InProcessRoomClient>(roomHub, post); },
                  number, battleMode, dataMap) {}

// Network variant, with the scene built in code because the map name is empty. onPost, if given,
// runs each time work has been queued for the main thread, so a caller can notice that there is
// something to process.
MatchDevice::MatchDevice(const RoomServerAddress& address, std::function<void()> onPost, int number,
                         std::int32_t battleMode)
    : MatchDevice(
          [&address, &onPost](PostToMainThread post) {
              // The outer lambda runs during construction and may hold references; the inner one
              // stays with the client, so it copies post and onPost.
              return std::make_unique<EnetRoomClient>(
                  address, [post, onPost](std::function<void()> work) {
                      post(std::move(work));
                      if (onPost) onPost();
                  });
          },
          number, battleMode, "") {}

// The other constructors end here. The client needs the engine's poster and room refers to the
// client, so engine, roomClient and room must be initialised in that order.
MatchDevice::MatchDevice(const ClientMaker& makeClient, int number, std::int32_t battleMode,
                         const std::string& dataMap)
    : name("Player" + std::to_string(number)),
      dataMap(dataMap),
      hub(std::make_unique<GameMaster>(store,
                                       GameMasterServices{"device-" + std::to_string(number), Secrets()})),
      roomClient(makeClient(engine.MainThreadPoster())),
      room(*roomClient) {
    // Has to precede the static GameMaster setters below, so that they work on this device's own
    // game master and not on that of the device activated before it.
    Activate();
    for (const std::int32_t id : {1101, 1102}) catalogue.Add(Record(id, 30, 90));
    catalogue.Add(Record(1201, 8, 24));
    catalogue.Add(Record(1301, 1, 1));
    catalogue.Add(Record(1304, 1, 1));
    catalogue.Add(Record(1401, 5, 15));
    catalogue.Add(Record(2101, 1, 1));
    firstPersonProfile.catalogue = &catalogue;
    GameMaster::SetUserId(std::to_string(1000 + number));
    GameMaster::SetUserName(name);
    GameMaster::SetUUID("secret-device-id-" + std::to_string(number));
    GameMaster::SetBattleMode(battleMode);
    GameMaster::SetUserLevel(3);
    // Read, changed and written back, so the other fields of the level keep their values.
    LevelInfo level = GameMaster::CurrLevelInfo();
    level.HpMax = 100;
    GameMaster::SetCurrLevelInfo(level);
    GameMaster::SetMapId(dataMap.empty() ? "Map_08" : dataMap);
    // An empty name means templates and a map built in code, with Map_08 as the map id; a name
    // means that map's object files.
    if (dataMap.empty()) {
        RegisterTemplates(engine);
    } else {
        componentTypes = GameComponentTypes();
        loader = std::make_unique<ObjectFileLoader>(engine, componentTypes);
    }
    room.AddListener(&pauseOnJoin);
}

MatchDevice::~MatchDevice() {
    // Makes this device current first, so anything the disconnect triggers finds its own services
    // and not another device's.
    Activate();
    room.Disconnect();
    // The engine goes last and takes the scene with it: nothing may reach the room then.
    Services::Set<RoomService>(nullptr);
    Services::Set<CombatNetwork>(nullptr);
}

// The room is one kind of client or the other. The cast to the wrong kind gives null, so only the
// matching line acts.
void MatchDevice::LoseConnection() {
    if (auto* local = dynamic_cast<InProcessRoomClient*>(&room)) local->SimulateConnectionLoss();
    if (auto* remote = dynamic_cast<EnetRoomClient*>(&room)) remote->SimulateConnectionLoss();
}

// Must be called before touching a device's objects, and again after Step(), which leaves the last
// device current. It only swaps pointers, so repeating it does no harm.
void MatchDevice::Activate() {
    engine.MakeCurrent();
    GameMaster::staticScript = hub.get();
    Services::Set<RoomService>(&room);
    Services::Set<CombatNetwork>(&network);
    Services::Set<CombatProfile>(&combatProfile);
    Services::Set<FirstPersonProfile>(&firstPersonProfile);
    GameController::staticScript = controller;
    if (controller) {
        Services::Set<CombatMatch>(controller);
        Services::Set<FirstPersonMatch>(controller);
    } else {
        // Before the match scene is loaded there is no controller. Clearing these keeps the
        // previous device's match from answering for this one.
        Services::Set<CombatMatch>(nullptr);
        Services::Set<FirstPersonMatch>(nullptr);
    }
}

void MatchDevice::LoadMatchScene() {
    Activate();
    if (loader) {
        loader->LoadIntoScene("Maps/" + dataMap);
        // The object files supply the map, and the HUD is still built in code. BuildMap() does the
        // same for the other branch.
        BuildHud(engine);
        PhysicsScene::Of(engine);
    } else {
        BuildMap(engine);
    }
    // Added last, when the spawn points and HUD objects it looks up by name already exist.
    controller = AddGameController(engine);
    // A fixed seed repeats the same random choices in every run.
    controller->SeedRandom(7);
}

MatchDevices::MatchDevices(std::int32_t battleMode, std::string dataMap)
    : battleMode(battleMode), dataMap(std::move(dataMap)) {
    // The fault record is shared by the whole process, so faults from an earlier test would
    // otherwise show up in this one.
    PeerFaults::Shared().Clear();
}

// Spies go before devices, and devices go from last to first, so the one that created the room
// leaves last.
MatchDevices::~MatchDevices() {
    spy.reset();
    extraSpies.clear();
    while (!devices.empty()) devices.pop_back();
    Services::Clear();
    // Each device's destructor activates it and so publishes its controller again; without this
    // line the pointer would outlast the engine that owned it.
    GameController::staticScript = nullptr;
}

// Numbers count from 1 in order of joining. Device 1 creates the room and later ones join it. Both
// waits give up after 20 steps without reporting it, so a test that depends on the join should
// check IsInRoom().
MatchDevice& MatchDevices::Join() {
    const int number = static_cast<int>(devices.size()) + 1;
    devices.push_back(std::make_unique<MatchDevice>(hub, number, battleMode, dataMap));
    MatchDevice& device = *devices.back();
    device.Activate();
    device.room.SetNickname(device.name);
    device.room.Connect(kRoomGameVersion, true);
    for (int i = 0; i < 20 && device.room.State() != RoomClientState::InLobby; ++i) Step();
    device.Activate();
    if (number == 1) {
        // A data map comes first, then the deathmatch map for that mode, then Map_08. The choice
        // goes into the room's properties along with the mode.
        const std::string map = !dataMap.empty()                     ? dataMap
                                : battleMode == kBattleModeDeathmatch ? kDeathmatchMapId
                                                                      : "Map_08";
        device.room.CreateRoom(kRoomName, BattleMaps::MatchRoomOptions(),
                               {{"M", Value(map)}, {"B", Value(battleMode)}});
    } else {
        device.room.JoinRoom(kRoomName);
    }
    for (int i = 0; i < 20 && !device.room.IsInRoom(); ++i) Step();
    device.room.RemoveListener(&device.pauseOnJoin);
    return device;
}

MatchDevice& MatchDevices::JoinAndLoad() {
    MatchDevice& device = Join();
    device.LoadMatchScene();
    // Gives the new scene one frame before the caller uses it.
    Step();
    return device;
}

// Every device must have loaded its match scene, as the controller is used unchecked. All of them
// press start before another frame runs, so no device gets a head start.
void MatchDevices::StartAll() {
    Run(0.1f);
    for (const auto& device : devices) {
        device->Activate();
        device->controller->OnClickStartBattle();
    }
    Run(3.2f);
}

// View ids come in blocks, one per actor, so whole-number division gives the owner: with blocks of
// 1000, view 2001 would belong to actor 2. Throws when that actor is not one of the devices, a spy
// for example.
MatchDevice& MatchDevices::Owner(std::int32_t viewId) {
    for (const auto& device : devices) {
        if (device->room.LocalActorNumber() == viewId / kViewIdsPerPlayer) return *device;
    }
    throw std::runtime_error("no device owns view " + std::to_string(viewId));
}

// Work from the client waits in the spy's own queue until Step() runs it. The callback keeps the
// spy's address, so a spy must not move; the owners hold it by pointer.
Spy::Spy(InProcessRoomHub& hub)
    : room(hub, [this](std::function<void()> work) { queue.Post(std::move(work)); }) {}

// Sent on the match's view id, so it arrives where the match controllers' own calls do.
void Spy::Send(const std::string& name, ReceiverGroup receivers, ValueList args) {
    room.SendRemoteCall(kDefaultMatchViewId, name, receivers, std::move(args));
}

// Returns copies in order of arrival, so calls that come in later do not change a result already
// taken.
std::vector<RoomCall> Spy::Received(const std::string& name) const {
    std::vector<RoomCall> named;
    for (const RoomCall& call : calls) {
        if (call.name == name) named.push_back(call);
    }
    return named;
}

// A second call replaces the first spy and destroys it, which leaves earlier references dangling.
// Use JoinExtraSpy() when several are needed at once.
Spy& MatchDevices::JoinSpy() {
    spy = std::make_unique<Spy>(hub);
    EnterRoom(*spy);
    return *spy;
}

Spy& MatchDevices::JoinExtraSpy() {
    // The vector holds pointers, so references handed out earlier survive its growth.
    extraSpies.push_back(std::make_unique<Spy>(hub));
    EnterRoom(*extraSpies.back());
    return *extraSpies.back();
}

// The spy must already be stored in spy or extraSpies, because Step() drains only those queues and
// the connection would otherwise never complete.
void MatchDevices::EnterRoom(Spy& joining) {
    joining.room.Connect(kRoomGameVersion, true);
    for (int i = 0; i < 20 && joining.room.State() != RoomClientState::InLobby; ++i) Step();
    joining.room.JoinRoom(kRoomName);
    for (int i = 0; i < 20 && !joining.room.IsInRoom(); ++i) Step();
    RoomViewHandlers handlers;
    handlers.onCall = [target = &joining](const RoomCall& call) { target->calls.push_back(call); };
    joining.room.RegisterView(kDefaultMatchViewId, std::move(handlers));
    Step();
}

// Spies are drained before the devices run, so whatever a device causes to be posted to a spy in
// this step is handled at the start of the next one.
void MatchDevices::Step(float seconds) {
    if (spy) spy->queue.RunPending();
    for (const auto& extra : extraSpies) extra->queue.RunPending();
    for (const auto& device : devices) {
        device->Activate();
        device->engine.StepFrame(seconds);
        // Uses unscaled time, so a changed time scale in the game does not slow or stop the room.
        device->room.Tick(device->engine.time().unscaledTime);
    }
    hub.AdvanceTime(seconds);
}

void MatchDevices::Run(float seconds, float frame) {
    // Rounds to the nearest whole frame: 0.1 s in frames of 0.02 s stays 5 even if the division
    // lands just below it. Less than half a frame runs nothing.
    const int frames = static_cast<int>(seconds / frame + 0.5f);
    for (int i = 0; i < frames; ++i) Step(frame);
}

}  // namespace sf::test
