// The match HUD drawn as the client draws it: the panel of a running match on a
// 16:9 and a 21:9 screen, with the minimap and its dots, the ammo counter, the
// crosshair, the joystick and the buttons; name plates where two bodies stand,
// the blood overlay pointing at the attacker and the last-seconds countdown;
// the victory panel, and the players met with their friend buttons. Runs in a copy of this binary under
// xvfb-run; SQUADFALL_HUD_SCREENSHOTS names a folder to keep the pictures in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "CanvasPicture.h"
#include "OffscreenContext.h"
#include "OffscreenSuiteRun.h"
#include "client/PngFile.h"
#include "client/UiRenderer.h"
#include "match/BloodDirection.h"
#include "match/ControlLayoutPlacement.h"
#include "match/MatchHud.h"
#include "match/MiniMap.h"
#include "match/PlayerInfor.h"
#include "match/PlayersMetList.h"
#include "match/ResultPresentation.h"
#include "offline/GameOfflineController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace sf::test {
namespace {

// An engine that builds the HUD's object files with the platform's component types.
class HudOffscreen : public Offscreen {
protected:
    // Runs after the members are built, so the loader is made over a registry that is still empty;
    // the types are in it before a test first instantiates a panel.
    HudOffscreen() { RegisterPlatformComponentTypes(registry); }

    // A panel file instantiated at the test's own screen size (not the device's); null when it cannot be built.
    GameObject* Panel(const char* path) {
        // The canvas is expected on the root object of the file. A panel that fails to build is
        // handed back as null for the test to assert on.
        GameObject* panel = engine.Instantiate(path, {}, Quaternion::Identity());
        if (panel) panel->GetComponent<Canvas>()->followsDeviceScreen = false;
        return panel;
    }

