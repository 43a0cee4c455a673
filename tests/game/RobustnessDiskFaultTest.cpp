// The player's progress on a disk that fails: full, read-only, or a writable folder that is
// missing. In every case the game goes on from memory with exactly one warning, keeps every
// value (the stored ones too), retries at each later flush, and writes the run's changes once
// the disk works again.
//
// Full and read-only are real: the test runs in a child process with its own mount namespace
// (as root, or through a user namespace otherwise) on a 256 KB tmpfs, which it fills up and
// remounts read-only; root cannot write to either. Where namespaces are not available the
// test is skipped (the store's own tests inject the same faults through SQLite instead).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/services/GameData.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSkipped = 77;

// Checks inside the child: the first failure is written to `fd` and the child exits 1.
struct ChildChecks {
    int fd;
    void require(bool ok, const std::string& what) {
        if (ok)
            return;
        std::string line = what + "\n";
        (void)!::write(fd, line.data(), line.size());
        _exit(1);
    }
};

bool writeIdMap(const char* file, const std::string& text) {
    int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// A private mount namespace for this process; false when the system allows none.
bool enterMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        writeIdMap("/proc/self/setgroups", "deny");
        if (!writeIdMap("/proc/self/uid_map", "0 " + uid + " 1") ||
            !writeIdMap("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    // Nothing mounted here may reach the parent's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs `body` in a child with its own mount namespace and a small tmpfs at `mountPoint`.
// Returns "" on success, kSkip text when namespaces are unavailable, else the failure.
std::string runOnSmallDisk(const std::string& mountPoint,
                           const std::function<void(ChildChecks&)>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!enterMountNamespace() ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            _exit(kSkipped);
        ChildChecks checks{pipeFds[1]};
        body(checks);
        _exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped)
        return "skip";
    if (WIFSIGNALED(status))
        return "the game crashed (signal " + std::to_string(WTERMSIG(status)) + ") " + message;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return message.empty() ? "the child failed" : message;
    return "";
}

// Fills the file system holding `folder` until it refuses more; returns the filler's path.
std::string fillDisk(const std::string& folder) {
    std::string filler = folder + "filler";
    std::FILE* f = std::fopen(filler.c_str(), "wb");
    std::vector<char> block(4096, 'x');
    while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() &&
           std::fflush(f) == 0) {
    }
    if (f)
        std::fclose(f);
    return filler;
}

int storedTopLevel(const std::string& storePath) {
    engine::UserDefault store(storePath);
    return store.getIntegerForKey("toplevel", 1);
}

// A fresh game start on `writable`: the singletons the game builds, nothing else.
GameData* startGame(const std::string& writable) {
    GameData::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(writable);
    return GameData::getInstance();
}

void winLevels(GameData* data, int count) {
    for (int i = 0; i < count; ++i) {
        data->onLevelPass(data->_topLevel, 500, 2);
        data->plusCoin(5);
    }
}

}  // namespace

TEST(RobustnessDisk, FullDiskKeepsProgressInMemoryAndWritesItOnceSpaceReturns) {
    TempDir dir;
    const std::string mountPoint = dir.path() + "disk";
    fs::create_directories(mountPoint);
    const std::string result = runOnSmallDisk(mountPoint, [&](ChildChecks& check) {
        const std::string writable = mountPoint + "/gemlore/";
        const std::string storePath = writable + engine::UserDefault::kFileName;
        GameData* data = startGame(writable);
        winLevels(data, 3);
        check.require(storedTopLevel(storePath) == 4, "a healthy disk stores level 4");

        // Full: every flush fails, one warning, the game goes on.
        const std::string filler = fillDisk(mountPoint + "/");
        {
            engine::LogCapture capture;
            winLevels(data, 5);
            check.require(data->_topLevel == 9, "memory keeps the levels won on a full disk");
            check.require(capture.count("cannot write") == 1,
                          "a full disk gives one warning, not one per flush (got " +
                              std::to_string(capture.count("cannot write")) + ")");
            check.require(engine::UserDefault::getInstance()->hasPendingChanges(),
                          "the changes wait for the next flush");
        }
        fs::remove(filler);
        {
            engine::LogCapture capture;
            winLevels(data, 1);
            check.require(capture.count("written again") == 1,
                          "the first flush after space returns writes everything");
        }
        check.require(storedTopLevel(storePath) == 10, "after the full disk, level 10 is stored");

        // The next start reads it all back.
        data = startGame(writable);
        check.require(data->_topLevel == 10 && data->_coin == 9 * 5,
                      "a restart finds the top level and every coin of the 9 wins");
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
    });
    if (result == "skip")
        GTEST_SKIP() << "no mount namespace here; the store's own tests inject these faults";
    EXPECT_EQ(result, "") << result;
}

