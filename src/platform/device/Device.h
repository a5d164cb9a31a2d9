// The small facts and actions of the device the game runs on: the screen size,
// a stable identifier of this installation, the system language, the clipboard
// and opening an address in the browser. Game code reaches them through this
// interface only; every operation is safe to call from the main thread at any time.
#pragma once

#include <string>
#include <string_view>

namespace sf {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class Device {
public:
    virtual ~Device() = default;

    virtual ScreenSize GetScreenSize() const = 0;
    // The window (or the test) reports the drawable size here when it opens and
    // whenever it changes, so pointer positions map as the widgets are drawn.
    virtual void SetScreenSize(ScreenSize size) = 0;
    // The same text on every run of this installation; never empty.
    virtual std::string GetDeviceUniqueIdentifier() const = 0;
    // An engine language name: "English", "French", "Chinese", "ChineseSimplified",
    // "ChineseTraditional", ... or "Unknown" (see SystemLanguageName.h).
    virtual std::string GetSystemLanguage() const = 0;
    virtual std::string GetClipboardText() const = 0;
    virtual void SetClipboardText(std::string text) = 0;
    // Opens an http or https address in the browser; false (after a logged error)
    // for anything else or when it cannot be opened.
    virtual bool OpenUrl(std::string_view address) = 0;
};

}  // namespace sf
