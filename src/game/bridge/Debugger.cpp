/*
 * Formats each message into one static buffer and writes it out as a single line. The severity
 * methods only wrap their arguments in a va_list and hand them to Log with a prefix. Log depends
 * on the handle that OpenLog leaves in _file, so after a failed open it drops messages until a
 * later open succeeds.
 */
#include "game/bridge/Debugger.h"

#include <cstring>

#include "engine/platform/FileUtils.h"

namespace pro {

namespace {
// One line under assembly: the longest prefix and message, "\r\n" and the terminator fit.
char gBuffer[4096];
static_assert(Debugger::kMaxLineBytes + 3 <= int(sizeof gBuffer));
}  // namespace

Debugger* Debugger::_instance = nullptr;

Debugger* Debugger::getInstance() {
    if (!_instance)
        _instance = new Debugger();
    return _instance;
}

void Debugger::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

Debugger::Debugger() : _path(engine::FileUtils::getInstance()->getWritablePath() + kFileName) {
    OpenLog();
}

Debugger::~Debugger() {
    if (_file)
        std::fclose(_file);
}

void Debugger::OpenLog() {
    _file = std::fopen(_path.c_str(), "wb");
}

void Debugger::ClearLog() {
    // Closed before reopening, because OpenLog overwrites _file without closing it.
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
    OpenLog();
}

void Debugger::LogInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log("INFO: ", format, args);
    va_end(args);
}

void Debugger::LogWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log("WARNING: ", format, args);
    va_end(args);
}

void Debugger::LogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log("ERROR: ", format, args);
    va_end(args);
}

void Debugger::Log(const char* prefix, const char* format, va_list args) {
    if (!_file)
        return;
    // snprintf's size counts the terminator, so each call leaves room for it.
    int length = 0;
    if (prefix) {
        length = int(std::strlen(prefix));
        if (length > kMaxLineBytes)
            length = kMaxLineBytes;
        std::memcpy(gBuffer, prefix, std::size_t(length));
    }
    int room = kMaxLineBytes - length;
    // vsnprintf returns the length the whole message wanted, not what it wrote, so the smaller of
    // that and room is added. After "INFO: " room is 4086, and a 5000-byte message brings length
    // to 4092. A negative result leaves just the prefix.
    int wanted = std::vsnprintf(gBuffer + length, std::size_t(room + 1), format, args);
    if (wanted > 0)
        length += wanted < room ? wanted : room;
    gBuffer[length++] = '\r';
    gBuffer[length++] = '\n';
    std::fwrite(gBuffer, 1, std::size_t(length), _file);
    std::fflush(_file);
}

}  // namespace pro
