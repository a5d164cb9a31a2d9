/*
 * Answers device queries from values fixed at construction, plus a screen size and clipboard text
 * that change later under the mutex. The constructor settles the identifier, language, display and
 * launcher once; they are const, so their readers need no lock. OpenUrl checks the address, logs
 * it, and then either stops there or passes it to the launcher.
 */
#include "platform/device/LocalDevice.h"

#include "base/Log.h"
#include "platform/device/BrowserAddress.h"
#include "platform/device/DeviceIdentifier.h"
#include "platform/http/HttpClient.h"

namespace sf {
namespace {

bool DetectDisplay(const EnvironmentReader& environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable that is set but empty counts as no display.
        if (const auto value = environment(name); value && !value->empty()) return true;
    }
    return false;
}

}  // namespace

LocalDevice::LocalDevice(LocalDeviceSettings settings)
    : deviceId(LoadOrCreateDeviceIdentifier(settings.dataFolder)),
      systemLanguage(ReadSystemLanguage(settings.environment)),
      hasDisplay(settings.hasDisplay.value_or(DetectDisplay(settings.environment))),
      launchBrowser(settings.launchBrowser ? settings.launchBrowser : BrowserLauncher(LaunchXdgOpen)),
      screenSize(settings.screenSize) {}

ScreenSize LocalDevice::GetScreenSize() const {
    std::lock_guard lock(mutex);
    return screenSize;
}

void LocalDevice::SetScreenSize(ScreenSize size) {
    if (size.width <= 0 || size.height <= 0) {
        LogError("Device: screen size must be positive; kept the old one");
        return;
    }
    std::lock_guard lock(mutex);
    screenSize = size;
}

std::string LocalDevice::GetClipboardText() const {
    std::lock_guard lock(mutex);
    return clipboard;
}

void LocalDevice::SetClipboardText(std::string text) {
    std::lock_guard lock(mutex);
    clipboard = std::move(text);
}

bool LocalDevice::OpenUrl(std::string_view address) {
    if (!IsOpenableAddress(address)) {
        LogError("Device: refused to open an address that is not http(s)");
        return false;
    }
    // Only the part before the query is logged: queries may carry tokens.
    Log("Open address " + AddressForLog(address));
    // Without a display the call still reports success, and the launcher is not run.
    if (!hasDisplay) return true;
    return launchBrowser(address);
}

}  // namespace sf
