/*
 * Gates a button's click handlers on whether it is interactable.
 */
#include "platform/ui/Button.h"

namespace sf {

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace sf
