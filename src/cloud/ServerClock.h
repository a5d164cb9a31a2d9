// The server clock: asks the server-time endpoint at most once per local calendar
// day and keeps the answer in the hub (`CurrServerTime`), with the difference to
// the local clock taken once, at the first success (`DeltaTimeWithServer`,
// `FirstTimeInstallApp`). The endpoint answers a GET with a decimal whole number
// of seconds. A failure leaves every value as it was; the day stamp
// (`LastTimeCallServer`) only moves on success, so the next check tries again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/http/HttpClient.h"
#include "session/TimeValue.h"

namespace sf {

class ServerClock {
public:
    // `nextFrame` runs work on the next frame (the engine's main-thread queue); the
    // values are stored there, after the answer has been handled.
    ServerClock(HttpClient& http, std::string endpoint, LocalClock localClock, PostToMainThread nextFrame);
    ServerClock(const ServerClock&) = delete;
    ServerClock& operator=(const ServerClock&) = delete;

    // Calls the server when a new local day has begun since the last successful call.
    void UpdateCurrServerTime();
    // The call itself.
    void GetCurrTimeFromServer();
    static std::int64_t GetCurrServerTime();

    // The start (midnight) of the local day holding `timeValue`.
    static std::int64_t StartOfDay(std::int64_t timeValue);

private:
    void ReceiveServerTime(const HttpResponse& response);
    static void SaveLastTimeCallServer();
    static void SaveFirstTimeCallServer();

    HttpClient& http;
    const std::string endpoint;
    const LocalClock localClock;
    const PostToMainThread nextFrame;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

}  // namespace sf
