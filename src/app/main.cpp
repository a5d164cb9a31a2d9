// The squadfall executable: parses the command line and runs the game until it
// quits, its time limit passes, or SIGINT/SIGTERM asks it to stop.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/application/AppOptions.h"
#include "app/application/Application.h"
#include "client/ClientWindow.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const sf::AppOptionsResult parsed =
        sf::ParseAppOptions(arguments, [](const char* name) { return std::getenv(name); });
    if (!parsed.options) {
        std::cerr << "squadfall: " << parsed.error << "\n" << sf::AppUsage();
        return 2;
    }
    if (parsed.options->isHelpRequested) {
        std::cout << sf::AppUsage();
        return 0;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    sf::Application application(*parsed.options, nullptr, {}, sf::OpenClientWindow);
    return application.Run(&stopRequested);
}
