/*
 * Holds the two preset layouts and turns the positions of the editor's copies back into a layout.
 * The widget list ties each control to an object name, and the control's number is its index into
 * a layout. Reading back starts with fire2, because its side decides the anchor of every other
 * control; the coordinates are then rounded one by one.
 */
#include "layout_editor/ControlLayoutPresets.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace sf {
namespace {

// The controls that follow fire2's side; the rest take the other side.
bool FollowsFire2(MatchControl control) {
    switch (control) {
        case MatchControl::Fire2:
        case MatchControl::Joystick:
        case MatchControl::HpBar:
        case MatchControl::ChatBtn:
        case MatchControl::ChatBox:
        case MatchControl::UserCoin:
            return true;
        default:
            return false;
    }
}

}  // namespace

const std::vector<ControlWidget>& EditorControlWidgets() {
    // Fire2 has to stay first: LayoutFromWidgets takes the front entry to find out which hand the
    // layout is for.
    static const std::vector<ControlWidget> widgets{
        {MatchControl::Fire2, "fire2"},     {MatchControl::Joystick, "joystick"}, {MatchControl::RestoreHp, "restoreHP"},
        {MatchControl::Grenade, "grenade"}, {MatchControl::Fire1, "fire1"},       {MatchControl::Jump, "jump"},
        {MatchControl::MoveDown, "moveDown"}, {MatchControl::Reload, "reload"},   {MatchControl::Zoom, "zoom"},
        {MatchControl::HpBar, "hpBar"},     {MatchControl::ChatBtn, "chatBtn"},   {MatchControl::ChatBox, "chatBox"},
        {MatchControl::MiniMap, "miniMap"}, {MatchControl::UserCoin, "userCoin"},
    };
    return widgets;
}

const ControlLayout& RightHandedLayout() {
    // Each entry is anchor, x, y, with anchor 1 for the left side and 2 for the right.
    static const ControlLayout layout{{{1, 89, 415}, {1, 214, 223}, {2, -84, 495}, {2, -93, 399}, {2, -249, 224},
                                       {2, -130, 88}, {2, -305, 70}, {2, -94, 288}, {2, -227, 380}, {1, 124, -25},
                                       {1, 95, -108}, {1, 332, -223}, {2, -132, -105}, {1, 320, -24}}};
    return layout;
}

const ControlLayout& LeftHandedLayout() {
    // chatBox and userCoin are not plain mirrors of the right-handed places.
    static const ControlLayout layout{{{2, -89, 415}, {2, -214, 223}, {1, 84, 495}, {1, 93, 399}, {1, 249, 224},
                                       {1, 130, 88}, {1, 305, 70}, {1, 94, 288}, {1, 227, 380}, {2, -124, -25},
                                       {2, -95, -108}, {2, -134, -223}, {1, 132, -105}, {2, -320, -44}}};
    return layout;
}

std::int32_t RoundLayoutCoordinate(float value) {
    // So 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
    return static_cast<std::int32_t>(std::nearbyint(value));  // the default rounding mode: halves to even
}

ControlLayout LayoutFromWidgets(const std::function<RectTransform*(const std::string& objectName)>& find,
                                const ControlLayout& fallback) {
    ControlLayout layout = fallback;
    const RectTransform* fire2 = find ? find(EditorControlWidgets().front().objectName) : nullptr;
    // A missing fire2 counts as right-handed.
    const bool isLeftHanded = fire2 != nullptr && fire2->anchorMin().x > 0;
    for (const ControlWidget& widget : EditorControlWidgets()) {
        ControlPlacement& placement = layout[static_cast<std::size_t>(widget.control)];
        // True when both sides agree. Left-handed, joystick gives true == true and goes right,
        // while grenade gives false == true and goes left; right-handed, grenade gives false ==
        // false and goes right.
        const bool onRight = FollowsFire2(widget.control) == isLeftHanded;
        // Set before the lookup, so a copy that is not found keeps only x and y from the fallback.
        placement.anchor = onRight ? 2 : 1;
        if (const RectTransform* rect = find ? find(widget.objectName) : nullptr) {
            placement.x = RoundLayoutCoordinate(rect->anchoredPosition().x);
            placement.y = RoundLayoutCoordinate(rect->anchoredPosition().y);
        }
    }
    return layout;
}

}  // namespace sf
