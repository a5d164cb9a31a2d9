// Friends across real processes: a cloudd with its push relay on, a roomd, and two
// or three squadfall social bots, each with its own data folder. The test feeds
// each bot its script a line at a time (appended to the file the bot reads) and
// reads the outcome from the bot's log: they find each other by id and by name,
// befriend, refuse, remove, ask to play and invite. Every push must reach its
// receiver's stream within a second of the sender's tap, with the exact payload
// of its type, and no push may reach anyone else. Nothing here is timed but the
// deadlines of the real processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MatchProcesses.h"
#include "cloud/PushRelayClient.h"
#include "session/Localize.h"

namespace sf::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(40);
constexpr std::int64_t kPushMilliseconds = 1000;
constexpr const char* kOperatorToken = "social-e2e-operator-token-0123456789";

// The push relay on, with a key file in the test's folder.
std::vector<std::string> RelayArguments(const std::filesystem::path& folder) {
    std::ofstream(folder / "relay-key") << "relay-key-for-social-tests\n";
    return {"--relay-key-file", (folder / "relay-key").string()};
}

// One squadfall social bot and the script it reads.
class SocialRun {
public:
    SocialRun(const std::filesystem::path& folder, int cloudPort, int roomPort) : folder(folder) {
        WriteDeploymentForCloud(folder, std::to_string(cloudPort));
        const std::filesystem::path deployment = folder / "deployment.json";
        nlohmann::json settings = nlohmann::json::parse(ReadWholeFile(deployment));
        settings["room_server_port"] = roomPort;
        std::ofstream(deployment) << settings.dump();
        std::ofstream(folder / "script.txt").flush();
        process = std::make_unique<ChildProcess>(
            std::vector<std::string>{SQUADFALL_BINARY, "--bot", "--social", (folder / "script.txt").string(),
                                     "--seconds", "120", "--data-dir", folder.string()},
            folder / "stdout.log");
    }

    std::string Log() const { return ReadWholeFile(folder / "squadfall.log"); }

