// A headless player that works the friends page from a script (SocialScript): once
// the start-up reaches the home and the notification stream is open it logs
//   "Social: ready as USERID at MS"
// and runs the script's lines in order with the friends page's own rows and
// handlers, the way a player taps them. Lines the file gains while the bot runs are
// run too, so a test can feed it step by step. Every action logs its outcome
//   "Social: line N: ACTION ...: ok DETAIL at MS" or "...: failed WHY at MS"
// and every push this device receives is logged as it arrives
//   "Social: push TYPE from FRIEND_ID at MS: PAYLOAD"
// MS is the wall clock in milliseconds since 1970, so lines of several devices compare.
// An action whose rows do not show up within its time fails, and the script goes on.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "home/FriendEntry.h"
#include "home/HomeFriendUI.h"
#include "home/SocialScript.h"
#include "platform/engine/Component.h"

namespace sf {

struct SocialBotSettings {
    std::filesystem::path scriptFile;
};

class SocialBot : public Component {
public:
    static constexpr std::int32_t kHomeScene = 1;
    static constexpr float kDefaultActionSeconds = 10.0f;
    static constexpr float kReadScriptSeconds = 0.05f;

    explicit SocialBot(SocialBotSettings settings);
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct ReceivedPush {
        std::string type, friendId, payload;
        std::int64_t at = 0;
        bool isTaken = false;
    };
    enum class Phase { StartingUp, Running, Finished };

    void ReadScript();
    // One try at the current action; true once it is done (and logged).
    bool Attempt(SocialAction& action, bool isFirstTry);
    void Report(const SocialAction& action, bool isDone, const std::string& detail);
    HomeFriendUI* OpenFriendsPage();
    // The row of `panel` naming WHO (an id, or a name once its profile loaded).
    FriendEntry* RowOf(HomeFriendUI::Panel panel, const std::string& who) const;
    bool Invite(const SocialAction& action);
    void OnPush(const std::string& payload);
    void Finish(const std::string& why);

    const SocialBotSettings settings;
    Phase phase = Phase::StartingUp;
    std::uintmax_t scriptOffset = 0;
    int scriptLines = 0;
    float sinceRead = kReadScriptSeconds;
    std::deque<SocialAction> actions;
    bool isActionStarted = false;
    float actionSeconds = 0;
    float actionLimit = kDefaultActionSeconds;
    std::vector<ReceivedPush> pushes;
};

}  // namespace sf
