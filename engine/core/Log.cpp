/*
 * Sends each log line to standard error, if enabled, and then to the attached sinks in the order
 * they were attached. One process-wide state holds the sinks and a mutex, which is held for the
 * whole write, so lines from different threads don't mix. LogCapture works through such a sink,
 * storing lines under a mutex of its own.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<Log::SinkId, Log::Sink>> sinks;
    Log::SinkId nextId = 1;
    bool standardError = true;
};
LogState& State() {
    // Built on first use, so code running during static initialization can already log.
    static LogState state;
    return state;
}
} // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    // A string_view need not end in a null, which %s requires; the sinks take a std::string as
    // well.
    std::string text(line);
    // The mutex is not recursive, so a sink must not log, attach or detach from inside its call.
    std::lock_guard lock(s.mutex);
    if (s.standardError) {
        std::fprintf(stderr, "[%s] %s\n", std::string(LogLevelName(level)).c_str(), text.c_str());
    }
    for (auto& [id, sink] : s.sinks)
        sink(level, text);
}

Log::SinkId Log::AttachSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    SinkId id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::DetachSink(SinkId id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetStandardError(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.standardError = on;
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // The lambda shares ownership of the state rather than holding this, so the lines it writes to
    // live as long as the sink does.
    id_ = Log::AttachSink([state = state_](LogLevel level, const std::string& text) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() { Log::DetachSink(id_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    for (const auto& l : state_->lines)
        if (l.level == level) out.push_back(l.text);
    return out;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->lines.begin(), state_->lines.end(),
                                          [&](const Line& l) { return l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

} // namespace engine
