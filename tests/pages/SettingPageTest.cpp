// The settings page in the loaded home: each control written to the hub at once
// (quality and shadows reaching the renderer), the language switch refilling the
// open page, and the account deletion against a real cloudd that keeps the local
// account when any record could not be deleted.
#include <gtest/gtest.h>

#include "HomeFixture.h"
#include "home/HomeSettingUI.h"
#include "platform/audio/AudioListener.h"
#include "platform/graphics/GraphicsSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "session/CheckedPrefs.h"
#include "session/Localize.h"

namespace sf::test {
namespace {

// Passes every request through, except that deletions of one node answer 503.
class FailingDeletes : public HttpClient {
public:
    // Only a reference to the inner client is kept, so that client must outlive this one.
    FailingDeletes(HttpClient& inner, std::string failingNode) : inner(inner), failingNode(std::move(failingNode)) {}
    void Send(HttpRequest request, HttpCallback callback) override {
        // Both conditions must hold: reads and writes of the node still pass, and so do deletions
        // of other nodes. The node is matched anywhere in the address.
        if (request.method == HttpMethod::Delete && request.url.find(failingNode) != std::string::npos) {
            HttpResponse refused;
            refused.isHttpError = true;
            refused.responseCode = 503;
            // The refusal is answered from inside Send, before it returns, and the request never
            // reaches cloudd.
            callback(refused);
            return;
        }
        inner.Send(std::move(request), std::move(callback));
    }

private:
    HttpClient& inner;
    std::string failingNode;
};

class SettingPageTest : public HomeTest {
protected:
    void Open() {
        ASSERT_TRUE(ClickButton(*engine, "btnSetting"));
        ASSERT_TRUE(IsShown("SettingUI"));
    }
    // A missing widget is reported by its name, which tells apart the many lookups of one test.
    // EXPECT is used because the function returns a reference.
    template <class T>
    T& Widget(std::string_view name) {
        GameObject* object = engine->Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<T>();
    }
    // Owned by the fixture, so it outlives the test body that registers it with Services.
    GraphicsSettings graphics;
};

TEST_F(SettingPageTest, EveryControlIsStoredAtOnce) {
    Launch();
    // Registered before the page opens, so the quality and shadow controls below act on this
    // object and their effect can be read back from it.
    Services::Set<GraphicsSettings>(&graphics);
    Open();
    // Halves round to the even neighbour.
    const std::pair<float, std::int32_t> rounding[] = {{49.5f, 50}, {50.5f, 50}, {51.5f, 52}, {12.4f, 12}};
    // 49.5 and 50.5 both give 50, where rounding halves up would turn the second into 51. 12.4
    // shows the ordinary case.
    for (const auto& [value, stored] : rounding) {
        HomeSettingUI::staticScript->HandleChangeSoundEffect(value);
        EXPECT_EQ(GameMaster::SettingSoundEffect(), stored) << value;
    }
    // The last value of the loop was stored as 12, and the listener takes it as a share of 100:
    // 0.12.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.12f);
    Widget<Slider>("sliderSoundBackground").SetValue(30);
    EXPECT_EQ(GameMaster::SettingSoundBackground(), 30);
    Widget<Slider>("sliderSensitivity").SetValue(7);
    EXPECT_EQ(GameMaster::SettingSensitivity(), 7);

    // Quality codes: low 1, normal 0, high 2; blood: low 0, normal 1, high 2.
    const std::tuple<const char*, std::int32_t, std::int32_t> quality[] = {
        {"ToggleLow", 1, GraphicsSettings::kQualityLow},
        {"ToggleHigh", 2, GraphicsSettings::kQualityHigh},
        {"ToggleNormal", 0, GraphicsSettings::kQualityNormal}};
    // Normal comes last, after another toggle was on, so switching it on is a real change whatever
    // the page started with.
    for (const auto& [toggle, code, drawn] : quality) {
        Widget<Toggle>(toggle).SetIsOn(true);
        EXPECT_EQ(GameMaster::SettingQuality(), code) << toggle;
        EXPECT_EQ(graphics.quality(), drawn) << toggle;
    }
    const std::pair<const char*, std::int32_t> blood[] = {
        {"BloodToggleHigh", 2}, {"BloodToggleLow", 0}, {"BloodToggleNormal", 1}};
    // Ends on normal as well; the check after reopening the page relies on that choice.
    for (const auto& [toggle, code] : blood) {
        Widget<Toggle>(toggle).SetIsOn(true);
        EXPECT_EQ(GameMaster::SettingBloodEffect(), code) << toggle;
    }
    // The visible button of a pair shows the current value; pressing it switches.
    const bool wasShadow = GameMaster::SettingShadow() == 1;
    // The starting value is read instead of assumed, so the test holds for either default and
    // always presses the button that is visible.
    EXPECT_EQ(IsShown("btnShadowOn"), wasShadow);
    ASSERT_TRUE(ClickButton(*engine, wasShadow ? "btnShadowOn" : "btnShadowOff"));
    EXPECT_EQ(GameMaster::SettingShadow(), wasShadow ? 0 : 1);
    EXPECT_EQ(graphics.isShadowOn(), !wasShadow);
    EXPECT_EQ(IsShown("btnShadowOn"), !wasShadow);
    const bool wasAutoShot = GameMaster::SettingAutoShot() == 1;
    ASSERT_TRUE(ClickButton(*engine, wasAutoShot ? "btnAutoShotOn" : "btnAutoShotOff"));
    EXPECT_EQ(GameMaster::SettingAutoShot(), wasAutoShot ? 0 : 1);
    EXPECT_EQ(IsShown("btnAutoShotOff"), wasAutoShot);

    // The page shown again re-reads the hub.
    ASSERT_TRUE(ClickButton(*engine, "btnCloseSetting"));
    // Changed in the hub while the page is closed. The slider can show 80 only if opening reads
    // the hub again, as the sound handler last stored 12.
    GameMaster::SetSettingSoundEffect(80);
    Open();
    EXPECT_FLOAT_EQ(Widget<Slider>("sliderSoundEffect").value(), 80.0f);
    EXPECT_TRUE(Widget<Toggle>("BloodToggleNormal").isOn());
    EXPECT_FALSE(Widget<Toggle>("BloodToggleHigh").isOn());
}

TEST_F(SettingPageTest, TheLanguageSwitchRefillsEveryLabelOfTheOpenPage) {
    Launch();
    Open();
    // Language ids start at 1 and list positions at 0, so the first button is language 1 and the
    // one at position 2 is language 3.
    EXPECT_EQ(GameMaster::SettingLanguage(), 1);
    GameObject* list = engine->Find("listBtnLanguage", true);
    ASSERT_EQ(list->transform().childCount(), 12u);
    EXPECT_FALSE(list->transform().GetChild(0)->gameObject().GetComponent<Button>()->interactable)
        << "the current language cannot be chosen again";
    const std::pair<const char*, const char*> labels[] = {
        {"txtsliderSoundEffect", "SOUND"}, {"txtQualityGroup", "QUALITY"}, {"btnCloseSetting", "BACK"},
        {"btnShowDeleteAccount", "DELETE_ACCOUNT"}, {"txtLanguage", "LANGUAGE"}};
    ASSERT_TRUE(ClickButton(*engine, list->transform().GetChild(2)->gameObject().name()));
    EXPECT_EQ(GameMaster::SettingLanguage(), 3);
    EXPECT_EQ(Localize::languageId(), 3);
    // The lock moves with the choice: the new language's button is disabled and the former one can
    // be pressed again.
    EXPECT_FALSE(list->transform().GetChild(2)->gameObject().GetComponent<Button>()->interactable);
    EXPECT_TRUE(list->transform().GetChild(0)->gameObject().GetComponent<Button>()->interactable);
    for (const auto& [name, key] : labels) {
        // Translated after the switch, so this is the new language's term. A result equal to the
        // key would mean there is no term, and comparing the label with it would show nothing.
        const std::string japanese = Localize::translate(key);
        EXPECT_NE(japanese, key) << key << " has no Japanese term";
        EXPECT_EQ(Text(name), japanese) << name;
    }
    ASSERT_TRUE(ClickButton(*engine, list->transform().GetChild(0)->gameObject().name()));
    // Compared with a fixed word, not with translate, so the way back is also checked against a
    // text that does not come from the term table.
    EXPECT_EQ(Text("txtsliderSoundEffect"), "Sound");
    EXPECT_EQ(Text("btnCloseSetting"), Localize::translate("BACK"));
}

TEST_F(SettingPageTest, AHalfDoneDeletionKeepsTheAccountAndAFullOneRestartsIntoANewUser) {
    Launch();
    const std::string userId = GameMaster::UserId();
    ASSERT_FALSE(userId.empty());
    Open();
    ASSERT_TRUE(ClickButton(*engine, "btnShowDeleteAccount"));
    EXPECT_TRUE(IsShown("PanelDeleteAccount"));
    EXPECT_FALSE(IsShown("txtDeleteAccountError"));

    // The third of the four deletions is refused.
    FailingDeletes failing(*http, "user_requesteds/");
    CloudClient halfWorking(failing,
                            CloudClientSettings{cloudRoot, cloudRoot + "getCurrTime", deviceId,
                                                [this] { return localNow; }, 5},
                            Poster(), nullptr);
    // Both the wrapper and this client are locals of the test, so Services must be pointed back at
    // the fixture's client before they go; the retry below does that.
    Services::Set<CloudClient>(&halfWorking);
    ASSERT_TRUE(ClickButton(*engine, "btnDeleteAccount"));
    // The end of the attempt is awaited through isDeleting, as success and failure both clear it.
    // The panels then tell which one it was.
    ASSERT_TRUE(RunUntil([] { return !HomeSettingUI::staticScript->isDeleting; }, 30));
    EXPECT_TRUE(IsShown("txtDeleteAccountError"));
    EXPECT_TRUE(IsShown("PanelDeleteAccount"));
    EXPECT_FALSE(IsShown("PanelDeleteAccountComplete"));
    // The id is checked in the hub and in the stored prefs, since keeping it in memory alone would
    // lose the account at the next start.
    EXPECT_EQ(GameMaster::UserId(), userId);
    EXPECT_EQ(GameMaster::Prefs()->GetString("user_id", ""), userId) << "the local account is kept";
    EXPECT_FALSE(log.Contains("DeleteAll in local memory"));

    // Trying again with the cloud answering deletes everything and clears this device.
    Services::Set<CloudClient>(client.get());
    // Cleared so that the messages checked below can come only from the second attempt.
    log.Clear();
    ASSERT_TRUE(ClickButton(*engine, "btnDeleteAccount"));
    ASSERT_TRUE(RunUntil([this] { return IsShown("PanelDeleteAccountComplete"); }, 30));
    EXPECT_FALSE(IsShown("PanelDeleteAccount"));
    EXPECT_TRUE(log.Contains("OnClickDeleteAccount"));
    EXPECT_TRUE(log.Contains("DeleteAll in local memory"));
    EXPECT_TRUE(log.Contains("Delete Account Finish!!!!"));
    EXPECT_TRUE(log.Contains("userId after delete = "));
    // The stored id is gone, so the restart below finds no account on this device and has to make
    // one.
    EXPECT_EQ(GameMaster::Prefs()->GetString("user_id", ""), "");

    // Cleared again, so that the start message awaited next belongs to the restart and not to the
    // first launch.
    log.Clear();
    ASSERT_TRUE(ClickButton(*engine, "btnCloseDeleteAccountComplete"));
    ASSERT_TRUE(RunUntil([this] { return log.Contains("Home is start complete!"); }, 60))
        << "the game did not start again";
    // Both checks are needed: an empty id would also differ from the old one, yet it would mean
    // that no account was made.
    EXPECT_FALSE(GameMaster::UserId().empty());
    EXPECT_NE(GameMaster::UserId(), userId) << "a new account";
}

}  // namespace
}  // namespace sf::test
