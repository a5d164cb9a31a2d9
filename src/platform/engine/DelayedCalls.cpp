/*
 * Keeps a list of pending calls, each with an owner, a name and a due time on the scaled clock,
 * and runs those that are due. Cancelling just marks an entry; RunDue removes marked entries after
 * its loop, so neither a running function nor the loop's indexes are disturbed. Owners serve as
 * keys to compare and are not dereferenced.
 */
#include "platform/engine/DelayedCalls.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/Log.h"
#include "platform/engine/Time.h"

namespace sf {
namespace {

// Lets a call run in the frame that reaches its due time even when summed frame times fall a
// rounding error short.
constexpr double kTimeTolerance = 1e-7;
constexpr float kMinimumRepeatRate = 0.001f;

}  // namespace

DelayedCalls::DelayedCalls(const Time& time) : time(time) { calls.reserve(128); }

void DelayedCalls::Schedule(Component* owner, std::string name, float delay, float rate,
                            std::function<void()> call) {
    if (!call || !std::isfinite(delay) || !std::isfinite(rate)) {
        LogError("Invoke of '" + name + "' needs a callable and finite times");
        return;
    }
    // Negative rates are refused here too. The lower bound also limits how many catch-up runs one
    // long frame can cause.
    if (rate != 0 && rate < kMinimumRepeatRate) {
        LogError("InvokeRepeating of '" + name + "' needs a rate of at least 0.001 s");
        return;
    }
    auto entry = std::make_unique<Call>();
    entry->owner = owner;
    entry->name = std::move(name);
    entry->function = std::move(call);
    // A negative delay counts as 0. A call scheduled from inside RunDue still waits for the next
    // RunDue, as it lies beyond the count taken there.
    entry->due = time.time + std::max(0.0f, delay);
    entry->rate = rate;
    calls.push_back(std::move(entry));
}

void DelayedCalls::Cancel(const Component* owner, std::string_view name) {
    for (auto& call : calls) {
        if (call->owner == owner && call->name == name && !call->isCancelled) {
            call->isCancelled = true;
            hasCancelled = true;
        }
    }
}

void DelayedCalls::CancelAll(const Component* owner) {
    for (auto& call : calls) {
        if (call->owner == owner && !call->isCancelled) {
            call->isCancelled = true;
            hasCancelled = true;
        }
    }
}

bool DelayedCalls::IsScheduled(const Component* owner, std::string_view name) const {
    return std::any_of(calls.begin(), calls.end(), [&](const auto& call) {
        return call->owner == owner && call->name == name && !call->isCancelled;
    });
}

bool DelayedCalls::HasAny(const Component* owner) const {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const auto& call) { return call->owner == owner && !call->isCancelled; });
}

void DelayedCalls::RunDue() {
    // Index loop over stable entries: a call may schedule more (appended) or cancel any.
    const std::size_t count = calls.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are held by pointer, so this reference survives when a call schedules more and
        // the vector grows.
        Call& call = *calls[i];
        // A long frame catches a repeating call up, one run per elapsed period.
        while (!call.isCancelled && time.time + kTimeTolerance >= call.due) {
            if (call.rate > 0) {
                // Counted from the old due time, not from now, so the rhythm does not drift. With
                // rate 0.5, due 1.0 and time 2.1, it runs for 1.0, 1.5 and 2.0 and is left due at
                // 2.5.
                call.due += call.rate;
            } else {
                // Marked before the function runs, so IsScheduled no longer counts this entry
                // inside its own call, and an exception cannot make it run again.
                call.isCancelled = true;
                hasCancelled = true;
            }
            try {
                call.function();
            } catch (const std::exception& error) {
                LogError("Exception in delayed call '" + call.name + "': " + error.what());
            }
        }
    }
    if (hasCancelled) {
        std::erase_if(calls, [](const auto& call) { return call->isCancelled; });
        hasCancelled = false;
    }
}

}  // namespace sf
