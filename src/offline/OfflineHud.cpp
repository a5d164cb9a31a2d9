#include "offline/OfflineHud.h"

#include <string>
#include <utility>

#include "match/ControlLayoutPlacement.h"
#include "match/DisplaySetup.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr const char* kOnlineOnly[] = {"btnShowChat",       "txtListChatMessage",   "MiniMapPanel",
                                       "txtUserCoin",       "btnResecureBulletBox", "txtTimeoutCountDown",
                                       "txtShortGunBullet", "txtSniperBullet"};

// The match HUD's names and the offline controller's for the same widgets.
constexpr std::pair<const char*, const char*> kOfflineNames[] = {{"imgUserHpBar", "imgHpBar"},
                                                                 {"BloodOverlay", "imgBloodSplatter"},
                                                                 {"bloodDirection", "imgHitDirection"},
                                                                 {"SniperZoomUI", "PanelSniper"},
                                                                 {"txtRifleBullet", "txtBulletLeft"}};

// A widget anywhere below the HUD's root.
GameObject* FindUnder(GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (std::size_t i = 0; i < root.transform().childCount(); ++i) {
        if (GameObject* found = FindUnder(root.transform().GetChild(i)->gameObject(), name)) return found;
    }
    return nullptr;
}

}  // namespace

GameObject* BuildOfflineHud(Engine& engine) {
    if (GameObject* existing = engine.Find("UIMain", true)) return existing;
    if (!engine.templates().Contains(kOfflineHudTemplate)) return nullptr;
    GameObject* hud = engine.Instantiate(kOfflineHudTemplate, {}, Quaternion::Identity());
    if (!hud) return nullptr;
    hud->SetName("UIMain");

    if (Canvas* canvas = hud->GetComponent<Canvas>()) {
        const Device* device = Services::Has<Device>() ? Services::Get<Device>() : nullptr;
        const ScreenSize screen = device ? device->GetScreenSize() : ScreenSize{1334, 750};
        const bool byHeight =
            DisplaySetup::ScalesByHeight(static_cast<float>(screen.width), static_cast<float>(screen.height));
        canvas->SetReferenceResolution(canvas->referenceResolution(), byHeight ? 1.0f : 0.0f);
    }
    if (GameMaster::staticScript) {
        ApplyControlLayout(GameMaster::SettingControlLayout(), OfflineControlWidgets(),
                           [hud](const std::string& name) -> RectTransform* {
                               GameObject* widget = FindUnder(*hud, name);
                               return widget ? widget->GetComponent<RectTransform>() : nullptr;
                           });
    }
    for (const char* name : kOnlineOnly) {
        if (GameObject* widget = FindUnder(*hud, name)) widget->SetActive(false);
    }
    for (const auto& [from, to] : kOfflineNames) {
        if (GameObject* widget = FindUnder(*hud, from)) widget->SetName(to);
    }
    return hud;
}

}  // namespace sf
