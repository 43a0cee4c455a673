/*
 * Checks a typed key-value store kept in an SQLite file: setters change memory at once, flush
 * writes the pending changes, and a store opened later on the same path must read them back. Tests
 * close a store or open a second one on its path to tell what the file holds from what memory
 * holds. Others damage the file, swap its table or make writing fail, then look at the values, the
 * files left behind and the log lines. A LogCapture has to exist before the step whose lines it
 * counts. Each test works in a TempDir of its own.
 */
#include "engine/platform/UserDefault.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"
#include "support/WriteLock.h"

using engine::FileUtils;
using engine::LogCapture;
using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds 0 to 255 once each, so a blob cut at a zero byte or changed by a text conversion would not
// compare equal. The counter is an int because a uint8_t would wrap from 255 to 0 and the loop
// would not end.
Bytes allByteValues() {
    Bytes b;
    for (int i = 0; i < 256; ++i)
        b.push_back(std::uint8_t(i));
    return b;
}

// Files next to the store whose names start with the store's name and ".corrupt-".
std::vector<std::string> movedAsideFiles(const std::string& storePath) {
    std::vector<std::string> found;
    fs::path p(storePath);
    for (const auto& entry : fs::directory_iterator(p.parent_path())) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 can match only at the start, which makes it a prefix test. A
        // write-ahead log moved along with the store has the same prefix and would count as a
        // second file, so names with "-wal" are left out.
        if (name.rfind(p.filename().string() + ".corrupt-", 0) == 0 &&
            name.find("-wal") == std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// Reads in binary so that damaged files compare byte for byte. A file that cannot be opened gives
// an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs SQL on a database file as another tool would (the file is made when missing).
void runSql(const std::string& path, const std::string& sql) {
    // ASSERT_EQ returns from the function it stands in, which is why this helper returns void and
    // reports failures itself. It ends the helper, not the calling test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocates the message, so it is released with sqlite3_free, which accepts the null
    // left when the SQL succeeded.
    sqlite3_free(error);
    sqlite3_close(db);
}

// The first column of the first row of a query, as text ("" when there is none).
std::string queryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text;
    // Opened read-only, so a missing file is not created and the check cannot change what it looks
    // at.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // A SQL NULL comes back as a null pointer, which must not reach std::string; the last
        // condition turns it into "".
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The column pointer dies with the statement, so text has taken its copy by now.
        // Finalizing comes before closing because sqlite3_close refuses a connection with open
        // statements.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return text;
}

}  // namespace

