/*
 * Gives fixed English words for the protocol's enum values, one function per enum. Each switch
 * lists its enumerators without a default, so a compiler that warns about unhandled cases can
 * point at a newly added one. The results are string literals: they last for the whole run and the
 * caller must not free them.
 */
#include "roomd/wire/Messages.h"

namespace sf {

const char* DescribeRpcTarget(RpcTarget target) {
    switch (target) {
        case RpcTarget::All:
            return "All";
        case RpcTarget::Others:
            return "Others";
        case RpcTarget::AllBuffered:
            return "AllBuffered";
        case RpcTarget::OthersBuffered:
            return "OthersBuffered";
    }
    // Reached when the number matches no enumerator, as a cast from 9 would. Without this return
    // the function would run off its end, which is undefined behaviour.
    return "unknown";
}

const char* DescribeErrorCode(RoomErrorCode code) {
    switch (code) {
        case RoomErrorCode::InvalidRequest:
            return "invalid request";
        case RoomErrorCode::NotReady:
            return "not ready";
        case RoomErrorCode::RoomNotFound:
            return "room not found";
        case RoomErrorCode::RoomFull:
            return "room full";
        case RoomErrorCode::RoomClosed:
            return "room closed";
        case RoomErrorCode::NameTaken:
            return "room name taken";
        case RoomErrorCode::NoMatchingRoom:
            return "no matching room";
        case RoomErrorCode::ServerFull:
            return "server full";
    }
    // Kept outside the switch, since a default inside it would silence the compiler's warning
    // about a missing case.
    return "unknown";
}

// None has its own word, so "none" means that no cause was set, while "unknown" means a number
// outside the enum.
const char* DescribeDisconnectCause(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "none";
        case DisconnectCause::ClientRequested:
            return "client requested";
        case DisconnectCause::ConnectionLost:
            return "connection lost";
        case DisconnectCause::ConnectFailed:
            return "connect failed";
        case DisconnectCause::VersionMismatch:
            return "game version mismatch";
        case DisconnectCause::UnknownApplication:
            return "unknown application id";
        case DisconnectCause::Flooding:
            return "flooding";
        case DisconnectCause::MalformedTraffic:
            return "malformed traffic";
        case DisconnectCause::ServerShutdown:
            return "server shutdown";
        case DisconnectCause::ReplacedBySession:
            return "replaced by a newer session";
        case DisconnectCause::TooManyConnections:
            return "too many connections";
        case DisconnectCause::HandshakeTimedOut:
            return "handshake timed out";
    }
    return "unknown";
}

}  // namespace sf
