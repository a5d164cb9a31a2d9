/*
 * Runs a prize wheel of six segments whose result is drawn before it turns, so the animation only
 * leads to an angle already chosen. InitState prepares the panel, a start or re-spin goes through
 * StartSpinning to SpinWithTarget, and Update turns the wheel until Stop. roundSpin tells the
 * first spin from the re-spin and selects both the odds and the buttons shown at the end.
 * rewardIndex holds the result from the draw onwards, so handing it over also depends on isSpining
 * and isResultTaken.
 */
#include "home/DailyRewardSpin.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionTable.h"
#include "session/DailyMissionWidgets.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

GameObject* ChildObject(const Transform& root, std::string_view name) {
    return FindDailyWidgetObject(root, name);
}

}  // namespace

void DailyRewardSpin::Bind() {
    // InitState may run many times, but the listeners must be added once or a single tap would run
    // a handler repeatedly.
    if (isBound) return;
    isBound = true;
    tickSound = GetComponent<AudioSource>();
    if (GameObject* hit = ChildObject(transform(), "soundHit")) soundHit = hit->GetComponent<AudioSource>();
    const std::pair<const char*, void (DailyRewardSpin::*)()> buttons[] = {
        {"btnStartSpin", &DailyRewardSpin::OnClickStartSpin},
        {"btnClose", &DailyRewardSpin::OnClickClose},
        {"btnWatchAds", &DailyRewardSpin::OnClickRespin},
        {"btnGetReward1", &DailyRewardSpin::OnClickGetReward},
        {"btnGetReward2", &DailyRewardSpin::OnClickGetReward},
    };
    for (const auto& [name, handler] : buttons) {
        GameObject* object = ChildObject(transform(), name);
        if (Button* button = object ? object->GetComponent<Button>() : nullptr) {
            button->onClick.AddListener([this, handler = handler] { (this->*handler)(); });
        }
    }
}

void DailyRewardSpin::Show(const char* name, bool shown) {
    if (GameObject* object = ChildObject(transform(), name)) object->SetActive(shown);
}

bool DailyRewardSpin::IsShown(const char* name) const {
    GameObject* object = ChildObject(transform(), name);
    return object && object->activeSelf();
}

std::int32_t DailyRewardSpin::DrawSegment(std::int32_t roundSpin, std::mt19937& random) {
    // Each number from 0 to 99 appears once, so a segment with odds of 30 owns 30 of them and wins
    // in 30 draws out of 100.
    std::array<std::int32_t, 100> numbers{};
    for (std::int32_t n = 0; n < 100; ++n) numbers[static_cast<std::size_t>(n)] = n;
    std::shuffle(numbers.begin(), numbers.end(), random);
    // The first k shuffled numbers belong to segment 0, the next ones to segment 1, ...
    const std::int32_t drawn = std::uniform_int_distribution<std::int32_t>(0, 99)(random);
    std::size_t dealt = 0;
    for (std::int32_t segment = 0; segment < 6; ++segment) {
        const WheelSegment& row = kWheelSegments[segment];
        const auto odds = static_cast<std::size_t>(roundSpin == 0 ? row.firstOdds : row.secondOdds);
        // The drawn number is somewhere in the array, so the scan returns before it can pass the
        // last slot.
        for (std::size_t n = dealt; n < dealt + odds; ++n) {
            if (numbers[n] == drawn) return segment;
        }
        dealt += odds;
    }
    // Reached when the odds total less than 100 and the number lies in the unassigned rest, which
    // goes to the last segment.
    return 5;
}

float DailyRewardSpin::DrawStopAngle(std::int32_t segment, std::mt19937& random) {
    const std::int32_t centre = kWheelSegments[segment].centre;
    // Picks one of 50 whole degrees around the centre, the same span that SegmentAt tests.
    const std::int32_t theta = std::uniform_int_distribution<std::int32_t>(centre - 25, centre + 24)(random);
    // Four full turns backwards plus the chosen angle: 40 gives -1480.
    return static_cast<float>(-1440 - theta);
}

std::int32_t DailyRewardSpin::SegmentAt(float stopAngle) {
    // Undoes DrawStopAngle, so -1480 gives 40 again; rounding absorbs small float errors.
    const int theta = static_cast<int>(std::lround(-1440 - stopAngle));
    for (std::int32_t segment = 0; segment < 6; ++segment) {
        const int centre = kWheelSegments[segment].centre;
        // Spans wrap at 360°: segment 3 covers −25 to 24, that is 335 to 24.
        const int offset = ((theta - centre + 25) % 360 + 360) % 360;
        // Offsets from 0 to 49 lie in this segment's span. An angle in no span ends as -1.
        if (offset < 50) return segment;
    }
    return -1;
}

void DailyRewardSpin::InitState() {
    Bind();
    rotateZ = 0;
    SetAngles();
    // The day's wheel turns once: a set already finished keeps the start button off.
    const bool canStart = GameMaster::DailyMissionActivityPoint() >= kDailyWheelActivityPoints &&
                          GameMaster::CurrDailyMissionState() != kDailySetFinished;
    Show("btnStartSpin", canStart);
    // Takes the place of the start button, so just one of the two is shown.
    Show("btnStartSpinDisable", !canStart);
    Show("btnClose", true);
    Show("btnWatchAds", false);
    Show("btnGetReward1", false);
    Show("btnGetReward2", false);
}

