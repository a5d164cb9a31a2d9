/*
 * Selecting the field runs the base handling first, then opens it.
 */
#include "effects/FocusInputField.h"

namespace sf {

void FocusInputField::OnSelect() {
    TextInput::OnSelect();
    ActivateInputField();
}

}  // namespace sf
