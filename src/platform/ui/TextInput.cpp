/*
 * Edits text at its end only. Setting, typing and deleting all pass through Change(), which
 * applies Limit() and notifies only if the result differs. Typing, deleting and EndEdit() need
 * focus, so onEndEdit runs once for each time the field is focused.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>

namespace sf {
namespace {

// Bytes of the UTF-8 character that starts at `at`.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A stray continuation byte counts as one character, so the scan in Limit() keeps advancing.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Keeps a character cut short at the end of the text from running past it.
    return std::min(length, text.size() - at);
}

}  // namespace

std::string TextInput::Limit(std::string text) const {
    if (!multiLine) std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    if (characterLimit <= 0) return text;
    // The limit counts characters, not bytes, so a name in Thai is not cut mid-letter.
    std::size_t at = 0;
    // Thai letters take three bytes each, so a limit of 2 keeps 6 bytes.
    for (int count = 0; at < text.size() && count < characterLimit; ++count) at += CharacterLength(text, at);
    text.resize(at);
    return text;
}

void TextInput::Change(std::string text, bool notify) {
    text = Limit(std::move(text));
    if (text == textValue) return;
    textValue = std::move(text);
    if (notify) onValueChanged.Invoke(textValue);
}

void TextInput::SetText(std::string text) { Change(std::move(text), true); }

void TextInput::SetTextWithoutNotify(std::string text) { Change(std::move(text), false); }

bool TextInput::Select() {
    if (!IsInteractable()) return false;
    OnSelect();
    return true;
}

void TextInput::ActivateInputField() {
    if (IsInteractable()) isFocusedValue = true;
}

void TextInput::Type(std::string_view typed) {
    if (!isFocusedValue || !IsInteractable()) return;
    // The joined text is limited as a whole; when the field is full the typed part is cut off
    // again and no event runs.
    Change(textValue + std::string(typed), true);
}

void TextInput::DeleteLastCharacter() {
    if (!isFocusedValue || textValue.empty()) return;
    std::size_t start = textValue.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(textValue[start]) & 0xC0) == 0x80) --start;
    Change(textValue.substr(0, start), true);
}

void TextInput::EndEdit() {
    if (!isFocusedValue) return;
    // Cleared before the event, so a handler that disables the field or calls EndEdit() again does
    // not run it twice.
    isFocusedValue = false;
    onEndEdit.Invoke(textValue);
}

void TextInput::OnDisable() { EndEdit(); }

}  // namespace sf
