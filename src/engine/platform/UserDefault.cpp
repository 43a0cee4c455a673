#include "engine/platform/UserDefault.h"

#include <sqlite3.h>

#include <cassert>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kTag = "UserDefault";

std::function<void()>& afterFlushHook() {
    static std::function<void()> hook;
    return hook;
}

// Type names stored in the "type" column, in the order of UserDefault::Value's alternatives.
constexpr const char* kTypeNames[] = {"bool", "int", "float", "double", "string", "data"};

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs one statement without parameters; `firstText` receives the first column of the first
// row when given. Returns the SQLite result code.
int exec(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstText) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstText = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// A "file:" URI naming `path` with immutable=1: SQLite then reads the main file as it is,
// taking no locks and creating no -wal or -shm file.
std::string immutableUri(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    const std::string name = ec ? path : absolute.string();
    std::string uri = name.rfind('/', 0) == 0 ? "file://" : "file:";
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

// How opening the file went: usable, to be set aside (a damaged file or one that is not a
// settings store), or not possible now (the disk or the folder; nothing is moved).
enum class UserDefault::OpenResult { Ok, Corrupt, Unavailable };

UserDefault* UserDefault::_instance = nullptr;

UserDefault* UserDefault::getInstance() {
    if (!_instance)
        _instance = new UserDefault(FileUtils::getInstance()->getWritablePath() + kFileName);
    return _instance;
}

void UserDefault::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

UserDefault::UserDefault(const std::string& path) : _path(path) {
    if (openDatabase())
        return;
    _failing = true;
    std::string readProblem;
    bool walSkipped = false;
    if (readStoredValues(readProblem, walSkipped) && !_values.empty()) {
        logf(LogLevel::Warn, kTag,
             "%s: cannot open the settings store for writing (%s); read its %zu value(s)%s, "
             "running from memory, the next flush writes this run's changes",
             _path.c_str(), _lastError.c_str(), _values.size(),
             walSkipped ? " without its write-ahead log (the last changes may be missing)" : "");
    } else {
        logf(LogLevel::Warn, kTag,
             "%s: cannot open the settings store (%s%s%s); running from memory, the next flush "
             "retries",
             _path.c_str(), _lastError.c_str(),
             readProblem.empty() ? "" : "; reading: ", readProblem.c_str());
    }
}

UserDefault::~UserDefault() {
    closeDatabase();
}

void UserDefault::closeDatabase() {
    if (_db) {
        // Unflushed changes are dropped with the open transaction, if any. The write-ahead
        // log is folded into the main file first, so that the file alone is a whole save
        // (closing the last connection removes the emptied log).
        if (!sqlite3_get_autocommit(_db))
            exec(_db, "ROLLBACK");
        exec(_db, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

// Opens the file for writing, moving it aside once when it is not a healthy database. On
// success memory holds the file's rows with this run's unflushed changes on top: the file is
// the authority for every key this run has not changed (another run may have written it).
bool UserDefault::openDatabase() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenResult result = OpenResult::Ok;
        std::string problem;
        std::map<std::string, Value> rows;
        int rc = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (rc != SQLITE_OK) {
            problem = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
            result = isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unavailable;
        } else if (sqlite3_db_readonly(_db, "main") == 1) {
            // SQLite opens a file it may only read read-only; writing would fail at every flush
            // on this connection, so the next flush opens again instead.
            problem = "the file can only be read";
            result = OpenResult::Unavailable;
        } else {
            sqlite3_extended_result_codes(_db, 1);
            sqlite3_busy_timeout(_db, 2000);
            std::string mode, check;
            if ((rc = exec(_db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK ||
                (rc = exec(_db, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
                (rc = exec(_db, "PRAGMA integrity_check", &check)) != SQLITE_OK) {
                problem = sqlite3_errmsg(_db);
                result = isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unavailable;
            } else if (check != "ok") {
                problem = "integrity check failed (" + check + ")";
                result = OpenResult::Corrupt;
            } else if ((result = checkTable(problem)) != OpenResult::Ok) {
                // Another tool's table (or a view) under our name: no flush could ever write
                // to it, so it is set aside like a damaged file; or the file cannot be read.
            } else if (!prepareSchema() || !loadRows(rows)) {
                problem = sqlite3_errmsg(_db);
                result = isCorruption(sqlite3_extended_errcode(_db)) ? OpenResult::Corrupt
                                                                     : OpenResult::Unavailable;
            } else if (mode != "wal") {
                // A SQLite built without the write-ahead log (the web build's: the browser's
                // file system has no shared memory) always keeps a rollback journal, which
                // is as safe; a SQLite that has it and cannot use it here is worth a warning.
                if (sqlite3_compileoption_used("OMIT_WAL"))
                    logf(LogLevel::Info, kTag,
                         "%s: rollback journal (this SQLite has no "
                         "write-ahead log)",
                         _path.c_str());
                else
                    logf(LogLevel::Warn, kTag,
                         "%s: write-ahead logging unavailable (journal mode %s)", _path.c_str(),
                         mode.c_str());
            }
        }
        if (result == OpenResult::Ok) {
            for (const auto& [key, change] : _pending) {
                if (change)
                    rows[key] = *change;
                else
                    rows.erase(key);
            }
            _values = std::move(rows);
            return true;
        }
        closeDatabase();
        _lastError = problem;
        if (result == OpenResult::Unavailable || attempt > 0)
            return false;
        moveAside(problem);
        // The old file is set aside: everything in memory must reach the fresh one.
        for (const auto& [key, value] : _values)
            _pending[key] = value;
    }
    return false;
}

// Reads the rows of a file that cannot be opened for writing into memory. Without a -wal file
// the main file holds everything, and an immutable open reads it without locks and without
// making any file. With one, a plain read-only open reads the log too (it needs the -shm file to
// exist or to be creatable); when that fails the immutable open reads the main file alone.
// False when nothing was read.
bool UserDefault::readStoredValues(std::string& problem, bool& walSkipped) {
    std::error_code ec;
    if (!fs::is_regular_file(_path, ec))
        return false;
    const bool hasLog = fs::exists(_path + "-wal", ec);
    for (bool immutable : {false, true}) {
        if (!immutable && !hasLog)
            continue;
        const std::string target = immutable ? immutableUri(_path) : _path;
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        std::map<std::string, Value> rows;
        std::string check, tables;
        bool corrupt = false;
        int rc = sqlite3_open_v2(target.c_str(), &_db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(_db, 1);
            if ((rc = exec(_db, "PRAGMA integrity_check", &check)) == SQLITE_OK && check != "ok") {
                problem = "integrity check failed (" + check + ")";
                corrupt = true;
            } else if (rc == SQLITE_OK &&
                       (rc = exec(_db, "SELECT count(*) FROM sqlite_master WHERE name='settings'",
                                  &tables)) == SQLITE_OK &&
                       tables != "0" && !loadRows(rows)) {
                rc = sqlite3_extended_errcode(_db);
                if (rc == SQLITE_OK)
                    rc = SQLITE_ERROR;
            }
        }
        const bool ok = rc == SQLITE_OK && !corrupt;
        if (rc != SQLITE_OK) {
            problem = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
            corrupt = isCorruption(rc);
        }
        closeDatabase();
        if (ok) {
            // Nothing of this run is in memory yet, so the rows are the values.
            _values = std::move(rows);
            walSkipped = immutable && hasLog && fs::file_size(_path + "-wal", ec) > 0 && !ec;
            problem.clear();
            return true;
        }
        if (corrupt)
            return false;  // moved aside by the first open that can write
    }
    return false;
}

// Looks at the "settings" object of a healthy file before anything is read or written:
// absent or of our own form, it is used as it is. A table that has the key, type and value
// columns but not the key as its one primary key (every flush would add a row per key, or
// fail on other columns) is rebuilt in one transaction with one row per key, the last one
// written winning. Anything else (a view, an index, a table of other columns) is Corrupt, so
// that it is set aside; an error that says nothing about the file is Unavailable.
UserDefault::OpenResult UserDefault::checkTable(std::string& problem) {
    std::string kind;
    int rc = exec(_db,
                  "SELECT type FROM sqlite_master WHERE type IN ('table', 'view', 'index') AND "
                  "name = 'settings' COLLATE NOCASE",
                  &kind);
    if (rc != SQLITE_OK) {
        problem = sqlite3_errmsg(_db);
        return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unavailable;
    }
    if (kind.empty())
        return OpenResult::Ok;  // a new store: prepareSchema makes the table
    if (kind != "table") {
        problem = "\"settings\" is " + std::string(kind == "index" ? "an " : "a ") + kind +
                  ", not the settings table";
        return OpenResult::Corrupt;
    }
    sqlite3_stmt* stmt = nullptr;
    if ((rc = sqlite3_prepare_v2(_db, "PRAGMA table_info(settings)", -1, &stmt, nullptr)) !=
        SQLITE_OK) {
        // A virtual table whose module this SQLite lacks cannot even be described.
        problem = std::string("the settings table cannot be read (") + sqlite3_errmsg(_db) + ")";
        return (rc & 0xff) == SQLITE_ERROR || isCorruption(rc) ? OpenResult::Corrupt
                                                               : OpenResult::Unavailable;
    }
    std::set<std::string> columns;
    std::string names;
    int keyColumns = 0;  // columns of the primary key
    bool keyIsThePrimaryKey = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        std::string name = text ? text : "";
        names += (names.empty() ? "" : ", ") + name;
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        columns.insert(name);
        const int pk = sqlite3_column_int(stmt, 5);
        keyColumns += pk > 0 ? 1 : 0;
        keyIsThePrimaryKey = keyIsThePrimaryKey || (name == "key" && pk == 1);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(_db);
        return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unavailable;
    }
    if (!columns.count("key") || !columns.count("type") || !columns.count("value")) {
        problem = "the settings table has the columns (" + names + "), not (key, type, value)";
        return OpenResult::Corrupt;
    }
    if (columns.size() == 3 && keyIsThePrimaryKey && keyColumns == 1)
        return OpenResult::Ok;
    return rebuildTable(problem);
}

// Rebuilds a settings table of the right columns in our form (see checkTable); rows are
// taken in the order they were written, so the last value of a key is the one kept. A
// rebuild that fails leaves the file as it was, and it is set aside instead.
UserDefault::OpenResult UserDefault::rebuildTable(std::string& problem) {
    std::string rowsBefore, rowsAfter;
    bool ok = exec(_db, "BEGIN IMMEDIATE") == SQLITE_OK &&
              exec(_db, "SELECT count(*) FROM settings", &rowsBefore) == SQLITE_OK &&
              exec(_db, "DROP TABLE IF EXISTS settings_rebuilt") == SQLITE_OK &&
              exec(_db,
                   "CREATE TABLE settings_rebuilt("
                   "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)") == SQLITE_OK;
    if (ok) {
        // A table without a rowid has no order of writing: its rows are taken as they come.
        const char* copy =
            "INSERT OR REPLACE INTO settings_rebuilt(key, type, value) SELECT key, type, value "
            "FROM settings WHERE key IS NOT NULL AND type IS NOT NULL";
        const std::string inOrder = std::string(copy) + " ORDER BY rowid";
        ok = exec(_db, inOrder.c_str()) == SQLITE_OK || exec(_db, copy) == SQLITE_OK;
    }
    ok = ok && exec(_db, "DROP TABLE settings") == SQLITE_OK &&
         exec(_db, "ALTER TABLE settings_rebuilt RENAME TO settings") == SQLITE_OK &&
         exec(_db, "SELECT count(*) FROM settings", &rowsAfter) == SQLITE_OK &&
         exec(_db, "COMMIT") == SQLITE_OK;
    if (!ok) {
        const int rc = sqlite3_extended_errcode(_db);
        const std::string reason = sqlite3_errmsg(_db);
        if (!sqlite3_get_autocommit(_db))
            exec(_db, "ROLLBACK");
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_READONLY ||
            (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR) {
            problem = reason;
            return OpenResult::Unavailable;  // the disk, not the file: try again later
        }
        problem =
            "the settings table is not in the store's form and cannot be rebuilt (" + reason + ")";
        return OpenResult::Corrupt;
    }
    logf(LogLevel::Warn, kTag,
         "%s: the settings table did not keep one row per key; rebuilt it with %s row(s) "
         "from %s, the last one written of each key",
         _path.c_str(), rowsAfter.c_str(), rowsBefore.c_str());
    return OpenResult::Ok;
}

bool UserDefault::prepareSchema() {
    return exec(_db,
                "CREATE TABLE IF NOT EXISTS settings("
                "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)") == SQLITE_OK;
}

bool UserDefault::loadRows(std::map<std::string, Value>& rows) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, type, value FROM settings", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(keyText ? keyText : "", size_t(sqlite3_column_bytes(stmt, 0)));
        const char* typeText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        std::string type = typeText ? typeText : "";
        int column = sqlite3_column_type(stmt, 2);
        std::optional<Value> value;
        if (type == "bool" && column == SQLITE_INTEGER) {
            value = sqlite3_column_int64(stmt, 2) != 0;
        } else if (type == "int" && column == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                value = std::int32_t(v);
        } else if (type == "float" && column == SQLITE_FLOAT) {
            value = float(sqlite3_column_double(stmt, 2));
        } else if (type == "double" && column == SQLITE_FLOAT) {
            value = sqlite3_column_double(stmt, 2);
        } else if (type == "string" && column == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            value = std::string(text ? text : "", size_t(sqlite3_column_bytes(stmt, 2)));
        } else if (type == "data" && column == SQLITE_BLOB) {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 2));
            int n = sqlite3_column_bytes(stmt, 2);
            value =
                bytes ? std::vector<std::uint8_t>(bytes, bytes + n) : std::vector<std::uint8_t>();
        }
        if (!value) {
            logf(LogLevel::Warn, kTag, "%s: key \"%s\" has an unreadable %s value; ignored",
                 _path.c_str(), key.c_str(), type.c_str());
            continue;
        }
        rows[key] = std::move(*value);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

void UserDefault::moveAside(const std::string& reason) {
    std::string target = _path + ".corrupt-" + timeStamp();
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n)
        target = _path + ".corrupt-" + timeStamp() + "-" + std::to_string(n);
    fs::rename(_path, target, ec);
    if (ec) {
        logf(LogLevel::Warn, kTag, "%s: %s; cannot move it aside (%s)", _path.c_str(),
             reason.c_str(), ec.message().c_str());
        return;  // the next open fails again and the store runs from memory
    }
    // A write-ahead log belongs to the old file; a fresh file must not replay it.
    std::error_code ignored;
    if (fs::exists(_path + "-wal", ignored))
        fs::rename(_path + "-wal", target + "-wal", ignored);
    fs::remove(_path + "-shm", ignored);
    logf(LogLevel::Warn, kTag, "%s: %s; moved aside to %s and started a fresh settings store",
         _path.c_str(), reason.c_str(), target.c_str());
}

template <typename T>
const T* UserDefault::find(const std::string& key, const char* wanted) {
    auto it = _values.find(key);
    if (it == _values.end())
        return nullptr;
    if (const T* v = std::get_if<T>(&it->second))
        return v;
    if (_mismatchLogged.insert(key).second) {
        logf(LogLevel::Warn, kTag, "key \"%s\" holds a %s value, not a %s; using the default",
             key.c_str(), kTypeNames[it->second.index()], wanted);
    }
    return nullptr;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const bool* v = find<bool>(key, "bool");
    return v ? *v : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const std::int32_t* v = find<std::int32_t>(key, "int");
    return v ? *v : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const float* v = find<float>(key, "float");
    return v ? *v : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const double* v = find<double>(key, "double");
    return v ? *v : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const std::string* v = find<std::string>(key, "string");
    return v ? *v : defaultValue;
}

std::vector<std::uint8_t> UserDefault::getDataForKey(
    const std::string& key, const std::vector<std::uint8_t>& defaultValue) {
    const auto* v = find<std::vector<std::uint8_t>>(key, "data");
    return v ? *v : defaultValue;
}

void UserDefault::set(const std::string& key, Value value) {
    _mismatchLogged.erase(key);
    _pending[key] = value;
    _values[key] = std::move(value);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, std::int32_t(value));
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, value);
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, value);
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}
void UserDefault::setDataForKey(const std::string& key, const std::vector<std::uint8_t>& value) {
    set(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    if (_values.erase(key) == 0 && !_pending.count(key))
        return;
    _mismatchLogged.erase(key);
    _pending[key] = std::nullopt;
}

bool UserDefault::hasKey(const std::string& key) const {
    return _values.count(key) > 0;
}

bool UserDefault::flush() {
    if (_pending.empty())
        return true;
    bool ok = (_db || openDatabase()) && writePending();
    if (!ok) {
        if (!_failing) {
            logf(LogLevel::Warn, kTag,
                 "%s: cannot write the settings store (%s); keeping %zu change(s) in memory, "
                 "the next flush retries",
                 _path.c_str(), _lastError.c_str(), _pending.size());
        }
        _failing = true;
        return false;
    }
    if (_failing)
        logf(LogLevel::Info, kTag, "%s: settings store written again", _path.c_str());
    _failing = false;
    _pending.clear();
    ++_completedFlushes;
    if (afterFlushHook())
        afterFlushHook()();
    return true;
}

void UserDefault::setAfterFlush(std::function<void()> hook) {
    afterFlushHook() = std::move(hook);
}

bool UserDefault::writePending() {
    assert(_db && "writePending needs an open database");
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool ok = exec(_db, "BEGIN IMMEDIATE") == SQLITE_OK &&
              sqlite3_prepare_v2(_db,
                                 "INSERT OR REPLACE INTO settings(key, type, value) "
                                 "VALUES(?1, ?2, ?3)",
                                 -1, &upsert, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(_db, "DELETE FROM settings WHERE key = ?1", -1, &remove,
                                 nullptr) == SQLITE_OK;
    for (auto it = _pending.begin(); ok && it != _pending.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* stmt = it->second ? upsert : remove;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (it->second) {
            const Value& value = *it->second;
            sqlite3_bind_text(stmt, 2, kTypeNames[value.index()], -1, SQLITE_STATIC);
            if (const bool* b = std::get_if<bool>(&value)) {
                sqlite3_bind_int(stmt, 3, *b ? 1 : 0);
            } else if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) {
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                sqlite3_bind_double(stmt, 3, *f);
            } else if (const double* d = std::get_if<double>(&value)) {
                sqlite3_bind_double(stmt, 3, *d);
            } else if (const std::string* s = std::get_if<std::string>(&value)) {
                sqlite3_bind_text64(stmt, 3, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                const auto& bytes = std::get<std::vector<std::uint8_t>>(value);
                if (bytes.empty())
                    sqlite3_bind_zeroblob(stmt, 3, 0);  // an empty blob, not NULL
                else
                    sqlite3_bind_blob64(stmt, 3, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (ok)
        ok = exec(_db, "COMMIT") == SQLITE_OK;
    if (!ok) {
        _lastError = sqlite3_errmsg(_db);
        int rc = sqlite3_extended_errcode(_db);
        if (!sqlite3_get_autocommit(_db))
            exec(_db, "ROLLBACK");
        if ((rc & 0xff) == SQLITE_READONLY) {
            // This connection will not write again (the file or its disk became read-only):
            // the next flush opens the file afresh.
            closeDatabase();
        } else if (isCorruption(rc)) {
            // The file went bad under us: move it aside now; the retry writes everything.
            closeDatabase();
            moveAside(_lastError);
            for (const auto& [key, value] : _values)
                _pending[key] = value;
        }
    }
    return ok;
}

void UserDefault::simulateDiskFull(bool full) {
    if (!_db)
        return;
    if (full) {
        std::string pages;
        exec(_db, "PRAGMA page_count", &pages);
        std::string sql = "PRAGMA max_page_count=" + pages;
        exec(_db, sql.c_str());
    } else {
        exec(_db, "PRAGMA max_page_count=4294967294");
    }
}

}  // namespace engine
