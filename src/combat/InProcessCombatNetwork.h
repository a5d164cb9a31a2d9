// A combatants' network inside one process, for tests: it records every call
// sent, runs calls to All (and AllBuffered) on the local view at once as the
// room service does, and lets a test deliver a call from another device.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "combat/CombatNetwork.h"

namespace sf {

struct SentCall {
    std::int32_t viewId = 0;
    std::string name;
    ReceiverGroup receivers = ReceiverGroup::All;
    ValueList args;
};

class InProcessCombatNetwork : public CombatNetwork {
public:
    // Views this device owns.
    void SetMine(std::int32_t viewId, bool isMine);

    bool IsMine(std::int32_t viewId) const override { return ownViews.count(viewId) != 0; }
    void RegisterView(std::int32_t viewId, RemoteCallHandler handler, ViewStream stream = {}) override;
    void UnregisterView(std::int32_t viewId) override {
        handlers.erase(viewId);
        streams.erase(viewId);
    }
    bool SendCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                  ValueList args) override;
    bool RemoveOwnBufferedCalls() override;

    // Runs a call as if it arrived from another device; false when no view has the id.
    bool Deliver(std::int32_t viewId, const std::string& name, ValueList args, std::int32_t sender = 0);

    // The owner's next state update of a view (empty when it has no writer).
    ValueList WriteState(std::int32_t viewId) const;
    // Hands a state update to a view as if it came from `sender`; false when no view reads it.
    bool DeliverState(std::int32_t viewId, const ValueList& values, std::int32_t sender);

    const std::vector<SentCall>& sent() const { return sentCalls; }
    std::vector<SentCall> SentNamed(const std::string& name) const;
    int bufferRemovals() const { return bufferRemovalCount; }
    bool HasView(std::int32_t viewId) const { return handlers.count(viewId) != 0; }
    void ClearSent() { sentCalls.clear(); }

private:
    std::set<std::int32_t> ownViews;
    std::map<std::int32_t, RemoteCallHandler> handlers;
    std::map<std::int32_t, ViewStream> streams;
    std::vector<SentCall> sentCalls;
    int bufferRemovalCount = 0;
};

}  // namespace sf
