/*
 * Runs report callbacks either inline in Deliver or one at a time, in order, on a thread that
 * sleeps until the queue fills. Deliver, Run and WaitIdle share the queue and the busy flag under
 * one mutex. Exceptions from a report end in the log either way.
 */
#include "packages/ad_mediation/ReportDelivery.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace packages::ad_mediation {

ReportDelivery::ReportDelivery(bool ownThread) : ownThread_(ownThread) {
    if (ownThread_) thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

ReportDelivery::~ReportDelivery() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void ReportDelivery::Deliver(std::function<void()> report) {
    if (!ownThread_) {
        RunGuarded(report);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(report));
    }
    wake_.notify_one();
}

bool ReportDelivery::WaitIdle(std::chrono::milliseconds timeout) {
    if (!ownThread_) return true;
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last report has already left it while it still runs, so
    // busy_ counts too.
    return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

void ReportDelivery::Run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (true) {
        // A stop ends the loop even with reports still queued, because of the second test.
        if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); }) || stop.stop_requested()) return;
        std::function<void()> report = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked so that a report can itself call Deliver without a deadlock.
        lock.unlock();
        RunGuarded(report);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void ReportDelivery::RunGuarded(const std::function<void()>& report) {
    try {
        report();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("ad mediation: a report handler threw: ") + e.what());
    } catch (...) {
        engine::Log::Error("ad mediation: a report handler threw an unknown exception");
    }
}

} // namespace packages::ad_mediation