    Engine engine;
    ComponentRegistry registry;
    // Initialised from the engine and the registry, so it has to stay below both.
    ObjectFileLoader loader{engine, registry};
};

// The stored layout of a fresh install.
ControlLayout DefaultLayout() {
    // The entries carry no widget names: they are matched by position with the list from
    // OnlineControlWidgets, so their order must not change. In each entry that starts with 1 the
    // second number is positive, and in each that starts with 2 it is negative.
    return {{{1, 140, 415}, {1, 214, 223}, {2, -84, 495}, {2, -93, 399}, {2, -249, 224}, {2, -130, 88},
             {2, -305, 70}, {2, -94, 288}, {2, -227, 380}, {1, 124, -25}, {1, 95, -108}, {1, 332, -223},
             {2, -132, -105}, {1, 320, -24}}};
}

// Reads the colour under a point given in canvas units. The point must lie on the picture, since
// the index is not checked.
Color PixelAt(const RgbaImage& image, Vector2 canvasPoint, float scale) {
    // Canvas y is up; image rows are top first.
    const int x = static_cast<int>(canvasPoint.x * scale);
    // With 750 rows and scale 1, canvas height 200 becomes row 749 - 200 = 549.
    const int y = image.height - 1 - static_cast<int>(canvasPoint.y * scale);
    // Four bytes per pixel, rows one after another: row 2, column 3 of a 1334-wide image starts at
    // (2668 + 3) * 4 = 10684. The cast makes the product a size_t and not an int.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at] / 255.0f, image.pixels[at + 1] / 255.0f, image.pixels[at + 2] / 255.0f, 1};
}

// Fills the panel by hand with what a match would show, then draws the same objects on both
// screens.
TEST_F(HudOffscreen, TheHudOfARunningMatch) {
    GameObject* panel = Panel(MatchHud::kPanelTemplate);
    ASSERT_NE(panel, nullptr);
    // Gives null for an unknown name, for the layout code that takes it as a callback; the test's
    // own calls below use the result directly and need names that exist.
    const auto rect = [this](const std::string& name) {
        GameObject* object = engine.Find(name, true);
        return object ? object->GetComponent<RectTransform>() : nullptr;
    };
    ApplyControlLayout(DefaultLayout(), OnlineControlWidgets(), rect);
    // A match on Map_08: the player near the map centre, an enemy and a team mate.
    MiniMap map;
    map.SetCalibration(MiniMap::CalibrationFor("Map_08"));
    // The order of the two bodies matters: the loop below takes entry 0 of Dots as the enemy and
    // entry 1 as the team mate.
    map.AddBody(2001, false);
    map.AddBody(3001, true);
    const Vector2 player{-60, 70};
    // Tells the map where a body stands; any id but 2001 gets the team mate's place, which is
    // enough for the two bodies added.
    map.Update(0.1f, player, [](std::int32_t id) -> std::optional<Vector2> {
        return id == 2001 ? Vector2{-40, 90} : Vector2{-58, 64};
    });
    // The map picture itself is shifted according to where the player is.
    rect("MiniMap")->SetAnchoredPosition(map.PicturePosition(player));
    for (int i = 0; i < 2; ++i) {
        GameObject& dot = rect(i == 0 ? "Dot00" : "Dot01")->gameObject();
        dot.SetActive(true);
        dot.GetComponent<RectTransform>()->SetAnchoredPosition(map.Dots()[static_cast<std::size_t>(i)].position);
        dot.GetComponent<Image>()->color = i == 0 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
    }
    engine.Find("txtRifleBullet", true)->GetComponent<Label>()->SetText("17/130");
    engine.Find("txtUserCoin", true)->GetComponent<Label>()->SetText("1250");
    engine.Find("txtListChatMessage", true)->GetComponent<Label>()->SetText("Ann joined your team\nBob: go!\n");

    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    // Both screens are 750 high, so only the width differs: 1334 is about 16:9 and 1750 is 21:9.
    for (const Vector2 screen : {Vector2{1334, 750}, Vector2{1750, 750}}) {
        const RgbaImage image =
            DrawCanvasPicture(*ui, engine, screen, kMenuBackdrop, "SQUADFALL_HUD_SCREENSHOTS",
                              "hud_" + std::to_string(static_cast<int>(screen.x)) + ".png");
        // Read again for each screen, since the factor depends on the size drawn.
        const float scale = panel->GetComponent<Canvas>()->scaleFactor();
        // The crosshair strokes are white; the enemy dot red, the team mate green.
        const Color stroke = PixelAt(image, rect("crossHairTop")->rect().center(), scale);
        // The three channels add up to 3 at most, so 2.7 means an average of 0.9 and leaves only
        // near-white.
        EXPECT_GT(stroke.r + stroke.g + stroke.b, 2.7f) << screen.x;
        const Color enemy = PixelAt(image, rect("Dot00")->rect().center(), scale);
        EXPECT_GT(enemy.r, 0.8f) << screen.x;
        EXPECT_LT(enemy.g, 0.3f) << screen.x;
        const Color mate = PixelAt(image, rect("Dot01")->rect().center(), scale);
        EXPECT_GT(mate.g, 0.8f) << screen.x;
        EXPECT_LT(mate.r, 0.3f) << screen.x;
        // The joystick and the fire button sit on screen in their corners.
        for (const char* name : {"Joystick", "BtnFire", "MiniMapPanel", "imgUserHpBar"}) {
            const UiRect area = rect(name)->rect();
            // The left edge is compared with 0, where the scale makes no difference; the right
            // edge is turned into pixels first and may pass the screen by half a pixel for
            // rounding. Only the horizontal extent is checked.
            EXPECT_TRUE(area.min.x >= 0 && area.max.x * scale <= screen.x + 0.5f) << name << " at " << screen.x;
        }
    }
}

TEST_F(HudOffscreen, TheVictoryPanelWithTwoStars) {
    GameObject* panel = Panel(MatchHud::kResultTemplate);
    ASSERT_NE(panel, nullptr);
    engine.Find("PanelVictory", true)->SetActive(true);
    const auto label = [this](const std::string& name, const std::string& text) {
        engine.Find(name, true)->GetComponent<Label>()->SetText(text);
    };
    label("txtEnemyKilledWin", "6");
    label("txtHeadShotWin", "2");
    label("txtDeathWin", "3");
    // The whole script played out: two stars, the counts at their ends, the five-fold buttons.
    for (const ResultStep& step : ResultPresentation::Victory(2, 120, 27, 5)) {
        // The step's value is the number in the widget's name: value 2 switches on imgStar2. Stars
        // without a step stay as the template has them.
        if (step.kind == ResultStep::Kind::ShowStar) engine.Find("imgStar" + std::to_string(step.value), true)->SetActive(true);
        // Each such step overwrites the label, so after the loop the last count remains. The
        // waiting between steps is left out.
        if (step.kind == ResultStep::Kind::ShowExp) label("txtExpWin", std::to_string(step.value));
        if (step.kind == ResultStep::Kind::ShowCoin) label("txtCoinWin", std::to_string(step.value));
        if (step.kind == ResultStep::Kind::ShowButtons) {
            engine.Find("btnCloseWin", true)->SetActive(true);
            // The script decides which of the two multiplied buttons appears; the test only
            // follows the step's flag.
            engine.Find(step.isFiveFold ? "btnCloseX5Win" : "btnCloseX2Win", true)->SetActive(true);
        }
    }
    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    const Vector2 screen{1334, 750};
    const RgbaImage image = DrawCanvasPicture(*ui, engine, screen, kMenuBackdrop, "SQUADFALL_HUD_SCREENSHOTS",
                                              "result_victory.png");
    const float scale = panel->GetComponent<Canvas>()->scaleFactor();
    const auto centre = [this](const std::string& name) {
        return engine.Find(name, true)->GetComponent<RectTransform>()->rect().center();
    };
    // With two stars earned, the first and the third stand for a lit and an unlit one. The third's
    // rectangle is found whether or not its object is active.
    const Color first = PixelAt(image, centre("imgStar1"), scale);
    const Color third = PixelAt(image, centre("imgStar3"), scale);
    // Gold, whether the star picture or its flat colour is drawn.
    EXPECT_GT(first.r, 0.8f);
    EXPECT_GT(first.g, 0.5f);
    // Together with the bounds above this describes gold: much red, a good deal of green and less
    // blue than green.
    EXPECT_LT(first.b, first.g);
    EXPECT_LT(third.r, 0.4f) << "the third star stays dark";
}

// The panel of the offline missions, with all three stars switched on directly and not through a
// script of steps.
TEST_F(HudOffscreen, TheMissionVictoryPanelWithItsRewards) {
    GameObject* panel = Panel(GameOfflineController::kResultTemplate);
    ASSERT_NE(panel, nullptr);
    engine.Find("PanelGameClear", true)->SetActive(true);
    const std::pair<const char*, const char*> texts[] = {{"txtNumberEnemyKilled", "30"}, {"txtNumberHeadShot", "11"},
                                                         {"txtHPWin", "75"},          {"txtBonusExp", "240"},
                                                         {"txtBonusCoin", "150"}};
    for (const auto& [name, text] : texts) engine.Find(name, true)->GetComponent<Label>()->SetText(text);
    for (const char* shown : {"imgStar1", "imgStar2", "imgStar3", "btnCloseFinishPanel", "btnCloseFinishPanelX2"})
        engine.Find(shown, true)->SetActive(true);

    auto ui = UiRenderer::Create();
    ASSERT_NE(ui, nullptr);
    const Vector2 screen{1334, 750};
    OffscreenTarget target(1334, 750);
    ASSERT_TRUE(target.isComplete());
    // The target has to be bound before Begin and stay bound until Read. The backdrop comes before
    // the canvases, which paint over it, and Unbind follows once the pixels are in memory.
    target.Bind();
    ui->Begin(screen);
    ui->DrawBackdrop({0.35f, 0.45f, 0.55f, 1}, {0.5f, 0.5f, 0.45f, 1});
    ui->DrawCanvases(engine);
    const RgbaImage image = target.Read();
    OffscreenTarget::Unbind();
    // The picture is written only when the variable is set; the checks below work on the image in
    // memory either way.
    if (const char* folder = std::getenv("SQUADFALL_HUD_SCREENSHOTS"))
        WritePngFile(std::filesystem::path(folder) / "mission_victory.png", image);
    const float scale = panel->GetComponent<Canvas>()->scaleFactor();
    const auto rect = [this](const std::string& name) {
        return engine.Find(name, true)->GetComponent<RectTransform>()->rect();
    };
    const Color third = PixelAt(image, rect("imgStar3").center(), scale);
    EXPECT_GT(third.r, 0.8f) << "three stars shine";
    EXPECT_GT(third.g, 0.5f);
    // The exp badge is round and blue: its middle differs from the box, its corner does not.
    const UiRect exp = rect("imgBonusExp");
    // Three tenths of the width to the right of the centre is still inside a round badge: for one
    // 40 wide it is 12 from the middle, with a radius of 20.
    const Color middle = PixelAt(image, exp.center() + Vector2{exp.size().x * 0.3f, 0}, scale);
    // Two units in from the corner is inside the rectangle but outside a circle: for a badge 40
    // wide the point is about 25 from the centre, beyond the radius of 20.
    const Color corner = PixelAt(image, {exp.min.x + 2, exp.min.y + 2}, scale);
    // Six units to the left of the badge, for the colour of what surrounds it.
    const Color outside = PixelAt(image, {exp.min.x - 6, exp.center().y}, scale);
    EXPECT_GT(middle.b, middle.r + 0.2f) << "the badge is blue";
    const auto near = [](Color a, Color b) {
        // The three channel differences are added up; 0.15 is about 38 of 255 levels in all.
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.15f;
    };
    EXPECT_FALSE(near(middle, outside)) << "the badge is drawn";
    EXPECT_TRUE(near(corner, outside)) << "the badge is no square";
}

// Draws every canvas of the engine at that screen size and keeps the picture when asked.
RgbaImage DrawUi(Engine& engine, Vector2 screen, const std::string& keepAs) {
    auto ui = UiRenderer::Create();
    EXPECT_NE(ui, nullptr);
    // An empty image stands for a renderer that could not be made. ASSERT cannot be used in a
    // function that returns a value, so callers assert the width before they sample pixels.
    if (!ui) return {};
    return DrawCanvasPicture(*ui, engine, screen, kMenuBackdrop, "SQUADFALL_HUD_SCREENSHOTS", keepAs);
}

// Places name plates where two bodies would appear on screen, turns the blood arrow and shows the
// countdown, all in one picture.
TEST_F(HudOffscreen, NamePlatesBloodDirectionAndTheCountdown) {
    GameObject* panel = Panel(MatchHud::kPanelTemplate);
    ASSERT_NE(panel, nullptr);
    Canvas* canvas = panel->GetComponent<Canvas>();
    const Vector2 screen{1334, 750};
    // The plates are placed before anything is drawn, and ScreenToCanvas needs the canvas to know
    // its screen size by then.
    canvas->SetScreenSize(screen);
    ApplyControlLayout(DefaultLayout(), OnlineControlWidgets(), [this](const std::string& name) {
        GameObject* object = engine.Find(name, true);
        return object ? object->GetComponent<RectTransform>() : nullptr;
    });
    // The camera at head height looks along +z; an enemy 12 m ahead and left, a team mate 20 m ahead and right.
    GameObject& eye = engine.CreateGameObject("Eye");
    eye.transform().SetPosition({0, 1.6f, 0});
    struct Body {
        Vector3 plate;
        std::string name;
        bool isTeamMate;
        float hp;
    };
    const Body bodies[] = {{{-3, 2.0f, 12}, "Raider<b>", false, 0.6f}, {{4, 2.0f, 20}, "Ann", true, 1.0f}};
    std::vector<GameObject*> widgets;
    for (const Body& body : bodies) {
        GameObject& holder = engine.CreateGameObject("BodyPlate");
        holder.transform().SetPosition(body.plate);
        auto* plate = holder.AddComponent<PlayerInfor>();
        // The team mate's plate is set to blue, yet it is drawn green: the tint below asks only
        // whether the plate is red.
        if (body.isTeamMate) plate->SetBlue(); else plate->SetRed();
        plate->SetPlayerName(body.name);
        plate->UpdateHPBar(body.hp);
        GameObject* widget = engine.Instantiate(MatchHud::kNamePlateTemplate, {}, Quaternion::Identity(),
                                                &engine.Find("NamePlates", true)->transform());
        ASSERT_NE(widget, nullptr);
        const auto point = ScreenPoint(eye.transform(), 60, screen, body.plate);
        // The projection may give no point. Both plates are ahead of the camera, so here it has to
        // give one.
        ASSERT_TRUE(point);
        // With the anchors at the lower left corner, the anchored position is the canvas point
        // itself.
        widget->GetComponent<RectTransform>()->SetAnchors({0, 0});
        widget->GetComponent<RectTransform>()->SetAnchoredPosition(canvas->ScreenToCanvas(*point));
        const Color tint = plate->isRed ? Color{1, 0.25f, 0.25f, 1} : Color{0.3f, 1, 0.3f, 1};
        // The template's parts are told apart by what they are: any child with a label gets the
        // name, and the bar is found by its object name.
        for (std::size_t i = 0; i < widget->transform().childCount(); ++i) {
            GameObject& part = widget->transform().GetChild(i)->gameObject();
            if (Label* text = part.GetComponent<Label>()) {
                // The label gets the name as the plate hands it out, not the raw one; the enemy's
                // raw name contains a markup tag.
                text->SetText(plate->shownName());
                text->color = tint;
            } else if (part.name() == "imgPlateBar") {
                part.GetComponent<Image>()->SetFillAmount(plate->hpFill());
                part.GetComponent<Image>()->color = tint;
            }
        }
        // Kept in the order of bodies, so the loop after the drawing can use one index for both.
        widgets.push_back(widget);
    }
    // Hit by someone behind and to the right: the arrow turns toward them.
    GameObject* overlay = engine.Find("BloodOverlay", true);
    overlay->SetActive(true);
    GameObject* arrow = engine.Find("bloodDirection", true);
    arrow->SetActive(true);
    // Seen from the eye at the origin looking along +z, the attacker at x = 8, z = -8 is 135
    // degrees clockwise from straight ahead.
    const float angle = BloodDirectionAngle({8, 0, -8}, eye.transform().position(), 0);
    arrow->transform().SetLocalRotation(Quaternion::Euler(0, 0, angle));
    GameObject* countdown = engine.Find("txtTimeoutCountDown", true);
    countdown->SetActive(true);
    countdown->GetComponent<Label>()->SetText("7");

    const RgbaImage image = DrawUi(engine, screen, "hud_plates_blood_countdown.png");
    // Stops here when DrawUi returned its empty image, before any pixel is read from it.
    ASSERT_EQ(image.width, 1334);
    const float scale = canvas->scaleFactor();
    // Each plate's hp bar shows in its colour: red for the enemy, green for the team mate.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        GameObject* bar = nullptr;
        for (std::size_t c = 0; c < widgets[i]->transform().childCount(); ++c) {
            GameObject& part = widgets[i]->transform().GetChild(c)->gameObject();
            if (part.name() == "imgPlateBar") bar = &part;
        }
        ASSERT_NE(bar, nullptr);
        const UiRect area = bar->GetComponent<RectTransform>()->rect();
        // The left end of the bar is filled whatever the hp.
        const Color at = PixelAt(image, {area.min.x + 4, area.center().y}, scale);
        if (bodies[i].isTeamMate) {
            // The bound of 0.6 lies between the channels of both tints: the team mate has 0.3 red
            // and 1 green, the enemy 1 red and 0.25 green.
            EXPECT_GT(at.g, 0.6f);
            EXPECT_LT(at.r, 0.6f);
        } else {
            EXPECT_GT(at.r, 0.6f);
            EXPECT_LT(at.g, 0.6f);
        }
    }
}

