/*
 * Appends level events to a text file, opening and closing it for each event so that no handle
 * stays open between calls.
 */
#include "host/LevelEventLog.h"

#include <cinttypes>
#include <cstdio>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace host {

std::string LevelEventLog::path() {
    return engine::FileUtils::getInstance()->getWritablePath() + kFileName;
}

bool LevelEventLog::append(int level, int event) {
    static const char* names[] = {"started", "passed", "failed"};
    const char* name = event >= 0 && event < 3 ? names[event] : "unknown";
    std::string file = path();
    // Append mode keeps the lines of earlier runs and creates the file if it is missing.
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) {
        engine::logf(engine::LogLevel::Warn, "Host", "%s: cannot append level event", file.c_str());
        return false;
    }
    std::fprintf(out, "{\"time\":%" PRId64 ",\"level\":%d,\"event\":%d,\"name\":\"%s\"}\n",
                 engine::Clock::now(), level, event, name);
    // Output is buffered, so a full disk may show up only when closing flushes it.
    bool ok = std::fclose(out) == 0;
    if (!ok)
        engine::logf(engine::LogLevel::Warn, "Host", "%s: level event not written", file.c_str());
    return ok;
}

}  // namespace host
