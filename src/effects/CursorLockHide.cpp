/*
 * Decides once at start whether the object sits inside a canvas, and otherwise asks for the
 * pointer lock on every update, passing the frame number. Moving the object into a canvas later
 * changes nothing.
 */
#include "effects/CursorLockHide.h"

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/input/PointerLock.h"
#include "platform/ui/Canvas.h"

namespace sf {

void CursorLockHide::Start() {
    isOnMenu = gameObject().GetComponentInParent<Canvas>() != nullptr;
    if (isOnMenu) Log("CursorLockHide on menu object " + gameObject().name() + " is ignored");
}

void CursorLockHide::Update() {
    if (isOnMenu || !Services::Has<PointerLock>()) return;
    if (PointerLock* lock = Services::Get<PointerLock>()) lock->RequestLock(engine().time().frameCount);
}

}  // namespace sf
