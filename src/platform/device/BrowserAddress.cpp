#include "platform/device/BrowserAddress.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "base/Log.h"
#include "platform/http/Url.h"

extern char** environ;

namespace sf {
namespace {

constexpr std::size_t kMaximumAddressLength = 8192;

}  // namespace

bool IsOpenableAddress(std::string_view address) {
    if (address.empty() || address.size() > kMaximumAddressLength) return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces and control bytes have no place in an address and could split it on the far side.
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return SplitUrl(address).has_value();
}

bool LaunchXdgOpen(std::string_view address) {
    std::string argument(address);
    char program[] = "xdg-open";
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    const int result = ::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
    if (result != 0) {
        LogError("Device: cannot start xdg-open");
        return false;
    }
    // Reap the opener whenever it ends so no zombie process is left behind.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace sf
