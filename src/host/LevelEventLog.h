// LevelEventLog: the host's log of level events, one JSON object per line appended to
// "level-events.jsonl" in the writable folder:
//   {"time":1766455200,"level":12,"event":1,"name":"passed"}
// event 0 is "started", 1 "passed", 2 "failed"; other numbers are written as "unknown". A
// "level-events.jsonl" that is not a regular file (a FIFO, a folder, a device) is refused with
// one line and the game goes on without the log.
#pragma once

#include <string>

namespace host {

class LevelEventLog {
public:
    static constexpr const char* kFileName = "level-events.jsonl";
    // Appends one line; false (with a log line) when the file cannot be written.
    static bool append(int level, int event);
    static std::string path();
};

}  // namespace host
