// A line or block of text on a widget (txtEnemyKilled and the like). Headless:
// it holds what would be drawn, so game code and tests read back what it shows.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace sf {

enum class TextAlignment { Left, Center, Right };

class Label : public Component {
public:
    Label() = default;
    explicit Label(std::string text) : textValue(std::move(text)) {}

    const std::string& text() const { return textValue; }
    void SetText(std::string text) { textValue = std::move(text); }

    Color color = Color::White();
    float fontSize = 24;
    TextAlignment alignment = TextAlignment::Center;

private:
    std::string textValue;
};

}  // namespace sf
