/*
 * Connects coroutine suspension to the scheduler's RoutineTask. Each wait stores the suspended
 * frame and its wake condition on the task, which the scheduler later reads. Nested routines share
 * their parent's task and pass control back through the continuation when they end.
 */
#include "platform/engine/Routine.h"

#include <exception>
#include <string>

#include "base/Log.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"

namespace sf {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    // The returned handle is resumed next, so a nested routine continues straight into its parent
    // in the same frame.
    const promise_type& promise = self.promise();
    // A stopped or failed routine must not run its parent any further.
    if (promise.continuation && !(promise.task && promise.task->isStopped)) return promise.continuation;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        // Rethrows the exception in flight to reach its message.
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    LogError("Exception in routine: " + what);
    // The final suspend then sees the stop and leaves the parent suspended, which ends the whole
    // chain.
    if (task) task->isStopped = true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    handle.promise().continuation = parent;
    // Sharing the task makes waits inside the nested routine suspend the whole chain.
    handle.promise().task = parent.promise().task;
    return handle;
}

namespace {

void Suspend(Routine::Handle routine, WaitKind kind, double until) {
    RoutineTask* task = routine.promise().task;
    if (!task) return;
    // This may be a nested frame rather than the task's root; resuming the root instead would skip
    // the routine it awaits.
    task->resumePoint = routine;
    task->wait = kind;
    task->until = until;
    task->suspendedFrame = task->time->frameCount;
}

}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle routine) const noexcept {
    RoutineTask* task = routine.promise().task;
    // At time 10, a wait of 0.25 seconds is due at 10.25.
    if (task) Suspend(routine, WaitKind::ScaledSeconds, task->time->time + seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle routine) const noexcept {
    RoutineTask* task = routine.promise().task;
    if (task) Suspend(routine, WaitKind::RealSeconds, task->time->realtimeSinceStartup + seconds);
}

void NextFrame::await_suspend(Routine::Handle routine) const noexcept { Suspend(routine, WaitKind::Frame, 0); }

void WaitUntil::await_suspend(Routine::Handle routine) {
    RoutineTask* task = routine.promise().task;
    if (!task) return;
    Suspend(routine, WaitKind::Predicate, 0);
    // Moved to the task, where the scheduler evaluates it without resuming the routine.
    task->predicate = std::move(predicate);
}

}  // namespace sf
