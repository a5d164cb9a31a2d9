// The profile page: the player's id (copied to the clipboard on request), level,
// name, the current level's health, accuracy and speed, the three win counts, a
// rename under the home's banned-word rule, and the social login link that brings
// the social id, name and picture address into the hub and the cloud record.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace sf {

class GameObject;

class HomeProfile : public Component {
public:
    static inline HomeProfile* staticScript = nullptr;
    // The read permissions the social link asks for.
    static constexpr std::string_view kPermissions[3] = {"public_profile", "email", "user_link"};

    ~HomeProfile() override;
    void Awake() override;
    // The page became visible: every label is refilled.
    void OnEnable() override { OnShow(); }
    // A social link that finished while the page is open shows at once.
    void Update() override;
    void OnDestroy() override;

    void OnShow();
    void OnClickCopyPlayerId();
    // The name field finished editing.
    void OnUpdatePlayerName(const std::string& newName);
    void OnClickAvatar();

    bool isLinking = false;

private:
    GameObject* Find(std::string_view name) const;
    void SetText(std::string_view name, const std::string& text) const;
    void SetInputText(const std::string& text) const;
    void ShowName(const std::string& name) const;
    void ShowSocialState();

    std::string shownFbId;
};

}  // namespace sf
