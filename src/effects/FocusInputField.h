// A text input that opens for typing the moment it is selected (by a tap or
// by a script), so the keyboard comes up without a second tap.
#pragma once

#include "platform/ui/TextInput.h"

namespace sf {

class FocusInputField : public TextInput {
public:
    void OnSelect() override;
};

}  // namespace sf
