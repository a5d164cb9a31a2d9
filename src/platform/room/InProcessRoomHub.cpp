#include "platform/room/InProcessRoomHub.h"

#include <algorithm>

namespace sf {

// One client's line to the hub. Callbacks go through a shared holder so posts that
// outlive a Close find it empty and do nothing.
class InProcessRoomHub::Line : public RoomConnection {
public:
    Line(InProcessRoomHub& hub, PostToMainThread post) : hub(hub), post(std::move(post)) {}
    ~Line() override { Close(); }

    void Open(RoomConnectionCallbacks newCallbacks) override {
        Close();
        callbacks = std::make_shared<RoomConnectionCallbacks>(std::move(newCallbacks));
        peer = hub.nextPeer++;
        hub.lines[peer] = this;
        hub.roomServer.ConnectPeer(peer, hub.now);
        PostCall([](RoomConnectionCallbacks& target) { target.onOpened(); });
    }

    void Send(const ClientMessage& message) override {
        if (peer == 0) return;
        hub.roomServer.HandleMessage(peer, message, hub.now);
        hub.Pump();
    }

    void Close() override {
        callbacks.reset();
        if (peer == 0) return;
        const PeerId closing = peer;
        Detach();
        hub.roomServer.DisconnectPeer(closing, DisconnectCause::ClientRequested, hub.now);
        hub.Pump();
    }

    // One server in one process: there is no other loop to move to.
    bool Redirect(const std::string&, std::uint16_t) override { return false; }

    // The server side went away (kick or drop): tell the client, then forget the peer.
    void Cut(DisconnectCause cause) {
        PostCall([cause](RoomConnectionCallbacks& target) { target.onClosed(cause); });
        Detach();
    }

    void PostMessage(const ServerMessage& message) {
        PostCall([message](RoomConnectionCallbacks& target) { target.onMessage(message); });
    }

    PeerId peerId() const { return peer; }

private:
    template <class Call>
    void PostCall(Call call) {
        post([weak = std::weak_ptr<RoomConnectionCallbacks>(callbacks), call] {
            if (const auto target = weak.lock()) call(*target);
        });
    }

    // Posts already made still arrive; only Close silences the line.
    void Detach() {
        hub.lines.erase(peer);
        peer = 0;
    }

    InProcessRoomHub& hub;
    PostToMainThread post;
    std::shared_ptr<RoomConnectionCallbacks> callbacks;
    PeerId peer = 0;
};

RoomServerSettings InProcessRoomHub::DefaultSettings() {
    RoomServerSettings settings;
    settings.flood = FloodLimits{1e12, 1e12, 1e15, 1e15};
    return settings;
}

InProcessRoomHub::InProcessRoomHub(RoomServerSettings settings) : roomServer(std::move(settings)) {}

InProcessRoomHub::~InProcessRoomHub() {
    // Clients that outlive the hub must not reach back into it.
    for (auto& [peer, line] : std::map<PeerId, Line*>(lines)) line->Cut(DisconnectCause::ServerShutdown);
}

std::unique_ptr<RoomConnection> InProcessRoomHub::MakeConnection(PostToMainThread post) {
    return std::make_unique<Line>(*this, std::move(post));
}

void InProcessRoomHub::AdvanceTime(double seconds) {
    now += seconds;
    roomServer.Update(now);
    Pump();
}

void InProcessRoomHub::DropConnection(const RoomConnection& connection) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const auto& entry) { return entry.second == &connection; });
    if (found == lines.end()) return;
    Line* line = found->second;
    roomServer.DisconnectPeer(found->first, DisconnectCause::ConnectionLost, now);
    line->Cut(DisconnectCause::ConnectionLost);
    Pump();
}

void InProcessRoomHub::Pump() {
    for (const Delivery& delivery : roomServer.TakeDeliveries()) {
        for (const PeerId peer : delivery.peers) {
            if (const auto found = lines.find(peer); found != lines.end())
                found->second->PostMessage(delivery.message);
        }
    }
    for (const PeerDisconnect& disconnect : roomServer.TakeDisconnects()) {
        const auto found = lines.find(disconnect.peer);
        if (found == lines.end()) continue;
        Line* line = found->second;
        line->Cut(disconnect.cause);
        roomServer.DisconnectPeer(disconnect.peer, DisconnectCause::ConnectionLost, now);
    }
}

}  // namespace sf
