// The store secrets come from the deployment settings, are checked for shape, and
// never reach the log, whatever is wrong with them.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "session/CheckedPrefs.h"
#include "session/PreferenceSecrets.h"

namespace sf {
namespace {

TEST(PreferenceSecrets, ShippedDeploymentHasWellFormedSecrets) {
    // Reads the real deployment file from its default path, so this test fails if that file is
    // absent or cannot be loaded.
    const std::optional<DeploymentSettings> settings =
        DeploymentSettings::LoadFromFile(DeploymentSettings::DefaultPath());
    ASSERT_TRUE(settings);
    const std::optional<PreferenceSecrets> secrets = PreferenceSecrets::Read(*settings);
    ASSERT_TRUE(secrets);
    // The expected lengths differ by position: a mix-in of 21 characters fits the first two places
    // but not the third, which takes 23.
    EXPECT_EQ(secrets->fixedText.size(), 18u);
    EXPECT_EQ(secrets->mixIns[0].size(), 21u);
    EXPECT_EQ(secrets->mixIns[1].size(), 21u);
    EXPECT_EQ(secrets->mixIns[2].size(), 23u);
    EXPECT_EQ(secrets->mixIns[3].size(), 22u);
}

// Profiles stored by earlier builds must keep reading back: the shipped secrets may
// never change. Pinned through check values, so the test holds no secret itself.
TEST(PreferenceSecrets, ShippedSecretsStayTheSameAcrossVersions) {
    const std::optional<DeploymentSettings> settings =
        DeploymentSettings::LoadFromFile(DeploymentSettings::DefaultPath());
    ASSERT_TRUE(settings);
    const std::optional<PreferenceSecrets> secrets = PreferenceSecrets::Read(*settings);
    ASSERT_TRUE(secrets);
    const char* const expected[4] = {"f4079522811eeac9bbcb80b965a80658", "97282461b52aab1fc12e9bc827f7ba02",
                                     "4a65bd9a8b3dde964071cbd68b2e3d9b", "10e650d2284e8ca3258640cbdbff3889"};
    for (int i = 0; i < 4; ++i) {
        // Hashes the type word, the device id joined with the fixed text, one mix-in and the value
        // as text. A change to the fixed text breaks all four results, while a change to one
        // mix-in breaks just its own.
        EXPECT_EQ(CheckedPrefs::ComputeCheckValue("int", "device-1" + secrets->fixedText, secrets->mixIns[i],
                                                  "100"),
                  expected[i])
            << "mix-in " << i;
    }
}

TEST(PreferenceSecrets, MalformedSettingsAreRefusedWithoutLoggingValues) {
    // The JSON quotes are part of the constant, so it can be pasted into the documents below as a
    // complete value.
    constexpr std::string_view kFixed = "\"SECRETfixed-12345!\"";
    const std::string good =
        R"(["SECRETmix0-aaaaaaaaaa", "SECRETmix1-bbbbbbbbbb", "SECRETmix2-cccccccccccc", "SECRETmix3-ddddddddddd"])";
    // A name for the failure trace and a settings text that departs from the accepted form in one
    // respect. The text with a space still has the required 18 characters, so the space alone must
    // cause the refusal.
    struct Case {
        const char* name;
        std::string json;
    };
    const Case cases[] = {
        {"not JSON", "{\"preference_private_text\": \"SECRET"},
        {"not an object", "[\"SECRET\"]"},
        {"fixed text missing", "{\"preference_mix_ins\": " + good + "}"},
        {"fixed text too short",
         "{\"preference_private_text\": \"SECRETshort\", \"preference_mix_ins\": " + good + "}"},
        {"fixed text with a space",
         "{\"preference_private_text\": \"SECRET fixed-12345\", \"preference_mix_ins\": " + good + "}"},
        {"three mix-ins",
         "{\"preference_private_text\": " + std::string(kFixed) +
             R"(, "preference_mix_ins": ["SECRETmix0-aaaaaaaaaa", "SECRETmix1-bbbbbbbbbb", "SECRETmix2-cccccccccccc"]})"},
        {"mix-in of a wrong length",
         "{\"preference_private_text\": " + std::string(kFixed) +
             R"(, "preference_mix_ins": ["SECRETmix0-aaaaaaaaaa", "SECRETmix1-bbbbbbbbbb", "SECRETmix2-ccc", "SECRETmix3-ddddddddddd"]})"},
        {"mix-in not a text",
         "{\"preference_private_text\": " + std::string(kFixed) +
             R"(, "preference_mix_ins": ["SECRETmix0-aaaaaaaaaa", 5, "SECRETmix2-cccccccccccc", "SECRETmix3-ddddddddddd"]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so an error logged for an earlier one cannot satisfy the
        // check below.
        LogCapture log;
        const std::optional<DeploymentSettings> settings =
            DeploymentSettings::LoadFromText(c.json, "test settings");
        // A refusal may come at either stage: text that is not a JSON object can fail on loading,
        // while a wrong shape can fail in Read. The && keeps empty settings from being
        // dereferenced.
        const bool isRead = settings && PreferenceSecrets::Read(*settings).has_value();
        EXPECT_FALSE(isRead);
        EXPECT_FALSE(log.Errors().empty());
        // The secret texts in the cases contain this marker, so a single search finds a leak of
        // any of them.
        EXPECT_FALSE(log.Contains("SECRET"));
    }

    // The control case: the same fixed text and mix-ins are accepted when complete, so the
    // refusals above come from the altered part. A successful read must keep the values out of the
    // log as well.
    LogCapture log;
    const auto settings = DeploymentSettings::LoadFromText(
        "{\"preference_private_text\": " + std::string(kFixed) + ", \"preference_mix_ins\": " + good + "}",
        "test settings");
    ASSERT_TRUE(settings);
    const std::optional<PreferenceSecrets> secrets = PreferenceSecrets::Read(*settings);
    ASSERT_TRUE(secrets);
    EXPECT_EQ(secrets->fixedText, "SECRETfixed-12345!");
    EXPECT_EQ(secrets->mixIns[3], "SECRETmix3-ddddddddddd");
    EXPECT_FALSE(log.Contains("SECRET"));
}

}  // namespace
}  // namespace sf
