/*
 * Keeps a sign-in as a session file beside the identity file and answers requests from the two.
 * Initialize restores a saved session, a login writes one and LogOut removes it. The identity is
 * loaded afresh for each restore, login and query, so an edit to its file counts without a
 * restart. Results reach the caller through postToMainThread.
 */
#include "platform/social/LocalSocialLogin.h"

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/BrowserAddress.h"

namespace sf {

LocalSocialLogin::LocalSocialLogin(std::filesystem::path dataFolder, PostToMainThread postToMainThread)
    : dataFolder(std::move(dataFolder)), postToMainThread(std::move(postToMainThread)) {}

void LocalSocialLogin::Initialize(SocialInitCallback onInitialized) {
    // The session is restored on the first call only; a repeated call just reports success again.
    if (!isInitialized) {
        isInitialized = true;
        RestoreSession();
    }
    postToMainThread([onInitialized = std::move(onInitialized)] {
        if (onInitialized) onInitialized(true);
    });
}

void LocalSocialLogin::RestoreSession() {
    const auto text = ReadSmallFile(SessionPath(), 64 * 1024);
    // Having no session is normal on a first run, so nothing is logged.
    if (!text) return;
    const nlohmann::json session = nlohmann::json::parse(*text, nullptr, false);
    std::string error;
    const auto identity = SocialIdentity::Load(dataFolder, error);
    // The order matters: each member is known to exist and have the right type before it is read,
    // and the identity is tested before it is dereferenced. A session saved for id "a1" fails here
    // once the identity file says "b2".
    const bool isValid = session.is_object() && session.contains("id") && session["id"].is_string() &&
                         session.contains("permissions") && session["permissions"].is_array() && identity &&
                         session["id"].get<std::string>() == identity->id;
    if (!isValid) {
        Log("Social login: the saved session no longer matches the configured identity; signed out");
        // The error_code form keeps a failed removal from throwing; the player is signed out
        // either way.
        std::error_code ignored;
        std::filesystem::remove(SessionPath(), ignored);
        return;
    }
    std::vector<std::string> requested;
    for (const auto& permission : session["permissions"]) {
        if (permission.is_string()) requested.push_back(permission.get<std::string>());
    }
    // Filtered again because the file may have been edited: ["email", "x"] restores only "email".
    grantedPermissions = GrantablePermissions(requested);
    isLoggedIn = true;
}

void LocalSocialLogin::ActivateApp() {
    if (!isInitialized) {
        LogError("Social login: app activation before initialisation");
        return;
    }
    Log("Social login: app activated");
}

void LocalSocialLogin::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                SocialLoginCallback onLoggedIn) {
    SocialLoginResult result;
    std::string error;
    // A failed load puts its reason in `error`; without initialisation no load is tried and the
    // next line supplies the reason.
    const auto identity = isInitialized ? SocialIdentity::Load(dataFolder, error) : std::nullopt;
    if (!isInitialized) error = "the service is not initialised";
    if (identity) {
        grantedPermissions = GrantablePermissions(permissions);
        const nlohmann::json session = {{"id", identity->id}, {"permissions", grantedPermissions}};
        // The session is saved before the login counts, so a reported success can be restored at
        // the next start. A failed write leaves isLoggedIn as it was.
        if (WriteFileAtomically(SessionPath(), session.dump() + "\n")) {
            isLoggedIn = true;
            result.isSuccess = true;
            result.grantedPermissions = grantedPermissions;
        } else {
            error = "the session cannot be saved";
        }
    }
    if (!result.isSuccess) {
        result.error = error;
        LogError("Social login: log in failed: " + error);
    }
    postToMainThread([onLoggedIn = std::move(onLoggedIn), result = std::move(result)] {
        if (onLoggedIn) onLoggedIn(result);
    });
}

// The file has to go as well as the flags, or RestoreSession would sign the player in again at the
// next start.
void LocalSocialLogin::LogOut() {
    isLoggedIn = false;
    grantedPermissions.clear();
    std::error_code ignored;
    std::filesystem::remove(SessionPath(), ignored);
}

void LocalSocialLogin::QueryGraph(std::string_view query, SocialGraphCallback onAnswered) {
    SocialGraphResponse answer;
    if (!isLoggedIn) {
        answer.error = "not logged in";
    } else if (const auto identity = SocialIdentity::Load(dataFolder, answer.error)) {
        if (auto body = AnswerProfileQuery(*identity, query, grantedPermissions, answer.error)) {
            answer.body = std::move(*body);
        }
    }
    if (!answer.error.empty()) answer.body.clear();
    postToMainThread([onAnswered = std::move(onAnswered), answer = std::move(answer)] {
        if (onAnswered) onAnswered(answer);
    });
}

void LocalSocialLogin::ShareLink(std::string_view address, std::string_view, std::string_view,
                                 SocialShareCallback onShared) {
    // Sharing needs initialisation but no login.
    const bool isShared = isInitialized && IsOpenableAddress(address);
    if (isShared) {
        Log("Social login: shared " + AddressForLog(address));
    } else {
        LogError("Social login: nothing shared (not initialised, or not an http(s) address)");
    }
    postToMainThread([onShared = std::move(onShared), isShared] {
        if (onShared) onShared(isShared);
    });
}

}  // namespace sf
