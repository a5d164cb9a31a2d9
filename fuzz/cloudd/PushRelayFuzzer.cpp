// Any bytes as a request to the push relay of a cloudd core whose relay key is set.
// The first byte picks the sender (Ann, Bob, Cid or a wrong token), the method and
// the path (/push/register, /push/send); the rest is the body. Ann is friends with
// Bob, Bob has asked Cid; each of the three has a push token and an open stream.
// Nothing may crash, and what /push/send says it delivered is what the streams got:
// that many events, each reading back as the body sent. The scratch folder starts
// afresh every few thousand inputs to stay small.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/StreamPayload.h"
#include "cloudd/core/CloudService.h"
#include "cloudd/core/JsonBody.h"
#include "base/Log.h"
#include "platform/notifications/PushStream.h"

namespace {

using sf::cloudd::CloudRequest;
using sf::cloudd::CloudResponse;

constexpr int kInputsPerFolder = 3000;
// The position in this list is the user number that indexes tokens and that the fuzz entry picks
// as sender. The relations written in Reopen spell the same ids out again, so both must change
// together.
constexpr std::array<const char*, 3> kUsers = {"100012", "100013", "100014"};

CloudRequest Request(std::string method, std::string target, std::string body) {
    CloudRequest request;
    request.method = std::move(method);
    sf::cloudd::ParseRequestTarget(target, request.path, request.parameters);
    request.body = std::move(body);
    return request;
}

// Keeps one service alive across inputs and gathers what its push streams receive. Service() must
// run before Token(), because reopening replaces the tokens.
class Relay {
public:
    ~Relay() { Close(); }

    sf::cloudd::CloudService& Service() {
        // The call that opens the service isn't counted, so a folder serves 3001 inputs: the
        // opening one, then counts 1 to 3000; the next call makes 3001 and reopens.
        if (!service || ++inputs > kInputsPerFolder) Reopen();
        return *service;
    }
    const std::string& Token(std::size_t user) const { return tokens[user]; }
    // Swapping leaves the list empty, so one input's events can't be counted for the next.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

private:
    void Close() {
        // The ids belong to the current service's relay, so they are given back before it goes.
        // With no service the list is empty, and the null pointer isn't touched.
        for (const uint64_t subscription : subscriptions) service->pushRelay().Unsubscribe(subscription);
        subscriptions.clear();
        // The service is destroyed before its data folder is deleted.
        service.reset();
        std::filesystem::remove_all(folder);
    }

    void Reopen() {
        if (service) Close();
        sf::cloudd::CloudSettings settings;
        settings.dataDirectory = folder.string();
        settings.rules =
            *sf::cloudd::AccessRules::Load(std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json");
        settings.operatorToken = "fuzz-operator";
        settings.relayKey = "fuzz-relay-key";
        service = sf::cloudd::CloudService::Open(std::move(settings));
        if (!service) std::abort();
        for (std::size_t user = 0; user < kUsers.size(); ++user) {
            // The operator sets the counter back to 1000 for each user, so the same raise to 1001
            // can be repeated. The claim that the raise returns goes into the request creating the
            // user.
            Expect(Request("PUT", "/LastUserId.json?auth=fuzz-operator", "1000"));
            const CloudResponse raised = Expect(Request("PUT", "/LastUserId.json", "1001"));
            const CloudResponse created =
                Expect(Request("PUT",
                               std::string("/users/") + kUsers[user] +
                                   ".json?claim=" + raised.headers.at(sf::cloudd::kClaimHeader),
                               R"({"name": "U"})"));
            tokens[user] = created.headers.at(sf::cloudd::kTokenHeader);
        }
        Expect(Request("PATCH", "/.json?auth=fuzz-operator",
                       R"({"friends/100012/100013": true, "friends/100013/100012": true,
                           "friend_requests/100014/100013": true, "user_requesteds/100013/100014": true})"));
        for (std::size_t user = 0; user < kUsers.size(); ++user) {
            const CloudResponse registered =
                Expect(Request("POST", "/push/register?auth=" + tokens[user], ""));
            std::string error;
            const auto answer = sf::cloudd::ParseJson(registered.body, error);
            const std::string pushToken = answer->at("push_token").get<std::string>();
            subscriptions.push_back(
                service->pushRelay().Subscribe(pushToken, [this](const std::string& text) {
                    // The parser is new for each call, so an event is read only if one call's text
                    // holds it whole.
                    sf::EventStreamParser parser;
                    for (std::string& payload : parser.Feed(text)) events.push_back(std::move(payload));
                }));
        }
        inputs = 0;
    }

    // A setup step that isn't answered with 200 stops the run, so later inputs never meet a
    // half-built service.
    CloudResponse Expect(const CloudRequest& request) {
        CloudResponse response = service->Handle(request);
        if (response.status != 200) std::abort();
        return response;
    }

    // The process id keeps fuzzers running side by side out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cloudd-push-fuzz-" + std::to_string(getpid()));
    std::unique_ptr<sf::cloudd::CloudService> service;
    std::array<std::string, kUsers.size()> tokens;
    std::vector<uint64_t> subscriptions;
    // All three streams add to this one list, which doesn't record who received an event.
    std::vector<std::string> events;
    int inputs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const sf::LogSinkHandle quiet([](sf::LogLevel, std::string_view) {});
    // Built after the log sink and so destroyed before it: the relay's closing at exit is still
    // quiet.
    static Relay relay;
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    sf::cloudd::CloudService& service = relay.Service();
    // Bits 0-1 pick the sender, bits 2-3 the path and bits 4-6 the method. For example, 21 gives
    // 21 % 4 = 1 (Bob), 5 % 4 = 1 (send) and 1 % 8 = 1 (POST).
    const std::size_t sender = choice % 4;
    const std::string auth = sender < kUsers.size() ? relay.Token(sender) : "not-a-token";
    const char* path = (choice >> 2) % 4 == 0 ? "/push/register" : "/push/send";
    const char* method = (choice >> 4) % 8 == 0 ? "GET" : "POST";
    const CloudResponse response = service.Handle(Request(method, std::string(path) + "?auth=" + auth, body));

    std::vector<std::string> events = relay.TakeEvents();
    // A refused request or a registration must leave every stream silent. The string_view makes
    // this compare text, not pointers.
    if (response.status != 200 || std::string_view(path) != "/push/send") {
        if (!events.empty()) std::abort();
        return 0;
    }
    std::string error;
    const auto answer = sf::cloudd::ParseJson(response.body, error);
    if (!answer || !answer->contains("delivered")) std::abort();
    if (events.size() != answer->at("delivered").get<std::size_t>()) std::abort();
    // Compared with the readable form because the stream's line format drops a "\r" that ends a
    // line of the body.
    for (const std::string& event : events)
        if (event != sf::fuzz::Readable(body)) std::abort();
    return 0;
}
