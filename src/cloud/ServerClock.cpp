/*
 * Fetches the server's time over HTTP and records it beside the local clock. UpdateCurrServerTime
 * decides whether a request is due, ReceiveServerTime checks the answer and updates the hub, and
 * the two save functions copy the hub's values to the preferences on a later frame. The hub must
 * be updated before those saves run, since they read their values from it.
 */
#include "cloud/ServerClock.h"

#include <utility>

#include "cloud/CloudJson.h"
#include "base/Log.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

void StoreTime(const TimePreference& preference, std::int64_t value) {
    if (CheckedPrefs* prefs = GameMaster::Prefs()) prefs->SetString(preference.key, FormatTimeValue(value));
}

}  // namespace

ServerClock::ServerClock(HttpClient& http, std::string endpoint, LocalClock localClock,
                         PostToMainThread nextFrame)
    : http(http),
      endpoint(std::move(endpoint)),
      localClock(localClock ? std::move(localClock) : LocalClock(CurrentLocalTimeValue)),
      nextFrame(std::move(nextFrame)) {}

std::int64_t ServerClock::StartOfDay(std::int64_t timeValue) {
    // Year one starts at a midnight, so days are whole multiples of 86400 on this scale.
    std::int64_t remainder = timeValue % kSecondsPerDay;
    // The % operator keeps the sign of a negative value, so -1 leaves -1; adding a day makes it
    // 86399, and the result is -86400, the midnight before. A positive 172805 leaves 5 and gives
    // 172800.
    if (remainder < 0) remainder += kSecondsPerDay;
    return timeValue - remainder;
}

void ServerClock::UpdateCurrServerTime() {
    const std::int64_t today = StartOfDay(localClock());
    // The stamp is itself a midnight: on the same day stamp + 100 exceeds today, while a day later
    // today is 86400 larger and the call is made.
    if (GameMaster::LastTimeCallServer() + 100 < today) GetCurrTimeFromServer();
}

void ServerClock::GetCurrTimeFromServer() {
    // The weak pointer expires with this object, so an answer arriving after its destruction is
    // ignored.
    http.Get(endpoint, [this, alive = std::weak_ptr<int>(lifetime)](const HttpResponse& response) {
        if (!alive.expired()) ReceiveServerTime(response);
    });
}

std::int64_t ServerClock::GetCurrServerTime() { return GameMaster::CurrServerTime(); }

void ServerClock::ReceiveServerTime(const HttpResponse& response) {
    if (!response.IsSuccess()) {
        Log("GetCurrTimeFromServer ERROR: " + response.error);
        return;
    }
    const std::optional<std::int64_t> serverTime = ParseDecimalInteger(response.body);
    if (!serverTime) {
        Log("GetCurrTimeFromServer ERROR: the answer is not a decimal number");
        return;
    }
    if (*serverTime <= 0) return;
    const std::int64_t now = localClock();
    GameMaster::SetCurrServerTime(*serverTime);
    // The stamp comes from the local clock, not the server's, because UpdateCurrServerTime
    // compares it with a local midnight.
    GameMaster::SetLastTimeCallServer(StartOfDay(now));
    nextFrame(&ServerClock::SaveLastTimeCallServer);
    // Zero marks that no answer has been accepted yet. The accepted time is above zero, so storing
    // it closes this branch for later answers. The difference is local minus server: 1000 against
    // 940 gives 60.
    if (GameMaster::FirstTimeInstallApp() == 0) {
        GameMaster::SetDeltaTimeWithServer(now - *serverTime);
        GameMaster::SetFirstTimeInstallApp(*serverTime);
        nextFrame(&ServerClock::SaveFirstTimeCallServer);
    }
}

void ServerClock::SaveLastTimeCallServer() {
    StoreTime(kCurrServerTime, GameMaster::CurrServerTime());
    StoreTime(kLastTimeCallServer, GameMaster::LastTimeCallServer());
}

void ServerClock::SaveFirstTimeCallServer() {
    StoreTime(kDeltaTimeWithServer, GameMaster::DeltaTimeWithServer());
    StoreTime(kFirstTimeInstallApp, GameMaster::FirstTimeInstallApp());
}

}  // namespace sf
