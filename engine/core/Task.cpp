/*
 * Runs coroutines on behalf of behaviours. Start takes over a task's frame, files it in a record
 * and runs it to its first suspension; SetWait notes what it waits for, and ResumeFrame or
 * ResumePhysics continues it once that is due. A task ends by finishing, by Stop or by DropOwner,
 * and its frame is destroyed then, or at its next suspension if it is running. Its record stays in
 * records_ until Reap, which runs only when no resume is in progress.
 */
#include "engine/core/Task.h"

#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/World.h"

namespace engine {

void Task::promise_type::unhandled_exception() {
    // The record is set by Start, and its owner is cleared once the task is dropped, so either may
    // be null here.
    const Component* where = record ? record->owner : nullptr;
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        LogException(where, "task", e);
    } catch (...) {
        LogException(where, "task", "unknown exception");
    }
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

TaskHandle::operator bool() const {
    World* w = World::CurrentOrNull();
    return serial != 0 && w && w->Tasks().IsAlive(serial);
}

namespace detail {
void SetWait(Task::Handle h, WaitKind kind, double seconds, std::function<bool()> condition) {
    TaskRecord* record = h.promise().record;
    if (!record) return;
    World::Current().Tasks().SetWait(*record, kind, seconds, std::move(condition));
}
} // namespace detail

// ---- scheduler ----

TaskScheduler::TaskScheduler(World& world) : world_(world) {}

TaskScheduler::~TaskScheduler() {
    for (auto& r : records_)
        if (r->handle) r->handle.destroy();
}

TaskHandle TaskScheduler::Start(Behaviour& owner, Task task) {
    Task::Handle h = task.Release();
    if (!h) return {};
    auto record = std::make_unique<detail::TaskRecord>();
    record->serial = nextSerial_++;
    record->owner = &owner;
    record->handle = h;
    h.promise().record = record.get();
    detail::TaskRecord& r = *record;
    records_.push_back(std::move(record));
    bySerial_[r.serial] = &r;
    ++owner.taskCount_;
    Resume(r);
    // Taken before Reap, which frees the record if the task has already finished.
    TaskHandle out{r.serial};
    if (resuming_ == 0) Reap();
    return out;
}

void TaskScheduler::SetWait(detail::TaskRecord& r, detail::WaitKind kind, double seconds,
                            std::function<bool()> condition) {
    const TimeState& t = world_.GetTime();
    r.wait = kind;
    r.seconds = seconds;
    r.start = kind == detail::WaitKind::RealSeconds ? t.realTime : t.time;
    r.frame = t.frameCount;
    r.step = t.physicsStepCount;
    r.condition = std::move(condition);
}

void TaskScheduler::Resume(detail::TaskRecord& r) {
    // Without a new SetWait before it suspends, the task stays at None, which neither resume loop
    // picks up.
    r.wait = detail::WaitKind::None;
    r.running = true;
    ++resuming_;
    r.handle.resume();
    --resuming_;
    r.running = false;
    if (r.dropped || r.handle.done()) Finish(r);
}

void TaskScheduler::Drop(detail::TaskRecord& r) {
    if (r.dropped) return;
    r.dropped = true;
    if (r.owner) --r.owner->taskCount_;
    r.owner = nullptr;
    // A running frame is destroyed once it suspends (see Resume), never under its own feet.
    if (!r.running) Finish(r);
}

void TaskScheduler::Finish(detail::TaskRecord& r) {
    // Drop has already done this for a stopped task; the flag keeps taskCount_ from being lowered
    // twice.
    if (!r.dropped) {
        r.dropped = true;
        if (r.owner) --r.owner->taskCount_;
        r.owner = nullptr;
    }
    bySerial_.erase(r.serial);
    if (r.handle) {
        // Destroying the frame runs the destructors of its locals, which may call back into the
        // scheduler, so the serial and handle are cleared first.
        auto h = r.handle;
        r.handle = {};
        h.destroy();
    }
}

void TaskScheduler::Stop(TaskHandle task) {
    auto it = bySerial_.find(task.serial);
    if (it != bySerial_.end()) Drop(*it->second);
}

void TaskScheduler::DropOwner(Behaviour& owner) {
    if (owner.taskCount_ == 0) return;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        detail::TaskRecord& r = *records_[i];
        if (r.owner == &owner) Drop(r);
    }
}

bool TaskScheduler::IsAlive(std::uint64_t serial) const { return bySerial_.count(serial) != 0; }

void TaskScheduler::ResumeFrame() {
    const TimeState& t = world_.GetTime();
    // Tasks started during the loop land beyond n and wait for a later pass.
    const std::size_t n = records_.size();
    ++resuming_; // keeps records_ in place while this loop runs
    for (std::size_t i = 0; i < n; ++i) {
        detail::TaskRecord& r = *records_[i];
        // A wait set in frame 10 is not checked before frame 11, even if its time is already up.
        if (r.dropped || r.running || r.frame >= t.frameCount) continue;
        bool due = false;
        switch (r.wait) {
        case detail::WaitKind::NextFrame:
            due = true;
            break;
        case detail::WaitKind::ScaledSeconds:
            // The margin absorbs rounding: a 0.5 s wait started at 1.0 is due at 1.4999995, since
            // 0.4999995 + 0.000001 exceeds 0.5.
            due = t.time - r.start + 1e-6 >= r.seconds;
            break;
        case detail::WaitKind::RealSeconds:
            due = t.realTime - r.start + 1e-6 >= r.seconds;
            break;
        case detail::WaitKind::Until: {
            bool ok = false;
            // An empty condition counts as met; one that throws leaves ok false, so the task is
            // not resumed.
            World::Guarded(r.owner, "task condition", [&] { ok = !r.condition || r.condition(); });
            due = ok;
            break;
        }
        default:
            break;
        }
        // The condition itself may have stopped the task.
        if (due && !r.dropped) Resume(r);
    }
    --resuming_;
    if (resuming_ == 0) Reap();
}

void TaskScheduler::ResumePhysics() {
    const TimeState& t = world_.GetTime();
    const std::size_t n = records_.size();
    ++resuming_;
    for (std::size_t i = 0; i < n; ++i) {
        detail::TaskRecord& r = *records_[i];
        if (r.dropped || r.running || r.wait != detail::WaitKind::PhysicsStep) continue;
        // A wait set when the count was 7 is due once it reaches 8.
        if (r.step < t.physicsStepCount) Resume(r);
    }
    --resuming_;
    if (resuming_ == 0) Reap();
}

void TaskScheduler::Reap() {
    std::erase_if(records_,
                  [](const std::unique_ptr<detail::TaskRecord>& r) { return r->dropped && !r->running; });
}

} // namespace engine
