// A player's progress survives the game being killed at any moment.
//
// The driver (tests/tools/progress_soak.cpp) wins levels on the real settings store and logs,
// with fsync, the top level of every flush that reached the disk. This test kills it with
// SIGKILL after random delays, over and over on the same store, and after every kill opens
// the store as the next start of the game would: it must open without being moved aside, and
// its top level must never be below the last completed flush, nor below what an earlier run
// already saw. A quarter of the kills land while the store opens; the delays of the others
// adapt so that most of them land while the driver is busy writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

pid_t startDriver(const std::string& writable, const std::string& logPath) {
    pid_t pid = fork();
    if (pid == 0) {
        // Twelve wins a run keep the store small over hundreds of runs; the rest of a run
        // goes on flushing coins and energy.
        execl(GEMLORE_PROGRESS_SOAK, GEMLORE_PROGRESS_SOAK, "--writable", writable.c_str(), "--log",
              logPath.c_str(), "--wins", "12", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

TEST(RobustnessProgress, SigkillAtRandomMomentsNeverLosesAFlushedLevel) {
    constexpr int kKills = 220;
    TempDir dir;
    const std::string writable = dir.path() + "writable/";
    const std::string logPath = dir.path() + "soak.log";
    const std::string storePath = writable + engine::UserDefault::kFileName;

    // The game creates its writable folder before it opens the store; so does this test.
    std::filesystem::create_directories(writable);
    std::mt19937 random(20261223u);
    // One kill in four is timed from the start of the process, so it can land while the store
    // opens (and replays its write-ahead log); the others are timed from the moment the store
    // is open. Their delay grows while kills land before a run's first flush and shrinks after
    // kills that land later, settling where about four in five hit a run busy writing.
    double maxDelayMs = 5.0;
    double startupMs = 10.0;  // running estimate of the time from spawn to an open store
    int killsAfterAFlush = 0;
    int killsBeforeOpen = 0;  // the store was still opening
    int highestSeen = 1;
    const auto began = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kKills; ++kill) {
        const SoakLog before = readLog(logPath);
        const std::uintmax_t sizeBefore = fileSize(logPath);
        const bool early = kill % 4 == 0;
        const auto spawned = std::chrono::steady_clock::now();
        pid_t pid = startDriver(writable, logPath);
        ASSERT_GT(pid, 0) << "fork failed";
        if (early) {
            const double delayMs =
                std::uniform_real_distribution<double>(0.0, 1.5 * startupMs)(random);
            std::this_thread::sleep_for(std::chrono::microseconds(long(delayMs * 1000)));
        } else {
            // The driver logs "start" once the store is open.
            const auto limit = spawned + std::chrono::seconds(10);
            while (fileSize(logPath) == sizeBefore && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double openedMs = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - spawned)
                                        .count();
            startupMs = 0.8 * startupMs + 0.2 * openedMs;
            const double delayMs = std::uniform_real_distribution<double>(0.0, maxDelayMs)(random);
            std::this_thread::sleep_for(std::chrono::microseconds(long(delayMs * 1000)));
        }
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the driver ended on its own (status " << status << ") instead of being killed";

        const SoakLog log = readLog(logPath);
        const bool flushed = log.flushes > before.flushes;
        killsAfterAFlush += flushed;
        killsBeforeOpen += log.starts == before.starts;
        if (!early)
            maxDelayMs =
                flushed ? std::max(maxDelayMs * 0.95, 0.5) : std::min(maxDelayMs * 1.25, 2000.0);

        engine::LogCapture capture;
        engine::UserDefault store(storePath);
        const int top = store.getIntegerForKey("toplevel", 1);
        EXPECT_EQ(capture.count("moved aside"), 0)
            << "kill " << kill << ": the store had to be moved aside after a kill";
        EXPECT_EQ(capture.count("cannot open"), 0) << "kill " << kill << ": the store did not open";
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
    EXPECT_GT(log.flushes, kKills) << "the driver should have completed many flushes";
    RecordProperty("kills", kKills);
    RecordProperty("killsAfterAFlush", killsAfterAFlush);
    RecordProperty("killsBeforeOpen", killsBeforeOpen);
    RecordProperty("flushes", log.flushes);
    std::printf(
        "%d kills (%d while the store opened, %d after a flush), %d flushes, top level %d, "
        "%.1f s, %.1f ms to open\n",
        kKills, killsBeforeOpen, killsAfterAFlush, log.flushes, highestSeen, seconds, startupMs);
}
