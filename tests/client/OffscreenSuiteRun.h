// Runs some of this test binary's offscreen drawing tests in a copy of itself under
// xvfb-run with software GL, so the display tests get a GL context on a machine
// without a screen; hands back the copy's exit status and its whole output.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "OffscreenContext.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"

namespace sf::test {

inline bool IsXvfbRunInstalled() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

struct OffscreenSuiteRun {
    bool isStarted = false;
    int status = -1;
    std::string report;
};

struct OffscreenSuiteOptions {
    std::string filter;      // --gtest_filter of the tests to run in the copy
    int displaySpread = 13;  // parallel runs start their search for a free display apart
    int displayOffset = 0;
    std::string screen = "1280x720x24";
    std::vector<std::string> environment;  // added to the copy's, beside the child marker and software GL
};

inline OffscreenSuiteRun RunOffscreenSuiteUnderXvfb(const OffscreenSuiteOptions& options) {
    // Two xvfb-run -a started at once rarely race for the same display when their
    // searches start at different numbers.
    static std::atomic<int> runs{0};
    const int first =
        100 +
        static_cast<int>((::getpid() * options.displaySpread + options.displayOffset + runs++ * 173) % 20000);
    TemporaryFolder folder{"squadfall-offscreen-suite"};
    const std::filesystem::path output = folder.Path() / "out.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment{std::string(kChildVariable) + "=1", "LIBGL_ALWAYS_SOFTWARE=1"};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    ChildProcess child({"xvfb-run", "-a", "-n", std::to_string(first), "-s", "-screen 0 " + options.screen,
                        self, "--gtest_filter=" + options.filter},
                       output, environment);
    OffscreenSuiteRun run;
    run.isStarted = child.IsStarted();
    if (!run.isStarted) return run;
    run.status = child.Wait();
    run.report = ReadWholeFile(output);
    return run;
}

// The environment entry that passes a variable of this process on to the copy, if it is set.
inline std::vector<std::string> PassedOn(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    return {std::string(name) + "=" + value};
}

}  // namespace sf::test
