/*
 * Runs one ENet client connection on its own thread and hands its events to the main thread. Open
 * and Redirect start that thread, Run creates the host, services it and destroys it, and Close
 * stops and joins it. Send works from the caller's thread, so host, peer and isOpen are shared
 * under the mutex, while the stop and drop requests are atomic flags. Each posted event holds only
 * a weak reference to the callbacks, so resetting them silences whatever is still queued.
 */
#include "platform/room/EnetRoomConnection.h"

#include <enet/enet.h>

#include <chrono>

#include "base/Log.h"
#include "roomd/wire/WireCodec.h"

namespace sf {
namespace {

// ENet refuses to send or receive packets above this size.
constexpr std::size_t kTransportPacketLimit = kMaxServerPacketBytes;
// Bounds how long a stop or drop request can go unnoticed while the socket is quiet.
constexpr std::uint32_t kWaitMilliseconds = 5;
// Close joins the thread, so its caller can wait about this long for the server to confirm.
constexpr auto kGoodbyeGrace = std::chrono::milliseconds(200);

// The number comes with ENet's disconnect event and is 0 for a timeout. Values outside the known
// range are not cast; they become ConnectionLost or ConnectFailed, depending on whether the
// connection had opened.
DisconnectCause CauseFrom(enet_uint32 data, bool wasOpen) {
    if (data > 0 && data <= static_cast<enet_uint32>(DisconnectCause::HandshakeTimedOut)) {
        return static_cast<DisconnectCause>(data);
    }
    return wasOpen ? DisconnectCause::ConnectionLost : DisconnectCause::ConnectFailed;
}

}  // namespace

EnetRoomConnection::EnetRoomConnection(RoomServerAddress addressIn, PostToMainThread postIn)
    : address(std::move(addressIn)), post(std::move(postIn)) {}

// The thread must be joined before the members it uses are destroyed.
EnetRoomConnection::~EnetRoomConnection() { Close(); }

// The callbacks are looked up when the post runs, not when it is made. The lock also keeps them
// alive during the call, so a callback may itself call Close or Redirect.
template <class Call>
void EnetRoomConnection::PostCall(const std::weak_ptr<RoomConnectionCallbacks>& target, Call call) {
    post([target, call = std::move(call)]() mutable {
        if (const auto callbacksNow = target.lock()) call(*callbacksNow);
    });
}

// Always starts from the configured address, even after a Redirect. Close comes first because the
// old thread reads `current` without the lock.
void EnetRoomConnection::Open(RoomConnectionCallbacks newCallbacks) {
    Close();
    callbacks = std::make_shared<RoomConnectionCallbacks>(std::move(newCallbacks));
    current = address;
    Start();
}

// Close resets the callbacks, so they are copied first. The new connection reports onOpened again,
// and the timeouts stay those of `address`.
bool EnetRoomConnection::Redirect(const std::string& host, std::uint16_t port) {
    if (!callbacks) return false;
    // Posts of the old connection still queued are dropped with its callbacks.
    RoomConnectionCallbacks kept = *callbacks;
    Close();
    callbacks = std::make_shared<RoomConnectionCallbacks>(std::move(kept));
    current = address;
    current.host = host;
    current.port = port;
    Start();
    return true;
}

// The flags may be cleared only once the old thread is joined, or it could miss its stop request.
void EnetRoomConnection::Start() {
    isStopping = false;
    isDropping = false;
    thread = std::thread([this, target = std::weak_ptr<RoomConnectionCallbacks>(callbacks)] { Run(target); });
}

// Does nothing until the connection is open: messages are dropped, not queued.
void EnetRoomConnection::Send(const ClientMessage& message) {
    const Packet bytes = EncodeClientMessage(message);
    const RoomChannel channel = ChannelOf(message);
    std::lock_guard lock(mutex);
    if (!host || !peer || !isOpen) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            channel == RoomChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    // ENet owns the packet only after a successful send; on failure it must be freed here.
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) != 0) {
        enet_packet_destroy(packet);
        return;
    }
    enet_host_flush(host);
}

// Resetting the callbacks first means the client hears nothing more, not even onClosed. Calling it
// again does no harm. It must not run on the network thread, which cannot join itself.
void EnetRoomConnection::Close() {
    callbacks.reset();
    isStopping = true;
    if (thread.joinable()) thread.join();
}

