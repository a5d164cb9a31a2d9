// Named delayed calls (Invoke, InvokeRepeating) scheduled on components and run
// once per frame after Update, on scaled time: a time scale of 0 holds them.
// Cancelling works by owner and name; a call may schedule or cancel calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class Component;
struct Time;

class DelayedCalls {
public:
    explicit DelayedCalls(const Time& time);

    // rate 0 schedules one call; a repeating call needs a rate of at least 0.001 s.
    void Schedule(Component* owner, std::string name, float delay, float rate, std::function<void()> call);
    void Cancel(const Component* owner, std::string_view name);
    void CancelAll(const Component* owner);
    bool IsScheduled(const Component* owner, std::string_view name) const;
    bool HasAny(const Component* owner) const;

    void RunDue();

private:
    struct Call {
        Component* owner = nullptr;
        std::string name;
        std::function<void()> function;
        double due = 0;
        double rate = 0;
        bool isCancelled = false;
    };

    const Time& time;
    std::vector<std::unique_ptr<Call>> calls;
    bool hasCancelled = false;
};

}  // namespace sf