TEST(RobustnessDisk, FullDiskAtTheFirstStartStillPlaysFromMemory) {
    TempDir dir;
    const std::string mountPoint = dir.path() + "disk";
    fs::create_directories(mountPoint);
    const std::string result = runOnSmallDisk(mountPoint, [&](ChildChecks& check) {
        const std::string writable = mountPoint + "/gemlore/";
        fs::create_directories(writable);
        const std::string filler = fillDisk(mountPoint + "/");
        engine::LogCapture capture;
        GameData* data = startGame(writable);
        check.require(data->_topLevel == 1 && data->_energy == GameData::kMaxEnergy,
                      "a new player starts normally on a full disk");
        winLevels(data, 3);
        data->plusEnergy(-1);
        check.require(data->_topLevel == 4, "levels are won from memory");
        check.require(capture.lines().size() <= 2,
                      "no more than the open and write warnings (got " +
                          std::to_string(capture.lines().size()) + " lines)");
        fs::remove(filler);
        winLevels(data, 1);
        check.require(storedTopLevel(writable + engine::UserDefault::kFileName) == 5,
                      "once space returns, the progress of the whole run is stored");
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
    });
    if (result == "skip")
        GTEST_SKIP() << "no mount namespace here; the store's own tests inject these faults";
    EXPECT_EQ(result, "") << result;
}

TEST(RobustnessDisk, ReadOnlyDiskAtTheFirstStartPlaysFromMemoryWithOneWarning) {
    TempDir dir;
    const std::string mountPoint = dir.path() + "disk";
    fs::create_directories(mountPoint);
    const std::string result = runOnSmallDisk(mountPoint, [&](ChildChecks& check) {
        const std::string writable = mountPoint + "/gemlore/";
        fs::create_directories(writable);
        check.require(
            ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0,
            "remounting read-only failed");
        engine::LogCapture capture;
        GameData* data = startGame(writable);
        winLevels(data, 3);
        data->plusEnergy(-1);
        check.require(data->_topLevel == 4, "levels are won from memory on a read-only disk");
        check.require(capture.count("UserDefault.sqlite") == 1,
                      "one warning names the store (got " +
                          std::to_string(capture.count("UserDefault.sqlite")) + ")");
        check.require(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT, nullptr) == 0,
                      "remounting writable failed");
        winLevels(data, 1);
        check.require(storedTopLevel(writable + engine::UserDefault::kFileName) == 5,
                      "once the disk is writable, the next flush stores the whole run");
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
    });
    if (result == "skip")
        GTEST_SKIP() << "no mount namespace here; the store's own tests inject these faults";
    EXPECT_EQ(result, "") << result;
}

TEST(RobustnessDisk, WritableFolderThatCannotExistKeepsTheGameInMemory) {
    TempDir dir;
    // The folder's parent is a file, so the folder can be neither found nor made.
    std::ofstream(dir.path() + "not-a-folder") << "x";
    const std::string writable = dir.path() + "not-a-folder/gemlore/";
    engine::LogCapture capture;
    GameData* data = startGame(writable);
    winLevels(data, 3);
    EXPECT_EQ(data->_topLevel, 4) << "levels are won from memory";
    EXPECT_EQ(data->_coin, 15);
    EXPECT_EQ(capture.count("UserDefault.sqlite"), 1)
        << "one warning names the store that cannot be opened";

    // The folder becomes possible (the file is gone and the folder made): the next flush
    // writes the whole run.
    fs::remove(dir.path() + "not-a-folder");
    fs::create_directories(writable);
    winLevels(data, 1);
    EXPECT_EQ(storedTopLevel(writable + engine::UserDefault::kFileName), 5);
    GameData::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
}

