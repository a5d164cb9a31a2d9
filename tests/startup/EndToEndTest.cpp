// The real executables: a cloudd on a free loopback port, and squadfall run
// headless twice on one fresh data folder, first as a new player, then as a
// returning one. The game runs in real time, so each run lasts its --seconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "StartUpFixture.h"

extern char** environ;

namespace sf::test {
namespace {

// A child process whose standard output goes to a pipe (read line by line) or a file.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> arguments, const std::filesystem::path& outputFile = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (outputFile.empty()) {
            if (::pipe(pipeEnds) != 0) return;
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        if (pipeEnds[0] >= 0) output = ::fdopen(pipeEnds[0], "r");
    }
    ~ChildProcess() {
        if (pid > 0 && !hasExited) {
            ::kill(pid, SIGTERM);
            Wait();
        }
        if (output != nullptr) ::fclose(output);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsStarted() const { return pid > 0; }
    // The next line of output; empty at its end.
    std::string ReadLine() {
        if (output == nullptr) return {};
        char buffer[512];
        return std::fgets(buffer, sizeof(buffer), output) != nullptr ? std::string(buffer) : std::string();
    }
    int Wait() {
        int status = 0;
        if (pid > 0 && !hasExited && ::waitpid(pid, &status, 0) == pid) hasExited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    FILE* output = nullptr;
    bool hasExited = false;
};

[[maybe_unused]] std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(EndToEnd, AFreshInstallAndAReturningPlayerReachHomeThroughARealCloud) {
#ifndef CLOUDD_BINARY
    GTEST_SKIP() << "cloudd is not part of this build";
#else
    TemporaryFolder folder;
    ChildProcess cloudd({CLOUDD_BINARY, "--port", "0", "--data", (folder.Path() / "cloud").string(),
                         "--rules", std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json"});
    ASSERT_TRUE(cloudd.IsStarted());
    std::string port;
    while (port.empty()) {
        const std::string line = cloudd.ReadLine();
        if (line.empty()) break;
        if (const auto at = line.find("listening on 127.0.0.1:"); at != std::string::npos) {
            port = line.substr(at + 23, line.find_first_not_of("0123456789", at + 23) - at - 23);
        }
    }
    ASSERT_FALSE(port.empty()) << "cloudd did not report its port";

    const std::filesystem::path game = folder.Path() / "game";
    std::filesystem::create_directories(game);
    std::ifstream shipped(std::string(SQUADFALL_DATA_DIR) + "/Deploy/settings.json");
    nlohmann::json deployment = nlohmann::json::parse(shipped);
    deployment["cloud_database_url"] = "http://127.0.0.1:" + port + "/";
    deployment["server_time_url"] = "http://127.0.0.1:" + port + "/getCurrTime";
    std::ofstream(game / "deployment.json") << deployment.dump();

    const auto run = [&](const char* seconds, const std::string& name) {
        const std::filesystem::path output = folder.Path() / (name + ".out");
        ChildProcess squadfall(
            {SQUADFALL_BINARY, "--headless", "--seconds", seconds, "--log", "--data-dir", game.string()},
            output);
        EXPECT_TRUE(squadfall.IsStarted());
        EXPECT_EQ(squadfall.Wait(), 0);
        return ReadWholeFile(output);
    };

    const std::string first = run("10", "first");
    for (const char* line :
         {"Create new user or restore user exit", "Headless run: the gender panel picks male", "Login Sucess",
          "LoadDataToHome ----->>>>", "Home scene loaded"}) {
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    }
    const std::string second = run("7", "second");
    EXPECT_NE(second.find("Load home scene when user exited"), std::string::npos) << second;
    EXPECT_EQ(second.find("Create new user"), std::string::npos) << second;
    EXPECT_NE(second.find("Home scene loaded"), std::string::npos) << second;
#endif
}

}  // namespace
}  // namespace sf::test