TEST(UserDefault, EveryTypeRoundTripsThroughFlushAndReopen) {
    TempDir dir;
    const std::string path = dir.path() + "store.sqlite";
    // The explicit length carries the text past the NUL at index 37, where a C string would end.
    // The quotes, the semicolon and the dashes would break any SQL made by pasting the value in.
    const std::string tricky("it's \"quoted\"; DROP TABLE settings;--\0after nul \xC3\xA9", 46);
    {
        // The scope closes this store, so what the second one returns has come from the file.
        UserDefault store(path);
        store.setBoolForKey("bool.true", true);
        store.setBoolForKey("bool.false", false);
        store.setIntegerForKey("int.min", INT_MIN);
        store.setIntegerForKey("int.max", INT_MAX);
        store.setFloatForKey("float", 0.7f);
        // The smallest positive float and, further down, 0.1 + 0.2 and minus infinity are compared
        // exactly after reopening. A store that rounded to a few decimal digits would lose them:
        // 0.1 + 0.2 is 0.30000000000000004, not 0.3.
        store.setFloatForKey("float.tiny", std::numeric_limits<float>::denorm_min());
        store.setDoubleForKey("double", 0.1 + 0.2);
        store.setDoubleForKey("double.inf", -std::numeric_limits<double>::infinity());
        store.setStringForKey("text", tricky);
        store.setStringForKey("text.empty", "");
        store.setDataForKey("data", allByteValues());
        store.setDataForKey("data.empty", {});
        store.setIntegerForKey("key with 'quote'", 7);
        ASSERT_TRUE(store.flush());
    }
    UserDefault store(path);
    // Each default here differs from the stored value, so a lookup that missed its key and fell
    // back would fail.
    EXPECT_TRUE(store.getBoolForKey("bool.true", false));
    EXPECT_FALSE(store.getBoolForKey("bool.false", true));
    EXPECT_EQ(store.getIntegerForKey("int.min", 0), INT_MIN);
    EXPECT_EQ(store.getIntegerForKey("int.max", 0), INT_MAX);
    EXPECT_EQ(store.getFloatForKey("float", 0), 0.7f);
    EXPECT_EQ(store.getFloatForKey("float.tiny", 0), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.getDoubleForKey("double", 0), 0.1 + 0.2);
    EXPECT_EQ(store.getDoubleForKey("double.inf", 0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.getStringForKey("text", "x"), tricky);
    EXPECT_EQ(store.getStringForKey("text.empty", "x"), "");
    EXPECT_TRUE(store.hasKey("text.empty")) << "an empty text is a value, not an absent key";
    EXPECT_EQ(store.getDataForKey("data", {}), allByteValues());
    EXPECT_EQ(store.getDataForKey("data.empty", {1}), Bytes{});
    EXPECT_TRUE(store.hasKey("data.empty"));
    EXPECT_EQ(store.getIntegerForKey("key with 'quote'", 0), 7);
}

TEST(UserDefault, AbsentKeysAndOtherTypesGiveTheDefault) {
    TempDir dir;
    UserDefault store(dir.path() + "store.sqlite");
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_TRUE(store.getBoolForKey("missing", true));
    EXPECT_EQ(store.getIntegerForKey("missing", 3), 3);
    EXPECT_EQ(store.getFloatForKey("missing", 0.7f), 0.7f);
    EXPECT_EQ(store.getDoubleForKey("missing", 2.5), 2.5);
    EXPECT_EQ(store.getStringForKey("missing", "0"), "0");
    EXPECT_EQ(store.getDataForKey("missing", {9}), Bytes{9});

    store.setStringForKey("lasttime", "1700000000");
    store.setFloatForKey("volume", 0.5f);
    LogCapture capture;
    // The stored text looks like a number but is not converted: the type must match, else the
    // default comes back. The read is repeated to show that the warning is given once for a key,
    // not once for a read.
    EXPECT_EQ(store.getIntegerForKey("lasttime", 0), 0);
    EXPECT_EQ(store.getIntegerForKey("lasttime", 0), 0);
    // 0.5 is exact in both types, so it is the type, not a loss of precision, that makes this read
    // give 1.0.
    EXPECT_EQ(store.getDoubleForKey("volume", 1.0), 1.0) << "a float is not read as a double";
    EXPECT_EQ(capture.count("\"lasttime\""), 1) << "one line names the mismatched key";
    EXPECT_EQ(capture.count("\"volume\""), 1);
    EXPECT_EQ(store.getStringForKey("lasttime", ""), "1700000000") << "the value is untouched";

    store.setIntegerForKey("lasttime", 5);  // a new type replaces the old one
    EXPECT_EQ(store.getIntegerForKey("lasttime", 0), 5);
    // The integer took the place of the text under the same key, so asking for a string is now the
    // mismatch.
    EXPECT_EQ(store.getStringForKey("lasttime", "d"), "d");
}

TEST(UserDefault, OnlyFlushedChangesSurviveReopening) {
    TempDir dir;
    const std::string path = dir.path() + "store.sqlite";
    {
        UserDefault store(path);
        store.setIntegerForKey("coin", 100);
        store.setIntegerForKey("gone", 1);
        ASSERT_TRUE(store.flush());
        store.setIntegerForKey("coin", 250);  // never flushed
        store.setBoolForKey("rateok", true);  // never flushed
        // The scope ends with changes still pending. The destructor must not flush them: the next
        // store has to see 100, not 250.
        EXPECT_TRUE(store.hasPendingChanges());
    }
    {
        UserDefault store(path);
        EXPECT_EQ(store.getIntegerForKey("coin", 0), 100);
        EXPECT_FALSE(store.hasKey("rateok"));
        // A deletion hides the key in memory at once, but like a set value it needs a flush to
        // reach the file.
        store.deleteValueForKey("gone");
        EXPECT_FALSE(store.hasKey("gone"));
        ASSERT_TRUE(store.flush());
    }
    UserDefault store(path);
    EXPECT_FALSE(store.hasKey("gone")) << "a flushed deletion is persistent";
    EXPECT_EQ(store.getIntegerForKey("coin", 0), 100);
}

TEST(UserDefault, FileIsATypedTableInWriteAheadLogMode) {
    TempDir dir;
    const std::string path = dir.path() + "store.sqlite";
    UserDefault store(path);
    store.setIntegerForKey("toplevel", 12);
    store.setDataForKey("time_rate", {1, 2, 3, 4});
    ASSERT_TRUE(store.flush());

    sqlite3* db = nullptr;
    // A second connection reads while the store is still open. The flushed rows are committed, so
    // it sees them even if they are still in the write-ahead log.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    // typeof gives the storage class SQLite really used, so the test catches a blob or a number
    // stored as text. The order by key makes the rows predictable: "time_rate" sorts before
    // "toplevel".
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, typeof(value) FROM settings ORDER BY key",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        // A space follows each of the three columns, the last one too, hence the trailing space in
        // the expected rows.
        for (int c = 0; c < 3; ++c)
            row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))) + " ";
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"time_rate data blob ", "toplevel int integer "}));
}

