/*
 * Builds one RoomServer and front pair per loop around a shared directory, runs each pair on its
 * own thread and adds up their counters. Start binds the sockets and records each loop's address,
 * Run begins the polling threads, and Stop ends them. The threads watch one atomic flag, and Stop
 * joins them before it touches the fronts, so no front is used by two threads at once.
 */
#include "roomd/front/RoomLoops.h"

#include <algorithm>

namespace sf {

// Members initialise in declaration order, so settings is filled before directory reads its loop
// count; a count below 1 becomes 1.
RoomLoops::RoomLoops(RoomLoopsSettings settingsIn)
    : settings(std::move(settingsIn)),
      directory(std::make_shared<RoomDirectory>(std::max(1, settings.loops))) {
    for (int index = 0; index < directory->LoopCount(); ++index) {
        RoomServerSettings serverSettings = settings.server;
        serverSettings.loop = index;
        serverSettings.directory = directory;
        EnetRoomFrontSettings frontSettings = settings.front;
        // Port 0 stays 0 for each loop, since adding the index would ask for port 1 or 2 instead
        // of a free one.
        if (frontSettings.port != 0)
            frontSettings.port = static_cast<std::uint16_t>(frontSettings.port + index);
        loops.push_back(std::make_unique<Loop>(std::move(serverSettings), std::move(frontSettings)));
    }
}

RoomLoops::~RoomLoops() { Stop(0); }

bool RoomLoops::Start(std::string& error) {
    for (int index = 0; index < Count(); ++index) {
        Loop& loop = *loops[static_cast<std::size_t>(index)];
        if (!loop.front.Start(error)) {
            error = "loop " + std::to_string(index) + ": " + error;
            return false;
        }
        const std::string& host = settings.publicHost.empty() ? settings.front.bindHost : settings.publicHost;
        // The port is read after the bind, because with port 0 it is not known earlier.
        directory->SetAddress(index, LoopAddress{host, loop.front.port()});
    }
    return true;
}

void RoomLoops::Run(const std::function<void(int)>& onThreadStart) {
    isStopping = false;
    for (int index = 0; index < Count(); ++index) {
        Loop& loop = *loops[static_cast<std::size_t>(index)];
        // The reference to loop stays valid because the vector holds pointers; onThreadStart is
        // copied since the caller's object may be gone when the thread runs.
        loop.thread = std::thread([this, &loop, index, onThreadStart] {
            if (onThreadStart) onThreadStart(index);
            while (!isStopping) loop.front.Poll(settings.pollMilliseconds);
        });
    }
}

void RoomLoops::Stop(std::uint32_t graceMilliseconds) {
    isStopping = true;
    for (const auto& loop : loops) {
        // Not joinable when Run was never called or an earlier Stop joined it, as when the
        // destructor follows an explicit Stop.
        if (loop->thread.joinable()) loop->thread.join();
    }
    for (const auto& loop : loops) loop->front.Stop(graceMilliseconds);
}

RoomServerStats RoomLoops::ServerStats() const {
    RoomServerStats sum;
    for (const auto& loop : loops) sum += loop->server.Stats();
    return sum;
}

EnetRoomFrontStats RoomLoops::FrontStats() const {
    EnetRoomFrontStats sum;
    for (const auto& loop : loops) {
        const EnetRoomFrontStats& each = loop->front.Stats();
        sum.streamBatchesSent += each.streamBatchesSent;
        sum.streamUpdatesSent += each.streamUpdatesSent;
        sum.connectionsRefused += each.connectionsRefused;
        sum.streamUpdatesShed += each.streamUpdatesShed;
        sum.floodersCut += each.floodersCut;
        sum.refusedForAddress += each.refusedForAddress;
        sum.refusedForHandshakes += each.refusedForHandshakes;
        sum.refusedForKeptSeats += each.refusedForKeptSeats;
        sum.extraServices += each.extraServices;
        // Loops may peak at different moments, so peaks of 40 and 25 give 40, not 65.
        sum.peakPeers = std::max(sum.peakPeers, each.peakPeers);
    }
    return sum;
}

}  // namespace sf
