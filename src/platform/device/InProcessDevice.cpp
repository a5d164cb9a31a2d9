/*
 * Holds the device values in fields behind one mutex, so one thread can set a value while another
 * reads it. Getters return copies made under the lock, so a result stays as it was after a later
 * set. Addresses must pass the http(s) check before they join the list that OpenedAddresses hands
 * back, and nothing is launched.
 */
#include "platform/device/InProcessDevice.h"

#include "base/Log.h"
#include "platform/device/BrowserAddress.h"

namespace sf {

ScreenSize InProcessDevice::GetScreenSize() const {
    std::lock_guard lock(mutex);
    return screenSize;
}

std::string InProcessDevice::GetDeviceUniqueIdentifier() const {
    std::lock_guard lock(mutex);
    return deviceId;
}

std::string InProcessDevice::GetSystemLanguage() const {
    std::lock_guard lock(mutex);
    return systemLanguage;
}

std::string InProcessDevice::GetClipboardText() const {
    std::lock_guard lock(mutex);
    return clipboard;
}

void InProcessDevice::SetClipboardText(std::string text) {
    std::lock_guard lock(mutex);
    clipboard = std::move(text);
}

bool InProcessDevice::OpenUrl(std::string_view address) {
    if (!IsOpenableAddress(address)) {
        LogError("Device: refused to open an address that is not http(s)");
        return false;
    }
    // The lock comes after the check, so a refused address leaves no entry and the list holds
    // accepted ones in call order.
    std::lock_guard lock(mutex);
    openedAddresses.emplace_back(address);
    return true;
}

void InProcessDevice::SetScreenSize(ScreenSize size) {
    std::lock_guard lock(mutex);
    screenSize = size;
}

void InProcessDevice::SetDeviceUniqueIdentifier(std::string id) {
    std::lock_guard lock(mutex);
    deviceId = std::move(id);
}

void InProcessDevice::SetSystemLanguage(std::string language) {
    std::lock_guard lock(mutex);
    systemLanguage = std::move(language);
}

std::vector<std::string> InProcessDevice::OpenedAddresses() const {
    std::lock_guard lock(mutex);
    return openedAddresses;
}

}  // namespace sf
