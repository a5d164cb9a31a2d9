// The web requests the game makes (cloud database, server clock, push sending,
// pictures) go through this interface, so game logic never sees a transport.
// Every completion is delivered on the main thread, once, in arrival order.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sf {

enum class HttpMethod { Get, Put, Post, Patch, Delete };

const char* HttpMethodName(HttpMethod method);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Finds a header by case-insensitive name; empty when absent.
std::string FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;
    // Zero means the client's default.
    std::chrono::milliseconds timeout{0};
};

struct HttpResponse {
    // No answer at all: refused, unreachable, timed out, cancelled, bad address.
    bool isNetworkError = false;
    // An answer whose status is not 2xx.
    bool isHttpError = false;
    int responseCode = 0;
    HttpHeaders headers;
    // Raw bytes; text for the game's requests, image data for pictures.
    std::string body;
    std::string error;

    bool IsSuccess() const { return !isNetworkError && !isHttpError; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;
using PictureCallback = std::function<void(bool isSuccess, const std::vector<std::uint8_t>& bytes)>;
// Runs a completion on the main thread; the engine's main-thread queue plugs in here.
using PostToMainThread = std::function<void(std::function<void()>)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual void Send(HttpRequest request, HttpCallback callback) = 0;

    void Get(std::string url, HttpCallback callback);
    void Put(std::string url, std::string body, HttpCallback callback, HttpHeaders headers = {});
    void Post(std::string url, std::string body, HttpCallback callback, HttpHeaders headers = {});
    void Patch(std::string url, std::string body, HttpCallback callback, HttpHeaders headers = {});
    void Delete(std::string url, HttpCallback callback);
    // A GET whose body is handed over as bytes; any failure gives isSuccess false.
    void DownloadPicture(std::string url, PictureCallback callback);
};

// The address without its query and fragment, safe to log: queries may carry "auth" tokens.
std::string AddressForLog(std::string_view url);

}  // namespace sf
