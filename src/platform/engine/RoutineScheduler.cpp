/*
 * Owns the started routines as tasks and drives them frame by frame. Start runs a routine to its
 * first wait, and ResumeDue later resumes those whose wait is over. Stopping only marks a task;
 * FreeStopped destroys the frames once resumeDepth shows that no resume is in progress, since a
 * routine may stop itself or others while running.
 */
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace sf {
namespace {

// Waits compare accumulated doubles; this absorbs their rounding.
constexpr double kTimeTolerance = 1e-7;

}  // namespace

// The clock is held by reference and must outlive the scheduler.
RoutineScheduler::RoutineScheduler(const Time& time) : time(time) {
    tasks.reserve(256);
    ended.reserve(256);
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
    FreeStopped();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.isValid()) return {};
    auto task = std::make_unique<RoutineTask>();
    task->id = nextId++;
    task->owner = owner;
    task->root = routine.Release();
    // Must be set before the first resume, because waits record themselves through it.
    task->root.promise().task = task.get();
    task->resumePoint = task->root;
    task->time = &time;
    // The task lives on the heap, so this reference survives the vector growing when the routine
    // starts others.
    RoutineTask& started = *task;
    tasks.push_back(std::move(task));
    Resume(started);
    if (started.root.done() || started.isStopped) {
        started.isStopped = true;
        // Inside another routine's resume the freeing is left to the outer ResumeDue or a later
        // call.
        if (resumeDepth == 0) FreeStopped();
        return {};
    }
    return {started.id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& task : tasks) {
        // Ids start at 1, so a default handle with id 0 matches nothing.
        if (task->id == handle.id) task->isStopped = true;
    }
}

void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
    for (auto& task : tasks) {
        if (task->owner == owner) task->isStopped = true;
    }
}

void RoutineScheduler::StopAll() {
    for (auto& task : tasks) task->isStopped = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return handle.isValid() && std::any_of(tasks.begin(), tasks.end(), [&](const auto& task) {
               return task->id == handle.id && !task->isStopped;
           });
}

std::size_t RoutineScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks.begin(), tasks.end(), [](const auto& task) { return !task->isStopped; }));
}

bool RoutineScheduler::IsDue(RoutineTask& task) const {
    // A routine suspended in frame 12 is first due in frame 13, even after a zero-second wait.
    if (task.isStopped || task.suspendedFrame >= time.frameCount) return false;
    switch (task.wait) {
        case WaitKind::None:
        case WaitKind::Frame:
            return true;
        case WaitKind::ScaledSeconds:
            return time.time + kTimeTolerance >= task.until;
        case WaitKind::RealSeconds:
            return time.realtimeSinceStartup + kTimeTolerance >= task.until;
        case WaitKind::Predicate:
            return !task.predicate || task.predicate();
    }
    return false;
}

void RoutineScheduler::Resume(RoutineTask& task) {
    ++resumeDepth;
    task.wait = WaitKind::None;
    task.predicate = nullptr;
    // Wait state is cleared before resuming, because the routine may record its next wait during
    // the call.
    std::coroutine_handle<> point = std::exchange(task.resumePoint, nullptr);
    point.resume();
    --resumeDepth;
    if (task.root.done()) task.isStopped = true;
}

void RoutineScheduler::ResumeDue() {
    // Index loop: routines started during a resume are appended and wait for a later frame.
    ++resumeDepth;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        RoutineTask& task = *tasks[i];
        if (IsDue(task)) Resume(task);
    }
    --resumeDepth;
    FreeStopped();
}

void RoutineScheduler::FreeStopped() {
    if (resumeDepth > 0) return;
    // Keeps the running tasks in start order, which is also their resume order.
    const auto firstEnded =
        std::stable_partition(tasks.begin(), tasks.end(), [](const auto& task) { return !task->isStopped; });
    if (firstEnded == tasks.end()) return;
    // Ended tasks leave the main list before any frame is destroyed, so destructors that start or
    // stop routines do not disturb this loop.
    std::move(firstEnded, tasks.end(), std::back_inserter(ended));
    tasks.erase(firstEnded, tasks.end());
    // Destroying a frame runs destructors of its locals, which may start or stop
    // routines; the depth guard keeps that from freeing while we are here.
    ++resumeDepth;
    for (auto& task : ended) {
        // Destroying the root also destroys nested frames, as the Routine objects being awaited
        // live inside their parents' frames.
        if (task->root) task->root.destroy();
    }
    ended.clear();
    --resumeDepth;
}

}  // namespace sf
