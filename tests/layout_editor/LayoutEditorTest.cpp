// The layout editor's rules: a dragged layout saved and read back by the next run,
// rounding halves to even, anchors taken from fire2's side, the presets and reset,
// closing that asks only when a position differs from the stored one, and a save
// interrupted by a killed process leaving the old or the new layout whole.
#include <unistd.h>

#include "KilledWriter.h"
#include "LayoutEditorFixture.h"

namespace sf::test {
namespace {

TEST_F(LayoutEditorTest, ADraggedLayoutIsSavedAndReadBackByTheNextRun) {
    Open();
    EXPECT_EQ(Copy(MatchControl::Fire2).anchoredPosition().x, 140) << "a fresh install shows the stored default";
    EXPECT_TRUE(IsShown("btnLeft"));
    EXPECT_FALSE(IsShown("btnRight"));

    // A finger moves fire1 and keeps the spot where it grabbed it.
    Drag(MatchControl::Fire1, {-120, 60});
    EXPECT_FLOAT_EQ(Copy(MatchControl::Fire1).anchoredPosition().x, -249 - 120);
    EXPECT_FLOAT_EQ(Copy(MatchControl::Fire1).anchoredPosition().y, 224 + 60);
    // Off the screen is kept as it is; halves round to the even neighbour.
    Drag(MatchControl::MiniMap, {400, 0});
    Copy(MatchControl::Jump).SetAnchoredPosition({10.5f, 11.5f});
    Copy(MatchControl::Reload).SetAnchoredPosition({-12.5f, 0.49f});
    Click("btnSaveUI");
    EXPECT_TRUE(IsShown("PanelSaveOk"));
    Click("btnHidePanelSaveOk");
    EXPECT_FALSE(IsShown("PanelSaveOk"));
    const ControlLayout saved = GameMaster::SettingControlLayout();

    Relaunch();
    const ControlLayout read = GameMaster::SettingControlLayout();
    EXPECT_EQ(read, saved);
    EXPECT_EQ(At(read, MatchControl::Fire1), (ControlPlacement{2, -369, 284}));
    EXPECT_EQ(At(read, MatchControl::MiniMap), (ControlPlacement{2, 268, -105}));
    EXPECT_EQ(At(read, MatchControl::Jump), (ControlPlacement{2, 10, 12}));
    EXPECT_EQ(At(read, MatchControl::Reload), (ControlPlacement{2, -12, 0}));
    EXPECT_EQ(At(read, MatchControl::Fire2), (ControlPlacement{1, 140, 415}));
    Open();
    EXPECT_FLOAT_EQ(Copy(MatchControl::Fire1).anchoredPosition().x, -369);
    Click("btnHideCustomUI");
    EXPECT_FALSE(panel->activeSelf()) << "nothing moved since the save, so it closes at once";
}

TEST_F(LayoutEditorTest, PresetsAndResetPlaceEveryControlWithoutSaving) {
    const ControlLayout stored = GameMaster::SettingControlLayout();
    struct Case {
        const char* steps[2];
        const ControlLayout* shown;
        bool isLeftButtonShown;
    };
    const Case cases[] = {
        {{"btnReset", nullptr}, &RightHandedLayout(), true},
        {{"btnLeft", nullptr}, &LeftHandedLayout(), false},
        {{"btnLeft", "btnRight"}, &RightHandedLayout(), true},
    };
    for (const Case& c : cases) {
        Open();
        for (const char* step : c.steps) {
            if (step != nullptr) Click(step);
        }
        SCOPED_TRACE(c.steps[0]);
        EXPECT_EQ(IsShown("btnLeft"), c.isLeftButtonShown);
        EXPECT_EQ(IsShown("btnRight"), !c.isLeftButtonShown);
        for (const ControlWidget& widget : EditorControlWidgets()) {
            const ControlPlacement expected = At(*c.shown, widget.control);
            const RectTransform& rect = Copy(widget.control);
            EXPECT_EQ(rect.anchorMin().x, expected.anchor == 1 ? 0.0f : 1.0f) << widget.objectName;
            EXPECT_EQ(rect.anchoredPosition().x, static_cast<float>(expected.x)) << widget.objectName;
            EXPECT_EQ(rect.anchoredPosition().y, static_cast<float>(expected.y)) << widget.objectName;
        }
        EXPECT_EQ(Copy(MatchControl::HpBar).transform().localScale().x > 0, At(*c.shown, MatchControl::HpBar).anchor == 1)
            << "the hp bar is mirrored only on the right";
        EXPECT_EQ(GameMaster::SettingControlLayout(), stored) << "a preset does not save";
        // fire2's 89 differs from the stored 140, so closing asks; cancel only closes the question.
        Click("btnHideCustomUI");
        EXPECT_TRUE(IsShown("PanelConfirmQuit"));
        Click("btnCancelQuit");
        EXPECT_FALSE(IsShown("PanelConfirmQuit"));
        EXPECT_TRUE(panel->activeSelf());
        Click("btnHideCustomUI");
        Click("btnQuitNoSave");
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(GameMaster::SettingControlLayout(), stored);
    }
}

TEST_F(LayoutEditorTest, ALeftHandedSaveStoresAnchorsFromFire2sSide) {
    Open();
    Click("btnLeft");
    Click("btnHideCustomUI");
    Click("btnSaveAndQuit");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(GameMaster::SettingControlLayout(), LeftHandedLayout());
    Relaunch();
    EXPECT_EQ(GameMaster::SettingControlLayout(), LeftHandedLayout());
    Open();
    EXPECT_TRUE(IsShown("btnRight"));
    EXPECT_FALSE(IsShown("btnLeft"));
    EXPECT_LT(Copy(MatchControl::HpBar).transform().localScale().x, 0.0f);

    // A copy dragged across to the other side keeps the anchor its group takes from fire2.
    Copy(MatchControl::Joystick).SetAnchors({0, 0});
    Copy(MatchControl::Joystick).SetAnchoredPosition({300, 200});
    EXPECT_EQ(At(editor().ShownLayout(), MatchControl::Joystick), (ControlPlacement{2, 300, 200}));
}

TEST_F(LayoutEditorTest, AStoredAnchorOtherThanOneOrTwoIsTheRightCorner) {
    ControlLayout odd = GameMaster::SettingControlLayout();
    odd[static_cast<std::size_t>(MatchControl::Fire2)] = {7, -150, 400};
    odd[static_cast<std::size_t>(MatchControl::ChatBtn)] = {0, -95, -108};
    GameMaster::SaveSettingControllerUI(odd);
    Relaunch();
    Open();
    EXPECT_EQ(Copy(MatchControl::Fire2).anchorMin(), (Vector2{1, 0}));
    EXPECT_EQ(Copy(MatchControl::ChatBtn).anchorMin(), (Vector2{1, 1}));
    EXPECT_TRUE(IsShown("btnRight")) << "fire2 is not on the left";
}

// Saves two layouts in turn, as fast as it can, telling the parent after each save.
[[noreturn]] void SaveUntilKilled(const std::filesystem::path& file, const std::string& deviceId, int reportFd,
                                  const ControlLayout& first, const ControlLayout& second) {
    SqlitePreferenceStore store(file);
    GameMaster hub(store, GameMasterServices{deviceId, HubTestSecrets(), [] { return std::int64_t{63900100800}; }, 4});
    for (int round = 0;; ++round) {
        GameMaster::SaveSettingControllerUI(round % 2 == 0 ? first : second);
        const char tick = 1;
        if (::write(reportFd, &tick, 1) != 1) ::_exit(1);
    }
}

TEST_F(LayoutEditorTest, ASaveKilledMidwayLeavesTheOldOrTheNewLayoutWhole) {
    const ControlLayout& right = RightHandedLayout();
    const ControlLayout& left = LeftHandedLayout();
    const auto file = folder.Path() / "killed.db";
    for (const int saves : {1, 37, 150}) {
        const KilledWriterRun run = KillWriterAfter(
            saves, [&](int reportFd) { SaveUntilKilled(file, deviceId, reportFd, right, left); });
        ASSERT_TRUE(run.isKilled) << run.error;
        const int seen = run.steps;

        SqlitePreferenceStore reopened(file);
        GameMaster reader(reopened, GameMasterServices{deviceId, HubTestSecrets(), [] { return kNow; }, 4});
        GameMaster::LoadCustomSettingControl();
        const ControlLayout read = GameMaster::SettingControlLayout();
        EXPECT_TRUE(read == right || read == left) << "a mixed layout after " << seen << " saves";
    }
}

}  // namespace
}  // namespace sf::test
