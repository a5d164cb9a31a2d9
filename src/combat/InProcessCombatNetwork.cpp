/*
 * Stands in for the room by keeping handlers and state streams in maps keyed by view id.
 * SendCall() records a call and may run it locally, while Deliver() and DeliverState() play the
 * part of another device and record nothing. Handlers run synchronously inside these calls, so
 * they can call back into this object before the outer call returns.
 */
#include "combat/InProcessCombatNetwork.h"

#include "base/Log.h"

namespace sf {

void InProcessCombatNetwork::SetMine(std::int32_t viewId, bool isMine) {
    if (isMine) {
        ownViews.insert(viewId);
    } else {
        ownViews.erase(viewId);
    }
}

void InProcessCombatNetwork::RegisterView(std::int32_t viewId, RemoteCallHandler handler, ViewStream stream) {
    // Registering an id again replaces both its handler and its stream.
    handlers[viewId] = std::move(handler);
    streams[viewId] = std::move(stream);
}

ValueList InProcessCombatNetwork::WriteState(std::int32_t viewId) const {
    ValueList values;
    const auto found = streams.find(viewId);
    if (found != streams.end() && found->second.write) found->second.write(values);
    return values;
}

bool InProcessCombatNetwork::DeliverState(std::int32_t viewId, const ValueList& values, std::int32_t sender) {
    const auto found = streams.find(viewId);
    if (found == streams.end() || !found->second.read) return false;
    // Copied because the reader may unregister its view, which would destroy the stored function
    // while it runs.
    const auto read = found->second.read;
    read(values, sender);
    return true;
}

bool InProcessCombatNetwork::SendCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                                      ValueList args) {
    // Recorded before the handler runs, with its own copy of the arguments: they are moved away
    // below, and calls the handler sends itself land after this one.
    sentCalls.push_back({viewId, name, receivers, args});
    // Calls to other receiver groups are only recorded; the local view does not run them.
    if (receivers == ReceiverGroup::All || receivers == ReceiverGroup::AllBuffered) {
        const auto found = handlers.find(viewId);
        if (found != handlers.end()) {
            // Copied: the handler may unregister its own view.
            const RemoteCallHandler handler = found->second;
            handler({0, viewId, name, std::move(args)});
        }
    }
    return true;
}

bool InProcessCombatNetwork::RemoveOwnBufferedCalls() {
    ++bufferRemovalCount;
    return true;
}

bool InProcessCombatNetwork::Deliver(std::int32_t viewId, const std::string& name, ValueList args,
                                     std::int32_t sender) {
    const auto found = handlers.find(viewId);
    if (found == handlers.end()) {
        LogWarning("InProcessCombatNetwork: no view " + std::to_string(viewId) + " for \"" + name + "\"");
        return false;
    }
    const RemoteCallHandler handler = found->second;
    handler({sender, viewId, name, std::move(args)});
    return true;
}

std::vector<SentCall> InProcessCombatNetwork::SentNamed(const std::string& name) const {
    std::vector<SentCall> named;
    for (const SentCall& call : sentCalls) {
        if (call.name == name) named.push_back(call);
    }
    return named;
}

}  // namespace sf
