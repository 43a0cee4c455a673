// pro::Debugger: a plain-text log file on the device for development, "debugger.log" in the
// writable folder, truncated when the singleton is built.
//
// Every line carries a severity prefix and ends with "\r\n"; each line is flushed at once so
// that the file survives a crash. Lines are assembled in one shared buffer (gBuffer), so the
// log is written from the main thread only. Nothing in the game calls it; it is an aid to
// drop into code while hunting a fault:
//   pro::Debugger::getInstance()->LogInfo("swap %d,%d", row, col);
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace pro {

class Debugger {
public:
    static constexpr const char* kFileName = "debugger.log";
    // A prefix and its message take at most this many bytes of a line; "\r\n" follows.
    static constexpr int kMaxLineBytes = 4092;

    // The singleton, built on first use (which opens and truncates the file).
    static Debugger* getInstance();
    // Closes the file and drops the singleton; the next getInstance() starts a new log.
    static void destroyInstance();

    // Opens the file for writing, truncating it; without a file every log call does nothing.
    void OpenLog();
    // Starts the log again, empty.
    void ClearLog();

    void LogInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes one line: prefix (may be null), the formatted message cut to fit, "\r\n".
    void Log(const char* prefix, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));

    const std::string& path() const { return _path; }
    bool isOpen() const { return _file != nullptr; }

private:
    Debugger();
    ~Debugger();
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    std::string _path;
    std::FILE* _file = nullptr;

    static Debugger* _instance;
};

}  // namespace pro
