// The social page of the home: log in to the social service (which fills the
// profile from the social account) and log out (which clears the record's avatar
// and link), share the game's store page, and the outward links — the game's
// social page, the store page for a rating (which also stops the home's rate
// prompt for good) and the maker's other games. Only http(s) addresses are opened.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace sf {

class GameObject;
class SocialLoginService;

struct SocialAddresses {
    std::string storePage = "https://play.google.com/store/apps/details?id=com.squadfall.game";
    std::string socialPage = "https://www.facebook.com/squadfall.game";
    std::string makerListing = "https://play.google.com/store/apps/developer?id=Squadfall";
};

class HomeSNS : public Component {
public:
    static inline HomeSNS* staticScript = nullptr;

    HomeSNS() = default;
    explicit HomeSNS(SocialAddresses addresses) : addresses(std::move(addresses)) {}
    ~HomeSNS() override;
    void Awake() override;
    void OnDestroy() override;

    void OnClickLogin();
    void SharePage();
    void LikePage();
    void InviteFriend();
    void OnClickLogout();
    void RateApp();
    void MoreApp();

    SocialAddresses addresses;

private:
    GameObject* Find(std::string_view name) const;
    void ShowLoginState(bool isLoggedIn) const;
    void Open(const std::string& address) const;
    void Share() const;
    static SocialLoginService* Social();
};

}  // namespace sf
