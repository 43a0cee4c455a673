// UserDefault: the settings store, a persistent map from text keys to typed values.
//
// Values are bool, 32-bit int, float, double, text or binary data, each stored with its type
// in one SQLite table ("settings": key, type, value) in the file "UserDefault.sqlite" of the
// writable folder. The values in memory are the authority while the game runs: a set changes
// memory at once and is held until flush(), which writes every held change in one
// transaction. A change that was never flushed is gone after a restart (the destructor does not
// flush), so "this operation flushes" in game code means exactly that.
//
// Faults never crash and never wipe silently: a file that is not a database, fails its
// integrity check or holds a "settings" no flush can write (a view, a table of other columns)
// is renamed aside with a time stamp and a fresh store is started; a settings table whose keys
// are not unique is rebuilt with one row per key, the last written winning; a disk that
// refuses a flush (read-only, missing folder, full) gives one warning, memory keeps every
// value, and the next flush retries. A file that cannot be opened for writing at start is read
// without writing (read-only with its write-ahead log, or immutable), so the stored values are
// in memory all the same. A flush writes only the keys changed since the last successful
// flush; when it has to open the file again, the file's values replace memory for every key
// this run has not changed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

class UserDefault {
public:
    // The process's store in FileUtils' writable folder, opened on first use.
    static UserDefault* getInstance();
    // Closes the process's store without flushing (its write-ahead log folded into the
    // file, which is then a whole save on its own); the next getInstance() reopens it.
    static void destroyInstance();
    // The file name of the process's store inside the writable folder.
    static constexpr const char* kFileName = "UserDefault.sqlite";

    // A store on an explicit file (tests, tools). The folder is not created.
    explicit UserDefault(const std::string& path);
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // Getters return `defaultValue` when the key is absent or holds another type (the latter
    // logs one line naming the key).
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    std::vector<std::uint8_t> getDataForKey(const std::string& key,
                                            const std::vector<std::uint8_t>& defaultValue = {});

    // Setters replace the key's value and type in memory; flush() makes it persistent.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void setDataForKey(const std::string& key, const std::vector<std::uint8_t>& value);

    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key) const;

    // Writes every held change (and only those) in one transaction. True when everything is on
    // disk; false (with one warning per run of failures) when the disk refused, the changes stay
    // held.
    bool flush();

    // Runs after every flush that wrote changes, for every store (empty: nothing). The web
    // build saves the browser's file system there, so a flush is durable there too.
    static void setAfterFlush(std::function<void()> hook);

    // True when changes are waiting for a flush.
    bool hasPendingChanges() const { return !_pending.empty(); }
    // Flushes that wrote changes to the disk since the store was made.
    long completedFlushes() const { return _completedFlushes; }
    const std::string& path() const { return _path; }
    // Tests: make the database refuse to grow, as a full disk would (true), or lift it.
    void simulateDiskFull(bool full);

private:
    using Value =
        std::variant<bool, std::int32_t, float, double, std::string, std::vector<std::uint8_t>>;

    bool openDatabase();
    enum class OpenResult;
    OpenResult checkTable(std::string& problem);
    OpenResult rebuildTable(std::string& problem);
    bool prepareSchema();
    bool readStoredValues(std::string& problem, bool& walSkipped);
    bool loadRows(std::map<std::string, Value>& rows);
    void closeDatabase();
    void moveAside(const std::string& reason);
    bool writePending();
    void set(const std::string& key, Value value);
    template <typename T>
    const T* find(const std::string& key, const char* wanted);

    std::string _path;
    sqlite3* _db = nullptr;
    std::map<std::string, Value> _values;
    // Changes since the last successful flush: a value to write, or nullopt for a deletion.
    std::map<std::string, std::optional<Value>> _pending;
    std::set<std::string> _mismatchLogged;
    bool _failing = false;  // the last flush failed; warned already
    std::string _lastError;
    long _completedFlushes = 0;

    static UserDefault* _instance;
};

}  // namespace engine
