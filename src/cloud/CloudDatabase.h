// The request layer of the cloud database: the three generic request routines
// whose callbacks get the answer body or nothing, the fire-and-forget writes, and
// the device's access token. Once the device holds a token it goes, as the "auth"
// query parameter, on every request to the database root (never to other hosts);
// the token comes from the "X-Cloud-Token" answer header, is kept in the checked
// profile store and is never written to the log; a token the database answers
// 401 to is dropped, so the device can look itself up or start over. Answers
// arriving after this object is gone are dropped. Writes to the database keep the
// order they were issued in, and a read sees the writes issued before it (see
// CloudWriteOrder). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cloud/CloudJson.h"
#include "cloud/CloudPaths.h"
#include "cloud/CloudWriteOrder.h"
#include "platform/http/HttpClient.h"
#include "session/CheckedPrefs.h"
#include "session/ProfileKeys.h"

namespace sf {

// The device's database token in the checked profile store.
inline constexpr TextPreference kCloudAuthToken{"cloud_auth_token", ""};
inline constexpr std::string_view kCloudTokenHeader = "X-Cloud-Token";

// The answer body, or nothing after a network or HTTP error.
using CloudAnswer = std::optional<std::string>;
using CloudAnswerCallback = std::function<void(const CloudAnswer&)>;

class CloudDatabase {
public:
    // `tokenStore` may be null (no token is kept then, e.g. a tool without a profile).
    CloudDatabase(HttpClient& http, std::string databaseURL, CheckedPrefs* tokenStore);
    CloudDatabase(const CloudDatabase&) = delete;
    CloudDatabase& operator=(const CloudDatabase&) = delete;

    const CloudPaths& paths() const { return pathCatalogue; }

    // GET url.
    void GetHttpRequest(std::string url, CloudAnswerCallback callback);
    // POST url with a JSON body and the JSON "Content-Type" and "Accept" headers.
    void PostHttpRequest(std::string url, std::string data, CloudAnswerCallback callback);
    // PUT url with the body; a failure is also logged.
    void PutHttpRequest(std::string url, std::string data, CloudAnswerCallback callback);

    // Fire and forget: sent without waiting for or reading the answer.
    void PutValue(std::string url, std::string data);
    void DeleteNode(std::string url);
    // The partial update: POST of the children to `updateUrl` (an address ending in
    // "?x-http-method-override=PATCH") with the JSON headers.
    void UpdateNode(std::string updateUrl, const CloudJson& children);

    // The raw form for routines that branch on the status or read headers; the
    // callback runs only while this object lives. A request may wait for an earlier
    // write to the same or a nested node; the token goes on when it is sent.
    void Send(HttpRequest request, HttpCallback callback);

    bool HasAuthToken() const { return !authToken.empty(); }
    // Keeps the token of an answer's "X-Cloud-Token" header, if it has one.
    void ReceiveAuthToken(const HttpResponse& response);
    // Forgets the token here and in the store (the account is gone).
    void ClearAuthToken();

private:
    // The node a database address names ("users/7" for ".../users/7.json?..."),
    // or nothing for an address outside the database.
    std::optional<std::string> NodePath(std::string_view url) const;
    // `ticket` 0: a read, or a request outside the database.
    void Transmit(HttpRequest request, HttpCallback callback, CloudWriteOrder::Ticket ticket);
    std::string WithAuth(std::string url) const;
    HttpCallback Guarded(HttpCallback callback) const;

    HttpClient& http;
    const CloudPaths pathCatalogue;
    CheckedPrefs* const tokenStore;
    std::string authToken;
    CloudWriteOrder writeOrder;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

// The JSON headers the POST forms carry.
HttpHeaders JsonHeaders();

}  // namespace sf
