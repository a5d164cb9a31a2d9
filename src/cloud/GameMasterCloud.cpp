// The hub's cloud operations: thin forwards to the CloudClient service, so game
// code calls GameMaster::CheckUserExist(...) as everywhere else while the cloud
// logic lives in this folder.
#include <utility>

#include "cloud/CloudClient.h"

#include <nlohmann/json.hpp>
#include "base/Log.h"
#include "platform/engine/Services.h"
#include "platform/notifications/Notifications.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// The pointer is borrowed from Services, so use it within the call and do not keep it. On null the
// log line is already written, but the caller still has to answer its own callback.
CloudClient* Cloud(std::string_view operation) {
    if (!Services::Has<CloudClient>()) {
        LogError("GameMaster::" + std::string(operation) + ": no cloud client; nothing sent");
        return nullptr;
    }
    return Services::Get<CloudClient>();
}

// The token the stream was last opened with, so a second home load keeps it open.
std::string& OpenedPushToken() {
    // A function-local static is built on first use, so it does not depend on the order in which
    // other globals are set up. It then lasts for the rest of the run.
    static std::string token;
    return token;
}

// One slot for the handler that gets a push as a parsed JSON object; setting a new handler
// replaces the old one.
std::function<void(const nlohmann::ordered_json&)>& PushListener() {
    static std::function<void(const nlohmann::ordered_json&)> listener;
    return listener;
}

// One slot for the handler that gets the payload text as it arrived, even when it does not parse.
std::function<void(const std::string&)>& PushWatcher() {
    static std::function<void(const std::string&)> watcher;
    return watcher;
}

void ListenWithToken(CloudClient& cloud, const std::string& token) {
    // Returns before the token is recorded, so a later call can still open the stream once the
    // service exists.
    if (!Services::Has<Notifications>()) {
        Log("StartPushNotifications: no notification service; pushes are not received");
        return;
    }
    // Both conditions matter: a dropped stream is opened again with the same token, and a new
    // token opens it again even while the old connection is up.
    if (OpenedPushToken() == token && cloud.pushStream().IsConnected()) return;
    OpenedPushToken() = token;
    cloud.pushRelay().ListenForPushes(cloud.pushStream(), *Services::Get<Notifications>(), token, {},
                                      [](const std::string& payload) {
                                          // The handlers are fetched for each push, not captured,
                                          // so one that is set or replaced later takes effect
                                          // without opening the stream again.
                                          const std::optional<CloudJson> object = ParseCloudObject(payload);
                                          // A payload that is not a JSON object skips the listener
                                          // but still goes to the watcher below.
                                          if (object && PushListener()) PushListener()(*object);
                                          if (PushWatcher()) PushWatcher()(payload);
                                      });
}

}  // namespace

