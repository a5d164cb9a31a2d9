// The widgets panels are made of, as object files set them. A slider's ends
// and value only make sense together (the value is clamped into the range),
// so they are gathered first and set in that order.
#include "platform/content/ComponentRegistry.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace sf {
namespace {

// Holds all of a slider's fields until they can be set together; the defaults give a range of 0 to
// 1 with the value at its lower end.
struct SliderSettings {
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    SliderDirection direction = SliderDirection::LeftToRight;
    bool interactable = true;
};

// Filled by position, so the order here must follow the members of SliderSettings; swapping two
// floats would still compile.
SliderSettings ReadSlider(const Slider& slider) {
    return {slider.minValue(), slider.maxValue(), slider.wholeNumbers(),
            slider.value(),    slider.direction,  slider.interactable};
}

// Used both for a slider just added and for changes to an existing one, so it sets every field and
// leaves nothing from before.
void WriteSlider(Slider& slider, const SliderSettings& settings) {
    // The range must be in place before the value, which is clamped into it: on a slider still at
    // 0 to 1, a value of 7 set first would end as 1, and widening the range to 10 afterwards would
    // not bring the 7 back.
    slider.SetRange(settings.minValue, settings.maxValue);
    slider.SetWholeNumbers(settings.wholeNumbers);
    // Comes after both the range and the whole-number setting, so the value meets the final rules,
    // and uses the setter that does not notify because this is loading, not a player's move.
    slider.SetValueWithoutNotify(settings.value);
    slider.direction = settings.direction;
    slider.interactable = settings.interactable;
}

// The values a canvas gets for keys its object leaves out. Resolution and match are gathered
// because the canvas takes them in a single call.
struct CanvasSettings {
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    float dragThreshold = 10;
    std::int32_t sortingOrder = 0;
};

}  // namespace

void RegisterUiComponentTypes(ComponentRegistry& registry) {
    // SetAnchors takes both corners at once, so each anchor key passes the other corner as it
    // currently stands; an object that sets only "anchorMax" keeps its present "anchorMin".
    registry.Register<RectTransform>("RectTransform")
        .Vec2("anchorMin",
              [](RectTransform& rect, Vector2 anchor) { rect.SetAnchors(anchor, rect.anchorMax()); })
        .Vec2("anchorMax",
              [](RectTransform& rect, Vector2 anchor) { rect.SetAnchors(rect.anchorMin(), anchor); })
        .Vec2("pivot", [](RectTransform& rect, Vector2 pivot) { rect.SetPivot(pivot); })
        .Vec2("anchoredPosition",
              [](RectTransform& rect, Vector2 position) { rect.SetAnchoredPosition(position); })
        .Vec2("sizeDelta", [](RectTransform& rect, Vector2 size) { rect.SetSizeDelta(size); });

    // The canvas keeps no reading of its match, so it is only set when built.
    TypedComponentType<Canvas, CanvasSettings>::Staging canvas;
    canvas.make = [](GameObject& object, const CanvasSettings& settings) {
        Canvas* built = object.AddComponent<Canvas>();
        // A null from AddComponent is passed on to the caller instead of being written to.
        if (built) {
            built->SetReferenceResolution(settings.referenceResolution, settings.matchWidthOrHeight);
            built->dragThreshold = settings.dragThreshold;
            built->sortingOrder = settings.sortingOrder;
        }
        return built;
    };
    // Only make is filled in, with no check, read or write, unlike the slider below. The staging
    // is moved into the registry here, so make has to be assigned before this line.
    registry.RegisterStaged<Canvas, CanvasSettings>("Canvas", std::move(canvas))
        .Vec2("referenceResolution", &CanvasSettings::referenceResolution)
        .Float("matchWidthOrHeight", &CanvasSettings::matchWidthOrHeight)
        .Float("dragThreshold", &CanvasSettings::dragThreshold)
        .Int("sortingOrder", &CanvasSettings::sortingOrder);

    // Text goes through SetText, while the other fields are plain members written directly.
    registry.Register<Label>("Label")
        .String("text", [](Label& label, const std::string& text) { label.SetText(text); })
        .Color("color", &Label::color)
        .Float("fontSize", &Label::fontSize)
        .Enum("alignment", {"left", "center", "right"}, &Label::alignment);

    // The fill amount is the one field set through a method; the rest are written straight into
    // the image's members.
    registry.Register<Image>("Image")
        .String("sprite", &Image::sprite)
        .Color("color", &Image::color)
        .Float("fillAmount", [](Image& image, float amount) { image.SetFillAmount(amount); })
        .Enum("fillMethod", {"horizontal", "vertical", "radial360"}, &Image::fillMethod)
        .Bool("raycastTarget", &Image::raycastTarget);

    registry.Register<Button>("Button").Bool("interactable", &Button::interactable);

    // Registered without fields so that object files can still name it as a component.
    registry.Register<RectMask>("RectMask");

    registry.Register<ToggleGroup>("ToggleGroup").Bool("allowSwitchOff", &ToggleGroup::allowSwitchOff);

    // The state is set without notifying, so loading a toggle that is on does not count as
    // switching it.
    registry.Register<Toggle>("Toggle")
        .Bool("isOn", [](Toggle& toggle, bool on) { toggle.SetIsOnWithoutNotify(on); })
        .Bool("interactable", &Toggle::interactable)
        .Reference("group", [](Toggle& toggle, GameObject* target) {
            // The reference names an object, while the toggle wants the group component on it, so
            // it is looked up here. A null target sets a null group.
            toggle.SetGroup(target ? target->GetComponent<ToggleGroup>() : nullptr);
        });

    TypedComponentType<Slider, SliderSettings>::Staging slider;
    // Building and later changes share WriteSlider, so both follow the same order of range, whole
    // numbers and value.
    slider.make = [](GameObject& object, const SliderSettings& settings) {
        Slider* built = object.AddComponent<Slider>();
        if (built) WriteSlider(*built, settings);
        return built;
    };
    // With read and write present, an existing slider can be changed one field at a time: its
    // current settings are read, the named fields replaced and the whole set written back.
    slider.read = ReadSlider;
    slider.write = WriteSlider;
    registry.RegisterStaged<Slider, SliderSettings>("Slider", std::move(slider))
        .Float("minValue", &SliderSettings::minValue)
        .Float("maxValue", &SliderSettings::maxValue)
        .Bool("wholeNumbers", &SliderSettings::wholeNumbers)
        .Float("value", &SliderSettings::value)
        .Enum("direction", {"leftToRight", "bottomToTop"}, &SliderSettings::direction)
        .Bool("interactable", &SliderSettings::interactable);

    // As with the toggle, the starting text is set without notifying.
    registry.Register<TextInput>("TextInput")
        .String("text", [](TextInput& input, const std::string& text) { input.SetTextWithoutNotify(text); })
        .Int("characterLimit", &TextInput::characterLimit)
        .Bool("multiLine", &TextInput::multiLine)
        .Bool("interactable", &TextInput::interactable);
}

}  // namespace sf
