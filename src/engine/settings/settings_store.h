// The persistent key-value settings store: one SQLite row per key behind a write-through cache.
#pragma once

#include <cstdint>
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
/// reloaded: a write by one is not seen by the other's reads until reload().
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

    /// Every entry, sorted by key.
    std::vector<SettingEntry> entries() const;

    /// Re-reads every entry from the file, picking up other stores' writes (no-op in memory).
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

    std::map<std::string, Value, std::less<>> cache_;
    std::unique_ptr<Db> db_;
    std::string path_ = ":memory:";
    uint64_t sqlStatements_ = 0;
    bool readOnly_ = false;
};

}  // namespace eng
