// A real cloud database core (rules, tokens, counter, queries) answering in
// process through an InProcessHttpClient, over a temporary data folder, with a
// live hub and the CloudClient wired to it. Deterministic: no sockets, no threads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CloudHandler.h"
#include "CloudTestSupport.h"
#include "TemporaryFolder.h"
#include "cloud/CloudClient.h"
#include "cloudd/core/CloudService.h"

namespace sf::test {

inline const std::string kInProcessRoot = "http://cloud.test/";
inline const std::string kOperatorToken = "operator-test-token";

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

struct InProcessCloud : ::testing::Test {
    TemporaryFolder folder{"squadfall-cloud"};
    std::unique_ptr<cloudd::CloudService> service = OpenCloudService(folder.Path());
    MainThreadQueue queue;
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
