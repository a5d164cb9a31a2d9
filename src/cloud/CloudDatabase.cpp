/*
 * Turns each database call into an HttpRequest and passes it to Send, which queues it by node
 * path; Transmit then adds the token and hands it to the HTTP client. The answer comes back
 * through the Guarded wrapper, the 401 check, the caller's callback and last the write order's
 * Finish, which lets waiting requests go. Addresses outside the database root skip the queue and
 * carry no token.
 */
#include "cloud/CloudDatabase.h"

#include <utility>

#include "base/Log.h"
#include "platform/http/Url.h"

namespace sf {
namespace {

constexpr int kStatusUnauthorized = 401;

CloudAnswer ToAnswer(const HttpResponse& response) {
    if (!response.IsSuccess()) return std::nullopt;
    return response.body;
}

HttpCallback AnswerOnly(CloudAnswerCallback callback) {
    return [callback = std::move(callback)](const HttpResponse& response) {
        if (callback) callback(ToAnswer(response));
    };
}

}  // namespace

HttpHeaders JsonHeaders() { return {{"Content-Type", "application/json"}, {"Accept", "application/json"}}; }

CloudDatabase::CloudDatabase(HttpClient& http, std::string databaseURL, CheckedPrefs* tokenStore)
    : http(http), pathCatalogue(std::move(databaseURL)), tokenStore(tokenStore) {
    // A token kept by an earlier run is taken up here, before the first request can be sent.
    if (tokenStore != nullptr)
        authToken = tokenStore->GetString(kCloudAuthToken.key, kCloudAuthToken.defaultValue);
}

// The root ends in '/', so the prefix test cannot match a longer host name that merely begins the
// same way. An address such as "users/7.json" under the root gets "?auth=", while one that already
// has a query gets "&auth=".
std::string CloudDatabase::WithAuth(std::string url) const {
    const std::string& root = pathCatalogue.databaseURL();
    if (authToken.empty() || root.empty() || !url.starts_with(root)) return url;
    url += url.find('?') == std::string::npos ? "?auth=" : "&auth=";
    return url + PercentEncode(authToken);
}

// The weak pointer expires with the lifetime member. The test has to come before the wrapped
// callback runs, because Transmit's callback uses this object's members.
HttpCallback CloudDatabase::Guarded(HttpCallback callback) const {
    return
        [alive = std::weak_ptr<int>(lifetime), callback = std::move(callback)](const HttpResponse& response) {
            if (!alive.expired() && callback) callback(response);
        };
}

std::optional<std::string> CloudDatabase::NodePath(std::string_view url) const {
    const std::string& root = pathCatalogue.databaseURL();
    if (root.empty() || !url.starts_with(root)) return std::nullopt;
    std::string_view path = url.substr(root.size());
    // The query is cut first, since ".json" stands before it: "users/7.json?orderBy=..." becomes
    // "users/7". A list query is thus ordered against writes to the same node.
    path = path.substr(0, path.find_first_of("?#"));
    if (path.ends_with(".json")) path.remove_suffix(5);
    return std::string(path);
}

void CloudDatabase::Send(HttpRequest request, HttpCallback callback) {
    std::optional<std::string> path = NodePath(request.url);
    if (!path) {
        Transmit(std::move(request), std::move(callback), 0);
        return;
    }
    const bool isWrite = request.method != HttpMethod::Get;
    // The closure owns the request and callback while they wait, and moves them out when it runs,
    // so it can run only once.
    writeOrder.Add(std::move(*path), isWrite,
                   [this, request = std::move(request),
                    callback = std::move(callback)](CloudWriteOrder::Ticket ticket) mutable {
                       Transmit(std::move(request), std::move(callback), ticket);
                   });
}

void CloudDatabase::Transmit(HttpRequest request, HttpCallback callback, CloudWriteOrder::Ticket ticket) {
    // Added here and not in Send, so that a request that was held back takes the token held at the
    // moment it leaves.
    const std::string sentUrl = WithAuth(request.url);
    // Stays empty when no token was added, so a 401 from another host cannot clear the device's
    // token.
    const std::string sentToken = sentUrl != request.url ? authToken : std::string();
    request.url = sentUrl;
    // Finish does not depend on the status: an error answer also releases the requests that waited
    // for this write.
    http.Send(
        std::move(request), Guarded([this, alive = std::weak_ptr<int>(lifetime), sentToken, ticket,
                                     callback = std::move(callback)](const HttpResponse& response) {
            // The database answers 401 to a token it does not know (its data was reset,
            // or the account is gone). Keeping it would refuse every later request,
            // the user check and a new creation included, so it is dropped, unless a
            // newer token has arrived in the meantime.
            if (!sentToken.empty() && response.responseCode == kStatusUnauthorized &&
                authToken == sentToken) {
                LogWarning("CloudDatabase: the database does not know this device's token; it is dropped");
                ClearAuthToken();
            }
            if (callback) callback(response);
            // After the callback, so a token it takes in goes on the writes held back;
            // the callback may have ended this object.
            if (ticket != 0 && !alive.expired()) writeOrder.Finish(ticket);
        }));
}

void CloudDatabase::GetHttpRequest(std::string url, CloudAnswerCallback callback) {
    Send({HttpMethod::Get, std::move(url), {}, {}, {}}, AnswerOnly(std::move(callback)));
}

void CloudDatabase::PostHttpRequest(std::string url, std::string data, CloudAnswerCallback callback) {
    Send({HttpMethod::Post, std::move(url), JsonHeaders(), std::move(data), {}},
         AnswerOnly(std::move(callback)));
}

void CloudDatabase::PutHttpRequest(std::string url, std::string data, CloudAnswerCallback callback) {
    // Taken before the url is moved into the request, and before Transmit adds the token to it.
    const std::string address = AddressForLog(url);
    Send({HttpMethod::Put, std::move(url), {}, std::move(data), {}},
         [address, callback = std::move(callback)](const HttpResponse& response) {
             if (!response.IsSuccess()) Log("PutHttpRequest ERROR: " + address + " " + response.error);
             if (callback) callback(ToAnswer(response));
         });
}

void CloudDatabase::PutValue(std::string url, std::string data) {
    Send({HttpMethod::Put, std::move(url), {}, std::move(data), {}}, nullptr);
}

void CloudDatabase::DeleteNode(std::string url) {
    Send({HttpMethod::Delete, std::move(url), {}, {}, {}}, nullptr);
}

// This POST counts as a write to the user's whole node, so it also waits for earlier writes to
// single members of that node. Bytes that are not UTF-8 are replaced, because dump would throw on
// them by default.
void CloudDatabase::UpdateNode(std::string updateUrl, const CloudJson& children) {
    Send({HttpMethod::Post,
          std::move(updateUrl),
          JsonHeaders(),
          children.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
          {}},
         nullptr);
}

// Transmit does not call this, so a Send callback has to pass its response here for a token to be
// taken in. An answer without the header leaves the present token alone.
void CloudDatabase::ReceiveAuthToken(const HttpResponse& response) {
    const std::string token = FindHeader(response.headers, kCloudTokenHeader);
    if (token.empty() || token == authToken) return;
    authToken = token;
    if (tokenStore != nullptr && !tokenStore->SetString(kCloudAuthToken.key, authToken)) {
        LogError("CloudDatabase: the access token could not be stored; it lasts for this run only");
    }
}

// Transmit also runs this after a 401; later requests then go without the auth parameter until a
// new token is received.
void CloudDatabase::ClearAuthToken() {
    authToken.clear();
    if (tokenStore != nullptr) tokenStore->SetString(kCloudAuthToken.key, "");
}

}  // namespace sf
