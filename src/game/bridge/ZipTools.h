// ZipTools: unpacks downloaded promotion archives into the writable folder.
//
// A singleton whose one mutex serialises all of its file work: unpacking runs on worker
// threads (one per downloaded archive) and each holds the mutex for its whole run, so
// archives are unpacked one after another and no write overlaps another.
//
// Archives come from the network, so unpacking is defensive: an entry whose name is absolute,
// contains "..", a backslash or a NUL byte, or would land outside the target folder is
// refused and logged; symbolic links are skipped; more than 1,000 entries or more than 32 MB
// unpacked stops the archive. Entries are written into a fresh staging folder beside the
// target and moved into place only when the whole archive has been written, so a half-written
// folder never appears where the game looks. The archive file is deleted afterwards.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class ZipTools {
public:
    static constexpr int kMaxEntries = 1000;
    static constexpr std::uint64_t kMaxUnpackedBytes = 32u << 20;

    static ZipTools* getInstance();

    // Unpacks the archive file into writable folder + folder + "/" (main thread: it asks
    // FileUtils for the writable folder). True when every accepted entry is in place.
    bool unZip(const std::string& archivePath, const std::string& folder);
    // The same into `root` (a folder path); with `onlyTop` set, only the archive's top-level
    // item of that name is moved into place and anything beside it is refused. Any thread.
    bool unZipInto(const std::string& archivePath, const std::string& root,
                   const std::string& onlyTop = "");
    // Writes `archive` to `archivePath` and unpacks it as unZipInto does, under one hold of
    // the mutex, so two downloads of one address cannot overwrite each other's file.
    bool saveAndUnZip(const std::vector<std::uint8_t>& archive, const std::string& archivePath,
                      const std::string& root, const std::string& onlyTop);
    // Writes size x count bytes to `path`, creating or replacing it. False when it cannot.
    bool writeToLocal(const std::string& path, const void* bytes, int size, int count);

    // A relative name that stays inside its folder: not empty, not absolute, no "..", no
    // backslash, no NUL byte, no drive letter.
    static bool isSafeName(const std::string& name);

private:
    ZipTools() = default;
    bool unZipLocked(const std::string& archivePath, const std::string& root,
                     const std::string& onlyTop);
    static bool writeFile(const std::string& path, const void* bytes, std::size_t length);

    std::mutex _mutex;
    static ZipTools* _instance;
};
