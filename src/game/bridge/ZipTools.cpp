/*
 * Unpacks a zip archive in two phases: entries are first written to a temporary folder inside the
 * target root, then the top-level items are renamed into place. The public calls take the mutex
 * and then run the shared unZipLocked, which expects it to be held already. Scope guards delete
 * the archive and the temporary folder on every return from there, so an early exit needs no
 * clean-up of its own. Refused names and links cost just that entry, while an unreadable entry or
 * a failed write abandons the whole archive before anything is moved.
 */
#include "game/bridge/ZipTools.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/ZipReader.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogTag = "ZipTools";

// Runs a clean-up when the scope ends, whichever way it ends.
template <typename F>
struct Finally {
    // Held by value and run once by the destructor; guards in one scope therefore run in reverse
    // order of declaration.
    F f;
    ~Finally() { f(); }
};
// Lets `Finally guard{lambda}` deduce F, which an aggregate needs spelled out before C++20.
template <typename F>
Finally(F) -> Finally<F>;

// `path` is `base` or lies below it; both are made canonical as far as they exist.
bool isInside(const fs::path& base, const fs::path& path) {
    // Paths are compared component by component, not as text: with base /a/b, the path /a/b/c
    // matches all of the base and is inside, while /a/bc differs at the last component and is not.
    // A path that cannot be resolved counts as outside.
    std::error_code ec;
    fs::path b = fs::weakly_canonical(base, ec);
    if (ec)
        return false;
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    auto [bi, pi] = std::mismatch(b.begin(), b.end(), p.begin(), p.end());
    // A base that ends in a slash has an empty last component, which has no partner in the other
    // path and is therefore allowed to differ.
    return bi == b.end() || (std::next(bi) == b.end() && bi->empty());
}

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

}  // namespace

ZipTools* ZipTools::_instance = nullptr;

ZipTools* ZipTools::getInstance() {
    if (!_instance)
        _instance = new ZipTools();
    return _instance;
}

bool ZipTools::isSafeName(const std::string& name) {
    // The second test is broader than a check for parent folders: two dots anywhere refuse the
    // name, so "a..b" is turned down as well.
    return engine::ZipReader::isSafeEntryName(name) && name.find("..") == std::string::npos;
}

// Takes no lock itself; both callers in this class hold the mutex. A length of zero succeeds and
// leaves an empty file.
bool ZipTools::writeFile(const std::string& path, const void* bytes, std::size_t length) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(bytes, 1, length, out) == length;
    // fclose flushes the buffered bytes, so a full disk may show up only here. It stands first in
    // the expression so that the file is closed even after a short write.
    return std::fclose(out) == 0 && ok;
}

bool ZipTools::writeToLocal(const std::string& path, const void* bytes, int size, int count) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Negative values must be turned away before the casts below, which would make them huge. Null
    // bytes are accepted when either factor is zero, since nothing is then read.
    if (size < 0 || count < 0 || (!bytes && size > 0 && count > 0))
        return false;
    return writeFile(path, bytes, std::size_t(size) * std::size_t(count));
}

// An empty folder means the writable folder itself and skips the name check. No lock is taken here
// because unZipInto takes it, and a std::mutex must not be locked twice by one thread.
bool ZipTools::unZip(const std::string& archivePath, const std::string& folder) {
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    if (!folder.empty() && !isSafeName(folder)) {
        engine::logf(engine::LogLevel::Warn, kLogTag, "folder \"%s\" refused: unsafe path",
                     folder.c_str());
        return false;
    }
    return unZipInto(archivePath, writable + folder);
}

bool ZipTools::unZipInto(const std::string& archivePath, const std::string& root,
                         const std::string& onlyTop) {
    std::lock_guard<std::mutex> lock(_mutex);
    return unZipLocked(archivePath, root, onlyTop);
}

bool ZipTools::saveAndUnZip(const std::vector<std::uint8_t>& archive,
                            const std::string& archivePath, const std::string& root,
                            const std::string& onlyTop) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!writeFile(archivePath, archive.data(), archive.size())) {
        engine::logf(engine::LogLevel::Warn, kLogTag, "%s: cannot write the archive",
                     archivePath.c_str());
        // A failed write can leave a partial archive behind. unZipLocked, which normally deletes
        // the file, is not reached on this path.
        std::error_code ec;
        fs::remove(archivePath, ec);
        return false;
    }
    return unZipLocked(archivePath, root, onlyTop);
}

