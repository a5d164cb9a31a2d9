#include "OldHttpFront.h"

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>

#include "base/Log.h"

namespace sf::cloudd {
namespace {

// Answers above this size are sent in pieces of this size.
constexpr size_t kChunkBytes = 64 * 1024;

std::string ErrorBody(std::string_view message) { return DumpJson(Json{{"error", std::string(message)}}); }

// cpp-httplib listens with a backlog of 5, so a burst of new connections (every phone
// after a network change, or 64 load-test clients) overflows it and the refused
// handshakes stall for seconds. Listening again on the bound socket raises the backlog;
// the library keeps the socket to itself, so find it among our descriptors by its port.
void RaiseListenBacklog(int port) {
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return;
    while (const dirent* entry = readdir(descriptors)) {
        const int descriptor = std::atoi(entry->d_name);
        if (descriptor <= 2 || descriptor == dirfd(descriptors)) continue;
        int isListening = 0;
        socklen_t length = sizeof isListening;
        if (getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &isListening, &length) != 0 || !isListening) {
            continue;
        }
        sockaddr_storage address{};
        socklen_t addressLength = sizeof address;
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) continue;
        int boundPort = -1;
        if (address.ss_family == AF_INET)
            boundPort = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (address.ss_family == AF_INET6)
            boundPort = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        if (boundPort == port) listen(descriptor, SOMAXCONN);
    }
    closedir(descriptors);
}

}  // namespace

OldHttpFront::OldHttpFront(CloudService& service, OldHttpFrontSettings settings)
    : service(service), settings(settings), server(std::make_unique<httplib::Server>()) {
    const size_t threadCount = std::max<size_t>(1, settings.threadCount);
    server->new_task_queue = [threadCount] { return new httplib::ThreadPool(threadCount); };
    server->set_payload_max_length(kMaxBodyBytes);
    server->set_keep_alive_max_count(100000);
    // An idle connection is closed after this long; stopping waits for it at most that long.
    server->set_keep_alive_timeout(5);
    // Answers are written in several pieces; without this each waits for the peer's delayed ACK.
    server->set_tcp_nodelay(true);

    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        CloudRequest cloudRequest;
        cloudRequest.method = request.method;
        if (!request.target.empty()) {
            ParseRequestTarget(request.target, cloudRequest.path, cloudRequest.parameters);
        } else {
            cloudRequest.path = request.path;
            for (const auto& [name, value] : request.params) cloudRequest.parameters.emplace(name, value);
        }
        cloudRequest.body = request.body;
        cloudRequest.methodOverride = request.get_header_value("X-HTTP-Method-Override");
        CloudResponse answer = this->service.Handle(cloudRequest);
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.status == 204) return;
        if (answer.body.size() <= kChunkBytes) {
            response.set_content(std::move(answer.body), answer.contentType.c_str());
            return;
        }
        auto body = std::make_shared<std::string>(std::move(answer.body));
        response.set_content_provider(body->size(), answer.contentType.c_str(),
                                      [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                          sink.write(body->data() + offset, std::min(length, kChunkBytes));
                                          return true;
                                      });
    };
    // Body-less requests are answered before routing, which saves the regex match the
    // routes cost; the others need routing, which is where the body is read.
    server->set_pre_routing_handler([handle](const httplib::Request& request, httplib::Response& response) {
        if (request.method != "GET" && request.method != "DELETE") {
            // Every body is JSON whatever type it declares; left as a form (curl's default),
            // cpp-httplib would parse it as one and refuse anything above 8 KiB.
            auto& headers = const_cast<httplib::Request&>(request).headers;
            const auto type = headers.find("Content-Type");
            if (type != headers.end() && type->second.rfind("application/x-www-form-urlencoded", 0) == 0) {
                type->second = "application/json";
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }
        handle(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    server->Put(".*", handle);
    server->Post(".*", handle);
    server->Patch(".*", handle);

    // Errors found before routing (bad request line, oversized body, unknown method) answer JSON too.
    const httplib::Server::HandlerWithResponse fillError = [](const httplib::Request&,
                                                              httplib::Response& response) {
        if (!response.body.empty() || response.content_length_ > 0) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        const std::string message = response.status == 413   ? "body is too large"
                                    : response.status == 404 ? "not found"
                                    : response.status == 414 ? "address is too long"
                                                             : "bad request";
        response.set_content(ErrorBody(message), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    };
    server->set_error_handler(fillError);
    if (settings.isLoggingRequests) {
        server->set_logger([](const httplib::Request& request, const httplib::Response& response) {
            const size_t bytes = response.body.empty() ? response.content_length_ : response.body.size();
            Log("cloudd: " + request.method + " " + request.path + " " + std::to_string(response.status) +
                " " + std::to_string(bytes));
        });
    }
}

OldHttpFront::~OldHttpFront() { Stop(); }

int OldHttpFront::Bind(const std::string& host, int port) {
    const int bound =
        port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
    if (bound > 0) RaiseListenBacklog(bound);
    return bound;
}

bool OldHttpFront::Run() { return server->listen_after_bind(); }

void OldHttpFront::Stop() { server->stop(); }

}  // namespace sf::cloudd