    // The text after `prefix` on the first log line holding it, once one does.
    std::optional<std::string> WaitForLine(const std::string& prefix) const {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < end) {
            const std::string log = Log();
            if (const std::size_t at = log.find(prefix); at != std::string::npos) {
                const std::size_t start = at + prefix.size();
                return log.substr(start, log.find('\n', start) - start);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    // Starts up and names the player; false when either failed.
    bool Ready(const std::string& playerName) {
        const std::optional<std::string> ready = WaitForLine("Social: ready as ");
        if (!ready) return false;
        id = ready->substr(0, ready->find(' '));
        name = playerName;
        return Do("name " + playerName).isDone;
    }

    struct Outcome {
        bool isDone = false;
        std::string detail;
        std::int64_t at = 0;
    };
    // Runs one script line and waits for its outcome.
    Outcome Do(const std::string& line) {
        std::ofstream(folder / "script.txt", std::ios::app) << line << "\n";
        const std::string prefix = "Social: line " + std::to_string(++lines) + ": " + line + ": ";
        const std::optional<std::string> outcome = WaitForLine(prefix);
        Outcome read;
        if (!outcome) return read;
        read.isDone = outcome->starts_with("ok");
        const std::size_t at = outcome->rfind(" at ");
        read.at = at != std::string::npos ? std::stoll(outcome->substr(at + 4)) : 0;
        const std::size_t from = read.isDone ? 2 : 6;
        read.detail = at != std::string::npos && at > from ? outcome->substr(from + 1, at - from - 1) : "";
        return read;
    }

    struct Push {
        std::int64_t at = 0;
        std::string payload;
    };
    // Every push logged so far, in arrival order.
    std::vector<Push> Pushes() const {
        std::vector<Push> pushes;
        const std::string log = Log();
        const std::string prefix = "Social: push ";
        for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
            const std::size_t stamp = log.find(" at ", at);
            const std::size_t colon = log.find(": ", stamp);
            if (stamp == std::string::npos || colon == std::string::npos) break;
            pushes.push_back({std::stoll(log.substr(stamp + 4, colon - stamp - 4)),
                              log.substr(colon + 2, log.find('\n', colon) - colon - 2)});
        }
        return pushes;
    }

    // Quits and waits for the process; its exit code.
    int Quit() {
        Do("quit");
        return process->Wait();
    }

    std::filesystem::path folder;
    std::unique_ptr<ChildProcess> process;
    std::string id, name;
    int lines = 0;
};

class SocialBotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Localize::loadLanguage(0); }

    SocialRun& Start(const std::string& name) {
        runs.push_back(std::make_unique<SocialRun>(folder.Path() / name, cloudd.Port(), roomd.port));
        return *runs.back();
    }

    void SetUp() override {
        ASSERT_TRUE(cloudd.IsRunning());
        ASSERT_NE(roomd.port, 0);
    }

    void TearDown() override {
        std::printf("slowest push, tap to arrival: %lld ms\n", static_cast<long long>(slowestPush));
        for (const auto& run : runs) {
            if (HasFailure()) std::printf("---- %s\n%s\n", run->folder.c_str(), run->Log().c_str());
        }
    }

    // The next push `receiver` gets after `sent` (the sender's outcome): it must come
    // within a second, and be `expected` once the sender's own message key and time
    // are put in. Waits through the receiver's script, so it also sees the push there.
    void ExpectPush(SocialRun& receiver, const std::string& type, const std::string& from,
                    const SocialRun::Outcome& sent, const std::function<std::string(const nlohmann::json&)>& expected) {
        ASSERT_TRUE(sent.isDone) << sent.detail;
        const SocialRun::Outcome waited = receiver.Do("wait " + type + " " + from + " 5");
        ASSERT_TRUE(waited.isDone) << receiver.name << " got no push " << type;
        const std::size_t index = seen[&receiver]++;
        const std::vector<SocialRun::Push> pushes = receiver.Pushes();
        ASSERT_LT(index, pushes.size());
        const SocialRun::Push& push = pushes[index];
        EXPECT_LE(push.at - sent.at, kPushMilliseconds) << receiver.name << " got push " << type << " late";
        slowestPush = std::max(slowestPush, push.at - sent.at);
        const nlohmann::json parsed = nlohmann::json::parse(push.payload, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << push.payload;
        EXPECT_EQ(push.payload, expected(parsed["data"]));
    }

    // Nobody got a push the test did not expect.
    void ExpectNoStrayPushes() {
        for (const auto& run : runs) EXPECT_EQ(run->Pushes().size(), seen[run.get()]) << run->name;
    }

    static std::string Time(const nlohmann::json& data) { return data.value("time", std::string()); }

    static std::string RequestPush(const SocialRun& sender, const SocialRun& receiver, const std::string& friendId,
                                   int type, const nlohmann::json& data) {
        return MakeRequestPushPayload(sender.name, receiver.id, friendId, type, std::stoll(Time(data))).dump();
    }
    static std::string FriendPush(const SocialRun& sender, const SocialRun& receiver, int type, int mode,
                                  const std::string& map, const std::string& room, const nlohmann::json& data) {
        return MakeFriendPushPayload(
                   [](std::string_view key) { return Localize::translate(key); }, sender.name, receiver.id, sender.id,
                   data.value("msg_id", std::string()), type, mode, map, room, std::stoll(Time(data)))
            .dump();
    }

    // Neither friendship of the pair is left in the cloud (the removal's writes are
    // fire and forget, so this waits for them).
    bool Parted(const SocialRun& one, const SocialRun& other) {
        httplib::Client client("127.0.0.1", cloudd.Port());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            bool isAnyLeft = false;
            for (const auto& [from, to] : {std::pair(&one, &other), std::pair(&other, &one)}) {
                const auto read = client.Get("/friends/" + from->id + "/" + to->id + ".json?auth=" + kOperatorToken);
                isAnyLeft = isAnyLeft || !read || read->status != 200 || read->body != "null";
            }
            if (!isAnyLeft) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // `a` sends a request to `b` (found by `search`), and `b` answers it.
    void Befriend(SocialRun& a, SocialRun& b, const std::string& search) {
        const SocialRun::Outcome found = a.Do("find " + search);
        ASSERT_TRUE(found.isDone);
        EXPECT_NE(found.detail.find(b.id + "=" + b.name + "/stranger"), std::string::npos) << found.detail;
        ExpectPush(b, "3", a.id, a.Do("request " + search),
                   [&](const nlohmann::json& data) { return RequestPush(a, b, a.id, 3, data); });
        // The accepted notice names the user whose request was accepted.
        ExpectPush(a, "4", a.id, b.Do("accept " + a.id),
                   [&](const nlohmann::json& data) { return RequestPush(b, a, a.id, 4, data); });
    }

    TemporaryFolder folder{"squadfall-social-e2e"};
    CloudServerProcess cloudd{CLOUDD_BINARY, folder.Path(), kOperatorToken, RelayArguments(folder.Path())};
    RoomdServer roomd;
    std::vector<std::unique_ptr<SocialRun>> runs;
    std::map<const SocialRun*, std::size_t> seen;
    std::int64_t slowestPush = 0;
};

TEST_F(SocialBotTest, TwoDevicesBefriendAskInviteAndPart) {
    SocialRun& ann = Start("ann");
    SocialRun& bob = Start("bob");
    ASSERT_TRUE(ann.Ready("Annabel"));
    ASSERT_TRUE(bob.Ready("Bertram"));

    Befriend(ann, bob, bob.id);
    ExpectPush(bob, "1", ann.id, ann.Do("ask " + bob.id),
               [&](const nlohmann::json& data) { return FriendPush(ann, bob, 1, 0, "", "", data); });
    ExpectPush(bob, "2", ann.id, ann.Do("invite Bertram Map_08 482913 3"),
               [&](const nlohmann::json& data) { return FriendPush(ann, bob, 2, 3, "Map_08", "482913", data); });
    // Asked back by name, from the other side.
    ExpectPush(ann, "1", bob.id, bob.Do("ask annabel"),
               [&](const nlohmann::json& data) { return FriendPush(bob, ann, 1, 0, "", "", data); });

    // Parted: neither lists the other, and a search shows a stranger again.
    ASSERT_TRUE(bob.Do("remove " + ann.id).isDone);
    ASSERT_TRUE(Parted(ann, bob));
    ASSERT_TRUE(ann.Do("limit 3").isDone);
    ASSERT_TRUE(bob.Do("limit 3").isDone);
    EXPECT_FALSE(ann.Do("ask " + bob.id).isDone);
    EXPECT_FALSE(bob.Do("ask " + ann.id).isDone);
    const SocialRun::Outcome found = bob.Do("find " + ann.id);
    EXPECT_NE(found.detail.find(ann.id + "=Annabel/stranger"), std::string::npos) << found.detail;
    ExpectNoStrayPushes();
    EXPECT_EQ(ann.Quit(), 0);
    EXPECT_EQ(bob.Quit(), 0);
    EXPECT_NE(ann.Log().find("Social: done (the script's quit)"), std::string::npos);
}

TEST_F(SocialBotTest, ThreeDevicesEachPushReachesOnlyItsReceiver) {
    SocialRun& ann = Start("ann");
    SocialRun& bob = Start("bob");
    SocialRun& cid = Start("cid");
    ASSERT_TRUE(ann.Ready("Annabel"));
    ASSERT_TRUE(bob.Ready("Bertram"));
    ASSERT_TRUE(cid.Ready("Cordelia"));

    // Found by name; Cordelia refuses Annabel and befriends Bertram.
    Befriend(ann, bob, "bertram");
    ASSERT_TRUE(ann.Do("find cordelia").isDone);
    ExpectPush(cid, "3", ann.id, ann.Do("request cordelia"),
               [&](const nlohmann::json& data) { return RequestPush(ann, cid, ann.id, 3, data); });
    ASSERT_TRUE(cid.Do("refuse " + ann.id).isDone);
    Befriend(cid, bob, "Bertram");

    // Bertram invites both friends into one room: each gets its own invitation.
    ExpectPush(ann, "2", bob.id, bob.Do("invite " + ann.id + " Map_04 615204 3"),
               [&](const nlohmann::json& data) { return FriendPush(bob, ann, 2, 3, "Map_04", "615204", data); });
    ExpectPush(cid, "2", bob.id, bob.Do("invite Cordelia Map_04 615204 3"),
               [&](const nlohmann::json& data) { return FriendPush(bob, cid, 2, 3, "Map_04", "615204", data); });
    ExpectPush(bob, "1", cid.id, cid.Do("ask " + bob.id),
               [&](const nlohmann::json& data) { return FriendPush(cid, bob, 1, 0, "", "", data); });

    // The refused pair are no friends; Bertram parts with Cordelia and keeps Annabel.
    ASSERT_TRUE(ann.Do("limit 3").isDone);
    ASSERT_TRUE(cid.Do("limit 3").isDone);
    EXPECT_FALSE(ann.Do("ask " + cid.id).isDone);
    ASSERT_TRUE(bob.Do("remove Cordelia").isDone);
    ASSERT_TRUE(Parted(bob, cid));
    EXPECT_FALSE(cid.Do("ask " + bob.id).isDone);
    ExpectPush(bob, "1", ann.id, ann.Do("ask " + bob.id),
               [&](const nlohmann::json& data) { return FriendPush(ann, bob, 1, 0, "", "", data); });
    ExpectNoStrayPushes();
    for (SocialRun* run : {&ann, &bob, &cid}) EXPECT_EQ(run->Quit(), 0) << run->name;
}

}  // namespace
}  // namespace sf::test
