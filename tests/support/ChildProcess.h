// A child process found on PATH (or by its path), with extra environment
// entries before the inherited ones. Its standard output goes to a pipe read
// line by line, or with its standard error to a file. Stopped with SIGTERM and
// reaped at destruction if it is still running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace sf::test {

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> arguments, const std::filesystem::path& outputFile = {},
                          const std::vector<std::string>& extraEnvironment = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (outputFile.empty()) {
            if (::pipe(pipeEnds) != 0) {
                posix_spawn_file_actions_destroy(&actions);
                return;
            }
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        }
        std::vector<std::string> environment = extraEnvironment;
        for (char** at = environ; *at; ++at) environment.emplace_back(*at);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        if (pipeEnds[0] >= 0) output = ::fdopen(pipeEnds[0], "r");
    }
    ~ChildProcess() {
        Stop();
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
    // Waits for it to end; the exit code, or -1 when it did not exit normally.
    int Wait() {
        int status = 0;
        if (pid > 0 && !hasExited && ::waitpid(pid, &status, 0) == pid) {
            hasExited = true;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exitCode;
    }
    // SIGTERM unless it has ended, then Wait.
    int Stop() {
        if (pid > 0 && !hasExited) ::kill(pid, SIGTERM);
        return Wait();
    }
    // SIGKILL, as a crash would end it, then Wait.
    int Kill() {
        if (pid > 0 && !hasExited) ::kill(pid, SIGKILL);
        return Wait();
    }

private:
    pid_t pid = -1;
    FILE* output = nullptr;
    bool hasExited = false;
    int exitCode = -1;
};

}  // namespace sf::test
