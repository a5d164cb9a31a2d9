// Counter raises (user id allocations) are limited per peer address: a burst, then one
// per refill period; other addresses and the operator are not held up, and a refused
// raise spends no id.
#include <gtest/gtest.h>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

TEST(RaiseLimitTest, EachAddressGetsABurstThenOneRaisePerPeriod) {
    TemporaryFolder directory{"cloudd-test"};
    int64_t now = 1'700'000'000'000;
    CloudSettings settings;
    settings.dataDirectory = directory.Path().string();
    settings.rules = DefaultRules();
    settings.operatorToken = kOperatorToken;
    settings.nowMilliseconds = [&now] { return now; };
    settings.raiseLimit = {3, 10'000, 100};
    auto service = CloudService::Open(std::move(settings));
    ASSERT_NE(service, nullptr);
    int64_t counter = Json::parse(service->Handle(MakeRequest("GET", "/LastUserId.json")).body).get<int64_t>();
    const auto raise = [&](const std::string& address, const std::string& auth = "") {
        CloudRequest request = auth.empty() ? MakeRequest("PUT", "/LastUserId.json", std::to_string(counter + 1))
                                            : MakeAuthRequest("PUT", "/LastUserId.json", auth, std::to_string(counter + 1));
        request.remoteAddress = address;
        const CloudResponse answer = service->Handle(request);
        if (answer.status == 200) ++counter;
        return answer.status;
    };
    const struct {
        const char* address;
        int64_t advance;
        int status;
    } steps[] = {
        {"203.0.113.5", 0, 200},     {"203.0.113.5", 0, 200},      {"203.0.113.5", 0, 200},
        {"203.0.113.5", 0, 429},     {"203.0.113.5", 9'999, 429},  {"2001:db8::7", 0, 200},
        {"203.0.113.5", 1, 200},     {"203.0.113.5", 0, 429},      {"203.0.113.5", 1'000'000, 200},
        {"203.0.113.5", 0, 200},     {"203.0.113.5", 0, 200},      {"203.0.113.5", 0, 429},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        now += steps[i].advance;
        const int64_t before = counter;
        EXPECT_EQ(raise(steps[i].address), steps[i].status) << "step " << i;
        if (steps[i].status == 429) {
            EXPECT_EQ(Json::parse(service->Handle(MakeRequest("GET", "/LastUserId.json")).body), before);
        }
    }
    // The operator and in-process callers (no address) are not limited.
    EXPECT_EQ(raise("203.0.113.5", kOperatorToken), 200);
    EXPECT_EQ(raise(""), 200);
}

TEST(RaiseLimitTest, ManyAddressesKeepTheMemoryBounded) {
    RaiseLimiter limiter({1, 1'000, 50});
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(limiter.Take("10.0.0." + std::to_string(i), 0)) << i;
    // Still limited right after a raise, whatever was forgotten meanwhile.
    EXPECT_FALSE(limiter.Take("10.0.0.999", 0));
    EXPECT_TRUE(limiter.Take("10.0.0.999", 1'000));
}

}  // namespace
}  // namespace sf::cloudd::test