TEST(UserDefault, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& path) { writeFile(path, "this is not a database at all\n"); }},
        {"damaged pages",
         [](const std::string& path) {
             std::string bytes = readFile(path);
             // More than three blocks of 4096 bytes must exist, or there would be too little
             // behind the first one to damage.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // The first 4096 bytes, which hold SQLite's file header, stay as they are. The file
             // still looks like a database, and the damage shows only when later pages are read.
             // From there on every seventh byte is overwritten.
             for (size_t i = 4096; i < bytes.size(); i += 7)
                 bytes[i] = char(0xA5);
             writeFile(path, bytes);
         }},
        {"truncated",
         [](const std::string& path) { writeFile(path, readFile(path).substr(0, 4096 + 512)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.path() + "store.sqlite";
        {
            UserDefault store(path);
            // The values alone take 300 * 40 = 12000 bytes and the keys 1690 more, which is past
            // the 3 * 4096 = 12288 bytes the page damage asks for.
            for (int i = 0; i < 300; ++i)
                store.setStringForKey("key" + std::to_string(i), std::string(40, 'a' + i % 26));
            ASSERT_TRUE(store.flush());
        }
        // The store is closed by now and its log folded into the file, so no log is left from
        // which SQLite could put the damaged pages right.
        c.damage(path);
        // Taken before the store opens the path again, to show below that the file was moved with
        // its bytes unchanged.
        const std::string damaged = readFile(path);

        LogCapture capture;
        UserDefault store(path);
        EXPECT_EQ(capture.count("moved aside"), 1) << "one warning tells where the file went";
        std::vector<std::string> aside = movedAsideFiles(path);
        ASSERT_EQ(aside.size(), 1u) << "the damaged file is kept, not wiped";
        EXPECT_EQ(readFile(aside[0]), damaged);
        EXPECT_FALSE(store.hasKey("key1"));
        store.setIntegerForKey("toplevel", 4);
        EXPECT_TRUE(store.flush()) << "the fresh store works";
        UserDefault reopened(path);
        EXPECT_EQ(reopened.getIntegerForKey("toplevel", 1), 4);
    }
}

// A "settings" object that no flush could write to (another tool's table, a view) would keep
// the game in memory for ever, losing every later win: it is set aside as a damaged file is.
TEST(UserDefault, SettingsThatAreNotOurTableAreSetAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        const char* sql;
        const char* reason;
    };
    const Case cases[] = {
        {"other columns",
         "CREATE TABLE settings(name TEXT PRIMARY KEY, val); "
         "INSERT INTO settings VALUES('toplevel', 9);",
         "the settings table has the columns (name, val), not (key, type, value)"},
        {"a view", "CREATE VIEW settings AS SELECT 'toplevel' AS key, 'int' AS type, 9 AS value;",
         "\"settings\" is a view, not the settings table"},
        {"an index of that name", "CREATE TABLE other(x); CREATE INDEX Settings ON other(x);",
         "\"settings\" is an index, not the settings table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.path() + "store.sqlite";
        runSql(path, c.sql);
        const char* kObject =
            "SELECT sql FROM sqlite_master WHERE name = 'settings' COLLATE NOCASE";
        // The object's definition is noted before the store touches the file and compared with the
        // moved file afterwards. NOCASE is needed because SQLite names ignore case: the index is
        // called "Settings" and still stands in the way.
        const std::string object = queryText(path, kObject);
        ASSERT_FALSE(object.empty());

        LogCapture capture;
        {
            UserDefault store(path);
            EXPECT_EQ(capture.count(std::string(c.reason) + "; moved aside to "), 1)
                << "one warning with the reason and where the file went";
            // Two of the cases hold a toplevel of 9. It must not be taken over from a table or
            // view that is not the store's own.
            EXPECT_FALSE(store.hasKey("toplevel"));
            store.setIntegerForKey("toplevel", 4);
            EXPECT_TRUE(store.flush()) << "the fresh store takes the next win";
            // A second change and flush show that the fresh store goes on working after its first
            // write.
            store.setIntegerForKey("coin", 8);
            EXPECT_TRUE(store.flush());
        }
        // The single line is the warning from the start, so neither flush nor any other call added
        // one.
        EXPECT_EQ(capture.lines().size(), 1u);
        std::vector<std::string> aside = movedAsideFiles(path);
        ASSERT_EQ(aside.size(), 1u) << "the other file is kept";
        EXPECT_EQ(queryText(aside[0], kObject), object);
        UserDefault reopened(path);
        EXPECT_EQ(reopened.getIntegerForKey("toplevel", 1), 4);
        EXPECT_EQ(reopened.getIntegerForKey("coin", 0), 8);
    }
}

// A settings table of the right columns whose keys are not unique would gain a row per key at
// every flush (or refuse every flush over a column it requires): it is rebuilt in place,
// keeping each key's last written value, and nothing is set aside.
TEST(UserDefault, SettingsTableWithoutAPrimaryKeyIsRebuiltWithOneRowPerKey) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"no primary key",
         "CREATE TABLE settings(key TEXT, type TEXT, value);"
         "INSERT INTO settings VALUES('toplevel', 'int', 3);"
         "INSERT INTO settings VALUES('coin', 'int', 70);"
         "INSERT INTO settings VALUES('toplevel', 'int', 5);"},
        {"an id as primary key and a required column more",
         "CREATE TABLE settings(id INTEGER PRIMARY KEY, key TEXT, type TEXT, value, "
         "note TEXT NOT NULL);"
         "INSERT INTO settings VALUES(1, 'toplevel', 'int', 3, 'a');"
         "INSERT INTO settings VALUES(2, 'coin', 'int', 70, 'b');"
         "INSERT INTO settings VALUES(3, 'toplevel', 'int', 5, 'c');"
         "INSERT INTO settings VALUES(4, NULL, 'int', 1, 'no key');"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.path() + "store.sqlite";
        runSql(path, c.sql);

        LogCapture capture;
        {
            UserDefault store(path);
            // Both cases end with two rows: the two for toplevel become one, coin keeps its own,
            // and in the second case the row with a NULL key is dropped.
            EXPECT_EQ(capture.count("rebuilt it with 2 row(s)"), 1) << "said once";
            // The rows for toplevel were inserted as 3 and then 5, and the later one counts.
            EXPECT_EQ(store.getIntegerForKey("toplevel", 1), 5) << "the last written value";
            EXPECT_EQ(store.getIntegerForKey("coin", 0), 70);
            // Three flushes of the same key, with 6, 7 and 8. In a table without a unique key each
            // could add a row; the count below must stay at 1.
            for (int level = 6; level <= 8; ++level) {
                store.setIntegerForKey("toplevel", level);
                EXPECT_TRUE(store.flush());
            }
        }
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(movedAsideFiles(path).empty()) << "repaired, not set aside";
        EXPECT_EQ(queryText(path, "SELECT count(*) FROM settings WHERE key = 'toplevel'"), "1");
        // In table_info, pk is 1 for the first column of the primary key, so this names the column
        // the rebuilt table is keyed by.
        EXPECT_EQ(queryText(path, "SELECT name FROM pragma_table_info('settings') WHERE pk = 1"),
                  "key");
        UserDefault reopened(path);
        EXPECT_EQ(reopened.getIntegerForKey("toplevel", 1), 8);
        EXPECT_EQ(reopened.getIntegerForKey("coin", 0), 70);
    }
}

