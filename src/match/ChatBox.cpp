/*
 * Keeps recent chat lines in a queue that fixed-interval sweeps thin out.
 */
#include "match/ChatBox.h"

namespace sf {

void ChatBox::Start(double now) {
    queueChatMessage.clear();
    nextSweep = now + kSweepSeconds;
}

void ChatBox::Add(std::string line, double now) {
    queueChatMessage.push_back({std::move(line), now});
    while (queueChatMessage.size() > kMaxLines) queueChatMessage.pop_front();
}

bool ChatBox::Update(double now) {
    bool isChanged = false;
    while (now >= nextSweep) {
        // Age is measured at the sweep's own time, so a late call gives the same result as
        // punctual ones. After Start(0), a line added at 1 survives sweeps 2 and 4 (age exactly 3)
        // and leaves at 6.
        if (!queueChatMessage.empty() && nextSweep - queueChatMessage.front().atTime > kLineLifeSeconds) {
            queueChatMessage.pop_front();
            isChanged = true;
        }
        nextSweep += kSweepSeconds;
    }
    return isChanged;
}

void ChatBox::Clear() { queueChatMessage.clear(); }

std::string ChatBox::Text() const {
    std::string text;
    for (const MsgInQueue& line : queueChatMessage) text += line.msg + "\n";
    return text;
}

}  // namespace sf
