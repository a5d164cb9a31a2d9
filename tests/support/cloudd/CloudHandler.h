// Hands an in-process HTTP request to a cloud database core as its HTTP front
// would, so tests run the real core without a socket.
#pragma once

#include "cloudd/core/CloudService.h"
#include "platform/http/InProcessHttpClient.h"

namespace sf::test {

inline HttpHandler CloudHandler(cloudd::CloudService& service) {
    return [&service](const HttpServerRequest& request) {
        cloudd::CloudRequest cloudRequest;
        cloudRequest.method = HttpMethodName(request.method);
        cloudRequest.path = request.path;
        for (const auto& [name, value] : request.query) cloudRequest.parameters.emplace(name, value);
        cloudRequest.body = request.body;
        cloudRequest.methodOverride = FindHeader(request.headers, "X-HTTP-Method-Override");
        const cloudd::CloudResponse answer = service.Handle(cloudRequest);
        HttpServerResponse response{answer.status, {}, answer.body};
        for (const auto& [name, value] : answer.headers) response.headers.emplace_back(name, value);
        return response;
    };
}

}  // namespace sf::test