// A store that exists but cannot be opened for writing at start (read-only disk: no -wal and
// -shm can be made; full disk: the same, for want of space) is read without writing, so the
// player keeps the stored level; a later flush writes only this run's changes.
TEST(RobustnessDisk, StoreThatCannotBeWrittenAtStartStillKeepsStoredProgress) {
    TempDir dir;
    const std::string mountPoint = dir.path() + "disk";
    fs::create_directories(mountPoint);
    const std::string result = runOnSmallDisk(mountPoint, [&](ChildChecks& check) {
        const std::string writable = mountPoint + "/gemlore/";
        const std::string storePath = writable + engine::UserDefault::kFileName;
        GameData* data = startGame(writable);
        winLevels(data, 9);
        check.require(storedTopLevel(storePath) == 10, "a healthy disk stores level 10");
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();

        // Read-only at start.
        check.require(
            ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0,
            "remounting read-only failed");
        data = startGame(writable);
        check.require(data->_topLevel == 10, "a read-only disk still shows level 10 (shows " +
                                                 std::to_string(data->_topLevel) + ")");
        winLevels(data, 1);
        GameData::destroyInstance();
        check.require(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT, nullptr) == 0,
                      "remounting writable failed");
        data = GameData::getInstance();  // same run: the store retries at the next flush
        winLevels(data, 1);
        check.require(storedTopLevel(storePath) >= 10,
                      "after a read-only start the stored top level went back to " +
                          std::to_string(storedTopLevel(storePath)));

        // Full at start.
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
        const std::string filler = fillDisk(mountPoint + "/");
        data = startGame(writable);
        check.require(data->_topLevel >= 10, "a full disk still shows the stored level (shows " +
                                                 std::to_string(data->_topLevel) + ")");
        fs::remove(filler);
        winLevels(data, 1);
        check.require(storedTopLevel(storePath) >= 10,
                      "after a full-disk start the stored top level went back to " +
                          std::to_string(storedTopLevel(storePath)));
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
    });
    if (result == "skip")
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result, "") << result;
}

TEST(RobustnessDisk, ValuesAnotherRunStoredWhileThisOneCouldNotWriteAreKept) {
    TempDir dir;
    const std::string mountPoint = dir.path() + "disk";
    fs::create_directories(mountPoint);
    const std::string result = runOnSmallDisk(mountPoint, [&](ChildChecks& check) {
        const std::string writable = mountPoint + "/gemlore/";
        const std::string storePath = writable + engine::UserDefault::kFileName;
        GameData* data = startGame(writable);
        winLevels(data, 3);
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
        check.require(
            ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0,
            "remounting read-only failed");
        {
            engine::LogCapture capture;
            data = startGame(writable);
            check.require(data->_topLevel == 4 && data->_coin == 15, "the stored values are read");
            check.require(capture.lines().size() == 1 &&
                              capture.count("cannot open the settings store for writing") == 1,
                          "one warning says the store is only read");
        }
        check.require(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT, nullptr) == 0,
                      "remounting writable failed");
        {
            engine::UserDefault other(storePath);  // another run, while this one still waits
            other.setIntegerForKey("coin", 99);
            check.require(other.flush(), "the other run stores its coins");
        }
        data->onLevelPass(data->_topLevel, 500, 2);  // changes the level, not the coins
        engine::UserDefault* store = engine::UserDefault::getInstance();
        check.require(!store->hasPendingChanges(), "this run's flush reached the disk");
        check.require(store->getIntegerForKey("coin", 0) == 99,
                      "memory follows the file for keys this run did not change");
        engine::UserDefault reopened(storePath);
        check.require(reopened.getIntegerForKey("coin", 0) == 99,
                      "the flush wrote only this run's changes, not the coins it had read");
        check.require(reopened.getIntegerForKey("toplevel", 1) == 5, "the level won is stored");
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
    });
    if (result == "skip")
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result, "") << result;
}
