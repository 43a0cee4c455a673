/*
 * Sends each message to stderr and to the registered sinks. One mutex guards the sink list, the id
 * counter and the stderr level, and log() holds it while the sinks run, so lines from several
 * threads do not interleave. The level limits stderr alone; sinks receive every message. A sink
 * must therefore not log, nor add or remove sinks, because the mutex is not recursive.
 */
#include "engine/platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    LogLevel stderrLevel = LogLevel::Debug;

    // Runs once, at the first use of the log; a later setLogStderrLevel() overrides what the
    // environment chose.
    LogState() {
        const char* quiet = std::getenv("GEMLORE_QUIET_LOG");
        if (quiet && std::strcmp(quiet, "1") == 0)
            stderrLevel = LogLevel::Error;
    }
};

// A function-local static, so code that logs during static initialisation still finds it
// constructed.
LogState& state() {
    static LogState s_state;
    return s_state;
}

char levelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return 'D';
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warn:
            return 'W';
        case LogLevel::Error:
            return 'E';
    }
    return '?';
}

}  // namespace

void log(LogLevel level, std::string_view tag, std::string_view message) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (level >= s.stderrLevel) {
        // The views need not end in a NUL, so their lengths are passed as precisions.
        std::fprintf(stderr, "%c/%.*s: %.*s\n", levelLetter(level), int(tag.size()), tag.data(),
                     int(message.size()), message.data());
    }
    for (auto& [id, sink] : s.sinks)
        sink(level, tag, message);
}

void logf(LogLevel level, const char* tag, const char* fmt, ...) {
    // Longer messages are cut to 1023 characters plus the terminator.
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    log(level, tag, buffer);
}

int addLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Waiting for the mutex means the sink is not running on another thread once this returns; an
    // unknown id removes nothing.
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

LogLevel logStderrLevel() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.stderrLevel;
}

void setLogStderrLevel(LogLevel level) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stderrLevel = level;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; unsigned, they are copied as they are and UTF-8 text survives.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            // Four characters and the terminator: byte 0x1B becomes `\x1B`.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out;
}

LogCapture::LogCapture() {
    // The sink keeps `this`, so the object must stay at its address until the destructor removes
    // it. The text is copied because the views may not outlive the call.
    _sinkId = addLogSink([this](LogLevel level, std::string_view tag, std::string_view message) {
        _lines.push_back({level, std::string(tag), std::string(message)});
    });
}

LogCapture::~LogCapture() {
    removeLogSink(_sinkId);
}

int LogCapture::count(std::string_view needle) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the needle twice adds one, and an empty needle
    // matches every line.
    for (const Line& line : _lines)
        if (line.message.find(needle) != std::string::npos)
            ++n;
    return n;
}

}  // namespace engine
