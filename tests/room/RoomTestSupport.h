// Test doubles for room service tests: a main thread the test runs by hand (and can
// wait on when a network thread posts to it), and a listener that writes every report
// as a line so a test can compare whole sequences.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/room/RoomConnection.h"
#include "platform/room/RoomService.h"

namespace sf::test {

class TestMainThread {
public:
    PostToMainThread Poster() {
        return [state = state](std::function<void()> work) {
            state->queue.Post(std::move(work));
            std::lock_guard lock(state->mutex);
            ++state->posts;
            state->posted.notify_all();
        };
    }

    // Runs posted work until nothing is left (work may post more).
    void RunAll() {
        for (int round = 0; round < 1000 && state->queue.pendingCount() > 0; ++round)
            state->queue.RunPending();
    }

    // Runs posted work until `isDone` holds, waiting for posts from other threads; false on timeout.
    bool RunUntil(const std::function<bool()>& isDone,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            // Counted before running: a post that lands while the work runs must wake the wait.
            std::uint64_t seen = 0;
            {
                std::lock_guard lock(state->mutex);
                seen = state->posts;
            }
            RunAll();
            if (isDone()) return true;
            std::unique_lock lock(state->mutex);
            if (!state->posted.wait_until(lock, deadline, [&] { return state->posts != seen; })) {
                lock.unlock();
                RunAll();
                return isDone();
            }
        }
    }

private:
    struct State {
        MainThreadQueue queue;
        std::mutex mutex;
        std::condition_variable posted;
        std::uint64_t posts = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

class RecordingListener : public RoomServiceListener {
public:
    std::vector<std::string> lines;

    bool Has(const std::string& line) const {
        for (const std::string& each : lines) {
            if (each == line) return true;
        }
        return false;
    }

    void OnConnectedToMaster() override { lines.push_back("connected"); }
    void OnJoinedLobby() override { lines.push_back("lobby"); }
    void OnCreatedRoom() override { lines.push_back("created"); }
    void OnJoinedRoom() override { lines.push_back("joined"); }
    void OnCreateRoomFailed(RoomErrorCode code, const std::string&) override {
        lines.push_back(std::string("create failed: ") + DescribeErrorCode(code));
    }
    void OnJoinRoomFailed(RoomErrorCode code, const std::string&) override {
        lines.push_back(std::string("join failed: ") + DescribeErrorCode(code));
    }
    void OnJoinRandomFailed(RoomErrorCode code, const std::string&) override {
        lines.push_back(std::string("random failed: ") + DescribeErrorCode(code));
    }
    void OnLeftRoom() override { lines.push_back("left"); }
    void OnDisconnected(DisconnectCause cause) override {
        lines.push_back(std::string("disconnected: ") + DescribeDisconnectCause(cause));
    }
    void OnPlayerEnteredRoom(const RoomPlayer& player) override {
        lines.push_back("entered " + std::to_string(player.actorNumber));
    }
    void OnPlayerLeftRoom(const RoomPlayer& player) override {
        lines.push_back((player.isInactive ? "dropped " : "gone ") + std::to_string(player.actorNumber));
    }
    void OnMasterClientSwitched(const RoomPlayer& player) override {
        lines.push_back("master " + std::to_string(player.actorNumber));
    }
    void OnRoomPropertiesUpdate(const ValueMap& changes) override {
        lines.push_back("room properties " + Value(changes).Describe());
    }
    void OnPlayerPropertiesUpdate(const RoomPlayer& player, const ValueMap& changes) override {
        lines.push_back("player " + std::to_string(player.actorNumber) + " properties " +
                        Value(changes).Describe());
    }
};

// Records remote calls reaching one view as "name(args) from actor".
struct CallLog {
    std::vector<std::string> calls;

    RoomViewHandlers Handlers() {
        return {[this](const RoomCall& call) {
                    calls.push_back(call.name + Value(call.args).Describe() + " from " +
                                    std::to_string(call.senderActorNumber));
                },
                nullptr, nullptr};
    }
};

}  // namespace sf::test
