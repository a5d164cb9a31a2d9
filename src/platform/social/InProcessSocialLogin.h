// A social-login service for tests: the test sets the identity (or none), whether
// a login is cancelled, and sees the shared links; answers come through the
// main-thread queue; profile queries are answered as the local service does.
#pragma once

#include <optional>

#include "platform/http/HttpClient.h"
#include "platform/social/SocialIdentity.h"
#include "platform/social/SocialLoginService.h"

namespace sf {

// All state lives in memory, so a new object starts uninitialised and logged out, but with a
// usable identity. The setters shape later requests; the counters and the link list record what
// was called.
class InProcessSocialLogin : public SocialLoginService {
public:
    explicit InProcessSocialLogin(PostToMainThread postToMainThread);

    void Initialize(SocialInitCallback onInitialized) override;
    bool IsInitialized() const override { return isInitialized; }
    // Counts calls even before Initialize.
    void ActivateApp() override { ++activationCount; }
    bool IsLoggedIn() const override { return isLoggedIn; }
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  SocialLoginCallback onLoggedIn) override;
    // The granted permissions stay behind, but QueryGraph tests isLoggedIn first and the next
    // successful login replaces them.
    void LogOut() override { isLoggedIn = false; }
    void QueryGraph(std::string_view query, SocialGraphCallback onAnswered) override;
    void ShareLink(std::string_view address, std::string_view title, std::string_view description,
                   SocialShareCallback onShared) override;

    // Does not touch the login: after SetIdentity(std::nullopt) IsLoggedIn can still be true while
    // QueryGraph answers with an error.
    void SetIdentity(std::optional<SocialIdentity> value) { identity = std::move(value); }
    // Stays in force for later logins until set back to false.
    void SetLoginCancelled(bool isCancelled) { isLoginCancelled = isCancelled; }
    // Takes effect at the next Initialize; the current state is kept until then.
    void SetInitializationFails(bool fails) { isInitializationFailing = fails; }
    int ActivationCount() const { return activationCount; }
    int InitializeCount() const { return initializeCount; }
    // A reference to the live list, in call order, including links whose callback got false.
    const std::vector<std::string>& SharedLinks() const { return sharedLinks; }

private:
    const PostToMainThread postToMainThread;
    // All five fields are filled, so each profile field can be answered without calling
    // SetIdentity.
    std::optional<SocialIdentity> identity =
        SocialIdentity{"1000000001", "Test Player", "test@example.test", "https://social.test/test",
                       "https://social.test/t.png"};
    bool isInitialized = false;
    bool isInitializationFailing = false;
    bool isLoggedIn = false;
    bool isLoginCancelled = false;
    int activationCount = 0;
    int initializeCount = 0;
    std::vector<std::string> grantedPermissions;
    std::vector<std::string> sharedLinks;
};

}  // namespace sf
