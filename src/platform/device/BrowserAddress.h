// Which addresses the game may hand to the desktop's browser, and the hand-over
// itself. Only absolute http and https addresses of printable characters pass;
// the address goes to xdg-open as one argument of a spawned process, never
// through a shell.
#pragma once

#include <string_view>

namespace sf {

bool IsOpenableAddress(std::string_view address);

// Starts "xdg-open <address>" without waiting for it; false when it cannot start.
bool LaunchXdgOpen(std::string_view address);

}  // namespace sf
