/*
 * Turns relative names into full paths by trying the search folders in order, and reads, writes,
 * replaces and removes files. Reads and existence checks resolve their name through
 * fullPathForFilename() and its cache of found names, while writing, renaming and removing take
 * the path as given, without a search. The cache and the set of reported folders each have their
 * own lock, since other threads use them; the search paths have none, so set them before other
 * threads look names up. File system calls take an error_code, so a failure comes back as false or
 * an empty result.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "engine/platform/AppDescriptor.h"
#include "engine/platform/Log.h"

namespace fs = std::filesystem;

namespace engine {

FileUtils* FileUtils::_instance = nullptr;

// After destroyInstance() the next call makes a fresh object, with no search paths and the default
// writable folder, so pointers kept from before must not be used.
FileUtils* FileUtils::getInstance() {
    if (!_instance)
        _instance = new FileUtils();
    return _instance;
}

void FileUtils::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

FileUtils::FileUtils() : _writablePath(defaultWritablePath()) {}

// An empty path stays empty, since a lone slash would name the root folder.
std::string FileUtils::withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/')
        return path;
    return path + '/';
}

// Normalising works on the text alone and follows no links: from the working folder /home/u/game,
// "../data/./x" becomes "/home/u/data/x/". A path that cannot be made absolute keeps the form it
// was given.
std::string FileUtils::absoluteFolder(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    return withSlash(ec ? path : full.lexically_normal().string());
}

void FileUtils::forgetResolved() const {
    std::lock_guard<std::mutex> lock(_resolvedMutex);
    _resolved.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    forgetResolved();
    _searchPaths.clear();
    for (const std::string& p : paths)
        _searchPaths.push_back(absoluteFolder(p));
}

// With `front` the folder is searched before those already there, so its files shadow files of the
// same name in them.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    forgetResolved();
    std::string p = absoluteFolder(path);
    if (front)
        _searchPaths.insert(_searchPaths.begin(), p);
    else
        _searchPaths.push_back(p);
}

// Tries the cache, then the disk. The lock is not held during the disk search, so a slow look-up
// does not hold up other threads that need names already known.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty())
        return "";
    {
        std::lock_guard<std::mutex> lock(_resolvedMutex);
        auto it = _resolved.find(name);
        if (it != _resolved.end())
            return it->second;
    }
    std::error_code ec;
    std::string found;
    // A full path (what this returned before, kept by a caller) is not joined again.
    if (name.front() == '/') {
        if (fs::exists(name, ec))
            found = name;
    } else {
        for (const std::string& dir : _searchPaths) {
            // Each search path ends with '/', so plain joining is enough: "/game/assets/" and
            // "levels.txt" give "/game/assets/levels.txt".
            std::string candidate = dir + name;
            if (fs::exists(candidate, ec)) {
                found = std::move(candidate);
                break;
            }
        }
    }
    if (!found.empty()) {
        std::lock_guard<std::mutex> lock(_resolvedMutex);
        // Another thread may have stored the same name during the search; emplace() then leaves
        // that entry in place.
        _resolved.emplace(name, found);
    }
    return found;
}

// The look-up finds folders as well as files, so the kind is checked separately here and in
// isDirectoryExist().
bool FileUtils::isFileExist(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(full, ec);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    std::error_code ec;
    return !full.empty() && fs::is_directory(full, ec);
}

std::vector<std::string> FileUtils::listFiles(const std::string& folder,
                                              const std::string& suffix) const {
    // The set both drops names found in several search paths and sorts the result.
    std::set<std::string> names;
    for (const std::string& dir : _searchPaths) {
        std::error_code ec;
        // A search path without this folder sets `ec` at once, so the loop body is skipped and the
        // next path is tried.
        for (fs::directory_iterator it(dir + folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The name must be longer than the suffix, so a file called just ".txt" is left out.
            // "English.txt" has 11 characters, so its last 4 are compared from position 7.
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                it->is_regular_file(ec))
                names.insert(withSlash(folder) + name);
        }
    }
    return {names.begin(), names.end()};
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::error_code ec;
    if (full.empty() || !fs::is_regular_file(full, ec))  // a folder's read would throw
        return {};
    std::ifstream in(full, std::ios::binary);
    if (!in)
        return {};
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::error_code ec;
    if (full.empty() || !fs::is_regular_file(full, ec))  // a folder's read would throw
        return {};
    std::ifstream in(full, std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes are copied into a string so that both kinds of write share one routine; a large file
// briefly takes twice its memory.
bool FileUtils::writeDataToFile(const std::vector<std::uint8_t>& data,
                                const std::string& path) const {
    return writeStringToFile(std::string(data.begin(), data.end()), path);
}

// Opening truncates the file, so a failure part of the way leaves it short. Where the old content
// must survive a failure, replaceFile() is the one to use.
bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    forgetResolved();  // the file may now shadow one found in a later search path
    fs::path p(path);
    // A bare file name has no parent and goes to the working folder; createDirectory("") would
    // fail for it.
    if (p.has_parent_path() && !createDirectory(p.parent_path().string()))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(text.data(), std::streamsize(text.size()));
    // Flushing before the result is read lets a full disk show up in the stream's state.
    out.flush();
    return bool(out);
}

// Unlike writeStringToFile(), this does not create the folder: it must exist, or opening the
// temporary file fails. Each failure after that removes the temporary file.
bool FileUtils::replaceFile(const std::string& path, const std::string& text,
                            std::string* why) const {
    auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The temporary file sits in the same folder because rename() cannot move a file to another
    // file system.
    const std::string temp = path + ".saving";
    // A file that exists keeps its permissions; a new one gets the usual ones.
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(std::strerror(errno));
    size_t done = 0;
    // write() may take fewer bytes than asked: if 4096 of 10000 are taken, the next round offers
    // the remaining 5904 from offset 4096.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero sets no errno, so it is reported as a full disk. The reason is copied
        // first because close() and unlink() may change errno.
        if (n <= 0) {
            const std::string reason = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(reason);
        }
        done += size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file. The descriptor is closed even when syncing fails, and the sync error is the
    // one reported.
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (synced || closed) {
        ::unlink(temp.c_str());
        return fail(std::strerror(synced ? synced : closed));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(reason);
    }
    return true;
}

// A folder that cannot be created does not change the result; the caller learns of it when its own
// write fails.
std::string FileUtils::getWritablePath() const {
    createDirectory(_writablePath);
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
    _writablePath = absoluteFolder(path);
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    fs::create_directories(path, ec);
    std::lock_guard<std::mutex> lock(_reportedMutex);
    if (ec) {
        // insert() reports true just the first time, so a folder that keeps failing is logged
        // once, not on each call.
        if (_reportedFolders.insert(path).second)
            logf(LogLevel::Warn, "FileUtils", "cannot create folder %s: %s", path.c_str(),
                 ec.message().c_str());
        return false;
    }
    // Creating the folder after an earlier failure clears its entry, so a later failure is logged
    // again.
    _reportedFolders.erase(path);
    return true;
}

// A file that was not there gives false, whereas removeDirectory() gives true for a missing
// folder.
bool FileUtils::removeFile(const std::string& path) const {
    forgetResolved();
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

bool FileUtils::removeDirectory(const std::string& path) const {
    forgetResolved();
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

// On POSIX systems an existing file at `to` is replaced; a move to another file system fails.
bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    forgetResolved();
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::string FileUtils::findAssetFolder(const std::string& override, const std::string& argv0) {
    std::error_code ec;
    // An override that is not a folder gives "" and does not fall back to the other places, so a
    // mistyped path is noticed.
    if (!override.empty())
        return fs::is_directory(override, ec) ? withSlash(override) : "";
    std::vector<fs::path> candidates;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && !argv0.empty())
        exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        // For /p/build/bin/game these three are /p/build/bin/assets, /p/build/assets and
        // /p/assets, nearest first.
        candidates.push_back(exe.parent_path() / "assets");
        candidates.push_back(exe.parent_path().parent_path() / "assets");
        candidates.push_back(exe.parent_path().parent_path().parent_path() / "assets");
        // An installed program: PREFIX/bin/<program> finds its assets below PREFIX, wherever
        // PREFIX was moved to.
        if (!appDescriptor().installedAssetFolder.empty())
            candidates.push_back(exe.parent_path().parent_path() /
                                 appDescriptor().installedAssetFolder);
    }
    if (!appDescriptor().installPrefixAssetFolder.empty())
        candidates.push_back(appDescriptor().installPrefixAssetFolder);
    if (!appDescriptor().sourceAssetFolder.empty())
        candidates.push_back(appDescriptor().sourceAssetFolder);
    for (const fs::path& c : candidates)
        if (fs::is_directory(c, ec))
            return withSlash(fs::weakly_canonical(c, ec).string());
    return "";
}

std::string FileUtils::defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as it would depend on the working folder. Without HOME
    // the path starts at /tmp.
    if (xdg && *xdg == '/')
        return withSlash(std::string(xdg) + "/" + appDescriptor().folderName);
    const char* home = std::getenv("HOME");
    return withSlash(std::string(home && *home ? home : "/tmp") + "/.local/share/" +
                     appDescriptor().folderName);
}

}  // namespace engine