TEST(UserDefault, MissingFolderKeepsValuesInMemoryUntilAFlushSucceeds) {
    TempDir dir;
    const std::string path = dir.path() + "later/store.sqlite";
    // Made before the store, so a warning given at the start counts too: the failed opening and
    // both failed flushes together may log one line.
    LogCapture capture;
    UserDefault store(path);
    store.setIntegerForKey("coin", 30);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(capture.lines().size(), 1u) << "one warning for the whole run of failures";
    EXPECT_EQ(store.getIntegerForKey("coin", 0), 30) << "memory keeps the value";

    // SQLite does not create folders, so the store can open its file only from here on. The same
    // object must then write the value it has held in memory.
    fs::create_directories(dir.path() + "later");
    EXPECT_TRUE(store.flush()) << "the next flush retries and succeeds";
    UserDefault reopened(path);
    EXPECT_EQ(reopened.getIntegerForKey("coin", 0), 30);
}

TEST(UserDefault, FullDiskKeepsChangesForTheNextFlush) {
    TempDir dir;
    const std::string path = dir.path() + "store.sqlite";
    UserDefault store(path);
    store.setIntegerForKey("toplevel", 3);
    ASSERT_TRUE(store.flush());

    store.simulateDiskFull(true);
    store.setIntegerForKey("toplevel", 9);
    // The failing batch mixes a changed key, a large new value and the deletion of a key that was
    // not stored, so a flush that wrote part of it would show in the file.
    store.setDataForKey("big", Bytes(200000, 7));
    store.deleteValueForKey("missing-anyway");
    LogCapture capture;
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(capture.count("cannot write"), 1);
    EXPECT_EQ(store.getIntegerForKey("toplevel", 0), 9);
    {
        // A second store reads the file between the failures: it must still find 3, while the
        // first store answers 9 from memory.
        UserDefault other(path);
        EXPECT_EQ(other.getIntegerForKey("toplevel", 0), 3) << "a failed flush writes nothing";
        EXPECT_FALSE(other.hasKey("big"));
    }

    store.simulateDiskFull(false);
    EXPECT_TRUE(store.flush());
    // Success after a run of failures is logged once as well, so the log shows that the trouble is
    // over.
    EXPECT_EQ(capture.count("written again"), 1);
    UserDefault reopened(path);
    // Both changes made while the disk was full are still pending after two failed flushes and go
    // out with the first one that works.
    EXPECT_EQ(reopened.getIntegerForKey("toplevel", 0), 9);
    EXPECT_EQ(reopened.getDataForKey("big").size(), 200000u);
}