TEST_F(HudOffscreen, TheSettingsPanelAndTheFreeTrialOffer) {
    GameObject* hud = Panel(MatchHud::kPanelTemplate);
    // Both panels live in one engine, and a drawing takes in all its active canvases, so the test
    // hides one root while it draws the other.
    GameObject* results = Panel(MatchHud::kResultTemplate);
    ASSERT_TRUE(hud && results);
    engine.Find("PanelSetting", true)->SetActive(true);
    // The variants without notification change what the widget shows without telling its
    // listeners, so no setting is applied.
    engine.Find("sliderSoundEffect", true)->GetComponent<Slider>()->SetValueWithoutNotify(70);
    engine.Find("sliderSensitivity", true)->GetComponent<Slider>()->SetValueWithoutNotify(50);
    engine.Find("ToggleNormal", true)->GetComponent<Toggle>()->SetIsOnWithoutNotify(true);
    engine.Find("toggleAutoShot", true)->GetComponent<Toggle>()->SetIsOnWithoutNotify(true);
    results->SetActive(false);
    const RgbaImage settings = DrawUi(engine, {1334, 750}, "hud_settings.png");
    ASSERT_EQ(settings.width, 1334);
    const float scale = hud->GetComponent<Canvas>()->scaleFactor();
    // The panel dims the match behind it; its done button is green.
    const UiRect doneArea = engine.Find("btnCloseSetting", true)->GetComponent<RectTransform>()->rect();
    // Twelve units in from the left edge, at half height, to read the button's ground and not its
    // caption.
    const Color done = PixelAt(settings, {doneArea.min.x + 12, doneArea.center().y}, scale);
    EXPECT_GT(done.g, done.r);

    // The settings picture is finished, so the two roots change places before the offer is filled
    // in and drawn.
    hud->SetActive(false);
    results->SetActive(true);
    engine.Find("PanelFreeTrial", true)->SetActive(true);
    engine.Find("imgFreeTrialGun", true)->GetComponent<Image>()->sprite = "Gun_Icons/Gun_1110";
    const std::pair<const char*, const char*> texts[] = {{"txtFreeTrialGunName", "Viper X"},
                                                         {"txtFreeTrialDamage", "42"},
                                                         {"txtFreeTrialAccuracy", "610"},
                                                         {"txtFreeTrialCapacity", "30"},
                                                         {"txtFreeTrialFireRate", "700"}};
    for (const auto& [name, text] : texts) engine.Find(name, true)->GetComponent<Label>()->SetText(text);
    const RgbaImage offer = DrawUi(engine, {1334, 750}, "result_free_trial.png");
    ASSERT_EQ(offer.width, 1334);
}

