// What the editor saves is where the match puts its controls: the HUD panel the
// match loads, placed by the match's own routine from the hub's stored layout.
#include "LayoutEditorFixture.h"
#include "match/ControlLayoutPlacement.h"
#include "match/MatchHud.h"

namespace sf::test {
namespace {

TEST_F(LayoutEditorTest, AControlMovedInTheEditorIsMovedInTheMatch) {
    Open();
    Drag(MatchControl::Fire1, {-300, 100});
    Drag(MatchControl::HpBar, {700, -20});
    Click("btnSaveUI");
    Relaunch();

    GameObject* hud = engine->Instantiate(MatchHud::kPanelTemplate, {}, Quaternion::Identity());
    ASSERT_NE(hud, nullptr);
    const auto find = [this](const std::string& name) -> RectTransform* {
        GameObject* object = engine->Find(name, true);
        return object != nullptr ? object->GetComponent<RectTransform>() : nullptr;
    };
    ASSERT_EQ(ApplyControlLayout(GameMaster::SettingControlLayout(), OnlineControlWidgets(), find),
              static_cast<int>(OnlineControlWidgets().size()));
    const RectTransform* fire = find("BtnFire");
    EXPECT_EQ(fire->anchorMin(), (Vector2{1, 0}));
    EXPECT_EQ(fire->anchoredPosition(), (Vector2{-549, 324}));
    const RectTransform* hpBar = find("imgUserHpBar");
    EXPECT_EQ(hpBar->anchorMin(), (Vector2{0, 1}));
    EXPECT_EQ(hpBar->anchoredPosition(), (Vector2{824, -45}));
    EXPECT_GT(hpBar->transform().localScale().x, 0.0f);
    // Untouched controls stay at the stored defaults.
    EXPECT_EQ(find("BtnFire2")->anchoredPosition(), (Vector2{140, 415}));
}

}  // namespace
}  // namespace sf::test
