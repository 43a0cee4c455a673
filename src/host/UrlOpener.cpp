#include "host/UrlOpener.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/Log.h"
#include "game/bridge/OnlineSettings.h"

namespace host {

bool isOpenableLink(const std::string& link) {
    return OnlineSettings::isWebLink(link);
}

bool openUrl(const std::string& link, const std::string& program) {
    if (!isOpenableLink(link)) {
        engine::logf(engine::LogLevel::Warn, "Host", "link \"%s\" not opened: only http and https",
                     link.c_str());
        return false;
    }
    // Everything the children need is prepared before fork: after it only async-signal-safe
    // calls are made.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(link.c_str()),
                          nullptr};
    // A close-on-exec pipe tells whether exec succeeded: it closes empty on success and
    // carries errno when exec failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        engine::logf(engine::LogLevel::Warn, "Host", "cannot start %s: no pipe (errno %d)",
                     program.c_str(), errno);
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        engine::logf(engine::LogLevel::Warn, "Host", "cannot start %s: fork failed (errno %d)",
                     program.c_str(), errno);
        return false;
    }
    if (child == 0) {
        // The intermediate child: starts the opener in a grandchild and leaves at once, so
        // the opener is adopted by init and reaped there.
        close(report[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv);
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    while ((got = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got > 0) {
        engine::logf(engine::LogLevel::Warn, "Host", "cannot start %s for %s", program.c_str(),
                     link.c_str());
        return false;
    }
    engine::logf(engine::LogLevel::Info, "Host", "opening %s", link.c_str());
    return true;
}

}  // namespace host