// Stands in for the social service and answers inside the call itself, so the rows are complete as
// soon as the list is shown. Both friend lists are empty; the state of each row comes from what
// the test passes to Show.
struct ShownRecords : PlayersMetSocial {
    void GetListFriend(std::function<void(std::map<std::string, bool>)> onDone) override { onDone({}); }
    void GetListFriendRequested(std::function<void(std::map<std::string, bool>)> onDone) override { onDone({}); }
    void FindUser(const std::string& userId, std::function<void(std::optional<FriendInfoSimple>)> onDone) override {
        FriendInfoSimple record;
        // Ids 11 and 12 have their own records, and any other id gets the third, which here is 13.
        record.name = userId == "11" ? "Maverick" : userId == "12" ? "Sofia" : "Kenji";
        record.level = userId == "11" ? 24 : userId == "12" ? 7 : 51;
        record.policeId = userId == "12" ? 3106 : 3101;
        onDone(record);
    }
    void SendFriendRequest(const std::string&) override {}
};

TEST_F(HudOffscreen, ThePlayersMetWithTheirFriendButtons) {
    ShownRecords records;
    // Registered before the list is created, so the list can find it. The records are declared
    // first and therefore outlive the registration.
    const ScopedService<PlayersMetSocial> registration(&records);
    GameObject* panel = Panel(MatchHud::kResultTemplate);
    ASSERT_NE(panel, nullptr);
    GameObject* friends = engine.Find("PanelFriendInRoom", true);
    friends->SetActive(true);
    auto* list = friends->AddComponent<PlayersMetList>();
    // One player for each of the three states, in the order the button checks below rely on.
    list->Show({{"11", PlayersMet::kNeither}, {"12", PlayersMet::kRequested}, {"13", PlayersMet::kFriend}});
    ASSERT_EQ(list->Rows().size(), 3u);
    const RgbaImage image = DrawUi(engine, {1334, 750}, "result_players_met.png");
    ASSERT_EQ(image.width, 1334);
    const float scale = panel->GetComponent<Canvas>()->scaleFactor();
    // The first row offers the request (a green button), the second shows it was sent, the third neither.
    const auto partOf = [&list](std::size_t row, const std::string& name) {
        // Looks through the direct children of one row only, since the part names repeat from row
        // to row.
        GameObject* root = list->Rows()[row].Get();
        for (std::size_t c = 0; c < root->transform().childCount(); ++c) {
            GameObject& part = root->transform().GetChild(c)->gameObject();
            if (part.name() == name) return &part;
        }
        // The cast gives both return statements the type GameObject*, which the lambda's deduced
        // return type requires; a bare nullptr would not compile.
        return static_cast<GameObject*>(nullptr);
    };
    EXPECT_TRUE(partOf(0, "btnRequest")->activeSelf());
    EXPECT_FALSE(partOf(1, "btnRequest")->activeSelf());
    EXPECT_TRUE(partOf(1, "btnRequested")->activeSelf());
    EXPECT_FALSE(partOf(2, "btnRequest")->activeSelf());
    EXPECT_FALSE(partOf(2, "btnRequested")->activeSelf());
    const Color request = PixelAt(image, partOf(0, "btnRequest")->GetComponent<RectTransform>()->rect().center(), scale);
    EXPECT_GT(request.g, request.r) << "the request button is green";
    // Rows stack downwards without overlapping.
    const UiRect first = list->Rows()[0].Get()->GetComponent<RectTransform>()->rect();
    const UiRect second = list->Rows()[1].Get()->GetComponent<RectTransform>()->rect();
    // Canvas y points up, so the second row's top must not rise above the first row's bottom: with
    // a bottom at 300, a top of up to 300.5 passes.
    EXPECT_LE(second.max.y, first.min.y + 0.5f);
}

}  // namespace

// Runs the drawing above in a copy of this binary under xvfb-run.
TEST(HudDisplay, DrawnUnderXvfb) {
    if (!IsXvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
    // The colon separates two patterns, so the child runs the MatchHudOffscreen tests along with
    // those of this fixture.
    const OffscreenSuiteRun run =
        RunOffscreenSuiteUnderXvfb({.filter = "HudOffscreen.*:MatchHudOffscreen.*",
                                    .displaySpread = 11,
                                    .environment = PassedOn("SQUADFALL_HUD_SCREENSHOTS")});
    // Without a started child the status and the report below would mean nothing.
    ASSERT_TRUE(run.isStarted);
    const std::string& report = run.report;
    EXPECT_EQ(run.status, 0) << report;
    // No number of tests is asked for, so tests can be added to either suite without a change
    // here; the next check makes sure that none is reported as failed.
    EXPECT_NE(report.find("[  PASSED  ]"), std::string::npos) << report;
    EXPECT_EQ(report.find("[  FAILED  ]"), std::string::npos) << report;
}

}  // namespace sf::test
