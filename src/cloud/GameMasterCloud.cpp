// The hub's cloud operations: thin forwards to the CloudClient service, so game
// code calls GameMaster::CheckUserExist(...) as everywhere else while the cloud
// logic lives in this folder.
#include <utility>

#include "cloud/CloudClient.h"

#include <nlohmann/json.hpp>
#include "platform/core/Log.h"
#include "platform/engine/Services.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

CloudClient* Cloud(std::string_view operation) {
    if (!Services::Has<CloudClient>()) {
        LogError("GameMaster::" + std::string(operation) + ": no cloud client; nothing sent");
        return nullptr;
    }
    return Services::Get<CloudClient>();
}

}  // namespace

void GameMaster::GetHttpRequest(std::string url, CloudAnswerCallback callback) {
    if (CloudClient* cloud = Cloud("GetHttpRequest")) {
        cloud->database().GetHttpRequest(std::move(url), std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

void GameMaster::PostHttpRequest(std::string url, std::string data, CloudAnswerCallback callback) {
    if (CloudClient* cloud = Cloud("PostHttpRequest")) {
        cloud->database().PostHttpRequest(std::move(url), std::move(data), std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

void GameMaster::PutHttpRequest(std::string url, std::string data, CloudAnswerCallback callback) {
    if (CloudClient* cloud = Cloud("PutHttpRequest")) {
        cloud->database().PutHttpRequest(std::move(url), std::move(data), std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

void GameMaster::UpdateCurrServerTime() {
    if (CloudClient* cloud = Cloud("UpdateCurrServerTime")) cloud->serverClock().UpdateCurrServerTime();
}

void GameMaster::GetCurrTimeFromServer() {
    if (CloudClient* cloud = Cloud("GetCurrTimeFromServer")) cloud->serverClock().GetCurrTimeFromServer();
}

std::int64_t GameMaster::GetCurrServerTime() { return ServerClock::GetCurrServerTime(); }

void GameMaster::CheckUserExist(std::string uuid, std::function<void(UserCheckResult)> onAnswered) {
    if (CloudClient* cloud = Cloud("CheckUserExist")) {
        cloud->userCheck().CheckUserExist(std::move(uuid), std::move(onAnswered));
    } else if (onAnswered) {
        onAnswered(UserCheckResult::Error);
    }
}

void GameMaster::DropPendingUserChecks() {
    if (CloudClient* cloud = Cloud("DropPendingUserChecks")) cloud->userCheck().DropPendingChecks();
}

void GameMaster::InitUserData(std::function<void(UserCreationResult)> onDone) {
    if (CloudClient* cloud = Cloud("InitUserData")) {
        cloud->userCreation().InitUserData(std::move(onDone));
    } else if (onDone) {
        onDone(UserCreationResult::Failed);
    }
}

void GameMaster::CreateNewUserData(std::string userId, std::function<void(UserCreationResult)> onDone) {
    if (CloudClient* cloud = Cloud("CreateNewUserData")) {
        cloud->userCreation().CreateNewUserData(std::move(userId), std::move(onDone));
    } else if (onDone) {
        onDone(UserCreationResult::Failed);
    }
}

void GameMaster::UpdateUserData(const std::string& userId, const nlohmann::ordered_json& data) {
    if (CloudClient* cloud = Cloud("UpdateUserData")) cloud->userRecords().UpdateUserData(userId, data);
}

void GameMaster::UpdateLastLogin(const std::string& userId) {
    if (CloudClient* cloud = Cloud("UpdateLastLogin")) cloud->userRecords().UpdateLastLogin(userId);
}

void GameMaster::GetUserInfoFromDB(
    const std::string& userId,
    std::function<void(const std::optional<nlohmann::ordered_json>& record, const std::string& userId)>
        callback) {
    if (CloudClient* cloud = Cloud("GetUserInfoFromDB")) {
        cloud->userRecords().GetUserInfoFromDB(userId, std::move(callback));
    } else if (callback) {
        callback(std::nullopt, userId);
    }
}

void GameMaster::CheckBlockUser() {
    if (CloudClient* cloud = Cloud("CheckBlockUser")) cloud->userRecords().CheckBlockUser();
}

void GameMaster::CallCheckBlockUser() { CheckBlockUser(); }

void GameMaster::InitFB() {
    CloudClient* cloud = Cloud("InitFB");
    if (cloud == nullptr) return;
    if (SocialProfile* social = cloud->socialProfile()) {
        social->InitFB();
    } else {
        Log("InitFB: no social-login service in this run");
    }
}

void GameMaster::GetUserInfoFromFB() {
    CloudClient* cloud = Cloud("GetUserInfoFromFB");
    if (cloud == nullptr) return;
    if (SocialProfile* social = cloud->socialProfile()) social->GetUserInfoFromFB();
}

void GameMaster::StoreFbId(const std::string& fbId, const std::string& userId) {
    if (CloudClient* cloud = Cloud("StoreFbId")) cloud->recoveryIndex().StoreFbId(fbId, userId);
}

void GameMaster::StoreGameCenterId(const std::string& gameCenterId, const std::string& userId) {
    if (CloudClient* cloud = Cloud("StoreGameCenterId"))
        cloud->recoveryIndex().StoreGameCenterId(gameCenterId, userId);
}

void GameMaster::SavePushTokenToServer(const std::string& token) {
    const std::string userId = UserId();
    // Without a user id the address would be "users//push_token.json".
    if (userId.empty() || token.empty()) {
        Log("SavePushTokenToServer: no user id or token yet; not sent");
        return;
    }
    CloudClient* cloud = Cloud("SavePushTokenToServer");
    if (cloud == nullptr) return;
    cloud->database().PutValue(cloud->database().paths().UserMember(userId, "push_token"),
                               nlohmann::json(token).dump());
    if (CheckedPrefs* prefs = Prefs()) {
        prefs->SetString(kPushToken.key, token);
        prefs->SetInt(std::string(kPushTokenVersionPrefix) + std::to_string(APP_VERSION_BUILD), 1);
    }
}

void GameMaster::GetListUserIdByFbId(
    const std::string& fbId, std::function<void(const std::optional<nlohmann::ordered_json>&)> callback) {
    if (CloudClient* cloud = Cloud("GetListUserIdByFbId")) {
        cloud->recoveryIndex().GetListUserIdByFbId(fbId, std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

void GameMaster::GetListUserIdByGameCenterId(
    const std::string& gameCenterId,
    std::function<void(const std::optional<nlohmann::ordered_json>&)> callback) {
    if (CloudClient* cloud = Cloud("GetListUserIdByGameCenterId")) {
        cloud->recoveryIndex().GetListUserIdByGameCenterId(gameCenterId, std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

void GameMaster::DeleteAccount(std::function<void(bool isDeleted)> onDone) {
    if (CloudClient* cloud = Cloud("DeleteAccount")) {
        cloud->userRecords().DeleteAccount(std::move(onDone));
    } else if (onDone) {
        onDone(false);
    }
}

}  // namespace sf
