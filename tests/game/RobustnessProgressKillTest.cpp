// A player's progress survives the game being killed at any moment.
//
// The game itself, `gemlore --headless --win-levels`, wins level after level on the real
// settings store and writes, with fsync, the top level of every win that reached the disk
// ("top N" on its standard output, which goes to a log file). This test kills it with
// SIGKILL after random delays, over and over on the same store, and after every kill opens
// the store as the next start of the game would: it must open without being moved aside,
// pass SQLite's integrity check, and its top level must never be below the last completed
// flush, nor below what an earlier run already saw. A quarter of the kills land while the
// game starts (and the store opens); the delays of the others adapt so that most of them
// land while it is busy winning and writing. GEMLORE_KILLS sets the number of kills (200 by
// default; `make kill-test` runs 1,000).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

namespace {

struct SoakLog {
    int lastFlushed = 0;  // top level of the last "top N" line, 0 if none
    int flushes = 0;      // "top" lines
    int starts = 0;       // "start" lines
};

// Reads the driver's log; a line cut short by the kill (no line feed) is ignored.
SoakLog readLog(const std::string& path) {
    SoakLog log;
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    size_t start = 0;
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = content.substr(start, end - start);
        if (line.rfind("top ", 0) == 0) {
            log.lastFlushed = std::stoi(line.substr(4));
            ++log.flushes;
        } else if (line.rfind("start ", 0) == 0) {
            ++log.starts;
        }
    }
    return log;
}

std::uintmax_t fileSize(const std::string& path) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

pid_t startGame(const std::string& writable, const std::string& logPath) {
    const std::string assets = std::string(GEMLORE_SOURCE_DIR) + "/assets";
    pid_t pid = fork();
    if (pid == 0) {
        int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int null = ::open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(null, STDERR_FILENO) < 0)
            _exit(126);
        execl(GEMLORE_BINARY, GEMLORE_BINARY, "--headless", "--win-levels", "--data",
              assets.c_str(), "--writable", writable.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// SQLite's own check of the whole file; "ok" when it is sound.
std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

int killsToMake() {
    const char* text = std::getenv("GEMLORE_KILLS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 200;
}

}  // namespace

TEST(RobustnessProgress, SigkillAtRandomMomentsNeverLosesAFlushedLevel) {
    const int kKills = killsToMake();
    TempDir dir;
    const std::string writable = dir.path() + "writable/";
    const std::string logPath = dir.path() + "soak.log";
    const std::string storePath = writable + engine::UserDefault::kFileName;

    // The game creates its writable folder before it opens the store; so does this test.
    std::filesystem::create_directories(writable);
    std::mt19937 random(20261223u);
    // One kill in four is timed from the start of the process, so it can land while the store
    // opens (and replays its write-ahead log); the others wait for the game's "start" line and
    // then for 0, 1 or 2 stored wins, and land up to 40 ms after that: in the level played
    // next, often while its win is being written. Timing by the game's own lines keeps the
    // kills where they matter however fast or loaded the machine is.
    double startupMs = 50.0;  // running estimate of the time from spawn to an open store
    int killsAfterAFlush = 0;
    int killsBeforeOpen = 0;  // the store was still opening
    int highestSeen = 1;
    const auto began = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kKills; ++kill) {
        const SoakLog before = readLog(logPath);
        const std::uintmax_t sizeBefore = fileSize(logPath);
        const bool early = kill % 4 == 0;
        const auto spawned = std::chrono::steady_clock::now();
        pid_t pid = startGame(writable, logPath);
        ASSERT_GT(pid, 0) << "fork failed";
        if (early) {
            const double delayMs =
                std::uniform_real_distribution<double>(0.0, 1.5 * startupMs)(random);
            std::this_thread::sleep_for(std::chrono::microseconds(long(delayMs * 1000)));
        } else {
            // The game writes "start" once the store is open and the first frame ran.
            const auto limit = spawned + std::chrono::seconds(10);
            while (fileSize(logPath) == sizeBefore && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double openedMs = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - spawned)
                                        .count();
            startupMs = 0.8 * startupMs + 0.2 * openedMs;
            const int wins = std::uniform_int_distribution<int>(0, 2)(random);
            while (readLog(logPath).flushes < before.flushes + wins &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            const double delayMs = std::uniform_real_distribution<double>(0.0, 40.0)(random);
            std::this_thread::sleep_for(std::chrono::microseconds(long(delayMs * 1000)));
        }
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game ended on its own (status " << status << ") instead of being killed";

        const SoakLog log = readLog(logPath);
        const bool flushed = log.flushes > before.flushes;
        killsAfterAFlush += flushed;
        killsBeforeOpen += log.starts == before.starts;

        engine::LogCapture capture;
        engine::UserDefault store(storePath);
        const int top = store.getIntegerForKey("toplevel", 1);
        EXPECT_EQ(capture.count("moved aside"), 0)
            << "kill " << kill << ": the store had to be moved aside after a kill";
        EXPECT_EQ(capture.count("cannot open"), 0) << "kill " << kill << ": the store did not open";
        ASSERT_EQ(integrityCheck(storePath), "ok") << "kill " << kill;
        ASSERT_GE(top, log.lastFlushed)
            << "kill " << kill << ": the store lost levels that a completed flush had stored";
        ASSERT_GE(top, highestSeen) << "kill " << kill << ": the top level went backwards";
        highestSeen = top;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const SoakLog log = readLog(logPath);
    EXPECT_GE(killsAfterAFlush, kKills / 3)
        << "too few kills landed after a flush to say much about torn writes";
    EXPECT_GT(log.flushes, kKills / 2) << "the game should have stored many wins";
    RecordProperty("kills", kKills);
    RecordProperty("killsAfterAFlush", killsAfterAFlush);
    RecordProperty("killsBeforeOpen", killsBeforeOpen);
    RecordProperty("flushes", log.flushes);
    std::printf(
        "%d kills (%d while the store opened, %d after a flush), %d flushes, top level %d, "
        "%.1f s, %.1f ms to open\n",
        kKills, killsBeforeOpen, killsAfterAFlush, log.flushes, highestSeen, seconds, startupMs);
}
