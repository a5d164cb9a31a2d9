/*
 * Ties the social page's buttons, found by name in the scene, to member functions that use an
 * optional login service, the device's link opening and the player's stored record. Awake wires
 * the clicks and shows either the login or the logout button from the service's session; a
 * successful login and a logout each switch that pair again. Callbacks hold a component reference
 * and look the page up when they run, so one that fires after the page is gone does nothing. Links
 * opened on the device pass through Open, which refuses an address that is not a web address.
 */
#include "home/HomeSNS.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "home/FriendInfo.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/social/SocialLoginService.h"
#include "platform/ui/Button.h"
#include "session/GameMaster.h"

namespace sf {

HomeSNS::~HomeSNS() {
    // Cleared only while it still names this page, so an old page that ends after a newer one has
    // run Awake does not make the newer one unreachable.
    if (staticScript == this) staticScript = nullptr;
}

// Gives null when no service is registered, so callers test the result before use.
SocialLoginService* HomeSNS::Social() {
    return Services::Has<SocialLoginService>() ? Services::Get<SocialLoginService>() : nullptr;
}

void HomeSNS::Awake() {
    staticScript = this;
    const std::pair<std::string_view, void (HomeSNS::*)()> handlers[] = {
        {"btnLoginFB", &HomeSNS::OnClickLogin},   {"btnSharePage", &HomeSNS::SharePage},
        {"btnLikePage", &HomeSNS::LikePage},      {"btnInviteFriend", &HomeSNS::InviteFriend},
        {"btnLogoutFB", &HomeSNS::OnClickLogout}, {"btnRateApp5Star", &HomeSNS::RateApp},
        {"btnMoreApp", &HomeSNS::MoreApp},
    };
    // A missing object or one without a Button is skipped and the rest are still wired. The
    // closure copies the handler because the table ends with this call.
    for (const auto& [name, handler] : handlers) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) continue;
        button->onClick.AddListener([self = ref(), handler = handler] {
            if (auto* page = static_cast<HomeSNS*>(self.Get())) {
                GameMaster::PlaySoundClick();
                (page->*handler)();
            }
        });
    }
    const SocialLoginService* social = Social();
    ShowLoginState(social != nullptr && social->IsLoggedIn());
}

void HomeSNS::OnDestroy() {
    if (staticScript == this) staticScript = nullptr;
}

GameObject* HomeSNS::Find(std::string_view name) const { return engine().Find(name, true); }

void HomeSNS::ShowLoginState(bool isLoggedIn) const {
    if (GameObject* login = Find("btnLoginFB")) login->SetActive(!isLoggedIn);
    if (GameObject* logout = Find("btnLogoutFB")) logout->SetActive(isLoggedIn);
}

void HomeSNS::Open(const std::string& address) const {
    if (!IsWebAddress(address)) {
        LogError("Social page: not a web address; nothing opened");
        return;
    }
    if (Services::Has<Device>()) Services::Get<Device>()->OpenUrl(address);
}

void HomeSNS::OnClickLogin() {
    SocialLoginService* social = Social();
    if (social == nullptr) {
        Log("Social page: no social-login service in this run");
        return;
    }
    if (social->IsLoggedIn()) return;
    social->LogInWithReadPermissions({"public_profile", "email", "user_link"},
                                     [self = ref()](const SocialLoginResult& result) {
                                         auto* page = static_cast<HomeSNS*>(self.Get());
                                         // A failed or cancelled login leaves the buttons as they
                                         // were.
                                         if (page == nullptr || !result.isSuccess || result.isCancelled) return;
                                         page->ShowLoginState(true);
                                         GameMaster::GetUserInfoFromFB();
                                     });
}

void HomeSNS::Share() const {
    if (SocialLoginService* social = Social()) social->ShareLink(addresses.storePage, "", "", [](bool) {});
}

void HomeSNS::SharePage() {
    SocialLoginService* social = Social();
    if (social == nullptr) return;
    if (social->IsLoggedIn()) {
        Share();
        return;
    }
    // Asks for two permissions, without the link that OnClickLogin wants, and does not fetch the
    // profile. The share waits for the callback, since it needs the session.
    social->LogInWithReadPermissions({"public_profile", "email"}, [self = ref()](const SocialLoginResult& result) {
        auto* page = static_cast<HomeSNS*>(self.Get());
        if (page == nullptr || !result.isSuccess || result.isCancelled) return;
        page->ShowLoginState(true);
        page->Share();
    });
}

void HomeSNS::LikePage() { Open(addresses.socialPage); }

void HomeSNS::MoreApp() { Open(addresses.makerListing); }

// Inviting through the social service is not offered; friends are found on the friends page.
void HomeSNS::InviteFriend() {}

void HomeSNS::RateApp() {
    // Set before the store opens, and kept even if Open refuses the address.
    GameMaster::SetHaveShowReviewRate(1);
    Open(addresses.storePage);
}

void HomeSNS::OnClickLogout() {
    if (SocialLoginService* social = Social()) social->LogOut();
    // Runs without a service too, so the page shows the logged-out state either way. The record is
    // touched only when there is a user id to find it by.
    ShowLoginState(false);
    const std::string userId = GameMaster::UserId();
    if (userId.empty()) return;
    nlohmann::ordered_json fields;
    fields["avatar"] = "";
    fields["fb_link"] = "";
    GameMaster::UpdateUserData(userId, fields);
}

}  // namespace sf
