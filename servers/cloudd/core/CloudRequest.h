// One REST request to the database and its answer, as the HTTP front and an
// in-process transport hand them to CloudService. Paths and query values are
// already percent-decoded; ParseRequestTarget decodes a raw "/path?query" target.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "cloudd/core/Query.h"

namespace sf::cloudd {

struct CloudRequest {
    std::string method;  // "GET", "PUT", "POST", "PATCH" or "DELETE"
    std::string path;    // "/users/12.json", "/getCurrTime"
    QueryParameters parameters;
    std::string body;
    std::string methodOverride;  // the X-HTTP-Method-Override header, if any
    std::string remoteAddress;   // the peer's address; empty for in-process callers
};

struct CloudResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::map<std::string, std::string> headers;
};

// Splits and percent-decodes a request target ("+" in the query reads as a blank).
void ParseRequestTarget(std::string_view target, std::string& path, QueryParameters& parameters);

}  // namespace sf::cloudd
