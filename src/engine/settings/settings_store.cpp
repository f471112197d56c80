#include "engine/settings/settings_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace eng {

const char* settingKindName(SettingKind kind) { return kind == SettingKind::Int ? "int" : "string"; }

std::string SettingEntry::value() const { return kind == SettingKind::Int ? std::to_string(num) : text; }

struct SettingsStore::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* selectAll = nullptr;

    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(selectAll);
        sqlite3_close_v2(handle);
    }
};

namespace {

constexpr int kBusyTimeoutMs = 2000;

SettingsStore* g_active = nullptr;
std::unique_ptr<SettingsStore> g_fallback;

// Why an open attempt failed: a damaged file is moved aside and replaced, anything else
// (no permission, no space, a directory in the way) leaves the file alone.
enum class OpenFailure { None, Damaged, Unusable };

OpenFailure classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenFailure::Damaged : OpenFailure::Unusable;
}

// sqlite3_bind_text takes a null pointer as SQL NULL; an empty view must still bind "".
const char* textData(std::string_view s) { return s.data() ? s.data() : ""; }

struct Opener {
    Opener(sqlite3* const& h, uint64_t& count) : handle(h), statements(count) {}

    sqlite3* const& handle;
    uint64_t& statements;
    OpenFailure failure = OpenFailure::None;
    std::string reason;

    bool fail(int rc, std::string why) {
        failure = classify(rc);
        reason = std::move(why) + ": " + sqlite3_errmsg(handle);
        return false;
    }

    // Runs one statement to completion, handing each row to onRow.
    template <class F>
    bool exec(const char* sql, F&& onRow) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(handle, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sql);
        ++statements;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) onRow(st);
        if (rc != SQLITE_DONE) {
            fail(rc, sql);
            sqlite3_finalize(st);
            return false;
        }
        sqlite3_finalize(st);
        return true;
    }
    bool exec(const char* sql) {
        return exec(sql, [](sqlite3_stmt*) {});
    }

    bool prepare(const char* sql, sqlite3_stmt** out) {
        const int rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
        return rc == SQLITE_OK || fail(rc, sql);
    }
};

// The one table layout this store reads and writes: anything else is not ours to patch.
bool tableIsOurs(Opener& op) {
    std::set<std::string> columns;
    bool keyIsSoleKey = true;
    bool ok = op.exec("PRAGMA table_info(entries)", [&](sqlite3_stmt* st) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string col = name ? name : "";
        const bool pk = sqlite3_column_int(st, 5) != 0;
        if (pk != (col == "key")) keyIsSoleKey = false;
        columns.insert(col);
    });
    if (!ok) return false;
    if (columns != std::set<std::string>{"key", "kind", "text", "num"} || !keyIsSoleKey) {
        op.failure = OpenFailure::Damaged;
        op.reason = "its entries table has an unexpected layout";
        return false;
    }
    return true;
}

// False only for a non-empty file whose first bytes are not SQLite's header; a missing or empty
// file becomes a fresh database.
bool startsLikeDatabase(const std::string& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;
    char head[sizeof kMagic] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return std::memcmp(head, kMagic, n) == 0;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    if (g_active == this) g_active = nullptr;
}

std::string SettingsStore::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative paths in XDG variables are invalid by the base-directory rules and are ignored.
    if (xdg && *xdg == '/') return (fs::path(xdg) / "quaffora").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".local" / "share" / "quaffora").string();
    return (fs::current_path() / "quaffora-data").string();
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dir) {
    auto memoryOnly = [](const std::string& why) {
        logLine("settings: " + why + "; settings are kept in memory only and will not be saved");
        return inMemory();
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && !fs::is_directory(dir)) return memoryOnly("cannot create the data directory \"" + dir + "\" (" + ec.message() + ")");

    const std::string path = (fs::path(dir) / kFileName).string();
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->path_ = path;

    // Returns the failure of one attempt to open path and fill the cache.
    auto attempt = [&store, &path](std::string& reason) {
        store->cache_.clear();
        // SQLite would delete the journal of a file it cannot read before we could keep it, so
        // a file that does not even start like a database is caught before SQLite sees it.
        if (!startsLikeDatabase(path)) {
            reason = "it is not an SQLite database";
            return OpenFailure::Damaged;
        }
        store->db_ = std::make_unique<Db>();
        Opener op(store->db_->handle, store->sqlStatements_);
        const int rc = sqlite3_open_v2(path.c_str(), &store->db_->handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        bool ok = rc == SQLITE_OK || op.fail(rc, "open");
        if (ok) {
            sqlite3_extended_result_codes(store->db_->handle, 1);
            sqlite3_busy_timeout(store->db_->handle, kBusyTimeoutMs);
        }
        // A file that is not a database opens fine; the first statement is what finds out. The
        // check comes before anything that writes, so a damaged file is moved aside untouched.
        std::string integrity;
        ok = ok && op.exec("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
            const auto* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (integrity.empty()) integrity = r ? r : "";
        });
        if (ok && integrity != "ok") {
            op.failure = OpenFailure::Damaged;
            op.reason = "it fails the integrity check (" + integrity + ")";
            ok = false;
        }
        std::string mode;
        ok = ok && op.exec("PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) {
            const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            mode = m ? m : "";
        });
        ok = ok && op.exec("PRAGMA synchronous=NORMAL");
        ok = ok && op.exec("CREATE TABLE IF NOT EXISTS entries("
                           "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER)");
        ok = ok && tableIsOurs(op);
        ok = ok && op.prepare("INSERT OR REPLACE INTO entries(key, kind, text, num) VALUES(?1, ?2, ?3, ?4)",
                              &store->db_->upsert);
        ok = ok && op.prepare("DELETE FROM entries WHERE key = ?1", &store->db_->erase);
        ok = ok && op.prepare("SELECT key, kind, text, num FROM entries", &store->db_->selectAll);
        if (ok) {
            store->reload();
            if (mode != "wal")
                logLine("settings: \"" + path + "\" could not switch to write-ahead logging (journal mode \"" + mode +
                        "\"); writes are slower but still safe");
            return OpenFailure::None;
        }
        store->db_.reset();
        reason = op.reason;
        return op.failure;
    };

    std::string reason;
    OpenFailure failure = attempt(reason);
    if (failure == OpenFailure::None) return store;
    if (failure == OpenFailure::Unusable)
        return memoryOnly("cannot use \"" + path + "\" (" + reason + ")");

    // Keep the damaged file (and its journal) for inspection rather than deleting what the
    // player had; a fresh database takes its place.
    const std::string stem = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = stem;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = stem + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) return memoryOnly("\"" + path + "\" is damaged (" + reason + ") and cannot be moved aside (" + ec.message() + ")");
    for (const char* suffix : {"-wal", "-shm"}) {
        // A journal left behind would be replayed into the fresh file: it goes with the database
        // or it goes away.
        const std::string from = path + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, aside + suffix, ec);
        if (ec) fs::remove(from, ec);
        if (ec) return memoryOnly("cannot move \"" + from + "\" aside (" + ec.message() + ")");
    }
    logLine("settings: \"" + path + "\" is damaged (" + reason + "); moved it to \"" + aside +
            "\" and started a fresh settings database");

    failure = attempt(reason);
    if (failure == OpenFailure::None) return store;
    return memoryOnly("cannot create a fresh \"" + path + "\" (" + reason + ")");
}

