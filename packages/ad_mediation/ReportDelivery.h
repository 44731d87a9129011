#pragma once
// Where the SDK delivers its reports: at once on the calling thread (the engine's main thread),
// or in order on a thread of its own.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace packages::ad_mediation {

class ReportDelivery {
public:
    explicit ReportDelivery(bool ownThread);
    /// Stops the thread; reports still queued are dropped.
    ~ReportDelivery();
    ReportDelivery(const ReportDelivery&) = delete;
    ReportDelivery& operator=(const ReportDelivery&) = delete;

    /// Runs `report` now (inline) or queues it for the delivery thread. An exception thrown by a
    /// report is logged and the next report still runs.
    void Deliver(std::function<void()> report);
    /// Blocks until every report handed over so far has run, or `timeout` passes (for tools and
    /// tests that must see the thread's work done). True when idle.
    bool WaitIdle(std::chrono::milliseconds timeout);

    bool OnOwnThread() const { return ownThread_; }
    /// The delivery thread's id; the default id when reports run inline.
    std::thread::id ThreadId() const { return thread_.get_id(); }

private:
    void Run(std::stop_token stop);
    static void RunGuarded(const std::function<void()>& report);

    bool ownThread_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable_any idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    std::jthread thread_; // last: stopped and joined before the queue goes
};

} // namespace packages::ad_mediation