// The caller must hold _mutex. The result is false when the archive is abandoned or an item cannot
// be moved; refused entries and items that were already present do not make it false.
bool ZipTools::unZipLocked(const std::string& archivePath, const std::string& rootFolder,
                           const std::string& onlyTop) {
    using engine::LogLevel;
    std::error_code ec;
    const char* archive = archivePath.c_str();
    // The archive is of no use once read, whatever happens to its entries.
    Finally dropArchive{[&] {
        std::error_code ignored;
        fs::remove(archivePath, ignored);
    }};

    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(archivePath, std::ios::binary);
        if (!in) {
            engine::logf(LogLevel::Warn, kLogTag, "%s: cannot read the archive", archive);
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto reader = engine::ZipReader::openFromMemory(std::move(bytes), archivePath);
    if (!reader) {
        engine::logf(LogLevel::Warn, kLogTag, "%s: not a zip archive, nothing unpacked", archive);
        return false;
    }

    const std::string root = withSlash(rootFolder);
    // The error code is not consulted; what counts is whether a directory stands there afterwards,
    // be it new or old.
    fs::create_directories(root, ec);
    if (!fs::is_directory(root, ec)) {
        engine::logf(LogLevel::Warn, kLogTag, "can not create directory  %s", rootFolder.c_str());
        return false;
    }

    const auto& entries = reader->entries();
    // Both limits are checked before the staging folder exists, so an archive over a limit leaves
    // nothing behind except possibly the root folder.
    if (entries.size() > std::size_t(kMaxEntries)) {
        engine::logf(LogLevel::Warn, kLogTag, "%s: %zu entries, more than %d; nothing unpacked",
                     archive, entries.size(), kMaxEntries);
        return false;
    }
    // Directories and links are left out of the sum because no data is written for them. A total
    // of exactly 33,554,432 bytes still passes.
    std::uint64_t declared = 0;
    for (const auto& entry : entries)
        if (!entry.directory && !entry.symlink)
            declared += entry.size;
    if (declared > kMaxUnpackedBytes) {
        engine::logf(LogLevel::Warn, kLogTag,
                     "%s: %llu bytes unpacked, more than %llu; nothing unpacked", archive,
                     (unsigned long long)declared, (unsigned long long)kMaxUnpackedBytes);
        return false;
    }

    // Everything is written below a fresh staging folder first.
    std::string pattern = root + ".unzip-XXXXXX";
    // mkdtemp replaces the six X characters in place, so from here on `pattern` holds the real
    // folder name. The folder lies inside the root, which keeps the later renames on one file
    // system as long as the root is not split by a mount.
    if (!mkdtemp(pattern.data())) {
        engine::logf(LogLevel::Warn, kLogTag, "can not create directory %s", pattern.c_str());
        return false;
    }
    const std::string staging = pattern + "/";
    // Also clears what the final loop leaves behind on success, namely items that were refused or
    // already present.
    Finally dropStaging{[&] {
        std::error_code ignored;
        fs::remove_all(pattern, ignored);
    }};

    // Counts the bytes actually unpacked, not the declared ones. After 30 MB, the next entry is
    // given a budget of 2 MB.
    std::uint64_t written = 0;
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        const char* name = entry.name.c_str();
        if (!isSafeName(entry.name) || !isInside(pattern, staging + entry.name)) {
            engine::logf(LogLevel::Warn, kLogTag, "%s: entry \"%s\" refused: unsafe path", archive,
                         name);
            continue;
        }
        if (entry.symlink) {
            engine::logf(LogLevel::Warn, kLogTag, "%s: entry \"%s\" skipped: symbolic link",
                         archive, name);
            continue;
        }
        fs::path target = staging + entry.name;
        // An archive need not list a folder before the files in it, so the parent is created for
        // each file: "a/b.png" makes "a" first.
        fs::path folder = entry.directory ? target : target.parent_path();
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) {
            // The message names the folder under the final root, since the staging path means
            // nothing to a reader of the log.
            std::string shown = root + fs::relative(folder, pattern, ec).string();
            engine::logf(LogLevel::Warn, kLogTag, "can not create directory %s", shown.c_str());
            return false;
        }
        if (entry.directory)
            continue;
        // The declared sizes passed the limit; the budget also stops an entry that lies.
        if (!reader->readEntry(int(i), &data, kMaxUnpackedBytes - written)) {
            engine::logf(LogLevel::Warn, kLogTag, "%s: entry \"%s\" unreadable; nothing unpacked",
                         archive, name);
            return false;
        }
        written += data.size();
        if (!writeFile(target.string(), data.data(), data.size())) {
            engine::logf(LogLevel::Warn, kLogTag, "%s: cannot write %s%s; nothing unpacked",
                         archive, root.c_str(), name);
            return false;
        }
    }

    // Complete: move the top-level items into place. One already there stays as it is.
    std::vector<fs::path> items;
    // The paths are collected before any is moved, because renaming items while iterating over
    // their folder may or may not affect what the iterator returns.
    for (const fs::directory_entry& item : fs::directory_iterator(pattern, ec))
        items.push_back(item.path());
    bool placed = true;
    for (const fs::path& item : items) {
        std::string top = item.filename().string();
        if (!onlyTop.empty() && top != onlyTop) {
            engine::logf(LogLevel::Warn, kLogTag, "%s: \"%s\" refused: only \"%s\" belongs here",
                         archive, top.c_str(), onlyTop.c_str());
            continue;
        }
        fs::path destination = root + top;
        std::error_code statError;
        // rename can replace an existing file, so presence is tested first. symlink_status does
        // not follow links, so a dangling link counts as present, and so does a path whose status
        // cannot be read.
        if (fs::symlink_status(destination, statError).type() != fs::file_type::not_found) {
            engine::logf(LogLevel::Info, kLogTag, "%s already present, kept", destination.c_str());
            continue;
        }
        std::error_code moveError;
        fs::rename(item, destination, moveError);
        if (moveError) {
            engine::logf(LogLevel::Warn, kLogTag, "cannot move %s into place: %s",
                         destination.c_str(), moveError.message().c_str());
            // The loop goes on after a failed move, so the other items still get their turn and
            // the failure is reported at the end.
            placed = false;
        }
    }
    return placed;
}
