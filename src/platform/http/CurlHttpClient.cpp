/*
 * Runs HTTP requests on one worker thread through a libcurl multi handle and hands the results to
 * postToMainThread. Send puts a Transfer in the queue under the mutex and wakes the worker, which
 * starts it, drives it and finishes it. The queue is shared between threads, while the running
 * list belongs to the worker until the destructor has joined it. A Transfer owns what libcurl
 * points into during the request, so it must stay alive until its easy handle has left the multi
 * handle.
 */
#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "base/Log.h"

namespace sf {
namespace {

void InitializeCurlOnce() {
    // The static makes the global setup run once per process, even when several clients are
    // constructed at the same time.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) LogError(std::string("libcurl initialisation failed: ") + curl_easy_strerror(result));
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks gives an empty string.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool IsSafeHeader(const std::pair<std::string, std::string>& header) {
    // A line break would split one header into two on the wire, and a NUL would cut the line short
    // when it is passed as a C string. One such header makes StartTransfer refuse the whole
    // request.
    const auto isBreak = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    return !header.first.empty() && header.first.find(':') == std::string::npos &&
           std::none_of(header.first.begin(), header.first.end(), isBreak) &&
           std::none_of(header.second.begin(), header.second.end(), isBreak);
}

}  // namespace

// Held by unique_ptr, so its address stays the same while ownership moves from the queue to the
// running list; libcurl keeps raw pointers to it.
struct CurlHttpClient::Transfer {
    HttpRequest request;
    HttpCallback callback;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::size_t maxResponseBytes = 0;
    bool isTooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (headerList) curl_slist_free_all(headerList);
        // The handle must already be out of the multi handle, as FinishTransfer and the client's
        // destructor arrange.
        if (easy) curl_easy_cleanup(easy);
    }

    static size_t WriteBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // Tested before appending, so the body stays within the limit: with 90 of 100 bytes held,
        // 10 more fit and 11 abort.
        if (transfer->response.body.size() + bytes > transfer->maxResponseBytes) {
            transfer->isTooLarge = true;
            return 0;  // makes libcurl abort the transfer
        }
        transfer->response.body.append(data, bytes);
        return bytes;
    }

    static size_t WriteHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        // libcurl delivers one header line per call, not NUL-terminated. "Content-Type:
        // text/plain" is stored as "Content-Type" and "text/plain"; the blank closing line has no
        // colon and is skipped.
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            transfer->response.headers.clear();  // a new answer (after 100 Continue) starts over
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            transfer->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        // Any other count would make libcurl abort the transfer.
        return size * count;
    }
};

CurlHttpClient::CurlHttpClient(PostToMainThread postToMainThread, CurlHttpClientSettings settings)
    : postToMainThread(std::move(postToMainThread)), settings(std::move(settings)) {
    InitializeCurlOnce();
    multi = curl_multi_init();
    if (!multi) {
        LogError("HTTP client could not start: curl_multi_init failed");
        // Without a multi handle no worker is started, and Send answers each request with a
        // network error.
        return;
    }
    // Started last, because the worker uses multi at once.
    worker = std::thread([this] { RunWorker(); });
}

