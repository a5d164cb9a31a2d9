// A real cloud database core (rules, tokens, counter, queries) answering in
// process through an InProcessHttpClient, over a temporary data folder, with a
// live hub and the CloudClient wired to it. Deterministic: no sockets, no threads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "CloudTestSupport.h"
#include "cloud/CloudClient.h"
#include "cloudd/core/CloudService.h"

namespace sf::test {

inline const std::string kInProcessRoot = "http://cloud.test/";
inline const std::string kOperatorToken = "operator-test-token";

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device device;
        folder = std::filesystem::temp_directory_path() /
                 ("squadfall-cloud-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(folder);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return folder; }

private:
    std::filesystem::path folder;
};

inline std::unique_ptr<cloudd::CloudService> OpenCloudService(const std::filesystem::path& folder) {
    std::optional<cloudd::AccessRules> rules =
        cloudd::AccessRules::Load(std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json");
    EXPECT_TRUE(rules);
    if (!rules) return nullptr;
    cloudd::CloudSettings settings;
    settings.dataDirectory = folder.string();
    settings.rules = std::move(*rules);
    settings.operatorToken = kOperatorToken;
    settings.nowMilliseconds = [] { return std::int64_t{1766400000000}; };
    settings.keySeed = 99;
    return cloudd::CloudService::Open(std::move(settings));
}

// Hands an in-process request to the core as its HTTP front would.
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

struct InProcessCloud : ::testing::Test {
    TemporaryFolder folder;
    std::unique_ptr<cloudd::CloudService> service = OpenCloudService(folder.Path());
    TestQueue queue;
    InProcessHttpClient http{CloudHandler(*service), queue.Poster()};
    TestHub hub{"device-A"};
    CloudClient cloud{
        http,
        {kInProcessRoot, kInProcessRoot + "getCurrTime", "device-A", [this] { return hub.now; }, 5},
        queue.Poster(),
        nullptr};

    // An operator's request straight to the core (what deployment tools do).
    cloudd::CloudResponse Operate(const std::string& method, const std::string& path,
                                  const std::string& body = "") {
        cloudd::CloudRequest request;
        request.method = method;
        request.path = path;
        request.parameters.emplace("auth", kOperatorToken);
        request.body = body;
        return service->Handle(request);
    }
    CloudJson ReadNode(const std::string& path) { return CloudJson::parse(Operate("GET", path).body); }
};

}  // namespace sf::test
