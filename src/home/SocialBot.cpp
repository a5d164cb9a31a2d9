/*
 * Plays the friends features of the home from a script file and logs how each step ended. Update
 * waits until the home is ready, then keeps reading new script lines into a queue and works on the
 * front action until Attempt says that it is over. Pushes arrive separately through OnPush and are
 * kept until a Wait action takes them. Finish ends the run and quits the engine.
 */
#include "home/SocialBot.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "home/HomeController.h"
#include "home/PlayerNames.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"
#include "session/GameMaster.h"
#include "session/TextCase.h"

namespace sf {
namespace {

// A panel that shows no row for WHO yet is shown again this often: a request or a
// friendship may be written after it was first read.
constexpr float kReshowSeconds = 1.0f;

std::int64_t WallMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string StampNow() { return " at " + std::to_string(WallMilliseconds()); }

// A member that is missing or not a string reads as empty, which OnPush logs as "?".
std::string TextAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

template <typename T>
T* ComponentOf(Engine& engine, std::string_view name) {
    GameObject* object = engine.Find(name, true);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

// What a search result's row offers: a request button (stranger), the sent marker
// (requested), or neither (a friend, or the player).
std::string RelationOf(const FriendEntry& row) {
    auto isShown = [&row](std::string_view name) {
        // Looks at the child's own flag, so the answer does not depend on whether the page around
        // the row is active.
        const Transform* child = row.gameObject().transform().Find(name);
        return child != nullptr && child->gameObject().activeSelf();
    };
    return isShown("btnSendRequest") ? "stranger" : isShown("imgRequested") ? "requested" : "known";
}

}  // namespace

SocialBot::SocialBot(SocialBotSettings settings) : settings(std::move(settings)) {}

void SocialBot::Awake() {
    // The watcher holds a ref, so a push that comes after the bot is gone is dropped.
    GameMaster::SetPushWatcher([self = ref()](const std::string& payload) {
        if (auto* bot = static_cast<SocialBot*>(self.Get())) bot->OnPush(payload);
    });
}

void SocialBot::OnDestroy() { GameMaster::SetPushWatcher({}); }

void SocialBot::OnPush(const std::string& payload) {
    // Parsing without exceptions: malformed text gives a value that is not an object, and the push
    // is still logged and kept, with no type or sender.
    const nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
    ReceivedPush push;
    if (parsed.is_object()) {
        if (const auto data = parsed.find("data"); data != parsed.end() && data->is_object()) {
            push.type = TextAt(*data, "type");
            push.friendId = TextAt(*data, "friend_id");
        }
    }
    push.at = WallMilliseconds();
    // One log line per push, whatever the event's lines were.
    push.payload = payload;
    std::replace(push.payload.begin(), push.payload.end(), '\n', ' ');
    Log("Social: push " + (push.type.empty() ? "?" : push.type) + " from " +
        (push.friendId.empty() ? "?" : push.friendId) + " at " + std::to_string(push.at) + ": " + push.payload);
    // Moved only after the log line, which still reads its fields.
    pushes.push_back(std::move(push));
}

void SocialBot::Update() {
    switch (phase) {
        case Phase::StartingUp:
            // The user id and the open push stream are required too; an action started earlier
            // could act for nobody or miss the push it causes.
            if (engine().activeSceneIndex() == kHomeScene && HomeController::staticScript != nullptr &&
                !GameMaster::UserId().empty() && GameMaster::IsPushStreamOpen()) {
                Log("Social: ready as " + GameMaster::UserId() + StampNow());
                phase = Phase::Running;
            }
            break;
        case Phase::Running: {
            // Checked before any action, because OpenFriendsPage uses the home controller without
            // a test of its own.
            if (engine().activeSceneIndex() != kHomeScene || HomeController::staticScript == nullptr) {
                Finish("the home closed");
                break;
            }
            // Unscaled time keeps the reading interval and the limits running at the same pace
            // when the game's time is slowed or stopped.
            sinceRead += engine().time().unscaledDeltaTime;
            if (sinceRead >= kReadScriptSeconds) {
                sinceRead = 0;
                ReadScript();
            }
            // Several quick actions may finish in one frame; one that waits ends the frame.
            while (phase == Phase::Running && !actions.empty()) {
                const bool isFirstTry = !isActionStarted;
                if (isFirstTry) {
                    isActionStarted = true;
                    // The clock starts at the first try, so the time an action spent queued does
                    // not count against its limit.
                    actionSeconds = 0;
                } else {
                    actionSeconds += engine().time().unscaledDeltaTime;
                }
                // An unfinished action stays at the front and holds back the ones behind it, which
                // keeps the script in order.
                if (!Attempt(actions.front(), isFirstTry)) break;
                actions.pop_front();
                isActionStarted = false;
            }
            break;
        }
        case Phase::Finished:
            break;
    }
}

void SocialBot::ReadScript() {
    // Opened anew at each read, so lines appended while the run goes on are seen. Binary mode
    // keeps the byte offset below exact.
    std::ifstream file(settings.scriptFile, std::ios::binary);
    if (!file) {
        Finish("cannot read the script " + settings.scriptFile.string());
        return;
    }
    file.seekg(static_cast<std::streamoff>(scriptOffset));
    const std::string rest{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Only whole lines: the writer may be halfway through the next one.
    const std::size_t end = rest.rfind('\n');
    if (end == std::string::npos) return;
    // Moves past the last complete line only. With "quit\nfi" the newline is at 4, the offset
    // grows by 5 and the next read starts at "fi".
    scriptOffset += end + 1;
    std::size_t start = 0;
    while (start <= end) {
        // Always finds a newline, since `start` is not past `end` and `end` is one itself.
        const std::size_t lineEnd = rest.find('\n', start);
        // The line counter lives across reads, so the number counts from the top of the file and
        // not from this portion.
        const SocialLine line = ParseSocialLine(std::string_view(rest).substr(start, lineEnd - start), ++scriptLines);
        start = lineEnd + 1;
        if (const auto* refused = std::get_if<std::string>(&line)) {
            // Ends the whole run: actions queued from earlier lines are not attempted either,
            // because Update works on them only while running.
            Finish("the script " + settings.scriptFile.string() + ", " + *refused);
            return;
        }
        // A line that is neither an error nor an action is passed over.
        if (const auto* action = std::get_if<SocialAction>(&line)) actions.push_back(*action);
    }
}

// Gives lines such as "Social: <action>: ok <detail> at <milliseconds>"; an empty detail leaves no
// extra blank.
void SocialBot::Report(const SocialAction& action, bool isDone, const std::string& detail) {
    Log("Social: " + action.text + ": " + (isDone ? "ok" : "failed") + (detail.empty() ? "" : " " + detail) +
        StampNow());
}

HomeFriendUI* SocialBot::OpenFriendsPage() {
    GameObject* page = engine().Find("FriendUI", true);
    // Opens the page only when it is not up already, so repeated tries do not reopen it every
    // frame. The result can still be null.
    if (HomeFriendUI::staticScript == nullptr || page == nullptr || !page->activeSelf())
        HomeController::staticScript->ShowFriendUI();
    return HomeFriendUI::staticScript;
}

FriendEntry* SocialBot::RowOf(HomeFriendUI::Panel panel, const std::string& who) const {
    HomeFriendUI* page = HomeFriendUI::staticScript;
    // Rows of a panel that is not the one shown do not count.
    if (page == nullptr || page->shownPanel() != panel) return nullptr;
    const std::string name = ToLowerText(who);
    for (FriendEntry* entry : page->Entries(panel)) {
        if (!entry->gameObject().activeSelf()) continue;
        // Matches the id exactly or the name without regard to case. A row without a name can
        // match by id only, and the first match wins.
        if (entry->info().id == who || (!entry->info().name.empty() && ToLowerText(entry->info().name) == name))
            return entry;
    }
    return nullptr;
}

// Makes one try at an action. True means that it is over, whether done or failed, and has been
// reported; false means try again next frame. `action` is writable because an invitation replaces
// a name by its id.
bool SocialBot::Attempt(SocialAction& action, bool isFirstTry) {
    using Kind = SocialAction::Kind;
    using Panel = HomeFriendUI::Panel;
    const bool isLate = actionSeconds >= actionLimit;
    switch (action.kind) {
        case Kind::Name: {
            auto* input = ComponentOf<TextInput>(engine(), "inputNewName");
            auto* save = ComponentOf<Button>(engine(), "btnSaveName");
            if (input == nullptr || save == nullptr) {
                Report(action, false, "the home has no name box");
                return true;
            }
            input->SetText(action.words[0]);
            save->onClick.Invoke();
            // Judged by the name the game holds right after the tap. It is compared with the
            // trimmed form, so " Ann " succeeds as "Ann".
            const bool isSaved = GameMaster::UserName() == TrimName(action.words[0]);
            Report(action, isSaved, isSaved ? GameMaster::UserName() : "the name was refused");
            return true;
        }
        case Kind::Find: {
            HomeFriendUI* page = OpenFriendsPage();
            if (page == nullptr) {
                Report(action, false, "no friends page");
                return true;
            }
            // The search is sent once; later tries only look for its rows, so the same search is
            // not repeated each frame.
            if (isFirstTry) {
                auto* input = ComponentOf<TextInput>(engine(), "inputSearchFriend");
                if (input == nullptr) {
                    Report(action, false, "the friends page has no search box");
                    return true;
                }
                input->SetText(action.words[0]);
                page->OnClickSearchFriend();
                return false;
            }
            const std::vector<FriendEntry*> rows = page->Entries(Panel::Find);
            if (rows.empty()) {
                if (isLate) Report(action, false, "nobody found");
                return isLate;
            }
            std::string found;
            for (const FriendEntry* row : rows)
                found += (found.empty() ? "" : " ") + row->info().id + "=" + row->info().name + "/" + RelationOf(*row);
            Report(action, true, found);
            return true;
        }
        case Kind::Request:
            // Works on the search results already shown and starts no search, so a Find for this
            // player has to come earlier in the script.
            if (FriendEntry* row = RowOf(Panel::Find, action.words[0])) {
                // Copied before the tap, so the report does not depend on what the tap does to the
                // row.
                const std::string id = row->info().id;
                row->OnClickSendRequest();
                Report(action, true, id);
                return true;
            }
            if (isLate) Report(action, false, "no search result for " + action.words[0]);
            return isLate;
        case Kind::Accept:
        case Kind::Refuse:
        case Kind::Remove:
        case Kind::Ask:
        case Kind::Invite: {
            const Panel panel =
                action.kind == Kind::Accept || action.kind == Kind::Refuse ? Panel::Requests : Panel::Friends;
            HomeFriendUI* page = OpenFriendsPage();
            if (page == nullptr) {
                Report(action, false, "no friends page");
                return true;
            }
            // Rows shown before this action may be stale: only a fresh read counts.
            FriendEntry* row = isFirstTry ? nullptr : RowOf(panel, action.words[0]);
            if (row == nullptr) {
                if (isLate) {
                    Report(action, false, "no row for " + action.words[0]);
                    return true;
                }
                // Shown at the first try and again every second until the row appears.
                const float step = engine().time().unscaledDeltaTime;
                // True when a whole second was passed in this frame. With a step of 0.05, 1.02
                // against 0.97 gives 1 and 0, so the panel is shown again; a frame later 1.07 and
                // 1.02 both give 1.
                if (isFirstTry || static_cast<int>(actionSeconds / kReshowSeconds) !=
                                      static_cast<int>((actionSeconds - step) / kReshowSeconds)) {
                    if (panel == Panel::Requests) {
                        page->ShowPanelFriendRequestUI();
                    } else {
                        page->ShowPanelListFriendUI();
                    }
                }
                return false;
            }
            // Taken before the tap for the same reason as in Request: the row may change under it.
            const std::string id = row->info().id;
            switch (action.kind) {
                case Kind::Accept:
                    row->OnClickAccept();
                    break;
                case Kind::Refuse:
                    row->OnClickReject();
                    break;
                case Kind::Remove:
                    row->OnClickRemoveFriend();
                    break;
                case Kind::Ask:
                    row->OnClickAskToPlay();
                    break;
                default:
                    // The script may have named the friend, but LoadProfile in Invite takes an id.
                    action.words[0] = id;
                    if (!Invite(action)) {
                        Report(action, false, "no invite row");
                        return true;
                    }
                    break;
            }
            Report(action, true, id);
            return true;
        }
        case Kind::Wait: {
            const std::string& type = action.words[0];
            const std::string& from = action.words[1];
            // A third word sets a limit for this wait alone; otherwise the common one applies.
            const float seconds = action.words.size() == 3 ? std::stof(action.words[2]) : actionLimit;
            for (ReceivedPush& push : pushes) {
                // Each push satisfies one wait, so two equal waits need two pushes. Those received
                // before the wait began count as well, oldest first.
                if (push.isTaken || push.type != type || (from != "any" && push.friendId != from)) continue;
                push.isTaken = true;
                Report(action, true, "received " + std::to_string(push.at));
                return true;
            }
            // Tested after the search, so a push that arrives by the last frame still counts, and
            // a limit of 0 looks exactly once.
            if (actionSeconds >= seconds) {
                Report(action, false, "no such push");
                return true;
            }
            return false;
        }
        case Kind::Limit:
            // Holds for the actions that follow, until another Limit changes it.
            actionLimit = std::stof(action.words[0]);
            Report(action, true, "");
            return true;
        case Kind::Quit:
            Report(action, true, "");
            // Reported first so that the "done" line comes last. The changed phase then stops
            // Update's loop, leaving later actions unplayed.
            Finish("the script's quit");
            return true;
    }
    return true;
}

// False means that the row could not be made; true says only that it was tapped, not that the
// invitation arrived.
bool SocialBot::Invite(const SocialAction& action) {
    // The row a joined room's invite list makes for this friend, tapped once.
    GameObject* row =
        engine().Instantiate(kFriendEntryTemplate, Vector3{}, Quaternion::Identity(), &gameObject().transform());
    if (row == nullptr) return false;
    // The script's line number serves as the seed, so the same script gives each invitation the
    // same one.
    auto* entry = row->AddComponent<FriendEntry>(FriendEntry::Kind::Invite, static_cast<std::uint32_t>(action.line));
    // The room is set before the tap, which takes no arguments and can only use what the row
    // holds.
    entry->SetRoom(action.words[1], action.words[2], std::stoi(action.words[3]));
    entry->LoadProfile(action.words[0]);
    entry->OnClickAskToPlay();
    // The row exists for this one tap; left in place, rows would pile up under the bot.
    engine().Destroy(*row);
    return true;
}

void SocialBot::Finish(const std::string& why) {
    // Only the first reason counts: a later call neither logs a second "done" line nor quits
    // again.
    if (phase == Phase::Finished) return;
    phase = Phase::Finished;
    Log("Social: done (" + why + ")");
    engine().Quit();
}

}  // namespace sf