void DailyRewardSpin::OnClickStartSpin() {
    // Repeats the conditions from InitState, since the state may have changed after the buttons
    // were set.
    if (isSpining || GameMaster::DailyMissionActivityPoint() < kDailyWheelActivityPoints ||
        GameMaster::CurrDailyMissionState() == kDailySetFinished) {
        return;
    }
    // Marked finished before the wheel turns, so leaving in the middle of a spin does not allow a
    // second start.
    GameMaster::SetCurrDailyMissionState(kDailySetFinished);
    GameMaster::LogEventAction("DAILY_MISSION_COMPLETED");
    if (DailyMissionController::staticScript) DailyMissionController::UpdateAllState();
    Show("btnStartSpin", false);
    Show("btnStartSpinDisable", false);
    Show("btnClose", false);
    StartSpinning(roundSpin);
    if (scriptHomeController) scriptHomeController->MuteBGSound();
}

void DailyRewardSpin::OnClickRespin() {
    GameMaster::PlaySoundClick();
    if (DailyMissionController* board = DailyMissionController::staticScript) {
        // Only asks for the video; the wheel turns again when RespinAfterWatchAds is called.
        if (board->scriptHomeController)
            board->scriptHomeController->CallShowRewardAds(kRewardKindWheelRespin);
    }
    GameMaster::LogEventAction("view_reward_in_daily_mission");
}

void DailyRewardSpin::RespinAfterWatchAds() {
    // One re-spin, and only once the first spin has stopped on its result.
    if (isSpining || roundSpin != 0 || rewardIndex < 0 || isResultTaken) return;
    // Must be set before the spin starts: it selects the second odds, and Stop reads it to offer
    // no further video.
    roundSpin = 1;
    Show("btnWatchAds", false);
    Show("btnGetReward1", false);
    StartSpinning(roundSpin);
}

void DailyRewardSpin::StartSpinning(std::int32_t roundOdds) {
    Show("objSpinning", true);
    isResultTaken = false;
    if (roundOdds != 0) GameMaster::LogEventAction("Spin_in_second");
    SpinWithTarget(DrawSegment(roundOdds, random));
}

void DailyRewardSpin::SpinWithTarget(std::int32_t segment) {
    Log(" SpinWithTarget _reward = " + std::to_string(segment));
    rewardIndex = segment;
    totalRound = DrawStopAngle(segment, random);
    isSpining = true;
    // Braking rate, positive against a negative speed: a stop at -1480 gives (-1480 - 90 + 2880) *
    // 0.25 = 327.5 degrees per second squared. A farther stop brakes more gently.
    a = (totalRound - 90 + 2880) * 2 * 0.125f;
    rotateZ = 0;
    speed = -720;
    SetAngles();
}

void DailyRewardSpin::Update() {
    if (!isSpining) return;
    const float dt = engine().time().deltaTime;
    // The first two turns run at full speed, then the wheel brakes down to 90 degrees per second
    // and no slower. Without that limit it could halt or turn back before reaching the stop angle.
    if (speed < -90 && rotateZ < -720) {
        speed += a * dt;
        if (speed > -90) speed = -90;
    }
    rotateZ += speed * dt;
    timeToPlaySound += dt;
    stepToPlaySound += -speed * dt;
    // Both limits matter: at 720 degrees per second 20 degrees pass in 0.03 s, so time spaces the
    // ticks; at 90 they take 0.22 s, so the angle does.
    if (stepToPlaySound >= 20 && timeToPlaySound > 0.15f) {
        PlaySound(tickSound, tickSoundsPlayed);
        stepToPlaySound = 0;
        timeToPlaySound = 0;
    }
    // Stop snaps any overshoot back to the exact angle, and SetAngles must follow so that this
    // angle is the one drawn.
    if (rotateZ <= totalRound) Stop();
    SetAngles();
}

void DailyRewardSpin::Stop() {
    rotateZ = totalRound;
    isSpining = false;
    Show("objSpinning", false);
    // After the first spin the player may take the reward or watch a video to spin again; after
    // the second only taking it is left.
    if (roundSpin == 0) {
        PlaySound(soundHit, stopSoundsPlayed);
        Show("btnGetReward1", true);
        Show("btnWatchAds", true);
    } else {
        Show("btnGetReward1", false);
        Show("btnWatchAds", false);
        Show("btnClose", false);
        PlaySound(soundHit, stopSoundsPlayed);
        Show("btnGetReward2", true);
    }
}

void DailyRewardSpin::SetAngles() {
    // The arrow rocks up to 5 degrees either way, one full swing for about 57 degrees of wheel,
    // since sin takes radians.
    arrowAngle = -5 * std::sin(rotateZ / 9);
    if (GameObject* arrow = ChildObject(transform(), "rectArrow")) {
        arrow->transform().SetLocalEulerAngles({0, 0, arrowAngle});
    }
    if (GameObject* wheel = ChildObject(transform(), "rectSpiner")) {
        wheel->transform().SetLocalEulerAngles({0, 0, rotateZ});
    }
}

void DailyRewardSpin::PlaySound(AudioSource* source, std::int32_t& counter) {
    // With sound effects off the counter stays as it is; with them on it counts even when there is
    // no source to play.
    if (GameMaster::SettingSoundEffect() <= 0) return;
    ++counter;
    if (source) source->Play();
}

void DailyRewardSpin::OnClickGetReward() {
    // Only a stopped wheel with a result hands it over.
    if (isSpining || rewardIndex < 0 || isResultTaken) return;
    // Set before the panel hides, so a second tap on either reward button hands over nothing more.
    isResultTaken = true;
    GameMaster::PlaySoundClick();
    gameObject().SetActive(false);
    DailyMissionController::ShowReward(rewardIndex);
}

void DailyRewardSpin::OnClickClose() {
    // A turning wheel cannot be closed, so its result is not skipped.
    if (isSpining) return;
    GameMaster::PlaySoundClick();
    gameObject().SetActive(false);
    DailyMissionController::HideBox();
}

}  // namespace sf