void EnetRoomConnection::Run(std::weak_ptr<RoomConnectionCallbacks> target) {
    if (!library.isReady()) {
        PostCall(target, [](RoomConnectionCallbacks& c) { c.onClosed(DisconnectCause::ConnectFailed); });
        return;
    }
    ENetAddress serverAddress{};
    {
        std::lock_guard lock(mutex);
        // No address makes this a client-only host; it has one peer and no bandwidth limits.
        host = enet_host_create(nullptr, 1, kRoomChannelCount, 0, 0);
        if (host) {
            host->maximumPacketSize = kTransportPacketLimit;
            if (enet_address_set_host(&serverAddress, current.host.c_str()) == 0) {
                serverAddress.port = current.port;
                peer = enet_host_connect(host, &serverAddress, kRoomChannelCount, 0);
            }
        }
        // Zero keeps ENet's own retry limit. Equal minimum and maximum make the configured time
        // the one threshold for giving up.
        if (peer)
            enet_peer_timeout(peer, 0, current.peerTimeoutMilliseconds, current.peerTimeoutMilliseconds);
    }
    if (!host || !peer) {
        LogError("Room service: cannot reach " + current.host + ":" + std::to_string(current.port));
        PostCall(target, [](RoomConnectionCallbacks& c) { c.onClosed(DisconnectCause::ConnectFailed); });
        std::lock_guard lock(mutex);
        if (host) enet_host_destroy(host);
        host = nullptr;
        peer = nullptr;
        return;
    }

    // A separate limit for connecting: with the defaults it ends the attempt after 5000 ms, ahead
    // of the 10000 ms peer timeout.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(current.connectTimeoutMilliseconds);
    bool isClosed = false;
    while (!isStopping && !isClosed) {
        {
            std::lock_guard lock(mutex);
            ENetEvent event;
            // A zero timeout drains what is ready without waiting, so the lock is held only
            // briefly.
            while (!isClosed && enet_host_service(host, &event, 0) > 0) {
                switch (event.type) {
                    case ENET_EVENT_TYPE_CONNECT:
                        // Set before the post, so a Send made from onOpened is not dropped.
                        isOpen = true;
                        PostCall(target, [](RoomConnectionCallbacks& c) { c.onOpened(); });
                        break;
                    case ENET_EVENT_TYPE_RECEIVE: {
                        std::string error;
                        std::optional<ServerMessage> message =
                            DecodeServerMessage({event.packet->data, event.packet->dataLength}, error);
                        // The decoder reads the packet's own memory, so the packet is freed only
                        // after it.
                        enet_packet_destroy(event.packet);
                        if (!message) {
                            LogWarning("Room service: dropped an unreadable packet from the server: " +
                                       error);
                            break;
                        }
                        if (auto* batch = std::get_if<StreamBatchEvent>(&*message)) {
                            // The client sees the updates of a batch as if each came alone.
                            PostCall(target, [batch = std::move(*batch)](RoomConnectionCallbacks& c) mutable {
                                for (StreamStateEvent& update : batch.updates) c.onMessage(std::move(update));
                            });
                            break;
                        }
                        PostCall(target, [message = std::move(*message)](RoomConnectionCallbacks& c) mutable {
                            c.onMessage(std::move(message));
                        });
                        break;
                    }
                    case ENET_EVENT_TYPE_DISCONNECT: {
                        const DisconnectCause cause = CauseFrom(event.data, isOpen);
                        PostCall(target, [cause](RoomConnectionCallbacks& c) { c.onClosed(cause); });
                        isClosed = true;
                        // ENet has finished with this peer; the null also skips the goodbye below.
                        peer = nullptr;
                        break;
                    }
                    case ENET_EVENT_TYPE_NONE:
                        break;
                }
            }
            if (!isClosed && isDropping && peer) {
                // A reset tells the server nothing, so it sees only silence.
                enet_peer_reset(peer);
                peer = nullptr;
                PostCall(target,
                         [](RoomConnectionCallbacks& c) { c.onClosed(DisconnectCause::ConnectionLost); });
                isClosed = true;
            }
            if (!isClosed && !isOpen && std::chrono::steady_clock::now() > deadline) {
                PostCall(target,
                         [](RoomConnectionCallbacks& c) { c.onClosed(DisconnectCause::ConnectFailed); });
                isClosed = true;
            }
        }
        if (isClosed) break;
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
        // Waits outside the lock so Send can get in. Reading host here is fine because only this
        // thread replaces it.
        enet_socket_wait(host->socket, &condition, kWaitMilliseconds);
    }

    std::lock_guard lock(mutex);
    // True only when Close ended the loop on an open connection; the other ways out leave no peer
    // or never opened.
    if (peer && isOpen) {
        // A polite goodbye, so the server frees the slot now instead of keeping it for a rejoin.
        enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ClientRequested));
        const auto goodbyeDeadline = std::chrono::steady_clock::now() + kGoodbyeGrace;
        ENetEvent event;
        while (std::chrono::steady_clock::now() < goodbyeDeadline) {
            const int result = enet_host_service(host, &event, 10);
            if (result < 0 || (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)) break;
            // Late packets are discarded, but each still has to be freed.
            if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    // Done under the lock and followed by nulls, so a Send arriving now finds no host.
    enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
    isOpen = false;
}

}  // namespace sf
