// WriteLock: makes a file or folder unwritable for the test that holds it, root included.
//
// For an ordinary user, permissions do it (read and search only). Root ignores those, so for
// root the process enters a private mount namespace (once; nothing mounted there reaches the
// rest of the system) and mounts the path read-only over itself: writes then fail with
// EROFS whoever makes them. Where neither works (no namespaces for root), locked() is false
// and why() says so, for the test to skip with that reason. The destructor unlocks.
#pragma once

#include <filesystem>
#include <string>

class WriteLock {
public:
    explicit WriteLock(const std::string& path);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool locked() const { return _locked; }
    const std::string& why() const { return _why; }
    // Makes the path writable again (also done by the destructor).
    void unlock();

private:
    std::string _path;
    bool _locked = false;
    bool _mounted = false;
    std::filesystem::perms _before{};
    std::string _why;
};