void SettingsStore::reload() {
    if (!db_) return;
    sqlite3_stmt* st = db_->selectAll;
    std::map<std::string, Value, std::less<>> loaded;
    ++sqlStatements_;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!key) continue;
        const std::string k(key, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        const int64_t kind = sqlite3_column_int64(st, 1);
        Value v;
        if (kind == static_cast<int64_t>(SettingKind::String)) {
            v.kind = SettingKind::String;
            if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))
                v.text.assign(t, static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        } else if (kind == static_cast<int64_t>(SettingKind::Int)) {
            v.kind = SettingKind::Int;
            v.num = sqlite3_column_int64(st, 3);
        } else {
            logLine("settings: ignoring the entry \"" + k + "\" of unknown kind " + std::to_string(kind));
            continue;
        }
        loaded.insert_or_assign(k, std::move(v));
    }
    if (rc != SQLITE_DONE) {
        logLine(std::string("settings: could not read \"") + path_ + "\": " + sqlite3_errmsg(db_->handle) +
                "; keeping the entries read so far");
        sqlite3_reset(st);
        return;
    }
    sqlite3_reset(st);
    cache_ = std::move(loaded);
}

bool SettingsStore::has(std::string_view key) const { return cache_.find(key) != cache_.end(); }

std::optional<SettingKind> SettingsStore::kindOf(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second.kind;
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    const auto v = peekString(key);
    return std::string(v ? *v : def);
}

std::optional<std::string_view> SettingsStore::peekString(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end() || it->second.kind != SettingKind::String) return std::nullopt;
    return std::string_view(it->second.text);
}

int64_t SettingsStore::getInt(std::string_view key, int64_t def) const {
    const auto it = cache_.find(key);
    if (it == cache_.end() || it->second.kind != SettingKind::Int) return def;
    return it->second.num;
}

void SettingsStore::setString(std::string_view key, std::string_view value) { write(key, SettingKind::String, value, 0); }

void SettingsStore::setInt(std::string_view key, int64_t value) { write(key, SettingKind::Int, {}, value); }

void SettingsStore::write(std::string_view key, SettingKind kind, std::string_view text, int64_t num) {
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(std::string(key), Value{}).first;
    // Assigning into the existing string reuses its buffer: a steady stream of balance writes
    // does not allocate.
    it->second.kind = kind;
    it->second.text.assign(text);
    it->second.num = num;
    if (!db_) return;

    sqlite3_stmt* st = db_->upsert;
    sqlite3_bind_text(st, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(kind));
    if (kind == SettingKind::String) {
        sqlite3_bind_text(st, 3, textData(text), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_bind_null(st, 4);
    } else {
        sqlite3_bind_null(st, 3);
        sqlite3_bind_int64(st, 4, num);
    }
    ++sqlStatements_;
    const int rc = sqlite3_step(st);
    // The cache keeps the new value either way, so this run stays consistent; the line says what
    // did not reach the disk.
    if (rc != SQLITE_DONE)
        logLine("settings: could not save \"" + std::string(key) + "\" to \"" + path_ + "\": " + sqlite3_errmsg(db_->handle));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void SettingsStore::remove(std::string_view key) {
    const auto it = cache_.find(key);
    if (it != cache_.end()) cache_.erase(it);
    if (!db_) return;
    sqlite3_stmt* st = db_->erase;
    sqlite3_bind_text(st, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    ++sqlStatements_;
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        logLine("settings: could not remove \"" + std::string(key) + "\" from \"" + path_ + "\": " +
                sqlite3_errmsg(db_->handle));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

std::vector<SettingEntry> SettingsStore::entries() const {
    std::vector<SettingEntry> out;
    out.reserve(cache_.size());
    for (const auto& [key, v] : cache_) out.push_back(SettingEntry{key, v.kind, v.text, v.num});
    return out;
}

SettingsStore& settings() {
    if (g_active) return *g_active;
    if (!g_fallback) g_fallback = SettingsStore::inMemory();
    return *g_fallback;
}

void setActiveSettings(SettingsStore* store) {
    g_active = store;
    if (!store) g_fallback.reset();
}

}  // namespace eng
