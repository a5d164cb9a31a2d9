/*
 * Answers login, profile and sharing requests from fields set beforehand. Each request settles its
 * result and changes the state at once, then posts the callback with its own copy of the result,
 * so later changes don't alter an answer already queued. Initialize has to succeed before a login
 * can, and a login before a profile query.
 */
#include "platform/social/InProcessSocialLogin.h"

namespace sf {

InProcessSocialLogin::InProcessSocialLogin(PostToMainThread postToMainThread)
    : postToMainThread(std::move(postToMainThread)) {}

void InProcessSocialLogin::Initialize(SocialInitCallback onInitialized) {
    ++initializeCount;
    // Set anew on each call, so a repeated Initialize with failure switched on makes the service
    // uninitialised again.
    isInitialized = !isInitializationFailing;
    postToMainThread([onInitialized = std::move(onInitialized), result = isInitialized] {
        if (onInitialized) onInitialized(result);
    });
}

void InProcessSocialLogin::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                    SocialLoginCallback onLoggedIn) {
    SocialLoginResult result;
    // Cancelling wins over a missing identity or initialisation, and leaves an existing login as
    // it was.
    if (isLoginCancelled) {
        result.isCancelled = true;
    } else if (!isInitialized || !identity) {
        result.error = "no identity";
    } else {
        grantedPermissions = GrantablePermissions(permissions);
        isLoggedIn = true;
        result.isSuccess = true;
        result.grantedPermissions = grantedPermissions;
    }
    postToMainThread([onLoggedIn = std::move(onLoggedIn), result = std::move(result)] {
        if (onLoggedIn) onLoggedIn(result);
    });
}

void InProcessSocialLogin::QueryGraph(std::string_view query, SocialGraphCallback onAnswered) {
    SocialGraphResponse answer;
    // The identity is tested again because it can be cleared after a login.
    if (!isLoggedIn || !identity) {
        answer.error = "not logged in";
    } else if (auto body = AnswerProfileQuery(*identity, query, grantedPermissions, answer.error)) {
        answer.body = std::move(*body);
    }
    postToMainThread([onAnswered = std::move(onAnswered), answer = std::move(answer)] {
        if (onAnswered) onAnswered(answer);
    });
}

void InProcessSocialLogin::ShareLink(std::string_view address, std::string_view, std::string_view,
                                     SocialShareCallback onShared) {
    sharedLinks.emplace_back(address);
    postToMainThread([onShared = std::move(onShared), isShared = isInitialized] {
        if (onShared) onShared(isShared);
    });
}

}  // namespace sf
