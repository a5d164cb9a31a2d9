// The processes of a multi-process match test: a roomd on a free loopback port,
// a cloudd with the match clock set through its remote_config node, and squadfall
// bots, each with its own data folder and a deployment naming these two servers.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "CloudServerProcess.h"
#include "LocalCloudDeployment.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"

namespace sf::test {

struct RoomdServer {
    RoomdServer() : process({ROOMD_BINARY, "--port", "0"}) {
        const std::string line = process.ReadLine();
        const std::size_t colon = line.rfind(':');
        if (line.starts_with("roomd listening on ") && colon != std::string::npos)
            port = std::stoi(line.substr(colon + 1));
        // The rest of its output is drained so the pipe never fills.
        drain = std::thread([this] {
            while (!process.ReadLine().empty()) {
            }
        });
    }
    ~RoomdServer() {
        process.Stop();
        if (drain.joinable()) drain.join();
    }
    ChildProcess process;
    std::thread drain;
    int port = 0;
};

struct BotRun {
    std::string name;
    std::filesystem::path folder;
    std::unique_ptr<ChildProcess> process;
    int exitCode = -1;
    std::string log;

    std::string ReadLog() const { return ReadWholeFile(folder / "squadfall.log"); }
};

class MatchProcesses {
public:
    static constexpr const char* kOperatorToken = "match-e2e-operator-token-0123456789";
    static constexpr auto kJoinDeadline = std::chrono::seconds(60);

    // True when both servers run and the cloud took the match length.
    ::testing::AssertionResult SetBattleSeconds(int seconds) {
        if (!cloudd.IsRunning()) return ::testing::AssertionFailure() << "cloudd did not report its port";
        if (roomd.port == 0) return ::testing::AssertionFailure() << "roomd did not report its port";
        httplib::Client client("127.0.0.1", cloudd.Port());
        const auto put =
            client.Put("/remote_config.json?auth=" + std::string(kOperatorToken),
                       R"({"time_of_battle":")" + std::to_string(seconds) + R"("})", "application/json");
        if (!put || put->status != 200)
            return ::testing::AssertionFailure() << "remote_config was not written";
        return ::testing::AssertionSuccess();
    }

    // A bot with the given squadfall arguments (after "--bot").
    BotRun StartBot(const std::string& name, const std::vector<std::string>& arguments) {
        BotRun run{name, folder.Path() / name, nullptr};
        WriteDeploymentForCloud(run.folder, std::to_string(cloudd.Port()));
        // The room server of this test, not the shipped one.
        const std::filesystem::path deployment = run.folder / "deployment.json";
        nlohmann::json settings = nlohmann::json::parse(ReadWholeFile(deployment));
        settings["room_server_port"] = roomd.port;
        std::ofstream(deployment) << settings.dump();
        std::vector<std::string> command{SQUADFALL_BINARY, "--bot"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.insert(command.end(), {"--data-dir", run.folder.string()});
        run.process = std::make_unique<ChildProcess>(command, run.folder / "stdout.log");
        EXPECT_TRUE(run.process->IsStarted());
        return run;
    }

    static bool WaitForLine(const BotRun& run, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kJoinDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            if (run.ReadLog().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    TemporaryFolder folder{"squadfall-match-e2e"};
    CloudServerProcess cloudd{CLOUDD_BINARY, folder.Path(), kOperatorToken};
    RoomdServer roomd;
};

}  // namespace sf::test
