// The notice on the home for one friend's invitation (a push that arrived while
// the game runs): the sender's name, level and picture, and a play button that
// joins the friend's game by the same rules and map list as the messages screen
// (an unknown map opens the battle page, never a new room). Hidden at home load
// and after play; a sender without a record leaves it hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "home/FriendEntry.h"
#include "platform/engine/Component.h"

namespace sf {

class PanelNotificationHome : public Component {
public:
    static inline PanelNotificationHome* staticScript = nullptr;

    PanelNotificationHome();
    ~PanelNotificationHome() override;
    void Awake() override;
    void OnDestroy() override;

    // `time` is the sender's stamp in seconds from year 1, UTC (nothing when unknown).
    void FillData(const std::string& friendId, std::int32_t type, std::int32_t mode, const std::string& map,
                  const std::string& room, std::optional<std::int64_t> time);
    // A push payload of type 1 or 2 fills the panel; others are ignored.
    void ShowPush(const nlohmann::ordered_json& payload);
    void OnClickPlay();
    void OnClickClose();

    std::string friendId, friendName, friendAvatar;
    std::int32_t friendLevel = 1;
    std::int32_t type = 0;
    std::int32_t mode = 0;
    std::string map, room;
    std::optional<std::int64_t> time_;
    FriendEntry::JoinToRoom joinToRoom;

private:
    void SetText(const char* child, std::string text) const;
};

}  // namespace sf
