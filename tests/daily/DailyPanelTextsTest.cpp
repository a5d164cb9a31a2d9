// Every word the daily panels show (the board, its rows, the wheel and the seven-day
// panel) comes from a language key that all twelve languages translate, and the
// labels show the loaded language's term once the panel is made.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "home/HomeScene.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Label.h"
#include "session/DailyMissionTable.h"
#include "session/Localize.h"

namespace sf {
namespace {

constexpr const char* kPanels[] = {"UI/Daily/DailyMission", "UI/Daily/DailyMissionRow", "UI/Daily/DailyReward"};

// Two letters in a row make a word; "X", "x2", "+" and figures are the same in every language.
bool HasWords(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto here = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (std::isalpha(here) && std::isalpha(next)) return true;
    }
    return false;
}

void CollectLabels(GameObject& object, std::vector<GameObject*>& found) {
    if (object.GetComponent<Label>()) found.push_back(&object);
    const Transform& transform = object.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i) CollectLabels(transform.GetChild(i)->gameObject(), found);
}

class DailyPanelTextsTest : public ::testing::Test {
protected:
    DailyPanelTextsTest() {
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);
    }
    ~DailyPanelTextsTest() override { static_cast<void>(Localize::loadLanguage(1)); }

    LogCapture log;
    Engine engine;
    ComponentRegistry registry;
    ObjectFileLoader loader{engine, registry};
};

TEST_F(DailyPanelTextsTest, EveryWordIsAKeyThatAllLanguagesTranslate) {
    // The keys the panels' files carry, and the mission descriptions the rows are given.
    std::set<std::string> keys;
    for (std::int32_t id = 1; DailyMissionTable::IsMissionId(id); ++id) keys.insert("MISSION_DESC_" + std::to_string(id));
    ASSERT_FALSE(Localize::loadLanguage(1).has_value());
    for (const char* panel : kPanels) {
        GameObject* root = engine.Instantiate(panel, {}, {});
        ASSERT_NE(root, nullptr) << panel;
        std::vector<GameObject*> labels;
        CollectLabels(*root, labels);
        for (GameObject* object : labels) {
            const Localize* localize = object->GetComponent<Localize>();
            if (localize) {
                keys.insert(localize->key);
            } else {
                EXPECT_FALSE(HasWords(object->GetComponent<Label>()->text()))
                    << panel << ": " << object->name() << " shows \"" << object->GetComponent<Label>()->text()
                    << "\" without a language key";
            }
        }
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    ASSERT_TRUE(keys.count("COLLECT"));

    for (int language = 1; language < static_cast<int>(Localize::langIndex.size()); ++language) {
        ASSERT_FALSE(Localize::loadLanguage(language).has_value()) << Localize::langIndex[language];
        for (const std::string& key : keys) {
            const auto term = Localize::Terms().find(key);
            EXPECT_TRUE(term != Localize::Terms().end() && !term->second.empty())
                << Localize::langIndex[language] << " has no term for " << key;
        }
    }
}

TEST_F(DailyPanelTextsTest, LabelsShowTheLoadedLanguage) {
    for (const int language : {1, 3, 8}) {
        ASSERT_FALSE(Localize::loadLanguage(language).has_value());
        GameObject* root = engine.Instantiate("UI/Daily/DailyReward", {}, {});
        ASSERT_NE(root, nullptr);
        std::vector<GameObject*> labels;
        CollectLabels(*root, labels);
        std::size_t localized = 0;
        for (GameObject* object : labels) {
            if (const Localize* localize = object->GetComponent<Localize>()) {
                // Hidden tiles take their term when they are first shown.
                object->SetActive(true);
                ASSERT_TRUE(object->activeInHierarchy()) << object->name();
                ++localized;
                EXPECT_EQ(object->GetComponent<Label>()->text(), Localize::translate(localize->key))
                    << Localize::langIndex[language] << ": " << object->name();
            }
        }
        EXPECT_GT(localized, 0u);
        engine.Destroy(*root);
        engine.StepFrame(0.02f);
    }
}

}  // namespace
}  // namespace sf
