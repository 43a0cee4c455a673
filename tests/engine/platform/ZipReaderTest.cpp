#include "engine/platform/ZipReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <deque>
#include <string>

#include "engine/platform/Log.h"

using engine::LogCapture;
using engine::ZipReader;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds an archive in memory, entry by entry, with libzip itself.
class ZipBuilder {
public:
    ZipBuilder() {
        zip_error_t error;
        zip_error_init(&error);
        _source = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_source_keep(_source);
        _zip = zip_open_from_source(_source, ZIP_TRUNCATE, &error);
        zip_error_fini(&error);
    }
    ~ZipBuilder() { zip_source_free(_source); }

    ZipBuilder& file(const std::string& name, std::string content, bool stored = false) {
        const std::string& kept = _contents.emplace_back(std::move(content));
        zip_source_t* s = zip_source_buffer(_zip, kept.data(), kept.size(), 0);
        zip_int64_t index = zip_file_add(_zip, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << zip_strerror(_zip);
        if (stored)
            zip_set_file_compression(_zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        _last = index;
        return *this;
    }
    ZipBuilder& folder(const std::string& name) {
        _last = zip_dir_add(_zip, name.c_str(), ZIP_FL_ENC_UTF_8);
        EXPECT_GE(_last, 0) << zip_strerror(_zip);
        return *this;
    }
    ZipBuilder& symlink(const std::string& name, const std::string& target) {
        file(name, target);
        zip_file_set_external_attributes(_zip, zip_uint64_t(_last), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFLNK | 0777) << 16);
        return *this;
    }

    Bytes bytes() {
        EXPECT_EQ(zip_close(_zip), 0);
        Bytes out;
        zip_source_open(_source);
        zip_source_seek(_source, 0, SEEK_END);
        out.resize(size_t(zip_source_tell(_source)));
        zip_source_seek(_source, 0, SEEK_SET);
        zip_source_read(_source, out.data(), out.size());
        zip_source_close(_source);
        return out;
    }

private:
    zip_source_t* _source = nullptr;
    zip_t* _zip = nullptr;
    zip_int64_t _last = -1;
    std::deque<std::string> _contents;
};

std::string binaryContent() {
    std::string s;
    for (int i = 0; i < 4096; ++i)
        s += char(i * 7 % 256);
    return s;
}

}  // namespace

TEST(ZipReader, ReadsEntriesInArchiveOrderWithFolders) {
    const std::string big(100000, 'g');
    Bytes archive = ZipBuilder()
                        .folder("promo")
                        .file("promo/index.csb", "{\"nodes\":[]}")
                        .folder("promo/images")
                        .file("promo/images/a.png", binaryContent())
                        .file("promo/empty.txt", "")
                        .file("promo/big.txt", big)
                        .bytes();
    auto zip = ZipReader::openFromMemory(archive, "promo.zip");
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->entryNames(),
              (std::vector<std::string>{"promo/", "promo/index.csb", "promo/images/",
                                        "promo/images/a.png", "promo/empty.txt", "promo/big.txt"}));
    EXPECT_TRUE(zip->isDirectory("promo/"));
    EXPECT_TRUE(zip->isDirectory("promo/images/"));
    EXPECT_FALSE(zip->isDirectory("promo/index.csb"));
    EXPECT_FALSE(zip->isSymlink("promo/index.csb"));
    EXPECT_EQ(zip->uncompressedSize("promo/big.txt"), big.size());

    Bytes data;
    ASSERT_TRUE(zip->readEntry("promo/images/a.png", &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), binaryContent());
    ASSERT_TRUE(zip->readEntry("promo/big.txt", &data));
    EXPECT_EQ(data.size(), big.size());
    ASSERT_TRUE(zip->readEntry("promo/empty.txt", &data));
    EXPECT_TRUE(data.empty());

    LogCapture capture;
    EXPECT_FALSE(zip->readEntry("promo/", &data)) << "a folder has no bytes";
    EXPECT_FALSE(zip->readEntry("missing", &data));
    EXPECT_FALSE(zip->readEntry("promo/big.txt", &data, 1000)) << "the size cap holds";
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(capture.lines().size(), 3u) << "each refused read is one log line";
}

TEST(ZipReader, ExposesSymlinksAndUnsafeNamesForTheUnpacker) {
    Bytes archive = ZipBuilder()
                        .symlink("promo/link", "/etc/passwd")
                        .file("../escape.txt", "x")
                        .file("/absolute.txt", "x")
                        .bytes();
    auto zip = ZipReader::openFromMemory(archive);
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->isSymlink("promo/link"));
    EXPECT_FALSE(zip->isDirectory("promo/link"));
    EXPECT_FALSE(ZipReader::isSafeEntryName(zip->entries()[1].name));

    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"promo/index.csb", true},
        {"promo/", true},
        {"a/..b/c", true},
        {"./a", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"/etc/passwd", false},
        {"C:/x", false},
        {"a\\..\\b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipReader::isSafeEntryName(c.name), c.safe) << '"' << c.name << '"';
    EXPECT_FALSE(ZipReader::isSafeEntryName(std::string("a\0/../b", 7)));
}

TEST(ZipReader, CorruptArchiveFailsWithOneLogLine) {
    Bytes good = ZipBuilder().file("a.txt", "hello hello hello").bytes();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a zip", Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'}},
        {"truncated", Bytes(good.begin(), good.begin() + long(good.size()) / 2)},
        {"central directory cut off", Bytes(good.begin(), good.end() - 10)},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(ZipReader::openFromMemory(c.bytes, "feed.zip")) << c.what;
        ASSERT_EQ(capture.lines().size(), 1u) << c.what;
        EXPECT_NE(capture.lines()[0].message.find("feed.zip"), std::string::npos);
    }
}

TEST(ZipReader, DamagedEntryFailsItsChecksum) {
    const std::string content = "the quick brown fox jumps over the lazy dog";
    Bytes archive = ZipBuilder().file("fox.txt", content, /*stored=*/true).bytes();
    std::string raw(archive.begin(), archive.end());
    size_t at = raw.find(content);
    ASSERT_NE(at, std::string::npos);
    archive[at + 4] ^= 0x20;  // "Quick"

    auto zip = ZipReader::openFromMemory(archive, "fox.zip");
    ASSERT_TRUE(zip) << "the archive's structure is intact";
    LogCapture capture;
    Bytes data;
    EXPECT_FALSE(zip->readEntry("fox.txt", &data));
    EXPECT_TRUE(data.empty()) << "damaged bytes are not handed out";
    EXPECT_EQ(capture.count("damaged"), 1);
}
