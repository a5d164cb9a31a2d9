// The real cloudd binary for one test on a free loopback port (--port 0, the
// port read from the line it prints once it listens), its data, operator token
// file and standard error log in a folder the test owns. Stopped with SIGTERM
// and reaped at destruction if still running.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ListeningPort.h"

extern char** environ;

namespace sf::test {

class CloudServerProcess {
public:
    CloudServerProcess(const std::string& binary, const std::filesystem::path& folder,
                       const std::string& operatorToken, std::vector<std::string> extraArguments = {}) {
        const std::string tokenFile = (folder / "operator-token").string();
        std::ofstream(tokenFile) << operatorToken << "\n";
        const std::string data = (folder / "data").string();
        std::filesystem::create_directories(data);
        int output[2];
        if (::pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const std::string log = (folder / "cloudd.log").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        std::vector<std::string> arguments = {
            binary, "--port", "0", "--data", data, "--operator-token-file", tokenFile, "--quiet"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        if (pid > 0) port = ReadPort(output[0]);
        ::close(output[0]);
    }
    ~CloudServerProcess() { StopWith(SIGTERM); }
    CloudServerProcess(const CloudServerProcess&) = delete;
    CloudServerProcess& operator=(const CloudServerProcess&) = delete;

    bool IsRunning() const { return pid > 0 && port > 0; }
    int Port() const { return port; }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    void Stop() { StopWith(SIGTERM); }
    // Sends the signal and waits for the process to end; the exit status as waitpid reports it.
    int StopWith(int signalNumber) {
        if (pid <= 0) return -1;
        ::kill(pid, signalNumber);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        port = -1;
        return status;
    }

private:
    // The line is printed once the socket listens; the poll limit only guards a hung start.
    static int ReadPort(int descriptor) {
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos) {
            pollfd ready{descriptor, POLLIN, 0};
            if (::poll(&ready, 1, 20000) <= 0 || ::read(descriptor, &c, 1) != 1) return -1;
            line += c;
        }
        const std::string port = ListeningPortIn(line);
        return port.empty() ? -1 : std::atoi(port.c_str());
    }

    pid_t pid = -1;
    int port = -1;
};

}  // namespace sf::test
