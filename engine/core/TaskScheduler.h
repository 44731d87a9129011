#pragma once
// Runs the world's timed tasks (internal to the engine; game code uses Behaviour::StartTask).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Task.h"

namespace engine {

class World;
class Behaviour;

namespace detail {
struct TaskRecord {
    std::uint64_t serial = 0;
    Behaviour* owner = nullptr; // cleared when the task is dropped
    Task::Handle handle;
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    double start = 0;
    std::uint64_t frame = 0;
    std::uint64_t step = 0;
    std::function<bool()> condition;
    bool running = false;
    bool dropped = false;
};
} // namespace detail

class TaskScheduler {
public:
    explicit TaskScheduler(World& world);
    ~TaskScheduler();

    TaskHandle Start(Behaviour& owner, Task task);
    void Stop(TaskHandle task);
    /// Drops every task of `owner` (stop-all, deactivation, destruction).
    void DropOwner(Behaviour& owner);
    bool IsAlive(std::uint64_t serial) const;
    /// Task phase of the frame: next-frame, seconds and condition waits.
    void ResumeFrame();
    /// After each physics step's reports: physics-step waits.
    void ResumePhysics();
    std::size_t Count() const { return bySerial_.size(); }

    /// Called by the awaitables when a task suspends.
    void SetWait(detail::TaskRecord& record, detail::WaitKind kind, double seconds,
                 std::function<bool()> condition);

private:
    void Resume(detail::TaskRecord& record);
    void Drop(detail::TaskRecord& record);
    void Finish(detail::TaskRecord& record);
    void Reap();

    World& world_;
    std::vector<std::unique_ptr<detail::TaskRecord>> records_; // start order
    std::unordered_map<std::uint64_t, detail::TaskRecord*> bySerial_;
    std::uint64_t nextSerial_ = 1;
    int resuming_ = 0;
};

} // namespace engine