TEST(UserDefault, ReadOnlyFolderKeepsValuesInMemory) {
    TempDir dir;
    const std::string folder = dir.path() + "ro/";
    fs::create_directories(folder);
    WriteLock lock(folder);
    // If the folder cannot be locked, the flush could succeed and the test would say nothing about
    // read-only folders, so it is skipped with the reason.
    if (!lock.locked())
        GTEST_SKIP() << lock.why();
    UserDefault store(folder + "store.sqlite");
    store.setBoolForKey("tutorial", true);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.getBoolForKey("tutorial", false));
}

// A store that exists but cannot be written at start is read, and a later flush writes only
// this run's changes: a value another run stored meanwhile stays.
TEST(UserDefault, StoreThatCannotBeWrittenAtStartIsReadAndLaterGetsOnlyTheChanges) {
    struct Case {
        const char* what;
        bool folder;  // the folder is read-only, else the file
    };
    for (const Case c : {Case{"read-only folder", true}, Case{"read-only file", false}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.path() + "store/";
        const std::string path = folder + "store.sqlite";
        fs::create_directories(folder);
        {
            UserDefault store(path);
            store.setIntegerForKey("toplevel", 10);
            store.setIntegerForKey("coin", 40);
            ASSERT_TRUE(store.flush());
        }
        WriteLock lock(c.folder ? folder : path);
        // The skip returns from the whole test, so when the folder cannot be locked the read-only
        // file is not tried either.
        if (!lock.locked())
            GTEST_SKIP() << lock.why();

        LogCapture capture;
        UserDefault store(path);
        EXPECT_EQ(store.getIntegerForKey("toplevel", 1), 10) << "the stored level is read";
        // This is the one change pending in this store. It also holds coin as 40 from its first
        // read, which must not be written back later.
        store.setIntegerForKey("toplevel", 11);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(capture.count("cannot open the settings store for writing"), 1);
        EXPECT_EQ(capture.lines().size(), 1u) << "one warning for the start and the failed flush";

        lock.unlock();
        {
            // Stands in for another run that stores coin as 99 while the first store still
            // remembers 40.
            UserDefault other(path);
            other.setIntegerForKey("coin", 99);
            ASSERT_TRUE(other.flush());
        }
        EXPECT_TRUE(store.flush()) << "the next flush retries and succeeds";
        // The flush wrote toplevel and brought memory up to date with the file, so the old 40 has
        // given way to 99.
        EXPECT_EQ(store.getIntegerForKey("coin", 0), 99) << "memory follows the file";
        UserDefault reopened(path);
        EXPECT_EQ(reopened.getIntegerForKey("toplevel", 1), 11);
        EXPECT_EQ(reopened.getIntegerForKey("coin", 0), 99) << "an untouched key is not written";
    }
}

TEST(UserDefault, InstanceLivesInTheWritableFolder) {
    TempDir dir;
    // Comes before getInstance, because the store's file is placed in the writable folder.
    FileUtils::getInstance()->setWritablePath(dir.path() + "gemlore");
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store, UserDefault::getInstance());
    store->setIntegerForKey("toplevel", 2);
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(fs::exists(dir.path() + "gemlore/UserDefault.sqlite"));
    UserDefault::destroyInstance();
    // The old instance is gone, so getInstance makes a new one, and the 2 can only come from the
    // file.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("toplevel", 1), 2);
    // Both singletons are destroyed, so that later tests do not inherit this folder or its values.
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
}

