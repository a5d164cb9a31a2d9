// The social-login service of a local run, backed by the identity the player
// writes in "social_identity.json" (SocialIdentity.h). Logging in succeeds when
// that identity is valid and grants the known read permissions asked for; the
// signed-in state survives restarts in "social_session.json",
//   {"id": "<identity id>", "permissions": ["public_profile", ...]}
// replaced atomically and removed on log out; a session whose id no longer
// matches the configured identity is dropped. Shared links are logged.
#pragma once

#include <filesystem>

#include "platform/http/HttpClient.h"
#include "platform/social/SocialIdentity.h"
#include "platform/social/SocialLoginService.h"

namespace sf {

class LocalSocialLogin : public SocialLoginService {
public:
    LocalSocialLogin(std::filesystem::path dataFolder, PostToMainThread postToMainThread);

    void Initialize(SocialInitCallback onInitialized) override;
    bool IsInitialized() const override { return isInitialized; }
    void ActivateApp() override;
    bool IsLoggedIn() const override { return isLoggedIn; }
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  SocialLoginCallback onLoggedIn) override;
    void LogOut() override;
    void QueryGraph(std::string_view query, SocialGraphCallback onAnswered) override;
    void ShareLink(std::string_view address, std::string_view title, std::string_view description,
                   SocialShareCallback onShared) override;

private:
    std::filesystem::path SessionPath() const { return dataFolder / "social_session.json"; }
    void RestoreSession();

    const std::filesystem::path dataFolder;
    const PostToMainThread postToMainThread;
    bool isInitialized = false;
    bool isLoggedIn = false;
    std::vector<std::string> grantedPermissions;
};

}  // namespace sf
