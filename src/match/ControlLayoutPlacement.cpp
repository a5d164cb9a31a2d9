/*
 * Maps stored control placements onto HUD widgets. The widget lists tie object names to controls,
 * and applying a layout walks one list, looks up each object through the caller's function and
 * places it from the layout entry of its control. Several widgets may share one entry and so move
 * together.
 */
#include "match/ControlLayoutPlacement.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"

namespace sf {

const std::vector<ControlWidget>& OnlineControlWidgets() {
    static const std::vector<ControlWidget> widgets{
        {MatchControl::Fire2, "BtnFire2"},
        {MatchControl::Joystick, "Joystick"},
        {MatchControl::RestoreHp, "btnRestoreHp"},
        {MatchControl::RestoreHp, "imgRestoreHpCooldownBG"},
        {MatchControl::Grenade, "btnGrenade"},
        {MatchControl::Grenade, "imgGrenadeCooldownBG"},
        {MatchControl::Fire1, "BtnFire"},
        {MatchControl::Zoom, "btnSniperZoom"},
        {MatchControl::Zoom, "btnSniperZoomClose"},
        {MatchControl::Jump, "btnJump"},
        {MatchControl::MoveDown, "btnDownMove"},
        {MatchControl::MoveDown, "btnUpMove"},
        {MatchControl::Reload, "btnReload"},
        {MatchControl::HpBar, "imgUserHpBar"},
        {MatchControl::ChatBtn, "btnShowChat"},
        {MatchControl::ChatBox, "txtListChatMessage"},
        {MatchControl::MiniMap, "MiniMapPanel"},
        {MatchControl::UserCoin, "txtUserCoin"},
    };
    return widgets;
}

const std::vector<ControlWidget>& OfflineControlWidgets() {
    // Derived once from the online list, so a bottom-row widget added there appears offline too,
    // in the same order.
    static const std::vector<ControlWidget> widgets = [] {
        std::vector<ControlWidget> offline;
        for (const ControlWidget& widget : OnlineControlWidgets()) {
            if (!IsTopRowControl(widget.control) || widget.control == MatchControl::HpBar) offline.push_back(widget);
        }
        return offline;
    }();
    return widgets;
}

bool IsTopRowControl(MatchControl control) {
    // Relies on the enum's order: HpBar and every value after it count as the top row. A new
    // control must be inserted on the proper side of HpBar.
    return static_cast<int>(control) >= static_cast<int>(MatchControl::HpBar);
}

void PlaceControl(RectTransform& widget, MatchControl control, const ControlPlacement& placement) {
    const bool isLeft = placement.anchor == 1;
    const float edgeY = IsTopRowControl(control) ? 1.0f : 0.0f;
    widget.SetAnchors({isLeft ? 0.0f : 1.0f, edgeY});
    if (control == MatchControl::HpBar) {
        Transform& transform = widget.transform();
        Vector3 scale = transform.localScale();
        // The sign is set on the absolute value, so placing the bar repeatedly does not flip it
        // back and forth. A scale of 1 becomes -1 on the right and 1 again on the left.
        scale.x = isLeft ? std::fabs(scale.x) : -std::fabs(scale.x);
        transform.SetLocalScale(scale);
    }
    // The stored offset counts from the anchors chosen above; an hp bar with anchor 2 is measured
    // from (1, 1), the top right corner.
    widget.SetAnchoredPosition({static_cast<float>(placement.x), static_cast<float>(placement.y)});
}

int ApplyControlLayout(const ControlLayout& layout, const std::vector<ControlWidget>& widgets,
                       const std::function<RectTransform*(const std::string& objectName)>& find) {
    int placed = 0;
    for (const ControlWidget& widget : widgets) {
        RectTransform* rect = find ? find(widget.objectName) : nullptr;
        if (!rect) continue;
        // The enum value is the index into the layout, so enum order and layout order must agree.
        PlaceControl(*rect, widget.control, layout[static_cast<std::size_t>(widget.control)]);
        ++placed;
    }
    return placed;
}

}  // namespace sf
