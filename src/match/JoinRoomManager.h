// The home-scene component that connects to the room service and joins or creates a
// room for the chosen battle mode and map: random join by "M" and "B" (creating a room
// when none matches), a named room for invitations and friend-room keys, and the
// connect overlay with its error, retry and cancel states. A joined room on a map
// outside the accepted list is refused and the service disconnected.
#pragma once

#include <random>
#include <string>

#include "platform/engine/Component.h"
#include "platform/room/RoomService.h"

namespace sf {

class Label;
class RectTransform;

class JoinRoomManager : public Component, public RoomServiceListener {
public:
    static inline JoinRoomManager* staticScript = nullptr;

    // Sets the hub's map and its selection index, then joins through the live manager.
    static void CallJointToRoom(bool isDirectToRoom, const std::string& map, const std::string& roomName);
    void JoinToRoom(bool isDirectToRoom, const std::string& map, const std::string& roomName);
    void OnClickCancelConnect();
    void OnClickRetryConnect();

    void Start() override;
    void OnDestroy() override;

    void OnJoinedLobby() override;
    void OnJoinRandomFailed(RoomErrorCode code, const std::string& message) override;
    void OnJoinRoomFailed(RoomErrorCode code, const std::string& message) override;
    void OnCreateRoomFailed(RoomErrorCode code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnDisconnected(DisconnectCause cause) override;

    void SeedRandom(std::uint32_t seed) { random.seed(seed); }

    std::string mapId = "Map_08";
    std::string roomName;
    bool isDirectToRoom = false;
    std::string directRoomName;

    // The connect overlay, set by the scene.
    GameObject* ConnectToServerUI = nullptr;
    GameObject* ConnectingTitle = nullptr;
    GameObject* loading360 = nullptr;
    Label* connectError = nullptr;
    GameObject* connectErrorDesc = nullptr;
    GameObject* btnRetry = nullptr;
    RectTransform* btnCancel = nullptr;
    GameObject* ListFriendInviteUI = nullptr;

private:
    RoomService* Service() const;
    void ResetOverlay();
    void Connect();
    void ShowRoomNotAvailable();
    void CreateMatchRoom(const std::string& name, std::int32_t mode);

    std::mt19937 random{std::random_device{}()};
    bool isListening = false;
};

}  // namespace sf