// Without a client the callback runs with nothing before this call returns, so callers must be
// ready for an immediate answer. The callback is moved in the first branch alone, so the other one
// can still use it.
void GameMaster::GetHttpRequest(std::string url, CloudAnswerCallback callback) {
    if (CloudClient* cloud = Cloud("GetHttpRequest")) {
        cloud->database().GetHttpRequest(std::move(url), std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

// The data goes on unchanged, so the caller passes the finished request body.
void GameMaster::PostHttpRequest(std::string url, std::string data, CloudAnswerCallback callback) {
    if (CloudClient* cloud = Cloud("PostHttpRequest")) {
        cloud->database().PostHttpRequest(std::move(url), std::move(data), std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

// Handles a missing client as GetHttpRequest does: an immediate empty answer, if a callback was
// given.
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

// Goes straight to a static function, so it needs no client and logs nothing when there is none.
std::int64_t GameMaster::GetCurrServerTime() { return ServerClock::GetCurrServerTime(); }

void GameMaster::CheckUserExist(std::string uuid, std::function<void(UserCheckResult)> onAnswered) {
    if (CloudClient* cloud = Cloud("CheckUserExist")) {
        cloud->userCheck().CheckUserExist(std::move(uuid), std::move(onAnswered));
    } else if (onAnswered) {
        // A missing client is reported as an error, so the caller does not take it for an answer
        // about whether the user exists.
        onAnswered(UserCheckResult::Error);
    }
}

void GameMaster::DropPendingUserChecks() {
    if (CloudClient* cloud = Cloud("DropPendingUserChecks")) cloud->userCheck().DropPendingChecks();
}

// Each call with a callback gets a result: without a client it is Failed, given at once.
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

// There is no callback, so a missing client shows in the log alone.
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
        // The id is handed back even when there is no record, so one handler can serve several
        // look-ups and still know which one this was.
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
    // The client can exist without a social-login service, so this second null check is needed.
    // Here the absence is logged; GetUserInfoFromFB passes over it silently.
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

// Files the user id under the social id, the pairing GetListUserIdByFbId looks up from the social
// side.
void GameMaster::StoreFbId(const std::string& fbId, const std::string& userId) {
    if (CloudClient* cloud = Cloud("StoreFbId")) cloud->recoveryIndex().StoreFbId(fbId, userId);
}

// The Game Center counterpart of StoreFbId, with GetListUserIdByGameCenterId as its look-up.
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
    // The database takes JSON, so dump() adds the quotes and any escapes: the token abc is sent as
    // "abc" with its quotation marks.
    cloud->database().PutValue(cloud->database().paths().UserMember(userId, "push_token"),
                               nlohmann::json(token).dump());
    // These are the two entries StartPushNotifications reads. When both are there, it opens the
    // stream with the stored token and does not register again.
    if (CheckedPrefs* prefs = Prefs()) {
        prefs->SetString(kPushToken.key, token);
        // The build number is part of the key, so a new build finds no mark of its own and asks
        // for a token again.
        prefs->SetInt(std::string(kPushTokenVersionPrefix) + std::to_string(APP_VERSION_BUILD), 1);
    }
}

void GameMaster::GetListUserIdByFbId(
    const std::string& fbId, std::function<void(const std::optional<nlohmann::ordered_json>&)> callback) {
    // Nothing in the callback can mean a missing client as well as a failed look-up; the log tells
    // the first case.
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
        // False also covers the case where no request was sent at all.
        onDone(false);
    }
}

void GameMaster::SendFriendRequest(const std::string& friendId, std::function<void(bool)> onDone) {
    if (CloudClient* cloud = Cloud("SendFriendRequest")) {
        cloud->friendRecords().SendFriendRequest(friendId, std::move(onDone));
    } else if (onDone) {
        // Callers that send a push after the request should wait for true, since false here means
        // that nothing was stored.
        onDone(false);
    }
}

void GameMaster::AcceptFriendRequest(const std::string& friendId, std::function<void(bool)> onDone) {
    if (CloudClient* cloud = Cloud("AcceptFriendRequest")) {
        cloud->friendRecords().AcceptFriendRequest(friendId, std::move(onDone));
    } else if (onDone) {
        // Nothing was written in this case, so the request stays pending and can be accepted
        // later.
        onDone(false);
    }
}

void GameMaster::RejectFriendRequest(const std::string& friendId) {
    if (CloudClient* cloud = Cloud("RejectFriendRequest")) cloud->friendRecords().RejectFriendRequest(friendId);
}

void GameMaster::RemoveFriend(const std::string& friendId) {
    if (CloudClient* cloud = Cloud("RemoveFriend")) cloud->friendRecords().RemoveFriend(friendId);
}

namespace {

// Runs a list read on the cloud client, or answers nothing without one.
void ReadList(std::string_view operation, GameMaster::CloudObjectAnswer callback,
              const std::function<void(CloudClient&, CloudObjectCallback)>& read) {
    if (CloudClient* cloud = Cloud(operation)) {
        // The read function is called before ReadList returns; what happens later is the cloud
        // answer. That is why the look-ups below may capture their arguments by reference.
        read(*cloud, std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

}  // namespace

void GameMaster::GetListFriend(CloudObjectAnswer callback) {
    ReadList("GetListFriend", std::move(callback),
             [](CloudClient& cloud, CloudObjectCallback done) { cloud.friendRecords().GetListFriend(done); });
}

void GameMaster::GetListFriendRequest(CloudObjectAnswer callback) {
    ReadList("GetListFriendRequest", std::move(callback), [](CloudClient& cloud, CloudObjectCallback done) {
        cloud.friendRecords().GetListFriendRequest(done);
    });
}

void GameMaster::GetListFriendRequested(CloudObjectAnswer callback) {
    ReadList("GetListFriendRequested", std::move(callback), [](CloudClient& cloud, CloudObjectCallback done) {
        cloud.friendRecords().GetListFriendRequested(done);
    });
}

void GameMaster::FindUserByIdFromDB(const std::string& userId, CloudObjectAnswer callback) {
    // The reference is used just while ReadList runs; FriendRecords copies the id into its own
    // answer handler.
    ReadList("FindUserByIdFromDB", std::move(callback), [&userId](CloudClient& cloud, CloudObjectCallback done) {
        cloud.friendRecords().FindUserByIdFromDB(userId, done);
    });
}

void GameMaster::FindUserByNameFromDB(const std::string& userName, CloudObjectAnswer callback) {
    // The name goes into the request address during the call, so the captured reference is not
    // needed when the answer comes.
    ReadList("FindUserByNameFromDB", std::move(callback),
             [&userName](CloudClient& cloud, CloudObjectCallback done) {
                 cloud.friendRecords().FindUserByNameFromDB(userName, done);
             });
}

void GameMaster::GetTopUsers(CloudObjectAnswer callback) {
    ReadList("GetTopUsers", std::move(callback),
             [](CloudClient& cloud, CloudObjectCallback done) { cloud.friendRecords().GetTopUsers(done); });
}

// The callback gets the key of the stored message, or nothing if it was not stored, which includes
// having no client.
void GameMaster::SendAskToPlay(const std::string& friendId, int type, std::int64_t time, const std::string& room,
                               const std::string& map, const std::string& msg, int mode,
                               std::function<void(const std::optional<std::string>&)> callback) {
    if (CloudClient* cloud = Cloud("SendAskToPlay")) {
        cloud->friendMessages().SendAskToPlay(friendId, type, time, room, map, msg, mode, std::move(callback));
    } else if (callback) {
        callback(std::nullopt);
    }
}

void GameMaster::GetListFriendMessage(CloudObjectAnswer callback) {
    // Messages come from a different service than the friend lists but have the same callback
    // shape, so ReadList serves them too.
    ReadList("GetListFriendMessage", std::move(callback), [](CloudClient& cloud, CloudObjectCallback done) {
        cloud.friendMessages().GetListFriendMessage(done);
    });
}

void GameMaster::RemoveOneMessage(const std::string& playerId, const std::string& msgId) {
    if (CloudClient* cloud = Cloud("RemoveOneMessage")) cloud->friendMessages().RemoveOneMessage(playerId, msgId);
}

void GameMaster::ClearAllMessage(const std::string& playerId) {
    if (CloudClient* cloud = Cloud("ClearAllMessage")) cloud->friendMessages().ClearAllMessage(playerId);
}

void GameMaster::SetMsgNumber(const std::string& userId, std::int32_t num) {
    if (CloudClient* cloud = Cloud("SetMsgNumber")) cloud->friendMessages().SetMsgNumber(userId, num);
}

std::int64_t GameMaster::MessageTimeNow() {
    // Asks Services directly instead of Cloud(), because having no client is no error here: the
    // system clock takes over and nothing is logged.
    return Services::Has<CloudClient>() ? Services::Get<CloudClient>()->UtcNow() : CurrentUtcTimeValue();
}

// Sends the notification alone; the message itself is stored by SendAskToPlay.
void GameMaster::SendPushNotificeToFriend(const std::string& receiverId, const std::string& friendId,
                                          const std::string& msgId, int type, int mode, const std::string& map,
                                          const std::string& room, std::int64_t time) {
    if (CloudClient* cloud = Cloud("SendPushNotificeToFriend"))
        cloud->pushRelay().SendPushNotificeToFriend(receiverId, friendId, msgId, type, mode, map, room, time);
}

// Call this once SendFriendRequest has reported true, because the push may follow only after the
// receiver's half of the request is stored.
void GameMaster::SendPushNotificeFriendRequest(const std::string& receiverId, const std::string& friendId,
                                               int type, std::int64_t time) {
    if (CloudClient* cloud = Cloud("SendPushNotificeFriendRequest"))
        cloud->pushRelay().SendPushNotificeFriendRequest(receiverId, friendId, type, time);
}

void GameMaster::SendPushNotificeAcceptFriendRequest(const std::string& receiverId, const std::string& friendId,
                                                     int type, std::int64_t time) {
    if (CloudClient* cloud = Cloud("SendPushNotificeAcceptFriendRequest"))
        cloud->pushRelay().SendPushNotificeAcceptFriendRequest(receiverId, friendId, type, time);
}

void GameMaster::StartPushNotifications() {
    CheckedPrefs* prefs = Prefs();
    CloudClient* cloud = Cloud("StartPushNotifications");
    if (prefs == nullptr || cloud == nullptr) return;
    // The issued token is stored in the user's record, so there must be a user before one is asked
    // for. A later call, once the id exists, goes on from here.
    if (UserId().empty()) {
        Log("StartPushNotifications: no user id yet; no push token asked for");
        return;
    }
    const std::string versionKey = std::string(kPushTokenVersionPrefix) + std::to_string(APP_VERSION_BUILD);
    const std::string stored = prefs->GetString(kPushToken.key, "");
    // The token alone is not enough: the mark shows that it was saved under this build. If either
    // is missing, a new token is requested.
    if (!stored.empty() && prefs->GetInt(versionKey, 0) == 1) {
        ListenWithToken(*cloud, stored);
        return;
    }
    // The relay writes the issued token into the user record itself.
    cloud->pushRelay().RegisterPushToken([versionKey](const std::optional<std::string>& token) {
        // The answer can come long after this call, so the preferences and the client are looked
        // up again instead of keeping the pointers from above.
        CheckedPrefs* store = Prefs();
        // On failure neither entry is written, so the next StartPushNotifications registers again.
        if (!token || store == nullptr || !Services::Has<CloudClient>()) {
            Log("SavePushTokenToServer error");
            return;
        }
        // Both entries are stored before listening starts, so the next start can take the short
        // way above with this token.
        store->SetString(kPushToken.key, *token);
        store->SetInt(versionKey, 1);
        ListenWithToken(*Services::Get<CloudClient>(), *token);
    });
}

// Replaces the current listener, and an empty function removes it. This works before or after the
// stream is opened.
void GameMaster::SetPushListener(std::function<void(const nlohmann::ordered_json& payload)> listener) {
    PushListener() = std::move(listener);
}

// Independent of the listener: for a push that parses, both are called, the listener first.
void GameMaster::SetPushWatcher(std::function<void(const std::string& payload)> watcher) {
    PushWatcher() = std::move(watcher);
}

bool GameMaster::IsPushStreamOpen() {
    // Having no client simply means that the stream is not open. Nothing is logged, so this can be
    // called repeatedly.
    return Services::Has<CloudClient>() && Services::Get<CloudClient>()->pushStream().IsConnected();
}

}  // namespace sf
