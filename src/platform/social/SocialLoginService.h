// The social-login service client: initialise, report an app activation, the
// signed-in state, log in asking for read permissions, log out, a profile query
// in the graph form "/me?fields=id,name,picture.type(normal),link", and sharing
// a link. Completions arrive on the main thread, once each.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct SocialLoginResult {
    bool isSuccess = false;
    bool isCancelled = false;
    std::string error;
    std::vector<std::string> grantedPermissions;
};

struct SocialGraphResponse {
    std::string error;  // empty on success
    std::string body;   // the JSON object text of the answer
};

using SocialInitCallback = std::function<void(bool isInitialized)>;
using SocialLoginCallback = std::function<void(const SocialLoginResult&)>;
using SocialGraphCallback = std::function<void(const SocialGraphResponse&)>;
using SocialShareCallback = std::function<void(bool isShared)>;

class SocialLoginService {
public:
    virtual ~SocialLoginService() = default;

    virtual void Initialize(SocialInitCallback onInitialized) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          SocialLoginCallback onLoggedIn) = 0;
    virtual void LogOut() = 0;
    // Only GET queries of the signed-in user's own profile ("/me?fields=...") are answered.
    virtual void QueryGraph(std::string_view query, SocialGraphCallback onAnswered) = 0;
    virtual void ShareLink(std::string_view address, std::string_view title, std::string_view description,
                           SocialShareCallback onShared) = 0;
};

}  // namespace sf
