// Resumable routines as C++20 coroutines, resumed by the engine's frame loop.
// A routine is a member function returning Routine that uses co_await:
//
//     Routine GameMaster::RunStartUpCode() {
//         co_await WaitForSeconds(0.25f);   // scaled time; never resumes while the time scale is 0
//         co_await WaitForSecondsRealtime(1); // real time, ignores the time scale
//         co_await NextFrame();             // exactly one frame
//         co_await WaitUntil([this] { return isFirebaseInitialized; });
//         co_await CheckUserExist(uuid);    // runs a nested routine to its end
//     }
//
// Start it with Component::StartCoroutine, which runs it at once up to its first
// wait. A wait always lasts at least until the next frame. An exception that
// escapes a routine is logged and ends the whole routine (nested ones included).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace sf {

struct RoutineTask;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;             // the running top-level routine this frame belongs to
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Hands control back to the awaiting routine, if any, when this one ends.
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool isValid() const { return static_cast<bool>(handle); }

    // Awaiting a routine runs it nested: the awaiting routine resumes when it ends.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle(handle) {}
    Handle Release() { return std::exchange(handle, nullptr); }

    Handle handle;
};

// Identifies one started routine; a default handle refers to none.
struct RoutineHandle {
    std::uint64_t id = 0;
    bool isValid() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, Frame, ScaledSeconds, RealSeconds, Predicate };

// The awaitables. Each records what the routine waits for on its running task.
struct WaitForSeconds {
    explicit WaitForSeconds(float seconds) : seconds(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept;
    void await_resume() const noexcept {}
    float seconds;
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float seconds) : seconds(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept;
    void await_resume() const noexcept {}
    float seconds;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes on the first frame whose routine pass finds the predicate true; does
// not wait at all when it is already true.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}
    std::function<bool()> predicate;
};

}  // namespace sf
