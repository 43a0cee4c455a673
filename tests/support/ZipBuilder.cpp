/*
 * Collects entries in a libzip archive backed by a memory buffer, then reads the finished archive
 * back from that buffer. Adding an entry only registers it; zip_close() in bytes() does the
 * writing, so entries must be added before it.
 */
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

ZipBuilder::ZipBuilder() {
    zip_error_t error;
    zip_error_init(&error);
    _source = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive drops its own reference to the source; this extra one keeps the buffer
    // readable afterwards, until the destructor releases it.
    zip_source_keep(_source);
    _zip = zip_open_from_source(_source, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
}

ZipBuilder::~ZipBuilder() {
    zip_source_free(_source);
}

ZipBuilder& ZipBuilder::file(const std::string& name, std::string content, bool stored) {
    // libzip gets a pointer, not a copy, and a deque leaves its elements in place when it grows at
    // the end, so earlier pointers stay valid.
    const std::string& kept = _contents.emplace_back(std::move(content));
    zip_source_t* s = zip_source_buffer(_zip, kept.data(), kept.size(), 0);
    _last = zip_file_add(_zip, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(_last, 0) << zip_strerror(_zip);
    if (stored && _last >= 0)
        zip_set_file_compression(_zip, zip_uint64_t(_last), ZIP_CM_STORE, 0);
    return *this;
}

ZipBuilder& ZipBuilder::folder(const std::string& name) {
    _last = zip_dir_add(_zip, name.c_str(), ZIP_FL_ENC_UTF_8);
    EXPECT_GE(_last, 0) << zip_strerror(_zip);
    return *this;
}

ZipBuilder& ZipBuilder::symlink(const std::string& name, const std::string& target) {
    file(name, target);
    // The entry's content is the link's target; the Unix mode goes in the upper 16 bits of the
    // attributes, so 0120777 becomes 0xA1FF0000.
    zip_file_set_external_attributes(_zip, zip_uint64_t(_last), 0, ZIP_OPSYS_UNIX,
                                     zip_uint32_t(S_IFLNK | 0777) << 16);
    return *this;
}

std::vector<std::uint8_t> ZipBuilder::bytes() {
    EXPECT_EQ(zip_close(_zip), 0);
    std::vector<std::uint8_t> out;
    zip_source_open(_source);
    zip_source_seek(_source, 0, SEEK_END);
    out.resize(size_t(zip_source_tell(_source)));
    zip_source_seek(_source, 0, SEEK_SET);
    zip_source_read(_source, out.data(), out.size());
    zip_source_close(_source);
    return out;
}

std::string ZipBuilder::str() {
    std::vector<std::uint8_t> b = bytes();
    return std::string(b.begin(), b.end());
}
