/*
 * Fills a component registry with the effect components, pairing each type name with the fields
 * that a loaded object may set. Plain values bind straight to public members, while references and
 * text go through lambdas that turn the given value into what the component holds. Two templates
 * serve the types that share a base, so those types expose the same field names.
 */
#include "effects/EffectsComponentTypes.h"

#include "effects/AutoAlignTopLeft.h"
#include "effects/Billboard.h"
#include "effects/CursorLockHide.h"
#include "effects/DissolveControl.h"
#include "effects/DoRoze_commando_AutoRotate.h"
#include "effects/DoRoze_ranger_AutoRotate.h"
#include "effects/FocusInputField.h"
#include "effects/Lightflicker.h"
#include "effects/MoveCoin.h"
#include "effects/MoveStep.h"
#include "effects/RotateWindMill.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sf {
namespace {

// StartMove overwrites all three of these values, so what is set here lasts only until a flight is
// started.
template <class Sprite>
void RegisterCoinSprite(ComponentRegistry& registry, std::string name) {
    registry.Register<Sprite>(std::move(name))
        .Float("speed", &Sprite::speed)
        .Float("timeToMove", &Sprite::timeToMove)
        .Int("coin", &Sprite::coin);
}

template <class Prop>
void RegisterSpinningProp(ComponentRegistry& registry, std::string name) {
    // These are speeds that Start scales by a frame's duration. A value written after Start would
    // be applied whole at each physics step.
    registry.Register<Prop>(std::move(name))
        .Float("rotation_x", &Prop::rotation_x)
        .Float("rotation_y", &Prop::rotation_y)
        .Float("rotation_z", &Prop::rotation_z);
}

}  // namespace

void RegisterEffectsComponentTypes(ComponentRegistry& registry) {
    RegisterSpinningProp<DoRoze_commando_AutoRotate>(registry, "DoRoze_commando_AutoRotate");
    RegisterSpinningProp<DoRoze_ranger_AutoRotate>(registry, "DoRoze_ranger_AutoRotate");
    registry.Register<RotateWindMill>("RotateWindMill").Float("speed", &RotateWindMill::speed);
    registry.Register<Billboard>("Billboard");
    registry.Register<Lightflicker>("Lightflicker")
        .Float("minFlickerIntensity", &Lightflicker::minFlickerIntensity)
        .Float("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity)
        .Reference("mylight", [](Lightflicker& flicker, GameObject* target) {
            // A null target stores an empty reference, which leaves FindLight with only the light
            // on the flicker's own object.
            flicker.mylight = target ? target->ref() : ObjectRef<GameObject>();
        });
    registry.Register<DissolveControl>("DissolveControl")
        .Float("dissolveSpeed", &DissolveControl::dissolveSpeed)
        .Bool("bDissolve", &DissolveControl::bDissolve);
    registry.Register<CursorLockHide>("CursorLockHide");
    registry.Register<AutoAlignTopLeft>("AutoAlignTopLeft")
        .Reference("rectTopLeft", [](AutoAlignTopLeft& align, GameObject* target) {
            // Looks the RectTransform up while the reference is being set and keeps that pointer,
            // not the object; a null target clears it.
            align.rectTopLeft = target ? target->GetComponent<RectTransform>() : nullptr;
        });
    registry.Register<FocusInputField>("FocusInputField")
        .String("text",
                [](FocusInputField& input, const std::string& text) { input.SetTextWithoutNotify(text); })
        .Int("characterLimit", &FocusInputField::characterLimit)
        .Bool("multiLine", &FocusInputField::multiLine)
        .Bool("interactable", &FocusInputField::interactable);
    registry.Register<MoveStep>("MoveStep");
    RegisterCoinSprite<MoveCoin>(registry, "MoveCoin");
    RegisterCoinSprite<MoveCoinEff>(registry, "MoveCoinEff");
    RegisterCoinSprite<MoveFs>(registry, "MoveFs");
}

}  // namespace sf
