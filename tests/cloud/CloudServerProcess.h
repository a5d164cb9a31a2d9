// Runs the real cloudd binary for one test: a free loopback port (--port 0, the
// port read from its "cloudd listening on H:PORT" line), a temporary data folder
// and an operator token file, stopped with SIGTERM and reaped at the end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "InProcessCloud.h"

extern char** environ;

namespace sf::test {

class CloudServerProcess {
public:
    explicit CloudServerProcess(const std::string& binary) {
        std::ofstream(folder.Path() / "operator-token") << kOperatorToken << "\n";
        std::filesystem::create_directories(folder.Path() / "data");
        int output[2];
        if (pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const std::string log = (folder.Path() / "cloudd.log").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const std::string data = (folder.Path() / "data").string();
        const std::string tokenFile = (folder.Path() / "operator-token").string();
        std::vector<std::string> arguments = {
            binary, "--port", "0", "--data", data, "--operator-token-file", tokenFile, "--quiet"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        if (pid > 0) port = ReadPort(output[0]);
        close(output[0]);
    }

    ~CloudServerProcess() { Stop(); }
    CloudServerProcess(const CloudServerProcess&) = delete;
    CloudServerProcess& operator=(const CloudServerProcess&) = delete;

    bool IsRunning() const { return pid > 0 && port > 0; }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

private:
    // The line is printed once the socket listens; the poll limit only guards a hung start.
    static int ReadPort(int descriptor) {
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos) {
            pollfd ready{descriptor, POLLIN, 0};
            if (poll(&ready, 1, 20000) <= 0 || read(descriptor, &c, 1) != 1) return -1;
            line += c;
        }
        const std::size_t colon = line.rfind(':');
        if (!line.starts_with("cloudd listening on ") || colon == std::string::npos) return -1;
        return std::atoi(line.c_str() + colon + 1);
    }

    TemporaryFolder folder{"squadfall-cloud"};
    pid_t pid = -1;
    int port = -1;
};

}  // namespace sf::test
