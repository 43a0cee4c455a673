// Log: tagged lines to standard error, the desktop's stand-in for the platform log.
//
// Every subsystem that reports bad data or an online event writes one line here:
//   engine::log(LogLevel::Warn, "Level", "levels.txt: level 12 lacks \"moves\"");
// Lines look like "W/Level: levels.txt: level 12 lacks "moves"". Tests can capture the
// lines (LogCapture) to assert that bad input was reported exactly once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

// Writes one line for `tag` (a subsystem name) at `level`. Thread-safe.
void log(LogLevel level, std::string_view tag, std::string_view message);

// printf-style convenience over log().
void logf(LogLevel level, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// A sink receives every line (level, tag, message) besides standard error.
// Returns an id for removeLogSink.
using LogSink = std::function<void(LogLevel, std::string_view, std::string_view)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);

// Lines below this level are not written to standard error (sinks still see them).
// The environment variable GEMLORE_QUIET_LOG=1 starts it at Error (tests use it).
void setLogStderrLevel(LogLevel level);
LogLevel logStderrLevel();

// `text` as a log line can show it whole: control characters, DEL and backslashes become
// escapes (\x00, \t, \\), so outside text with a NUL inside is neither cut nor garbled.
std::string printable(std::string_view text);

// Collects the lines logged during its lifetime; for tests.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string tag;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return _lines; }
    // Number of lines whose message contains `needle`.
    int count(std::string_view needle) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    int _sinkId;
};

}  // namespace engine
