/*
 * Opens a zip archive held in memory with libzip and copies each entry's name, kind and declared
 * size into _entries, so the lookups by name need no further libzip calls. openFromMemory() builds
 * that list once, in archive order, and a position in it doubles as libzip's entry index.
 * readEntry() relies on this: the form taking a name finds the position and hands over to the form
 * taking an index, which unpacks the data. isSafeEntryName() is a check on the name alone and uses
 * no archive.
 */
#include "engine/platform/ZipReader.h"

#include <sys/stat.h>
#include <zip.h>

#include "engine/platform/Log.h"

namespace engine {
namespace {
constexpr const char* kTag = "ZipReader";
}

std::unique_ptr<ZipReader> ZipReader::openFromMemory(std::vector<std::uint8_t> bytes,
                                                     const std::string& name) {
    if (bytes.empty()) {
        logf(LogLevel::Warn, kTag, "%s: not a zip archive (no data)", name.c_str());
        return nullptr;
    }
    std::unique_ptr<ZipReader> reader(new ZipReader());
    // The source created below points into this buffer without copying it, so the bytes must
    // already sit in the reader and stay unchanged until the archive is discarded.
    reader->_bytes = std::move(bytes);
    reader->_label = name;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(reader->_bytes.data(), reader->_bytes.size(), 0, &error);
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive whose headers
    // disagree is refused here instead of failing later.
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        logf(LogLevel::Warn, kTag, "%s: not a readable zip archive (%s)", name.c_str(),
             zip_error_strerror(&error));
        // A successful open takes over the source; after a failed one it still belongs to the
        // caller. The error text above had to be logged before zip_error_fini().
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    reader->_archive = archive;

    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        Entry entry;
        // When the stat fails the entry is still appended, with an empty name and size 0. Leaving
        // it out would shift the later positions away from libzip's indices.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0) {
            if (st.valid & ZIP_STAT_NAME)
                entry.name = st.name;
            if (st.valid & ZIP_STAT_SIZE)
                entry.size = st.size;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes) ==
                0 &&
            system == ZIP_OPSYS_UNIX) {
            // Unix archivers keep the file mode in the upper 16 bits: attributes 0xA1FF0000 give
            // mode 0xA1FF, octal 120777, a symbolic link.
            mode_t mode = mode_t(attributes >> 16);
            entry.symlink = S_ISLNK(mode);
            entry.directory = S_ISDIR(mode);
        }
        if (!entry.name.empty() && entry.name.back() == '/')
            entry.directory = true;
        reader->_entries.push_back(std::move(entry));
    }
    return reader;
}

ZipReader::~ZipReader() {
    // Null when opening failed. The members are destroyed after this body, so _bytes outlives the
    // archive that reads from it.
    if (_archive)
        zip_discard(_archive);  // read-only: nothing to write back
}

std::vector<std::string> ZipReader::entryNames() const {
    std::vector<std::string> names;
    names.reserve(_entries.size());
    for (const Entry& e : _entries)
        names.push_back(e.name);
    return names;
}

// A linear search in which the first of several equal names wins; later duplicates can be read by
// index.
int ZipReader::findEntry(const std::string& name) const {
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].name == name)
            return int(i);
    return -1;
}

bool ZipReader::isDirectory(const std::string& name) const {
    int i = findEntry(name);
    return i >= 0 && _entries[size_t(i)].directory;
}

bool ZipReader::isSymlink(const std::string& name) const {
    int i = findEntry(name);
    return i >= 0 && _entries[size_t(i)].symlink;
}

std::uint64_t ZipReader::uncompressedSize(const std::string& name) const {
    int i = findEntry(name);
    return i >= 0 ? _entries[size_t(i)].size : 0;
}

bool ZipReader::readEntry(const std::string& name, std::vector<std::uint8_t>* out,
                          std::uint64_t maxBytes) const {
    int i = findEntry(name);
    if (i < 0) {
        logf(LogLevel::Warn, kTag, "%s: no entry \"%s\"", _label.c_str(), name.c_str());
        out->clear();
        return false;
    }
    return readEntry(i, out, maxBytes);
}

bool ZipReader::readEntry(int index, std::vector<std::uint8_t>* out, std::uint64_t maxBytes) const {
    out->clear();
    if (index < 0 || size_t(index) >= _entries.size()) {
        logf(LogLevel::Warn, kTag, "%s: no entry number %d", _label.c_str(), index);
        return false;
    }
    const Entry& entry = _entries[size_t(index)];
    const char* problem = nullptr;
    if (entry.directory)
        problem = "is a folder";
    // Tests the declared size before anything is unpacked. The loop below stops at that size, so
    // together they keep the output within maxBytes.
    if (!problem && entry.size > maxBytes)
        problem = "is larger than allowed";
    zip_file_t* file = nullptr;
    if (!problem && !(file = zip_fopen_index(_archive, zip_uint64_t(index), 0)))
        problem = zip_strerror(_archive);
    if (file) {
        // Grow with the data actually read, so a size the archive merely claims costs no
        // memory; reading to the end makes libzip verify the checksum.
        std::vector<std::uint8_t> chunk(65536);
        zip_uint64_t total = 0;
        zip_int64_t n = 0;
        while ((n = zip_fread(file, chunk.data(), chunk.size())) > 0) {
            total += zip_uint64_t(n);
            // Leaves before appending: with 100 bytes declared and 150 read, nothing from this
            // chunk is kept, and the size comparison after the loop reports the mismatch.
            if (total > entry.size)
                break;
            out->insert(out->end(), chunk.begin(), chunk.begin() + n);
        }
        if (n < 0)
            problem = zip_file_strerror(file);
        else if (total != entry.size)
            problem = "size differs from the declared size";
        // The text from zip_file_strerror() belongs to the file handle, so it is copied before
        // zip_fclose().
        std::string message = problem ? problem : "";
        zip_fclose(file);
        if (problem) {
            logf(LogLevel::Warn, kTag, "%s: entry \"%s\" is damaged (%s)", _label.c_str(),
                 entry.name.c_str(), message.c_str());
            out->clear();
            return false;
        }
        return true;
    }
    // Reached only with no open file, which means one of the three steps above has set `problem`.
    logf(LogLevel::Warn, kTag, "%s: cannot read entry \"%s\": %s", _label.c_str(),
         entry.name.c_str(), problem);
    return false;
}

bool ZipReader::isSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;  // "C:..."
    size_t start = 0;
    // Compares whole components, so "a/../b" is refused while "a..b" passes. After the last
    // component, start becomes size + 1 and ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace engine
