// The device service of a desktop or headless run. The identifier is kept in the
// data folder (DeviceIdentifier.h), the language comes from the locale
// environment, the clipboard lives in memory until a windowed client binds the
// system one, and addresses are logged and, when a display exists, handed to
// xdg-open. The screen size is the window's, or the headless default.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/device/Device.h"
#include "platform/device/SystemLanguageName.h"

namespace sf {

using BrowserLauncher = std::function<bool(std::string_view address)>;

struct LocalDeviceSettings {
    std::filesystem::path dataFolder;
    ScreenSize screenSize{1920, 1080};
    EnvironmentReader environment = ReadProcessEnvironment;
    // Empty: a display exists when DISPLAY or WAYLAND_DISPLAY is set.
    std::optional<bool> hasDisplay;
    BrowserLauncher launchBrowser;  // empty: xdg-open
};

class LocalDevice : public Device {
public:
    explicit LocalDevice(LocalDeviceSettings settings);

    ScreenSize GetScreenSize() const override;
    std::string GetDeviceUniqueIdentifier() const override { return deviceId; }
    std::string GetSystemLanguage() const override { return systemLanguage; }
    std::string GetClipboardText() const override;
    void SetClipboardText(std::string text) override;
    bool OpenUrl(std::string_view address) override;

    // The window reports its size here when it opens or changes.
    void SetScreenSize(ScreenSize size) override;

private:
    const std::string deviceId;
    const std::string systemLanguage;
    const bool hasDisplay;
    const BrowserLauncher launchBrowser;
    mutable std::mutex mutex;
    ScreenSize screenSize;
    std::string clipboard;
};

}  // namespace sf
