// The social-login service as the cloud account code needs it: initialise, report
// an app activation, the signed-in state and one graph query. The service itself is
// outside the game; a platform binding implements this (tests use a scripted one).
#pragma once

#include <functional>
#include <string>

#include "cloud/CloudJson.h"

namespace sf {

struct SocialGraphAnswer {
    // Empty when the query succeeded.
    std::string error;
    CloudJson result;
};

class SocialLogin {
public:
    virtual ~SocialLogin() = default;

    virtual bool IsInitialized() const = 0;
    // `onInitialized` runs on the main thread with whether it worked.
    virtual void Init(std::function<void(bool isSuccess)> onInitialized) = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    // A GET on the service's graph interface, e.g. "/me?fields=id,name".
    virtual void GraphRequest(const std::string& query,
                              std::function<void(const SocialGraphAnswer&)> onAnswer) = 0;
};

}  // namespace sf
