/*
 * Builds small archives in memory, opens them with ZipReader::openFromMemory and reads entries
 * back. Failure has two stages: a broken structure makes the open itself fail, while damaged
 * content shows only when readEntry checks that entry. LogCapture is set up just before the calls
 * that should fail, so its counts cover those refusals alone.
 */
#include "engine/platform/ZipReader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Log.h"
#include "support/ZipBuilder.h"

using engine::LogCapture;
using engine::ZipReader;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The bytes step by 7 modulo 256. As 7 is odd, each run of 256 holds every byte value once, zero
// included, so a reader that stops at a zero byte or alters line ends fails the comparison.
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
    // data still holds the 100,000 bytes of the read before, so finding it empty shows that
    // reading an empty entry clears the buffer.
    ASSERT_TRUE(zip->readEntry("promo/empty.txt", &data));
    EXPECT_TRUE(data.empty());

    LogCapture capture;
    EXPECT_FALSE(zip->readEntry("promo/", &data)) << "a folder has no bytes";
    EXPECT_FALSE(zip->readEntry("missing", &data));
    // The cap of 1000 is below the entry's 100,000 bytes: the read must be refused, not cut short.
    EXPECT_FALSE(zip->readEntry("promo/big.txt", &data, 1000)) << "the size cap holds";
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(capture.lines().size(), 3u) << "each refused read is one log line";
}

// Such names do not stop the archive from opening. The reader reports them through isSymlink and
// isSafeEntryName and leaves the decision to its caller.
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
    // Dots count only as a whole path component: "a/..b/c" passes because ..b is an ordinary name,
    // while "a/.." fails although it climbs no higher than its start.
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
    // The explicit length of 7 keeps what follows the zero byte; built from the pointer alone, the
    // name would be just "a".
    EXPECT_FALSE(ZipReader::isSafeEntryName(std::string("a\0/../b", 7)));
}

TEST(ZipReader, CorruptArchiveFailsWithOneLogLine) {
    Bytes good = ZipBuilder().file("a.txt", "hello hello hello").bytes();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Both cuts take bytes from the end record, which a zip keeps last and a reader needs to find
    // the entries.
    const Case cases[] = {
        {"empty", {}},
        {"not a zip", Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'}},
        {"truncated", Bytes(good.begin(), good.begin() + long(good.size()) / 2)},
        {"central directory cut off", Bytes(good.begin(), good.end() - 10)},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(ZipReader::openFromMemory(c.bytes, "feed.zip")) << c.what;
        // Fatal on a mismatch, because the next line reads element 0.
        ASSERT_EQ(capture.lines().size(), 1u) << c.what;
        EXPECT_NE(capture.lines()[0].message.find("feed.zip"), std::string::npos);
    }
}

TEST(ZipReader, DamagedEntryFailsItsChecksum) {
    const std::string content = "the quick brown fox jumps over the lazy dog";
    // Stored without compression, so the text can be found in the archive as it stands and changed
    // without upsetting a compressed stream.
    Bytes archive = ZipBuilder().file("fox.txt", content, /*stored=*/true).bytes();
    std::string raw(archive.begin(), archive.end());
    size_t at = raw.find(content);
    ASSERT_NE(at, std::string::npos);
    // Index 4 is the q after "the ": 0x71 ^ 0x20 = 0x51. The length stays the same, so only the
    // checksum can tell.
    archive[at + 4] ^= 0x20;  // "Quick"

    auto zip = ZipReader::openFromMemory(archive, "fox.zip");
    ASSERT_TRUE(zip) << "the archive's structure is intact";
    LogCapture capture;
    Bytes data;
    EXPECT_FALSE(zip->readEntry("fox.txt", &data));
    EXPECT_TRUE(data.empty()) << "damaged bytes are not handed out";
    EXPECT_EQ(capture.count("damaged"), 1);
}
