// The match chat box: at most four short-lived lines, oldest first. Every 2 s
// from the match start the oldest line leaves if it is more than 3 s old, so a
// quiet chat empties one line at a time. Lines are stored as shown; callers
// hand in lines already made safe for rich text (RichText::SafeChatLine).
#pragma once

#include <deque>
#include <string>

namespace sf {

struct MsgInQueue {
    std::string msg;
    double atTime = 0;  // engine seconds when it was added
};

class ChatBox {
public:
    static constexpr std::size_t kMaxLines = 4;
    static constexpr double kSweepSeconds = 2.0;
    static constexpr double kLineLifeSeconds = 3.0;

    // The sweep runs every 2 s counted from this time.
    void Start(double now);
    // Adds a line; a fifth pushes the oldest out at once.
    void Add(std::string line, double now);
    // Runs the sweeps that fell due up to `now`; true when the text changed.
    bool Update(double now);
    void Clear();

    // Every queued line followed by "\n", oldest first.
    std::string Text() const;
    const std::deque<MsgInQueue>& Lines() const { return queueChatMessage; }

private:
    std::deque<MsgInQueue> queueChatMessage;
    double nextSweep = kSweepSeconds;
};

}  // namespace sf
