/*
 * Runs the logger against a real debugger.log in a temporary folder and compares the file byte for
 * byte. The fixture points the writable path at that folder before a test first asks for the
 * logger, because creating the singleton opens the file. The tests read the file back while the
 * logger still holds it, so the comparisons cover flushing as well as the text.
 */
#include "game/bridge/Debugger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

namespace {

class DebuggerLog : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(_dir.path()); }
    // Dropping both singletons makes the next test open its log anew, in its own folder.
    void TearDown() override {
        pro::Debugger::destroyInstance();
        engine::FileUtils::destroyInstance();
    }
    std::string contents() const {
        // Binary mode keeps each CR LF as written. A file that cannot be opened reads as an empty
        // string.
        std::ifstream in(_dir.path() + "debugger.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir _dir;
};

}  // namespace

TEST_F(DebuggerLog, EachLevelWritesItsPrefixAndEndsTheLineWithCrLf) {
    pro::Debugger* d = pro::Debugger::getInstance();
    d->LogInfo("x=%d", 5);
    d->LogWarning("low %s", "coins");
    d->LogError("%s", "");
    EXPECT_EQ(contents(), "INFO: x=5\r\nWARNING: low coins\r\nERROR: \r\n")
        << "every line is flushed at once, so the file is complete without closing it";
}

TEST_F(DebuggerLog, ANewLogTruncatesTheOldFileAndClearLogEmptiesIt) {
    // The unnamed stream closes at the end of this statement, so the old text is in the file
    // before the logger opens it.
    std::ofstream(_dir.path() + "debugger.log") << "left over from the last run\r\n";
    pro::Debugger* d = pro::Debugger::getInstance();
    EXPECT_EQ(contents(), "") << "opening the log truncates an existing file";
    d->LogInfo("before");
    d->ClearLog();
    EXPECT_EQ(contents(), "");
    d->LogInfo("after");
    EXPECT_EQ(contents(), "INFO: after\r\n");
}

TEST_F(DebuggerLog, LongMessagesAreCutSoPrefixAndMessageTakeAtMost4092Bytes) {
    pro::Debugger* d = pro::Debugger::getInstance();
    std::string longText(5000, 'a');
    d->LogWarning("%s", longText.c_str());
    std::string exact(4092 - 9, 'b');  // "WARNING: " is 9 bytes: this one just fits
    d->LogWarning("%s", exact.c_str());

    // 5000 letters shrink to 4083, the room left by the 9-byte prefix. The CR LF comes on top of
    // the limit, so each line takes 4094 bytes.
    std::string expected =
        "WARNING: " + std::string(4092 - 9, 'a') + "\r\n" + "WARNING: " + exact + "\r\n";
    std::string got = contents();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "a long message is cut at 4092 bytes with its prefix";
}

TEST_F(DebuggerLog, WithoutAFileEveryCallDoesNothing) {
    // A folder in the file's place makes opening it fail.
    std::filesystem::create_directory(_dir.path() + "debugger.log");
    pro::Debugger* d = pro::Debugger::getInstance();
    EXPECT_FALSE(d->isOpen());
    d->LogInfo("x=%d", 5);
    d->LogError("lost");
    d->ClearLog();
    d->LogInfo("still lost");
    EXPECT_FALSE(d->isOpen());
    EXPECT_TRUE(std::filesystem::is_directory(_dir.path() + "debugger.log"));
}
