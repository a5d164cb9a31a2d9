/*
 * Builds the fixtures and requests that the cloudd tests send through CloudService::Handle. Rules
 * that are loaded or parsed here move into OpenService, which packs them with the operator token
 * and an optional test clock into the settings for CloudService::Open. ClaimIds uses both request
 * builders to obtain a claim, and CreationTarget puts that claim into a record's address.
 * StartServer gives the same token and rules file to the real binary instead.
 */
#include "CloudTestSupport.h"

#include <gtest/gtest.h>

namespace sf::cloudd::test {

std::string DefaultRulesFile() { return std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json"; }

AccessRules DefaultRules() {
    std::optional<AccessRules> rules = AccessRules::Load(DefaultRulesFile());
    EXPECT_TRUE(rules.has_value());
    // EXPECT_TRUE records a failure but does not return, so the empty case still needs a value
    // here: the caller gets default-constructed rules in a test already marked failed.
    return rules ? std::move(*rules) : AccessRules();
}

AccessRules OpenRules(const std::string& extraEntries) {
    const std::string text = "{\"rules\": {\".read\": true, \".write\": true" +
                             (extraEntries.empty() ? "" : ", " + extraEntries) + "}}";
    std::string error;
    std::optional<AccessRules> rules = AccessRules::Parse(text, error);
    EXPECT_TRUE(rules.has_value()) << error;
    return rules ? std::move(*rules) : AccessRules();
}

std::unique_ptr<CloudService> OpenService(const std::filesystem::path& directory, AccessRules rules,
                                          int64_t* nowMilliseconds) {
    CloudSettings settings;
    settings.dataDirectory = directory.string();
    settings.rules = std::move(rules);
    settings.operatorToken = kOperatorToken;
    settings.keySeed = 7;
    if (nowMilliseconds != nullptr) {
        // The lambda keeps the pointer and reads it on each call, so a test moves time by changing
        // its variable, which must outlive the service.
        settings.nowMilliseconds = [nowMilliseconds] { return *nowMilliseconds; };
    }
    return CloudService::Open(std::move(settings));
}

CloudRequest MakeRequest(std::string method, std::string_view target, std::string body) {
    CloudRequest request;
    request.method = std::move(method);
    ParseRequestTarget(target, request.path, request.parameters);
    request.body = std::move(body);
    return request;
}

CloudRequest MakeAuthRequest(std::string method, std::string_view target, const std::string& token,
                             std::string body) {
    CloudRequest request = MakeRequest(std::move(method), target, std::move(body));
    request.parameters.emplace("auth", token);
    return request;
}

std::string ClaimIds(CloudService& service, int64_t counterValue) {
    const std::string value = std::to_string(counterValue);
    // Setting the counter first makes the anonymous raise exactly one step: for 41 the counter
    // goes to 41, then 42, and the claim covers ids 4100 to 4199.
    EXPECT_EQ(service.Handle(MakeAuthRequest("PUT", "/LastUserId.json", kOperatorToken, value)).status, 200);
    const CloudResponse raised =
        service.Handle(MakeRequest("PUT", "/LastUserId.json", std::to_string(counterValue + 1)));
    EXPECT_EQ(raised.status, 200) << raised.body;
    const auto claim = raised.headers.find(kClaimHeader);
    return claim == raised.headers.end() ? "" : claim->second;
}

std::string CreationTarget(const std::string& id, const std::string& claim) {
    return "/users/" + id + ".json?claim=" + claim;
}

std::unique_ptr<CloudServerProcess> StartServer(const std::filesystem::path& folder) {
    return std::make_unique<CloudServerProcess>(
        CLOUDD_BINARY, folder, kOperatorToken,
        // Many test devices share the loopback address; the raise limit has its own tests.
        std::vector<std::string>{"--rules", DefaultRulesFile(), "--threads", "16", "--raise-burst", "100000"});
}

}  // namespace sf::cloudd::test
