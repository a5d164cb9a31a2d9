// Binds the platform's social-login service to the narrow interface the
// account code speaks (initialise, activate, signed-in state, graph query), so
// `InitFB` and `GetUserInfoFromFB` run on the real local service.
#pragma once

#include "cloud/SocialLogin.h"
#include "platform/social/SocialLoginService.h"

namespace sf {

class SocialLoginBinding : public SocialLogin {
public:
    explicit SocialLoginBinding(SocialLoginService& service) : service(service) {}

    bool IsInitialized() const override { return service.IsInitialized(); }
    void Init(std::function<void(bool isSuccess)> onInitialized) override;
    void ActivateApp() override { service.ActivateApp(); }
    bool IsLoggedIn() const override { return service.IsLoggedIn(); }
    // An answer whose text is not a JSON object is handed on as an error.
    void GraphRequest(const std::string& query,
                      std::function<void(const SocialGraphAnswer&)> onAnswer) override;

private:
    SocialLoginService& service;
};

}  // namespace sf
