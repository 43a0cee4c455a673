/*
 * Takes write access away from a path by one of two routes, chosen by the effective user, and
 * gives it back by the same route. The constructor notes in _mounted and _locked what it changed;
 * unlock() reads them to pick between detaching the mount and restoring the saved permissions,
 * then clears them, so a second call does nothing. A step that fails leaves its reason in _why.
 */
#include "support/WriteLock.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A private mount namespace for the process, entered once; "" when in one, else why not.
const std::string& privateMountNamespace() {
    // The static runs the lambda once and keeps its result, a failure included, for each later
    // lock.
    static const std::string s_problem = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("cannot enter a mount namespace: ") + std::strerror(errno);
        // The new namespace inherits the propagation type of its mounts, so under a shared root
        // later mounts would spread back to the system without this.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        return "";
    }();
    return s_problem;
}

}  // namespace

WriteLock::WriteLock(const std::string& path) : _path(path) {
    std::error_code ec;
    if (::geteuid() != 0) {
        _before = fs::status(_path, ec).permissions();
        fs::permissions(_path, fs::perms::owner_read | fs::perms::owner_exec, ec);
        _locked = !ec;
        if (ec)
            _why = "cannot change the permissions of " + _path + ": " + ec.message();
        return;
    }
    _why = privateMountNamespace();
    if (!_why.empty()) {
        _why = "root ignores permissions and " + _why;
        return;
    }
    if (::mount(_path.c_str(), _path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        _why = "cannot bind-mount " + _path + ": " + std::strerror(errno);
        return;
    }
    _mounted = true;
    // Linux ignores MS_RDONLY while creating a bind mount, so making it read-only takes this
    // second call.
    if (::mount(nullptr, _path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        _why = "cannot remount " + _path + " read-only: " + std::strerror(errno);
        unlock();
        return;
    }
    _locked = true;
}

WriteLock::~WriteLock() {
    unlock();
}

void WriteLock::unlock() {
    if (_mounted) {
        ::umount2(_path.c_str(), MNT_DETACH);
        _mounted = false;
    } else if (_locked) {
        std::error_code ec;
        fs::permissions(_path, _before, ec);
    }
    _locked = false;
}
