/*
 * Counts dropped messages per player in one shared instance and logs a player's first one; Clip()
 * prepares peer text for such log lines.
 */
#include "combat/PeerFaults.h"

#include "base/Log.h"

namespace sf {
namespace {

constexpr std::size_t kClipLength = 48;

}  // namespace

PeerFaults& PeerFaults::Shared() {
    static PeerFaults faults;
    return faults;
}

void PeerFaults::Report(std::int32_t actorNumber, std::string_view what) {
    ++total;
    // The old count is tested: 0 on the first fault, which logs, and 1 or more afterwards. Clear()
    // lets a player's next fault log again.
    if (counts[actorNumber]++ > 0) return;
    LogError("Dropped a message from player " + std::to_string(actorNumber) + ": " + std::string(what) +
             " (later faults of this player are not logged)");
}

int PeerFaults::Count(std::int32_t actorNumber) const {
    const auto found = counts.find(actorNumber);
    return found == counts.end() ? 0 : found->second;
}

void PeerFaults::Clear() {
    counts.clear();
    total = 0;
}

std::string PeerFaults::Clip(std::string_view text) {
    std::string clipped(text.substr(0, kClipLength));
    for (char& c : clipped) {
        // Control characters such as line breaks would split the log line. The cast keeps bytes
        // from 0x80 up from comparing as negative where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    if (text.size() > kClipLength) clipped += "...";
    return clipped;
}

}  // namespace sf
