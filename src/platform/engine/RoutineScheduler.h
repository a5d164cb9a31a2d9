// Runs the routines started on components: starts them, resumes each when its
// wait is over (once per frame, after Update), stops them by handle, by owner or
// all, and frees their frames outside of any resume. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Routine.h"

namespace sf {

class Component;
struct Time;

struct RoutineTask {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> resumePoint;  // the innermost suspended frame
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t suspendedFrame = 0;
    std::function<bool()> predicate;
    bool isStopped = false;
    const Time* time = nullptr;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait; returns an empty handle if it ended there.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Component* owner);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    std::size_t runningCount() const;

    // Resumes every routine whose wait is over, then frees the ended ones.
    void ResumeDue();
    // Frees the frames of stopped routines now (before their owners are freed).
    void FreeStopped();

private:
    bool IsDue(RoutineTask& task) const;
    void Resume(RoutineTask& task);

    const Time& time;
    std::uint64_t nextId = 1;
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    std::vector<std::unique_ptr<RoutineTask>> ended;
    int resumeDepth = 0;
};

}  // namespace sf
