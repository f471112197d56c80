// The persistent key-value settings store: one SQLite row per key behind a write-through cache.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace settings_detail {
/// Why an open attempt failed: a damaged or foreign file is moved aside and replaced, anything
/// else (no permission, no space, a directory in the way) leaves the file alone.
/// NeedsRecovery: a read-only look found a journal to roll back, which only a writer may do.
enum class OpenFailure { None, Damaged, Unusable, NeedsRecovery };
}  // namespace settings_detail

/// What an entry holds; a getter of the other kind reads the default, as on the phone.
enum class SettingKind : int32_t { String = 0, Int = 1 };

/// "string" or "int".
const char* settingKindName(SettingKind kind);

/// One entry as the trace lists it.
struct SettingEntry {
    std::string key;
    SettingKind kind = SettingKind::String;
    std::string text;  // the value of a string entry
    int64_t num = 0;   // the value of an int entry
    /// The value as text: the string itself, or the integer in decimal.
    std::string value() const;
};

/// Persistent string and integer entries (the file `settings.db` in the game's data directory).
///
/// Every write is committed (WAL, synchronous=NORMAL) before it returns, so it survives a crash
/// or kill of the game. Reads are served from a cache filled at open and updated by every write
/// through this object, so reading runs no SQL at all.
///
/// Two stores (two processes, or two objects) may share one file: SQLite serialises their writes
/// (each waits up to two seconds for the other), the file stays valid and every write lands. Each
/// store's cache only knows its own writes and what the file held when it was opened or last
/// reloaded: a write by one is not seen by the other's reads until reload(). A value that others
/// add to (the balance) is written with setStringIfUnchanged(), which re-reads it when another
/// store changed it first.
///
/// Writes made while a Batch lives are committed together when the outermost Batch ends, or none
/// is. A write that cannot be committed (a full disk, a file-size limit, media that went
/// read-only) is never dropped: the store first makes room it owns (a checkpoint that truncates
/// its write-ahead log) and tries again; when that fails too, the value stays in the cache and in
/// a list of unsaved entries, the save listener hears that saving fails, and every later write
/// tries to commit all that is held, until one succeeds and the listener hears that again.
///
/// Opening never fails and never throws or blocks: a file that is not a database, fails its
/// integrity check, has an entries table of another layout or other tables and none of ours is
/// moved aside unchanged (with its journals) to `settings.db.corrupt-<unix time>` and a fresh one
/// is made; a file that can be read but not written is read and nothing is saved; anything at the
/// path that is not a regular file (a FIFO, a directory, a device) is left alone. When no file can
/// be used the store keeps its entries in memory only. Each of these logs one line. Directories
/// it creates are 0700 and a file it creates is 0600, whatever the umask.
class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.db";

    /// Opens (creating the directory and the file as needed) DIR/settings.db. The app passes
    /// --data-dir or the platform's default data directory; an empty DIR (the platform has none)
    /// gives a store in memory.
    static std::unique_ptr<SettingsStore> open(const std::string& dir);

    /// A store that keeps its entries in memory only (tests, and the fallback of open()).
    static std::unique_ptr<SettingsStore> inMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// True when an entry of either kind exists for key.
    bool has(std::string_view key) const;
    /// The kind of the entry for key, or nullopt when there is none.
    std::optional<SettingKind> kindOf(std::string_view key) const;
    /// True when key holds a string entry.
    bool isString(std::string_view key) const { return kindOf(key) == SettingKind::String; }
    /// True when key holds an int entry.
    bool isInt(std::string_view key) const { return kindOf(key) == SettingKind::Int; }

    /// The string entry for key, or def when key is absent or holds an int.
    std::string getString(std::string_view key, std::string_view def = {}) const;
    /// The string entry for key without copying it (valid until the next write to that key),
    /// or nullopt when key is absent or holds an int.
    std::optional<std::string_view> peekString(std::string_view key) const;
    /// The int entry for key, or def when key is absent or holds a string.
    int64_t getInt(std::string_view key, int64_t def = 0) const;

    /// Stores a string entry for key (replacing an entry of either kind) and commits it.
    void setString(std::string_view key, std::string_view value);
    /// Stores an int entry for key (replacing an entry of either kind) and commits it.
    void setInt(std::string_view key, int64_t value);
    /// Deletes the entry for key, if any, and commits it.
    void remove(std::string_view key);

    /// Groups writes into one transaction: committed together when the outermost Batch ends, or
    /// none. Begun on the file at once, so a value read inside it through setStringIfUnchanged()
    /// cannot change under it.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& store_;
    };

    /// Stores a string entry for key like setString(), but only when the file still holds what
    /// this store last read or wrote for key; otherwise reads key afresh from the file and returns
    /// false, for the caller to work out the value again. True when written (or held unsaved).
    bool setStringIfUnchanged(std::string_view key, std::string_view value);

    /// False while changes are held in memory because the file cannot take them; a store in
    /// memory by choice (inMemory()) counts as saving.
    bool saving() const { return !failing_; }
    /// Why saving fails, while it does.
    const std::string& saveFailure() const { return failureWhy_; }
    /// Entries changed in memory and not yet on disk.
    size_t unsavedCount() const { return unsaved_.size(); }
    /// True while saving fails for want of room (a full disk, a file-size limit, a quota).
    bool diskFull() const { return diskFull_; }
    /// Called with false when a change cannot be saved after saving worked (diskFull: for want of
    /// room), and with true when everything held has been saved again. A store that could not
    /// open its file for writing calls it at its first change.
    using SaveListener = std::function<void(bool saving, bool diskFull)>;
    void setSaveListener(SaveListener listener) { listener_ = std::move(listener); }

    /// Every entry, sorted by key.
    std::vector<SettingEntry> entries() const;

    /// Re-reads every entry from the file, picking up other stores' writes (no-op in memory);
    /// changes held unsaved stay as they are.
    void reload();

    /// Number of SQL statements SQLite has run for this store since it was opened (counted by
    /// SQLite's statement trace): none for a read, one for each write or remove.
    uint64_t sqlStatementCount() const { return sqlStatements_; }
    /// False when the entries live in memory only.
    bool isPersistent() const { return db_ != nullptr; }
    /// True when the entries were read from a file that cannot be written: nothing is saved.
    bool isReadOnly() const { return readOnly_; }
    /// The database file, or ":memory:".
    const std::string& path() const { return path_; }

