#pragma once
// The engine's log: information, warning and error lines, to standard error and to attached sinks.
// Thread-safe: any thread may write; sinks are called under the log's lock, in the writer's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// "info", "warning" or "error".
std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    using SinkId = std::uint32_t;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    /// Attaches a sink; it receives every later line. Returns an id for DetachSink.
    static SinkId AttachSink(Sink sink);
    static void DetachSink(SinkId id);

    /// Whether lines also go to standard error (on by default).
    static void SetStandardError(bool on);
};

/// Collects log lines while alive (for tests and tools).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines received so far, oldest first.
    std::vector<Line> Lines() const;
    /// Texts of the lines at the given level, oldest first.
    std::vector<std::string> Texts(LogLevel level) const;
    /// Number of lines whose text equals `text` exactly.
    int Count(std::string_view text) const;
    void Clear();

private:
    struct State;
    std::shared_ptr<State> state_;
    Log::SinkId id_;
};

} // namespace engine
