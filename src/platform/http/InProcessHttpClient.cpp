/*
 * Answers HTTP requests by calling a handler function instead of a network. Send runs the whole
 * exchange on the calling thread through Answer, records the request, then posts the finished
 * response for the callback. The mutex guards the reachability flag and the record of requests,
 * and it is not held while the handler runs.
 */
#include "platform/http/InProcessHttpClient.h"

#include <exception>

#include "base/Log.h"

namespace sf {

InProcessHttpClient::InProcessHttpClient(HttpHandler handler, PostToMainThread postToMainThread)
    : handler(std::move(handler)), postToMainThread(std::move(postToMainThread)) {}

void InProcessHttpClient::Send(HttpRequest request, HttpCallback callback) {
    // Answer takes the mutex itself, so it must run before the lock below: the mutex is not
    // recursive. It also reads the request, which is moved into the record afterwards.
    HttpResponse response = Answer(request);
    {
        std::lock_guard lock(mutex);
        sentRequests.push_back(std::move(request));
    }
    if (callback) {
        postToMainThread([callback = std::move(callback), response = std::move(response)] { callback(response); });
    }
}

HttpResponse InProcessHttpClient::Answer(const HttpRequest& request) const {
    HttpResponse response;
    {
        // The lock covers only the flag. Holding it across the handler would deadlock a handler
        // that calls Send or SetReachable on this client.
        std::lock_guard lock(mutex);
        if (!isReachable) {
            response.isNetworkError = true;
            response.error = "Cannot connect to destination host";
            return response;
        }
    }
    // Path and query are decoded before the handler is called, so a broken escape such as "/a%2"
    // ends as a network error and the handler never sees it.
    const auto parts = SplitUrl(request.url);
    const auto path = parts ? PercentDecode(parts->path) : std::nullopt;
    const auto query = parts ? ParseQuery(parts->query) : std::nullopt;
    if (!parts || !path || !query) {
        LogError("HTTP " + std::string(HttpMethodName(request.method)) + " refused: malformed address " +
                 AddressForLog(request.url));
        response.isNetworkError = true;
        response.error = "Malformed address";
        return response;
    }
    HttpServerRequest serverRequest{request.method, parts->host, *path, parts->query, *query, request.headers,
                                    request.body};
    try {
        HttpServerResponse answer = handler(serverRequest);
        response.responseCode = answer.status;
        // Redirects count as errors too: 204 is a success, 302 is not.
        response.isHttpError = answer.status < 200 || answer.status >= 300;
        response.headers = std::move(answer.headers);
        response.body = std::move(answer.body);
        if (response.isHttpError) response.error = "HTTP/1.1 " + std::to_string(answer.status);
    } catch (const std::exception& exception) {
        // A throwing handler is a crashed server: the client sees a dropped connection.
        LogError(std::string("HTTP handler failed: ") + exception.what());
        // Starts from a fresh response, because the exception may come after some fields were
        // already filled.
        response = HttpResponse{};
        response.isNetworkError = true;
        response.error = "Connection closed by server";
    }
    return response;
}

void InProcessHttpClient::SetReachable(bool reachable) {
    std::lock_guard lock(mutex);
    isReachable = reachable;
}

std::vector<HttpRequest> InProcessHttpClient::SentRequests() const {
    std::lock_guard lock(mutex);
    return sentRequests;
}

}  // namespace sf
