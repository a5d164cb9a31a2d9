#include "client/InputBridge.h"

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/TextInput.h"

namespace sf {
namespace {

// Canvas units one wheel notch scrolls.
constexpr float kWheelStep = 60;
// The mouse as a finger; real fingers are numbered from 0 too, so it takes the last look finger.
constexpr int kMouseFinger = 4;

}  // namespace

InputBridge::InputBridge(Engine& engine, bool isMouseTouch)
    : engine(engine),
      pointerInput(engine),
      pointerRegistration(&pointerInput),
      isMouseTouch(isMouseTouch),
      registration(isMouseTouch ? nullptr : &playerMapping),
      lockRegistration(&pointerLock) {}

Vector2 InputBridge::ToPixels(float x, float y, Vector2 pixelsPerPoint, Vector2 drawableSize) const {
    // SDL counts y down from the top; the game counts pixels up from the bottom.
    return {x * pixelsPerPoint.x, drawableSize.y - y * pixelsPerPoint.y};
}

void InputBridge::FollowWindowSize(Vector2 drawableSize) {
    Device* device = Services::Has<Device>() ? Services::Get<Device>() : nullptr;
    if (!device) return;
    const ScreenSize size{static_cast<int>(drawableSize.x), static_cast<int>(drawableSize.y)};
    const ScreenSize known = device->GetScreenSize();
    if (size.width <= 0 || size.height <= 0 || (size.width == known.width && size.height == known.height)) return;
    device->SetScreenSize(size);
    // The canvases follow the device at their next Update; the events below must already map with it.
    for (Canvas* canvas : engine.FindObjectsOfType<Canvas>()) {
        if (canvas->followsDeviceScreen) canvas->SetScreenSize(drawableSize);
    }
}

bool InputBridge::PollEvents(SDL_Window* window, Vector2 drawableSize) {
    FollowWindowSize(drawableSize);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const Vector2 pixelsPerPoint{drawableSize.x / std::max(width, 1), drawableSize.y / std::max(height, 1)};
    playerMapping.DropUnread();
    bool isOpen = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) isOpen = false;
        HandleEvent(event, pixelsPerPoint, drawableSize);
    }
    // Escape frees the pointer only for as long as the scene wants it: once nothing
    // drives a body (a pause panel, a result, a menu), the next driven body takes it
    // at once, without a click that could be a shot.
    if (!WantsPointer()) isPointerFreed = false;
    // A driven body looks with the whole mouse, as does a scene that asks for the
    // pointer lock; menus keep their pointer.
    const bool wantsCapture = WantsPointerCaptured();
    if (wantsCapture != isMouseCaptured) {
        SDL_SetRelativeMouseMode(wantsCapture ? SDL_TRUE : SDL_FALSE);
        isMouseCaptured = wantsCapture;
    }
    TextInput* focused = FocusedTextInput();
    if (focused && !isTextInputOn) SDL_StartTextInput();
    if (!focused && isTextInputOn) SDL_StopTextInput();
    isTextInputOn = focused != nullptr;
    return isOpen;
}

