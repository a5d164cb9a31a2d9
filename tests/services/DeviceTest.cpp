/*
 * Exercises the platform layer that stands between the game and the machine: the language name,
 * the stored device identifier, and the browser, clipboard and screen calls of LocalDevice.
 * Nothing real is touched, because environment variables come from a map, files go to temporary
 * folders and the browser is a callback that records addresses. The identifier tests build new
 * objects over the same folder to imitate separate runs, so what they share is the file on disk.
 * Log captures check the messages on the failure paths and that queries are left out.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/device/BrowserAddress.h"
#include "platform/device/DeviceIdentifier.h"
#include "platform/device/LocalDevice.h"
#include "platform/device/SystemLanguageName.h"

namespace sf {
namespace {

// The returned reader owns its copy of the map, so it can outlive the argument. A missing name
// gives nullopt while a variable set to "" gives an empty string, a difference the LC_ALL case
// below depends on.
EnvironmentReader FakeEnvironment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(SystemLanguageName, LocalesMapToEngineLanguageNames) {
    // The encoding after a dot and the modifier after an @ do not affect the result. For Chinese
    // the region or script decides: CN, SG and Hans are simplified, TW, HK and Hant traditional,
    // and a bare "zh" stays "Chinese". Both "id" and "in" mean Indonesian.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},
        {"fr_FR", "French"},
        {"ja_JP.eucJP", "Japanese"},
        {"ko", "Korean"},
        {"vi_VN", "Vietnamese"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"ru_RU@euro", "Russian"},
        {"id_ID", "Indonesian"},
        {"in_ID", "Indonesian"},
        {"ms_MY", "Malay"},
        {"es_MX", "Spanish"},
        {"th_TH", "Thai"},
        {"de_DE", "German"},
        {"zh", "Chinese"},
        {"zh.UTF-8", "Chinese"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh-Hans", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant-TW", "ChineseTraditional"},
        {"C", "Unknown"},
        {"POSIX", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, expected] : cases) {
        EXPECT_EQ(SystemLanguageFromLocale(locale), expected) << locale;
    }
}

TEST(SystemLanguageName, EnvironmentFollowsTheCLibraryOrder) {
    EXPECT_EQ(ReadSystemLanguage(FakeEnvironment({{"LANG", "fr_FR.UTF-8"}})), "French");
    // Each step adds a stronger variable while keeping the weaker ones: LC_MESSAGES beats LANG,
    // and LC_ALL beats both.
    EXPECT_EQ(ReadSystemLanguage(FakeEnvironment({{"LANG", "fr_FR"}, {"LC_MESSAGES", "ja_JP"}})), "Japanese");
    EXPECT_EQ(ReadSystemLanguage(
                  FakeEnvironment({{"LANG", "fr_FR"}, {"LC_MESSAGES", "ja_JP"}, {"LC_ALL", "th_TH"}})),
              "Thai");
    // LANGUAGE is a colon-separated list in order of preference, so its first entry, zh_TW, wins
    // over both "en" and LANG.
    EXPECT_EQ(ReadSystemLanguage(FakeEnvironment({{"LANG", "en_US"}, {"LANGUAGE", "zh_TW:en"}})),
              "ChineseTraditional");
    EXPECT_EQ(ReadSystemLanguage(FakeEnvironment({{"LC_ALL", ""}, {"LANG", "ko_KR"}})), "Korean")
        << "an empty variable is skipped";
    EXPECT_EQ(ReadSystemLanguage(FakeEnvironment({{"LANG", "C"}, {"LANGUAGE", "fr"}})), "Unknown")
        << "LANGUAGE is ignored under the C locale";
    EXPECT_EQ(ReadSystemLanguage(FakeEnvironment({})), "Unknown");
}

TEST(DeviceIdentifier, IsCreatedOnceAndKeptAcrossRuns) {
    test::TemporaryFolder folder{"squadfall-services"};
    // The device is a temporary that is gone after this statement, so the next one can get the
    // same identifier only from the file. The data folder does not exist yet and has to be created
    // on the way.
    const std::string first = LocalDevice({.dataFolder = folder.Path() / "data"}).GetDeviceUniqueIdentifier();
    EXPECT_TRUE(IsValidDeviceIdentifier(first)) << first;
    EXPECT_EQ(LocalDevice({.dataFolder = folder.Path() / "data"}).GetDeviceUniqueIdentifier(), first);

    std::ifstream file(folder.Path() / "data" / "device_id");
    std::string stored;
    std::getline(file, stored);
    EXPECT_EQ(stored, first);
    // No temporary files are left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path() / "data"),
                            std::filesystem::directory_iterator()),
              1);

    test::TemporaryFolder other{"squadfall-services"};
    EXPECT_NE(LoadOrCreateDeviceIdentifier(other.Path()), first) << "another installation, another id";
}

TEST(DeviceIdentifier, ADamagedFileIsReplacedAndAnUnwritableFolderStillGivesAnId) {
    test::TemporaryFolder folder{"squadfall-services"};
    std::ofstream(folder.Path() / "device_id") << "not an id\n";
    LogCapture capture;
    const std::string replaced = LoadOrCreateDeviceIdentifier(folder.Path());
    EXPECT_TRUE(IsValidDeviceIdentifier(replaced));
    EXPECT_TRUE(capture.Contains("is damaged"));
    // A second call returning the same value shows that the replacement was written to disk and
    // not just handed out.
    EXPECT_EQ(LoadOrCreateDeviceIdentifier(folder.Path()), replaced);

    // A data "folder" below a plain file cannot be created, whoever runs the test.
    std::ofstream(folder.Path() / "plain_file") << "x";
    // Without this, messages from the damaged file would still be in the capture during the next
    // check.
    capture.Clear();
    const std::string runOnly = LoadOrCreateDeviceIdentifier(folder.Path() / "plain_file" / "data");
    EXPECT_TRUE(IsValidDeviceIdentifier(runOnly));
    EXPECT_TRUE(capture.Contains("lasts only this run"));

    // These miss the accepted form narrowly: empty, 31 digits, 32 digits in upper case, and 33
    // digits.
    for (const char* text : {"", "0123456789abcdef0123456789abcde", "0123456789ABCDEF0123456789ABCDEF",
                             "0123456789abcdef0123456789abcdef0"}) {
        EXPECT_FALSE(IsValidDeviceIdentifier(text)) << text;
    }
}

TEST(LocalDevice, OpensOnlyWebAddressesAndOnlyWithADisplay) {
    test::TemporaryFolder folder{"squadfall-services"};
    std::vector<std::string> launched;
    // Returning true plays a browser that started. Both devices below share this list, so it shows
    // every launch of the whole test.
    const auto record = [&](std::string_view address) {
        launched.emplace_back(address);
        return true;
    };
    LocalDevice headless({.dataFolder = folder.Path(), .hasDisplay = false, .launchBrowser = record});
    LogCapture capture;
    // Without a display the call still reports success, but the address goes to the log, cut
    // before its query, instead of to a browser.
    EXPECT_TRUE(headless.OpenUrl("https://example.test/page?auth=secret"));
    EXPECT_TRUE(capture.Contains("Open address https://example.test/page"));
    EXPECT_FALSE(capture.Contains("secret")) << "queries may carry tokens";
    EXPECT_TRUE(launched.empty()) << "no browser on a headless run";

    LocalDevice desktop({.dataFolder = folder.Path(), .hasDisplay = true, .launchBrowser = record});
    EXPECT_TRUE(desktop.OpenUrl("http://example.test/"));
    // The list mixes other schemes, something that looks like a command-line option, addresses
    // with a space or line break, and a web scheme with no host. Each must return false and leave
    // the launch list as it was.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "--help", "https://a.test/x y",
                                "https://a.test/\n; rm -rf /", "https://", "mailto:a@b.test", ""}) {
        EXPECT_FALSE(desktop.OpenUrl(address)) << address;
    }
    EXPECT_EQ(launched, std::vector<std::string>{"http://example.test/"});

    desktop.SetClipboardText("room 123456");
    EXPECT_EQ(desktop.GetClipboardText(), "room 123456");
    // A width of 0 is refused even though the height is positive, so the earlier width of 1920
    // remains.
    desktop.SetScreenSize({0, 100});
    EXPECT_EQ(desktop.GetScreenSize().width, 1920) << "a bad size keeps the old one";
}

}  // namespace
}  // namespace sf
