// A child process that writes to a store until it is killed midway, for the tests that
// a killed process leaves what it wrote whole: the child tells the parent of each
// finished step with one byte on a pipe; the parent kills it after some steps.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace sf::test {

struct KilledWriterRun {
    bool isKilled = false;  // the child ended by the kill, not by itself
    int steps = 0;          // steps it reported, also those sent before the kill landed
    std::string error;      // why the run could not be made, if it could not
};

// Forks a child that runs write(reportFd): it writes one byte there after each finished
// step and never returns. After `steps` bytes the child gets SIGKILL and is reaped.
inline KilledWriterRun KillWriterAfter(int steps, const std::function<void(int reportFd)>& write) {
    KilledWriterRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        run.error = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        run.error = std::string("fork: ") + std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return run;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        write(pipeFds[1]);
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    char tick;
    while (run.steps < steps && ::read(pipeFds[0], &tick, 1) == 1) ++run.steps;
    const bool isSent = ::kill(child, SIGKILL) == 0;
    int status = 0;
    const bool isReaped = ::waitpid(child, &status, 0) == child;
    while (::read(pipeFds[0], &tick, 1) == 1) ++run.steps;
    ::close(pipeFds[0]);
    if (!isSent || !isReaped) {
        run.error = isSent ? "waitpid failed" : "kill failed";
        return run;
    }
    run.isKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.isKilled) run.error = "the child ended by itself, status " + std::to_string(status);
    return run;
}

}  // namespace sf::test