TEST(UserDefault, FlushedValuesSurviveAKilledProcess) {
    TempDir dir;
    const std::string path = dir.path() + "store.sqlite";
    // The child is a separate process, so it can be killed with the database open while the test
    // lives on to look at the file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No destructor, no close: the process dies with the database open.
        auto* store = new UserDefault(path);
        store->setIntegerForKey("coin", 500);
        store->flush();
        store->setIntegerForKey("coin", 999);
        store->setBoolForKey("unflushed", true);
        // SIGKILL cannot be caught, so no cleanup code runs. It also keeps the child from going on
        // into the checks below, which are the parent's.
        raise(SIGKILL);
    }
    int status = 0;
    // Waits until the child is dead; before that its flush might not have happened yet. The next
    // check makes sure that it was a signal that ended it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    UserDefault store(path);
    // The flushed 500 may still be only in the log the child left behind, which SQLite reads back
    // on opening. The later 999 was in the child's memory and died with it.
    EXPECT_EQ(store.getIntegerForKey("coin", 0), 500) << "the flushed value survives";
    EXPECT_FALSE(store.hasKey("unflushed"));
}

// Closing the store folds its write-ahead log into the file: a copy of UserDefault.sqlite
// alone (what a player backs up) is a whole save.
TEST(UserDefault, ClosedStoreFileAloneIsAWholeSave) {
    TempDir dir;
    const std::string path = dir.path() + "store.sqlite";
    {
        UserDefault store(path);
        store.setIntegerForKey("toplevel", 37);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(fs::exists(path + "-wal")) << "while open, the changes are in the log";
    }
    // SQLite folds the log into the file and deletes it when the last connection closes, so a log
    // still here would mean that the store was not properly closed.
    EXPECT_FALSE(fs::exists(path + "-wal"));
    const std::string copy = dir.path() + "copy.sqlite";
    // Only the main file is copied, and under another name, so the restored store has no log to
    // draw on.
    fs::copy_file(path, copy);
    UserDefault restored(copy);
    EXPECT_EQ(restored.getIntegerForKey("toplevel", 1), 37);
}
