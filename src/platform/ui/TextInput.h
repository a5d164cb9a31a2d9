// A text field the player types into (the name input, the chat box). Selecting
// it focuses it for typing; typed text is cut at characterLimit (0 = none) and
// to one line unless multiLine; EndEdit runs onEndEdit with the final text.
// onValueChanged runs when the text really changes. OnSelect may be overridden
// by fields that must react the moment they are selected.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sf {

class TextInput : public Selectable {
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return textValue; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    int characterLimit = 0;
    bool multiLine = false;

    bool isFocused() const { return isFocusedValue; }
    // Focuses the field for typing; false when it cannot be operated.
    bool Select();
    // Adds typed characters at the end, as the keyboard does while focused.
    void Type(std::string_view typed);
    void DeleteLastCharacter();
    // Leaves the field: onEndEdit runs with the text.
    void EndEdit();

    virtual void OnSelect() { ActivateInputField(); }
    void ActivateInputField();

    void OnPointerClick(const PointerEvent&) override { Select(); }
    void OnDisable() override;

private:
    std::string Limit(std::string text) const;
    void Change(std::string text, bool notify);

    std::string textValue;
    bool isFocusedValue = false;
};

}  // namespace sf
