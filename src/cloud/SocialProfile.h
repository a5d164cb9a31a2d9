// The social-login side of the account: starts the service at start-up and, after
// a sign-in, fetches the signed-in profile (id, name, picture, link), keeps it in
// the hub, writes it into the user's record and adds the user to the recovery
// index of that social id.
#pragma once

#include "cloud/RecoveryIndex.h"
#include "cloud/SocialLogin.h"
#include "cloud/UserRecords.h"

namespace sf {

inline constexpr const char* kSocialProfileQuery = "/me?fields=id,name,picture.type(normal),link";

class SocialProfile {
public:
    SocialProfile(SocialLogin& socialLogin, UserRecords& records, RecoveryIndex& recovery);

    void InitFB();
    void GetUserInfoFromFB();

private:
    void ReceiveProfile(const SocialGraphAnswer& answer);

    SocialLogin& socialLogin;
    UserRecords& records;
    RecoveryIndex& recovery;
};

}  // namespace sf
