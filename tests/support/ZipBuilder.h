// ZipBuilder: builds a zip archive in memory, entry by entry, with libzip itself, including
// the entries an unpacker must handle with care (stored without compression, paths leaving
// the folder, symbolic links). A failing libzip call fails the test that made it.
//   auto archive = ZipBuilder().folder("promo").file("promo/a.txt", "hello").bytes();
#pragma once

#include <zip.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class ZipBuilder {
public:
    ZipBuilder();
    ~ZipBuilder();
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // An entry with `content`; `stored` keeps it uncompressed (its bytes stand in the archive).
    ZipBuilder& file(const std::string& name, std::string content, bool stored = false);
    ZipBuilder& folder(const std::string& name);
    // A Unix symbolic link to `target`.
    ZipBuilder& symlink(const std::string& name, const std::string& target);

    // Closes the archive and gives its bytes; call once, last.
    std::vector<std::uint8_t> bytes();
    // The same bytes as a string (an HTTP reply's body).
    std::string str();

private:
    zip_source_t* _source = nullptr;
    zip_t* _zip = nullptr;
    zip_int64_t _last = -1;
    std::deque<std::string> _contents;  // libzip reads them at close
};
