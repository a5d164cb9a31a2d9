// An HttpClient without sockets: every request is handed to a handler function
// (a server core plugged in directly), and the answer comes back through the
// main-thread queue like a real one. For tests and single-process runs.
#pragma once

#include <mutex>

#include "platform/http/HttpClient.h"
#include "platform/http/Url.h"

namespace sf {

struct HttpServerRequest {
    HttpMethod method = HttpMethod::Get;
    std::string host;
    std::string path;      // percent-decoded
    std::string rawQuery;  // as sent, without "?"
    QueryParameters query; // decoded, in order
    HttpHeaders headers;
    std::string body;
};

struct HttpServerResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
};

using HttpHandler = std::function<HttpServerResponse(const HttpServerRequest&)>;

class InProcessHttpClient : public HttpClient {
public:
    InProcessHttpClient(HttpHandler handler, PostToMainThread postToMainThread);

    void Send(HttpRequest request, HttpCallback callback) override;

    // While unreachable every request fails as a network error, as with no connection.
    void SetReachable(bool isReachable);
    // Every request seen so far, in order (also the ones that failed).
    std::vector<HttpRequest> SentRequests() const;

private:
    HttpResponse Answer(const HttpRequest& request) const;

    const HttpHandler handler;
    const PostToMainThread postToMainThread;
    mutable std::mutex mutex;
    bool isReachable = true;
    std::vector<HttpRequest> sentRequests;
};

}  // namespace sf
