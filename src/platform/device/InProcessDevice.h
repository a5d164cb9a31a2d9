// A device for tests: every value is set by the test, and opened addresses are
// recorded instead of reaching a browser (the same http/https rule applies).
#pragma once

#include <mutex>
#include <vector>

#include "platform/device/Device.h"

namespace sf {

class InProcessDevice : public Device {
public:
    ScreenSize GetScreenSize() const override;
    std::string GetDeviceUniqueIdentifier() const override;
    std::string GetSystemLanguage() const override;
    std::string GetClipboardText() const override;
    void SetClipboardText(std::string text) override;
    bool OpenUrl(std::string_view address) override;

    void SetScreenSize(ScreenSize size) override;
    void SetDeviceUniqueIdentifier(std::string id);
    void SetSystemLanguage(std::string language);
    std::vector<std::string> OpenedAddresses() const;

private:
    mutable std::mutex mutex;
    ScreenSize screenSize{1280, 720};
    std::string deviceId = "00000000000000000000000000000001";
    std::string systemLanguage = "English";
    std::string clipboard;
    std::vector<std::string> openedAddresses;
};

}  // namespace sf
