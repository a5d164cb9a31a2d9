/*
 * Builds the shorthand calls of the HTTP interface on the one virtual Send. Each shorthand packs
 * its arguments into an HttpRequest with a zero timeout and moves the callback along, so a
 * transport has only Send to implement. DownloadPicture adds one more layer, wrapping its callback
 * and going through Get.
 */
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace sf {

const char* HttpMethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Patch: return "PATCH";
        case HttpMethod::Delete: return "DELETE";
    }
    // Reached only by a value outside the enumerators; a new method without its own case would be
    // named GET here.
    return "GET";
}

std::string FindHeader(const HttpHeaders& headers, std::string_view name) {
    const auto sameName = [&](const auto& header) {
        // The four-iterator std::equal also compares lengths, so "Content" does not match
        // "Content-Type". The casts matter because std::tolower is undefined for negative char
        // values.
        return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    // The first match wins when a header is repeated.
    const auto found = std::find_if(headers.begin(), headers.end(), sameName);
    return found == headers.end() ? std::string() : found->second;
}

void HttpClient::Get(std::string url, HttpCallback callback) {
    Send({HttpMethod::Get, std::move(url), {}, {}, {}}, std::move(callback));
}

void HttpClient::Put(std::string url, std::string body, HttpCallback callback, HttpHeaders headers) {
    Send({HttpMethod::Put, std::move(url), std::move(headers), std::move(body), {}}, std::move(callback));
}

void HttpClient::Post(std::string url, std::string body, HttpCallback callback, HttpHeaders headers) {
    Send({HttpMethod::Post, std::move(url), std::move(headers), std::move(body), {}}, std::move(callback));
}

void HttpClient::Patch(std::string url, std::string body, HttpCallback callback, HttpHeaders headers) {
    Send({HttpMethod::Patch, std::move(url), std::move(headers), std::move(body), {}}, std::move(callback));
}

void HttpClient::Delete(std::string url, HttpCallback callback) {
    Send({HttpMethod::Delete, std::move(url), {}, {}, {}}, std::move(callback));
}

void HttpClient::DownloadPicture(std::string url, PictureCallback callback) {
    Get(std::move(url), [callback = std::move(callback)](const HttpResponse& response) {
        const std::vector<std::uint8_t> bytes(response.body.begin(), response.body.end());
        // A 200 with an empty body still counts as a failure, and the body of a 404 is dropped so
        // an error page is not taken for image data.
        callback(response.IsSuccess() && !bytes.empty(), response.IsSuccess() ? bytes : std::vector<std::uint8_t>{});
    });
}

std::string AddressForLog(std::string_view url) {
    const std::size_t end = url.find_first_of("?#");
    return std::string(url.substr(0, end));
}

}  // namespace sf
