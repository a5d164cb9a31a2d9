/*
 * Starts the social-login service and copies the signed-in profile into the hub, the user's record
 * and the recovery index. GetUserInfoFromFB sends the query and ReceiveProfile handles its answer,
 * which needs an id before anything is changed. The callbacks capture this object, so it must
 * outlive the requests it starts.
 */
#include "cloud/SocialProfile.h"

#include "base/Log.h"
#include "session/GameMaster.h"

namespace sf {

SocialProfile::SocialProfile(SocialLogin& socialLogin, UserRecords& records, RecoveryIndex& recovery)
    : socialLogin(socialLogin), records(records), recovery(recovery) {}

void SocialProfile::InitFB() {
    if (socialLogin.IsInitialized()) {
        socialLogin.ActivateApp();
        return;
    }
    socialLogin.Init([this](bool isSuccess) {
        if (isSuccess) {
            socialLogin.ActivateApp();
        } else {
            Log("InitFB: the social-login service failed to initialise");
        }
    });
}

void SocialProfile::GetUserInfoFromFB() {
    if (!socialLogin.IsLoggedIn()) return;
    socialLogin.GraphRequest(kSocialProfileQuery,
                             [this](const SocialGraphAnswer& answer) { ReceiveProfile(answer); });
}

void SocialProfile::ReceiveProfile(const SocialGraphAnswer& answer) {
    if (!answer.error.empty()) {
        Log("GetUserInfoFromFB ERROR: " + answer.error);
        return;
    }
    const std::string id = ReadCloudText(answer.result, "id", "");
    if (id.empty()) {
        Log("GetUserInfoFromFB ERROR: the profile has no id");
        return;
    }
    const std::string name = ReadCloudText(answer.result, "name", "");
    const std::string link = ReadCloudText(answer.result, "link", "");
    // The address is nested as "picture", "data", "url"; if a level is absent the picture stays
    // empty, and that empty text still replaces the previous one.
    std::string picture;
    if (const auto found = answer.result.find("picture");
        found != answer.result.end() && found->is_object()) {
        if (const auto data = found->find("data"); data != found->end())
            picture = ReadCloudText(*data, "url", "");
    }
    GameMaster::SetFbId(id);
    GameMaster::SetFbName(name);
    GameMaster::SetFbAvatar(picture);
    // The social profile is attached to whichever user the hub holds when the answer arrives, so
    // the user id must be set by then.
    const std::string userId = GameMaster::UserId();
    records.UpdateUserData(userId, CloudJson{{"fb_id", id}, {"avatar", picture}, {"fb_link", link}});
    recovery.StoreFbId(id, userId);
}

}  // namespace sf
