// ZipReader: a zip archive read from a buffer in memory (libzip).
//
// The archive's bytes are owned by the reader. Entries keep the archive's order and carry
// what an unpacker must check before it writes anything: folder or file, symbolic link (from
// the unix mode in the external attributes), the declared uncompressed size, and whether the
// name is a safe relative path (isSafeEntryName). A corrupt archive fails to open with one
// log line; a damaged entry fails to read with one log line. Reading is not thread-safe per
// reader; use one reader per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace engine {

class ZipReader {
public:
    struct Entry {
        std::string name;        // as stored, folders end with '/'
        bool directory = false;  // a name ending in '/' or a unix folder mode
        bool symlink = false;    // a unix symbolic link
        std::uint64_t size = 0;  // uncompressed size as declared by the archive
    };

    // Opens archive bytes; `name` only labels log lines. Null when the bytes are no archive.
    static std::unique_ptr<ZipReader> openFromMemory(std::vector<std::uint8_t> bytes,
                                                     const std::string& name = "archive");
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::vector<Entry>& entries() const { return _entries; }
    std::vector<std::string> entryNames() const;
    // Index of the first entry with that name, or -1.
    int findEntry(const std::string& name) const;
    bool isDirectory(const std::string& name) const;
    bool isSymlink(const std::string& name) const;
    std::uint64_t uncompressedSize(const std::string& name) const;  // 0 when absent

    // Reads a whole entry into `out`. False (with one log line) when it is missing, a folder,
    // larger than `maxBytes`, encrypted or damaged (its checksum does not match).
    bool readEntry(int index, std::vector<std::uint8_t>* out,
                   std::uint64_t maxBytes = kDefaultMaxEntryBytes) const;
    bool readEntry(const std::string& name, std::vector<std::uint8_t>* out,
                   std::uint64_t maxBytes = kDefaultMaxEntryBytes) const;

    // True for a non-empty relative path that stays inside the folder it is unpacked into:
    // no leading '/', no drive letter, no backslash, no ".." component, no NUL.
    static bool isSafeEntryName(const std::string& name);

    static constexpr std::uint64_t kDefaultMaxEntryBytes = 256u << 20;

private:
    ZipReader() = default;

    std::vector<std::uint8_t> _bytes;
    struct zip* _archive = nullptr;
    std::vector<Entry> _entries;
    std::string _label;
};

}  // namespace engine