void InputBridge::HandleEvent(const SDL_Event& event, Vector2 pixelsPerPoint, Vector2 drawableSize) {
    bool isOverWidget = false;
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;  // the finger events carry it
            const Vector2 at = ToPixels(static_cast<float>(event.motion.x),
                                        static_cast<float>(event.motion.y), pixelsPerPoint, drawableSize);
            lastMouse = at;
            if (isMouseTouch) {
                if (isMouseFingerDown) pointerInput.TouchMove(kMouseFinger, at);
                return;
            }
            pointerInput.MouseMove(at);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            if (event.type == SDL_MOUSEBUTTONDOWN && isPointerFreed && WantsPointer()) {
                isPointerFreed = false;  // this click takes the mouse back; it is not a shot
                return;
            }
            const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                               : event.button.button == SDL_BUTTON_RIGHT  ? 1
                               : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
            if (button < 0) return;
            const Vector2 at = ToPixels(static_cast<float>(event.button.x),
                                        static_cast<float>(event.button.y), pixelsPerPoint, drawableSize);
            if (isMouseTouch) {
                if (button != 0) return;
                isMouseFingerDown = event.type == SDL_MOUSEBUTTONDOWN;
                if (isMouseFingerDown)
                    pointerInput.TouchDown(kMouseFinger, at);
                else
                    pointerInput.TouchUp(kMouseFinger, at);
                lastMouse = at;
                return;
            }
            pointerInput.MouseMove(at);
            lastMouse = at;
            pointerInput.MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
            for (const Canvas* canvas : engine.FindObjectsOfType<Canvas>()) {
                if (canvas->HitTest(canvas->ScreenToCanvas(at))) isOverWidget = true;
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            if (ScrollList* list = ScrollListAt(lastMouse)) {
                Scroll(*list, -static_cast<float>(event.wheel.y) * kWheelStep);
                return;  // the wheel scrolled a list, not the weapons
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vector2 at{event.tfinger.x * drawableSize.x, (1 - event.tfinger.y) * drawableSize.y};
            if (event.type == SDL_FINGERDOWN) {
                // The game numbers fingers from 0 as phones do; SDL's ids are large.
                int id = 0;
                while (std::any_of(fingerIds.begin(), fingerIds.end(),
                                   [id](const auto& entry) { return entry.second == id; }))
                    ++id;
                fingerIds[event.tfinger.fingerId] = id;
                pointerInput.TouchDown(id, at);
                return;
            }
            const auto found = fingerIds.find(event.tfinger.fingerId);
            if (found == fingerIds.end()) return;
            if (event.type == SDL_FINGERMOTION) {
                pointerInput.TouchMove(found->second, at);
            } else {
                pointerInput.TouchUp(found->second, at);
                fingerIds.erase(found);
            }
            return;
        }
        case SDL_TEXTINPUT:
            if (TextInput* field = FocusedTextInput()) field->Type(event.text.text);
            return;
        case SDL_KEYDOWN:
            // Escape always gives the pointer back, whoever holds it and whatever is focused.
            if (event.key.keysym.sym == SDLK_ESCAPE) isPointerFreed = true;
            if (TextInput* field = FocusedTextInput()) {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_BACKSPACE) field->DeleteLastCharacter();
                if (key == SDLK_RETURN && field->multiLine) field->Type("\n");
                if ((key == SDLK_RETURN && !field->multiLine) || key == SDLK_ESCAPE) field->EndEdit();
                if (key == SDLK_v && (SDL_GetModState() & KMOD_CTRL) && SDL_HasClipboardText()) {
                    char* text = SDL_GetClipboardText();
                    field->Type(text);
                    SDL_free(text);
                }
                return;  // typing is not playing
            }
            break;
        default:
            break;
    }
    playerMapping.HandleEvent(event, isOverWidget);
}

bool InputBridge::WantsPointer() const {
    return playerMapping.isDriving() || pointerLock.isLockRequested(engine.time().frameCount);
}

ScrollList* InputBridge::ScrollListAt(Vector2 screenPixels) const {
    // The list's own rectangle is its viewport; the innermost list under the pointer wins.
    ScrollList* found = nullptr;
    for (ScrollList* list : engine.FindObjectsOfType<ScrollList>()) {
        const RectTransform* viewport = list->GetComponent<RectTransform>();
        const Canvas* canvas = viewport ? viewport->canvas() : nullptr;
        if (!viewport || !canvas || !canvas->isActiveAndEnabled()) continue;
        if (viewport->rect().Contains(canvas->ScreenToCanvas(screenPixels))) found = list;
    }
    return found;
}

TextInput* InputBridge::FocusedTextInput() const {
    for (TextInput* field : engine.FindObjectsOfType<TextInput>()) {
        if (field->isFocused()) return field;
    }
    return nullptr;
}

void InputBridge::Scroll(ScrollList& list, float canvasUnits) {
    const float length = list.scrollableLength();
    if (length <= 0) return;
    list.SetNormalizedPosition(std::clamp(list.normalizedPosition() + canvasUnits / length, 0.0f, 1.0f));
}

}  // namespace sf
