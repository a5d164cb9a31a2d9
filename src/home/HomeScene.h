// Scene 1, the home: the lit backdrop "Scenes/HomeBackdrop" with the character
// stands, the panels of "UI/Home/HomeUI", "UI/Home/ArmoryUI" and the mission board, and the home
// controller and armory on them. The object files are read through the engine's
// object-file loader; without one (or with a file missing) the scene still starts
// and the log says what is missing.
#pragma once

#include "home/HomeController.h"
#include "platform/engine/Scene.h"

namespace sf {

class ComponentRegistry;

inline constexpr const char* kHomeBackdropPath = "Scenes/HomeBackdrop";
inline constexpr const char* kHomePanelsPath = "UI/Home/HomeUI";
inline constexpr const char* kArmoryPanelsPath = "UI/Home/ArmoryUI";
inline constexpr const char* kBattlePagePath = "UI/Home/BattleUI";
inline constexpr const char* kSettingPagePath = "UI/Home/SettingUI";
inline constexpr const char* kFriendPagePath = "UI/Home/FriendUI";
// The social page's contents and the invitation notice's.
inline constexpr const char* kSocialPagePath = "UI/Home/SNSUI";
inline constexpr const char* kProfilePagePath = "UI/Home/ProfileUI";
// The control layout editor (`PanelCustomUI`), its own canvas over the home, opened from the settings page.
inline constexpr const char* kLayoutEditorPath = "UI/Home/CustomUI";
// The offline mission board (`MissionUI`), shown over the home by its Missions button.
inline constexpr const char* kMissionBoardPath = "UI/Missions/MissionBoard";

void BuildHomeScene(Engine& engine, const HomeSettings& settings);
SceneDefinition HomeSceneDefinition(HomeSettings settings = {});

// The component types the home's object files use beyond the platform's:
// Localize ("key" string), PlayerAtHome, RotateCharacter ("rotateByX" float) and
// RotateCameraHome ("centerPoint" vec3, "speed" float), and the layout editor's. The mission board's types are the
// offline subsystem's (RegisterOfflineComponentTypes).
void RegisterHomeComponentTypes(ComponentRegistry& registry);

}  // namespace sf
