#include "host/LevelEventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace host {

namespace {

constexpr const char* kTag = "Host";

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// One line per file that is not a regular file, however many events follow.
void refuse(const std::string& file, mode_t mode) {
    static std::string refused;
    if (refused == file)
        return;
    refused = file;
    engine::logf(engine::LogLevel::Warn, kTag,
                 "%s: is %s, not a regular file; level events are not written", file.c_str(),
                 kindOf(mode));
}

}  // namespace

std::string LevelEventLog::path() {
    return engine::FileUtils::getInstance()->getWritablePath() + kFileName;
}

bool LevelEventLog::append(int level, int event) {
    static const char* names[] = {"started", "passed", "failed"};
    const char* name = event >= 0 && event < 3 ? names[event] : "unknown";
    const std::string file = path();
    // Only a regular file takes events: a FIFO would block the game until someone reads it,
    // a device would swallow them.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        refuse(file, st.st_mode);
        return false;
    }
    // O_NONBLOCK: should a FIFO appear after the check, opening it never waits for a reader.
    const int fd = ::open(file.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        engine::logf(engine::LogLevel::Warn, kTag, "%s: cannot append level event (%s)",
                     file.c_str(), std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refuse(file, st.st_mode);
        ::close(fd);
        return false;
    }
    char line[160];
    const int n = std::snprintf(
        line, sizeof line, "{\"time\":%" PRId64 ",\"level\":%d,\"event\":%d,\"name\":\"%s\"}\n",
        engine::Clock::now(), level, event, name);
    bool ok = n > 0 && size_t(n) < sizeof line;
    for (int written = 0; ok && written < n;) {
        const ssize_t w = ::write(fd, line + written, size_t(n - written));
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        written += ok ? int(w) : 0;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        engine::logf(engine::LogLevel::Warn, kTag, "%s: level event not written", file.c_str());
    return ok;
}

}  // namespace host
