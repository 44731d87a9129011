#pragma once
// Timed tasks on C++20 coroutines. A task is a member or free function returning Task that
// uses co_await on the waits below. Take arguments by value: a task outlives its caller.
//
//   Task Door::Swing(float seconds) {
//       co_await WaitSeconds{seconds};
//       ...
//   }
//   StartTask(Swing(0.5f));
//
// Each wait says in which phase of the frame it resumes. After a wait the task must re-check
// the handles it holds: their targets may have been destroyed meanwhile.

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

class Behaviour;

namespace detail {
struct TaskRecord;
}

class Task {
public:
    struct promise_type {
        detail::TaskRecord* record = nullptr;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Task(Handle h) : handle_(h) {}
    Handle handle_;
};

/// Identifies a started task; empty once the task has ended or was stopped.
struct TaskHandle {
    std::uint64_t serial = 0;
    explicit operator bool() const;
    bool operator==(const TaskHandle&) const = default;
};

namespace detail {
enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, PhysicsStep, Until };
void SetWait(Task::Handle h, WaitKind kind, double seconds, std::function<bool()> condition);
} // namespace detail

/// Resumes in the next frame's task phase (after the frame steps).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::SetWait(h, detail::WaitKind::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};

/// Resumes in the first frame whose accumulated scaled time since the wait reaches `seconds`
/// (frame-quantised; never in the frame the wait began; stands still at time scale 0).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        detail::SetWait(h, detail::WaitKind::ScaledSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

/// As WaitSeconds, in real (unscaled) time.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        detail::SetWait(h, detail::WaitKind::RealSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

/// Resumes after the next physics step's trigger reports.
struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::SetWait(h, detail::WaitKind::PhysicsStep, 0, {}); }
    void await_resume() const noexcept {}
};

/// Resumes in the first frame's task phase (from the next frame on) where `condition` holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::SetWait(h, detail::WaitKind::Until, 0, condition); }
    void await_resume() const noexcept {}
};

} // namespace engine