private:
    struct Value {
        SettingKind kind = SettingKind::String;
        std::string text;
        int64_t num = 0;
    };
    struct Db;

    SettingsStore();
    static std::unique_ptr<SettingsStore> openIn(const std::string& dir);
    settings_detail::OpenFailure attachReadWrite(std::string& reason, bool checkFirst);
    void write(std::string_view key, SettingKind kind, std::string_view text, int64_t num);
    void keep(std::string_view key, const Value* v);
    int stepWrite(std::string_view key, const Value* v, bool ifUnchanged, const Value* expected);
    bool runSql(const char* sql);
    int commitHeld(int& err);
    void flush();
    void setFailing(bool failing, const std::string& why, bool full);
    static std::unique_ptr<SettingsStore> memoryOnly(const std::string& why);
    std::optional<Value> readFromFile(std::string_view key, bool& ok);

    std::map<std::string, Value, std::less<>> cache_;
    // Changes not yet on disk: a value, or nullopt for a removal.
    std::map<std::string, std::optional<Value>, std::less<>> unsaved_;
    int batchDepth_ = 0;
    bool batchOpen_ = false;  // the outermost Batch's transaction began on the file
    bool failing_ = false;
    bool diskFull_ = false;
    bool unsavable_ = false;  // opened without a file it can write
    bool unsavableFull_ = false;  // for want of room
    std::string unsavableWhy_;
    std::string failureWhy_;
    SaveListener listener_;
    std::unique_ptr<Db> db_;
    std::string path_ = ":memory:";
    uint64_t sqlStatements_ = 0;
    bool readOnly_ = false;
};

}  // namespace eng
