// The reward wheel of the daily mission board: six 60° segments drawn with fixed
// odds (other odds for the re-spin after a video), a spin that slows down and stops
// exactly on an angle inside the drawn segment, and the hand-over of the segment to
// the board, which pays it. The day's wheel gives one spin once the day's missions
// have 100 activity points and it has not been spent (`CurrDailyMissionState` 3),
// plus one re-spin after a rewarded video. Widgets are the descendants named
// rectSpiner, rectArrow, objSpinning, btnStartSpin, btnStartSpinDisable, btnClose,
// btnWatchAds, btnGetReward1, btnGetReward2 and soundHit.
#pragma once

#include <cstdint>
#include <random>

#include "platform/engine/Component.h"
#include "session/DailyMissionHome.h"

namespace sf {

class AudioSource;

struct WheelSegment {
    std::int32_t centre;      // degrees
    std::int32_t firstOdds;   // percent
    std::int32_t secondOdds;  // percent
};
inline constexpr WheelSegment kWheelSegments[6] = {{240, 20, 15}, {180, 25, 15}, {60, 25, 25},
                                                   {0, 10, 10},   {300, 10, 25}, {120, 10, 10}};

class DailyRewardSpin : public Component, public DailyMissionWheel {
public:
    explicit DailyRewardSpin(std::uint32_t seed = std::random_device{}()) : random(seed) {}
    void Awake() override { Bind(); }
    void Update() override;

    void InitState() override;
    void RespinAfterWatchAds() override;
    void OnClickStartSpin();
    void OnClickRespin();
    void OnClickGetReward();
    void OnClickClose();

    // The segment (0 to 5) a spin lands on: 0 to 99 dealt to the segments by their odds.
    static std::int32_t DrawSegment(std::int32_t roundSpin, std::mt19937& random);
    // The stop angle for a segment: −1440 − θ, θ drawn from centre − 25 to centre + 24.
    static float DrawStopAngle(std::int32_t segment, std::mt19937& random);
    // The segment whose 60° span holds a stop angle.
    static std::int32_t SegmentAt(float stopAngle);
    void SpinWithTarget(std::int32_t segment);

    DailyMissionHome* scriptHomeController = nullptr;

    bool isSpining = false;
    float rotateZ = 0;
    float speed = -720;
    float a = 0;
    float totalRound = 0;
    std::int32_t rewardIndex = -1;
    std::int32_t roundSpin = 0;
    float stepToPlaySound = 0;
    float timeToPlaySound = 0;
    float arrowAngle = 0;
    std::int32_t tickSoundsPlayed = 0;
    std::int32_t stopSoundsPlayed = 0;

private:
    void Bind();
    void Show(const char* name, bool shown);
    bool IsShown(const char* name) const;
    void StartSpinning(std::int32_t roundOdds);
    void Stop();
    void SetAngles();
    void PlaySound(AudioSource* source, std::int32_t& counter);

    std::mt19937 random;
    AudioSource* tickSound = nullptr;
    AudioSource* soundHit = nullptr;
    bool isResultTaken = false;
    bool isBound = false;
};

}  // namespace sf