CurlHttpClient::~CurlHttpClient() {
    // The flag is set before the wakeup, so the worker sees it when its poll returns. Requests
    // still queued or running are dropped without their callbacks being called.
    isStopping = true;
    if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
    if (worker.joinable()) worker.join();
    // Reached only after the join, when no other thread uses the running list. The easy handles
    // must leave the multi handle before clear() destroys them.
    for (const auto& transfer : running) curl_multi_remove_handle(static_cast<CURLM*>(multi), transfer->easy);
    running.clear();
    queued.clear();
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

void CurlHttpClient::Send(HttpRequest request, HttpCallback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    if (!multi) {
        transfer->response.isNetworkError = true;
        transfer->response.error = "HTTP client not running";
        if (transfer->callback) {
            // The failure also goes through postToMainThread, so callers get their answer the same
            // way as for a finished request.
            postToMainThread([callback = std::move(transfer->callback), response = transfer->response] {
                callback(response);
            });
        }
        return;
    }
    {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(transfer));
    }
    // Cuts the worker's poll short. A wakeup sent while it is not polling makes its next poll
    // return at once, so a new request does not wait out the poll time.
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

void CurlHttpClient::RunWorker() {
    auto* const multiHandle = static_cast<CURLM*>(multi);
    while (!isStopping) {
        std::deque<std::unique_ptr<Transfer>> starting;
        {
            std::lock_guard lock(mutex);
            // Takes the whole queue in one step, so the lock is not held while transfers are set
            // up and Send is not kept waiting.
            starting.swap(queued);
        }
        for (auto& transfer : starting) StartTransfer(std::move(transfer));

        int stillRunning = 0;
        curl_multi_perform(multiHandle, &stillRunning);
        int messagesLeft = 0;
        while (CURLMsg* message = curl_multi_info_read(multiHandle, &messagesLeft)) {
            // The handle and result are passed by value because removing the handle from the multi
            // handle invalidates the message.
            if (message->msg == CURLMSG_DONE) FinishTransfer(message->easy_handle, message->data.result);
        }
        // Sleeps until there is network activity, a wakeup or one second has passed.
        curl_multi_poll(multiHandle, nullptr, 0, 1000, nullptr);
    }
}

void CurlHttpClient::StartTransfer(std::unique_ptr<Transfer> transfer) {
    const HttpRequest& request = transfer->request;
    transfer->maxResponseBytes = settings.maxResponseBytes;
    transfer->easy = curl_easy_init();
    CURL* easy = transfer->easy;
    // A zero or negative timeout in the request selects the default.
    const auto timeout = request.timeout.count() > 0 ? request.timeout : settings.defaultTimeout;

    bool isValid = easy != nullptr && std::all_of(request.headers.begin(), request.headers.end(), IsSafeHeader);
    if (isValid) {
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        // Setting the address does not parse it; a malformed one fails once the transfer runs and
        // is reported by FinishTransfer.
        isValid = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    }
    if (isValid) {
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is not followed: a 302 reaches the callback as an HTTP error with its
        // headers.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.certificateBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.certificateBundle.c_str());
        // Keeps libcurl from using signals for timeouts, which would affect the whole process from
        // this worker thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        // Connecting may not outlast the whole request: a 5 second timeout with a 10 second
        // connect limit gives 5 seconds.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::min(timeout, settings.connectTimeout).count()));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::WriteBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::WriteHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

        const bool hasBody = request.method != HttpMethod::Get && request.method != HttpMethod::Delete;
        if (hasBody || !request.body.empty()) {
            // The explicit size lets the body contain NUL bytes and makes an empty POST send a
            // length of 0.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // libcurl does not copy this buffer, so request.body must stay unchanged until the
            // transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
        if (request.method != HttpMethod::Get && request.method != HttpMethod::Post) {
            // Setting post fields selects POST, so other methods that carry a body need their own
            // name put back.
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, HttpMethodName(request.method));
        }
        for (const auto& [name, value] : request.headers) {
            transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
        }
        // libcurl would label every body as a form; a server that parses forms would then
        // read the body as query parameters. Without a type given, send none.
        if (FindHeader(request.headers, "Content-Type").empty()) {
            transfer->headerList = curl_slist_append(transfer->headerList, "Content-Type:");
        }
        // A name with nothing after the colon removes the header. Without Expect, libcurl does not
        // pause before a large body to wait for a 100 Continue.
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
        // The list is used during the transfer and is freed only with the Transfer.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
        isValid = curl_multi_add_handle(static_cast<CURLM*>(multi), easy) == CURLM_OK;
    }
    if (!isValid) {
        LogError(std::string("HTTP ") + HttpMethodName(request.method) + " " + AddressForLog(request.url) +
                 " refused: invalid address or header");
        transfer->response.isNetworkError = true;
        transfer->response.error = "Invalid request";
        if (transfer->callback) {
            // The callback and response are moved out because the Transfer is destroyed on return;
            // it was not added to the running list.
            postToMainThread([callback = std::move(transfer->callback), response = std::move(transfer->response)] {
                callback(response);
            });
        }
        return;
    }
    running.push_back(std::move(transfer));
}

void CurlHttpClient::FinishTransfer(void* easyHandle, int resultCode) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    // Has to come before the Transfer is destroyed, which cleans up this easy handle.
    curl_multi_remove_handle(static_cast<CURLM*>(multi), easy);
    const auto found = std::find_if(running.begin(), running.end(),
                                    [easy](const auto& transfer) { return transfer->easy == easy; });
    if (found == running.end()) return;
    // Ownership moves to this function, so the handle stays valid for the response code query
    // below and is freed on return.
    std::unique_ptr<Transfer> transfer = std::move(*found);
    running.erase(found);

    HttpResponse& response = transfer->response;
    const auto result = static_cast<CURLcode>(resultCode);
    if (result != CURLE_OK) {
        response.isNetworkError = true;
        // The size limit is checked first, since libcurl would report that abort only as a failed
        // write. Otherwise the detailed error text is preferred to the general one.
        response.error = transfer->isTooLarge ? "Response larger than " + std::to_string(transfer->maxResponseBytes) +
                                                    " bytes"
                         : transfer->errorText[0] ? std::string(transfer->errorText)
                                                  : std::string(curl_easy_strerror(result));
        // A partial body is discarded, so a failed transfer does not pass for a complete answer.
        response.body.clear();
        // The address is logged without its query: it may hold an "auth" token.
        LogWarning(std::string("HTTP ") + HttpMethodName(transfer->request.method) + " " +
                   AddressForLog(transfer->request.url) + " failed: " + response.error);
    } else {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        response.responseCode = static_cast<int>(code);
        // An answer outside 200 to 299 is an HTTP error, not a network error, and keeps its body:
        // 204 passes, 404 does not.
        response.isHttpError = code < 200 || code >= 300;
        if (response.isHttpError) response.error = "HTTP/1.1 " + std::to_string(code);
    }
    if (transfer->callback) {
        // The closure owns the callback and response, so it does not depend on this client still
        // existing when it runs.
        postToMainThread([callback = std::move(transfer->callback), response = std::move(response)] {
            callback(response);
        });
    }
}

}  // namespace sf
