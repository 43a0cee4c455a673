// progress_soak: wins levels for ever on the real settings store, for the kill test.
//
//   progress_soak --writable DIR --log FILE [--wins N]
//
// Opens the player's progress through GameData in DIR (the store the game uses), then loops:
// win the top level (GameData::onLevelPass, which stores and flushes), spend and earn coins
// and energy (each of those flushes too), and after every flush that reached the disk append
// the top level it stored to FILE as one line, written with fsync before the next win. With
// --wins N it stops winning after N levels and only goes on spending and earning, which keeps
// the store small over hundreds of runs. The
// kill test (tests/game/RobustnessProgressKillTest.cpp) kills this process with SIGKILL at
// random moments and checks that the store always reopens with a top level no lower than
// the last line of FILE. Once the game has a headless level loop, `gemlore --headless`
// takes this program's place. Exits only when killed (or on a bad command line).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/services/GameData.h"

namespace {

// Appends one line and waits until it is on the disk.
void appendDurably(int fd, const std::string& line) {
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
    ::fsync(fd);
}

}  // namespace

int main(int argc, char** argv) {
    std::string writable, logPath;
    long wins = -1;  // no limit
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--writable") == 0)
            writable = argv[i + 1];
        else if (std::strcmp(argv[i], "--log") == 0)
            logPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--wins") == 0)
            wins = std::strtol(argv[i + 1], nullptr, 10);
    }
    if (writable.empty() || logPath.empty()) {
        std::fprintf(stderr, "usage: progress_soak --writable DIR --log FILE\n");
        return 2;
    }
    int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) {
        std::perror("progress_soak: log file");
        return 2;
    }
    engine::FileUtils::getInstance()->setWritablePath(writable);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    GameData* data = GameData::getInstance();
    appendDurably(logFd, "start " + std::to_string(data->_topLevel) + "\n");
    for (long round = 0;; ++round) {
        if (wins < 0 || round < wins) {
            const int level = data->_topLevel;
            data->onLevelPass(level, 1000 + level, 1 + level % 3);
            if (!store->hasPendingChanges())
                appendDurably(logFd, "top " + std::to_string(data->_topLevel) + "\n");
        }
        // The other flushing writes of a level: energy spent and coins won.
        data->plusEnergy(-1);
        data->plusCoin(round % 5 == 0 ? -30 : 10);
        if (round % 4 == 0)
            data->plusEnergy(GameData::kMaxEnergy);
    }
}
