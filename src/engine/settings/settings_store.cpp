#include "engine/settings/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace eng {

const char* settingKindName(SettingKind kind) { return kind == SettingKind::Int ? "int" : "string"; }

std::string SettingEntry::value() const { return kind == SettingKind::Int ? std::to_string(num) : text; }

namespace {

constexpr int kBusyTimeoutMs = 2000;

// Counts every statement a connection starts (a trigger's statements are part of the one that
// fired them), so the figure is what SQLite ran, not what this file meant to run.
int countStatement(unsigned type, void* counter, void* /*stmt*/, void* sql) {
    const auto* text = static_cast<const char*>(sql);
    if (type == SQLITE_TRACE_STMT && !(text && text[0] == '-' && text[1] == '-'))
        ++*static_cast<uint64_t*>(counter);
    return 0;
}

void countStatementsOf(sqlite3* handle, uint64_t& counter) {
    if (handle) sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, countStatement, &counter);
}

}  // namespace

struct SettingsStore::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* selectAll = nullptr;
    sqlite3_stmt* upsertIf = nullptr;
    sqlite3_stmt* selectOne = nullptr;

    ~Db() {
        sqlite3_finalize(upsertIf);
        sqlite3_finalize(selectOne);
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(selectAll);
        sqlite3_close_v2(handle);
    }
};

namespace {

using settings_detail::OpenFailure;

OpenFailure classify(int rc) {
    const int primary = rc & 0xff;
    if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY) return OpenFailure::NeedsRecovery;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenFailure::Damaged : OpenFailure::Unusable;
}

// sqlite3_bind_text takes a null pointer as SQL NULL; an empty view must still bind "".
const char* textData(std::string_view s) { return s.data() ? s.data() : ""; }

struct Opener {
    explicit Opener(sqlite3* const& h) : handle(h) {}

    sqlite3* const& handle;
    OpenFailure failure = OpenFailure::None;
    std::string reason;

    int lastRc = SQLITE_OK;

    bool fail(int rc, std::string why) {
        lastRc = rc;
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

// How a file that is somebody else's database is described (it is moved aside, never read).
constexpr const char* kForeignLayout = "its entries table has an unexpected layout";
constexpr const char* kForeignTables = "it holds other tables";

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
        op.reason = kForeignLayout;
        return false;
    }
    return true;
}

// Reads every row of a "SELECT key, kind, text, num" statement into out; false (with why) when
// the file gives out part-way.
template <class Map>
bool readEntries(sqlite3_stmt* st, Map& out, std::string& why) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!key) continue;
        const std::string k(key, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        const int64_t kind = sqlite3_column_int64(st, 1);
        typename Map::mapped_type v;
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
        out.insert_or_assign(k, std::move(v));
    }
    if (rc == SQLITE_DONE) return true;
    why = sqlite3_errmsg(sqlite3_db_handle(st));
    return false;
}

std::string describeMode(mode_t m) {
    if (S_ISDIR(m)) return "a directory";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    return "not a regular file";
}

std::string errnoText(int err) { return std::strerror(err); }

// A data directory or store file of the player's that others may read or write (made by another
// program, or by an old version) is narrowed to the player alone, its owner's bits kept.
// fd, when open, is the file itself (its name may have been swapped since it was looked at).
void narrowMode(const std::string& path, const char* what, const struct stat& st, int fd = -1) {
    const mode_t mode = st.st_mode & 07777;
    if (st.st_uid != ::geteuid() || (mode & 077) == 0) return;
    char before[8], after[8];
    std::snprintf(before, sizeof before, "%04o", static_cast<unsigned>(mode));
    std::snprintf(after, sizeof after, "%04o", static_cast<unsigned>(mode & 07700));
    if ((fd >= 0 ? ::fchmod(fd, mode & 07700) : ::chmod(path.c_str(), mode & 07700)) == 0)
        logLine(std::string("settings: the ") + what + " \"" + path + "\" was open to others (mode " + before +
                "); narrowed it to " + after);
}

// Creates dir and its missing parents. Every directory made here is 0700 whatever the umask:
// the settings are the player's own, and nobody else may plant files beside them.
bool makeDataDir(const std::string& dir, std::string& why) {
    std::string prefix;
    const fs::path path(dir);
    for (const fs::path& part : path) {
        if (part.empty()) continue;
        if (prefix.empty() && part == "/") prefix = "/";
        else prefix = (fs::path(prefix) / part).string();
        if (prefix == "/") continue;
        if (::mkdir(prefix.c_str(), 0700) == 0) {
            ::chmod(prefix.c_str(), 0700);
            continue;
        }
        const int err = errno;
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        why = "cannot create the data directory \"" + dir + "\" (" +
              (err == EEXIST ? "\"" + prefix + "\" is " + describeMode(st.st_mode) : errnoText(err)) + ")";
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        why = "cannot use the data directory \"" + dir + "\" (" + errnoText(errno) + ")";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "the data directory \"" + dir + "\" is " + describeMode(st.st_mode);
        return false;
    }
    narrowMode(dir, "data directory", st);
    return true;
}

// What lies at the store's path, found without ever blocking: a FIFO or a device is refused from
// its metadata alone, and a regular file is only opened non-blocking to read its first bytes.
struct Probe {
    enum class Found { Missing, Regular, NotRegular, Unreadable } found = Found::Missing;
    bool looksLikeDatabase = true;  // an empty file counts: it becomes a fresh database
    bool writable = true;           // the file and its directory (SQLite writes journals beside it)
    std::string why;
};

Probe probe(const std::string& path, const std::string& dir) {
    Probe p;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return p;
        p.found = Probe::Found::Unreadable;
        p.why = errnoText(errno);
        return p;
    }
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
        p.found = Probe::Found::NotRegular;
        p.why = "a link to nothing usable (" + errnoText(errno) + ")";
        return p;
    }
    if (!S_ISREG(st.st_mode)) {
        p.found = Probe::Found::NotRegular;
        p.why = describeMode(st.st_mode);
        return p;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        p.found = Probe::Found::Unreadable;
        p.why = errnoText(errno);
        return p;
    }
    // The name may have been swapped since lstat: what counts is what was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        p.found = Probe::Found::NotRegular;
        p.why = describeMode(st.st_mode);
        return p;
    }
    narrowMode(path, "store file", st, fd);
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
    char head[sizeof kMagic] = {};
    ssize_t n = 0;
    while (n < static_cast<ssize_t>(sizeof head)) {
        const ssize_t r = ::read(fd, head + n, sizeof head - static_cast<size_t>(n));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        n += r;
    }
    ::close(fd);
    p.found = Probe::Found::Regular;
    p.looksLikeDatabase = std::memcmp(head, kMagic, static_cast<size_t>(n)) == 0;
    p.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 &&
                 ::faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) == 0;
    return p;
}

// Makes an empty store file that only its owner may read, before SQLite ever opens it; SQLite
// gives its journals the same mode.
bool createStoreFile(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return true;  // someone else made it: the next look decides
        why = errnoText(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

// A file: URI for path, for the parameters only a URI can carry.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + query;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}


// No room left for anyone but the superuser on the file system holding dir.
bool diskIsFull(const std::string& dir) {
    struct statvfs st {};
    return ::statvfs(dir.c_str(), &st) == 0 && st.f_bavail == 0;
}

// A free name for a file kept aside: stem and the time, and a number when that is taken.
std::string asideName(const std::string& stem) {
    const std::string base = stem + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    for (int n = 2; fileExists(name) || fileExists(name + "-wal") || fileExists(name + "-journal"); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Reads every entry of a damaged database that still reads into out: the balance first by its key,
// then the table from start to end, stepping over what does not read (by rowid, in growing strides
// past a damaged stretch), then any key the index still names. Read-only: the file is not changed.
template <class Map>
void salvageEntries(const std::string& path, Map& out, uint64_t& statements) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(h);
        return;
    }
    countStatementsOf(h, statements);
    auto take = [&](sqlite3_stmt* st, int at) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, at));
        if (!key) return;
        typename Map::mapped_type v;
        const int64_t kind = sqlite3_column_int64(st, at + 1);
        if (kind == static_cast<int64_t>(SettingKind::Int)) {
            v.kind = SettingKind::Int;
            v.num = sqlite3_column_int64(st, at + 3);
        } else if (kind == static_cast<int64_t>(SettingKind::String)) {
            if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, at + 2)))
                v.text.assign(t, static_cast<size_t>(sqlite3_column_bytes(st, at + 2)));
        } else {
            return;
        }
        out.insert_or_assign(std::string(key, static_cast<size_t>(sqlite3_column_bytes(st, at))), std::move(v));
    };
    sqlite3_stmt* one = nullptr;
    sqlite3_prepare_v2(h, "SELECT key, kind, text, num FROM entries WHERE key = ?1", -1, &one, nullptr);
    auto lookUp = [&](const std::string& key) {
        if (!one) return;
        sqlite3_bind_text(one, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(one) == SQLITE_ROW) take(one, 0);
        sqlite3_reset(one);
    };
    lookUp("Scores");
    sqlite3_stmt* scan = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT rowid, key, kind, text, num FROM entries WHERE rowid > ?1 ORDER BY rowid", -1, &scan,
                           nullptr) == SQLITE_OK) {
        int64_t last = INT64_MIN;
        int64_t stride = 1;
        for (int restarts = 0; restarts < 4096;) {
            sqlite3_bind_int64(scan, 1, last);
            int rc;
            bool any = false;
            while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
                last = sqlite3_column_int64(scan, 0);
                take(scan, 1);
                any = true;
            }
            if (any) stride = 1;
            sqlite3_reset(scan);
            if (rc == SQLITE_DONE) break;
            // A damaged stretch: try past it, further each time nothing reads; what a stride
            // steps over is found again through the index below.
            if (!any) {
                if (stride > (int64_t{1} << 40)) break;  // nothing reads anywhere past here
                stride *= 2;
            }
            ++restarts;
            if (last > INT64_MAX - stride) break;
            last += stride;
        }
    }
    sqlite3_finalize(scan);
    sqlite3_stmt* keys = nullptr;
    std::vector<std::string> named;
    if (sqlite3_prepare_v2(h, "SELECT key FROM entries ORDER BY key", -1, &keys, nullptr) == SQLITE_OK)
        while (sqlite3_step(keys) == SQLITE_ROW)
            if (const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(keys, 0)))
                named.emplace_back(k, static_cast<size_t>(sqlite3_column_bytes(keys, 0)));
    sqlite3_finalize(keys);
    for (const std::string& k : named)
        if (out.find(k) == out.end()) lookUp(k);
    sqlite3_finalize(one);
    sqlite3_close_v2(h);
}

// The checks that come before anything writes: the file is sound, and it is ours or empty.
bool checkDatabase(Opener& op, bool& hasEntries) {
    bool ok = true;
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
    std::string otherTable;
    ok = ok && op.exec("SELECT name FROM sqlite_master WHERE type = 'table'", [&](sqlite3_stmt* st) {
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string table = n ? n : "";
        if (table == "entries") hasEntries = true;
        else if (otherTable.empty()) otherTable = table;
    });
    if (ok && !hasEntries && !otherTable.empty()) {
        op.failure = OpenFailure::Damaged;
        op.reason = kForeignTables + (" (\"" + otherTable + "\") and no entries table");
        ok = false;
    }
    ok = ok && (!hasEntries || tableIsOurs(op));
    return ok;
}

// Checks a database through a read-only connection, so that nothing of it changes whatever the
// verdict: a damaged or foreign file must reach its place aside exactly as it was found.
// With `load`, also reads every entry into out.
template <class Map>
OpenFailure inspect(const std::string& path, bool load, Map* out, uint64_t& statements, std::string& reason) {
    auto attempt = [&](bool immutable) {
        sqlite3* handle = nullptr;
        Opener op(handle);
        const std::string name = immutable ? fileUri(path, "immutable=1") : path;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        const int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
        bool ok = rc == SQLITE_OK || op.fail(rc, "open");
        if (ok) {
            sqlite3_extended_result_codes(handle, 1);
            sqlite3_busy_timeout(handle, kBusyTimeoutMs);
            countStatementsOf(handle, statements);
        }
        bool hasEntries = false;
        ok = ok && checkDatabase(op, hasEntries);
        if (ok && load && out && hasEntries) {
            sqlite3_stmt* st = nullptr;
            ok = op.prepare("SELECT key, kind, text, num FROM entries", &st);
            if (ok) {
                std::string readWhy;
                ok = readEntries(st, *out, readWhy) || op.fail(SQLITE_IOERR, readWhy);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(handle);
        reason = op.reason;
        return ok ? OpenFailure::None : op.failure;
    };
    OpenFailure f = attempt(false);
    // A read-only directory (or a full disk) cannot take the shared-memory file that WAL readers
    // need. With no journal beside it the file holds everything committed, so it can be read as
    // it stands.
    // An empty log holds nothing committed either (a connection that could not go on leaves one).
    struct stat wal {};
    const bool walHoldsNothing = ::lstat((path + "-wal").c_str(), &wal) != 0 || (S_ISREG(wal.st_mode) && wal.st_size == 0);
    if (f == OpenFailure::Unusable && load && walHoldsNothing) {
        std::string first = reason;
        f = attempt(true);
        if (f != OpenFailure::None && reason.empty()) reason = first;
    }
    return f;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    // A last try for what is held; nobody is left to hear how it went.
    listener_ = nullptr;
    if (db_ && batchDepth_ == 0) flush();
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

std::unique_ptr<SettingsStore> SettingsStore::memoryOnly(const std::string& why) {
    logLine("settings: " + why + "; settings are kept in memory only and will not be saved");
    std::unique_ptr<SettingsStore> store = inMemory();
    store->unsavable_ = true;
    store->unsavableWhy_ = why;
    return store;
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dir) {
    // Nothing about the data directory may end the game: every failure is one log line and a
    // store in memory.
    try {
        return openIn(dir);
    } catch (const std::exception& ex) {
        return memoryOnly(std::string("cannot open the store in \"") + dir + "\" (" + ex.what() + ")");
    } catch (...) {
        return memoryOnly("cannot open the store in \"" + dir + "\"");
    }
}

std::unique_ptr<SettingsStore> SettingsStore::openIn(const std::string& dir) {
    if (dir.empty())
        return memoryOnly("there is no data directory (HOME and XDG_DATA_HOME are unset and the user has no "
                          "home directory; pass --data-dir DIR)");
    std::string why;
    if (!makeDataDir(dir, why)) return memoryOnly(why);

    const std::string path = (fs::path(dir) / kFileName).string();
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->path_ = path;

    Probe found = probe(path, dir);
    if (found.found == Probe::Found::Missing) {
        // A log without its database may still hold committed changes: SQLite would reset it
        // under a fresh file, so it is kept aside instead, untouched.
        for (const char* journal : {"-wal", "-journal"}) {
            const std::string orphan = path + journal;
            if (!fileExists(orphan)) continue;
            const std::string aside = asideName(path + ".orphan-") + journal;
            std::error_code ec;
            fs::rename(orphan, aside, ec);
            if (ec) return memoryOnly("\"" + orphan + "\" lies there without its database and cannot be moved aside (" + ec.message() + ")");
            logLine("settings: \"" + orphan + "\" lay there without its database; kept it as \"" + aside +
                    "\" and started a fresh settings database");
        }
        if (!createStoreFile(path, why)) return memoryOnly("cannot create \"" + path + "\" (" + why + ")");
        found = probe(path, dir);
    }
    switch (found.found) {
        case Probe::Found::Missing:
        case Probe::Found::Unreadable: return memoryOnly("cannot read \"" + path + "\" (" + found.why + ")");
        case Probe::Found::NotRegular: return memoryOnly("\"" + path + "\" is " + found.why + ", not a settings file");
        case Probe::Found::Regular: break;
    }

    // The journals as found: a read-only look may create empty ones, which are ours to drop.
    static constexpr const char* kJournals[] = {"-wal", "-shm", "-journal"};
    bool journalFound[3] = {};
    for (size_t i = 0; i < 3; ++i) journalFound[i] = fileExists(path + kJournals[i]);

    std::string reason;
    OpenFailure failure = OpenFailure::None;
    if (!found.looksLikeDatabase) {
        failure = OpenFailure::Damaged;
        reason = "it is not an SQLite database";
    } else if (!found.writable) {
        // Readable but not writable: what the player has is shown, and nothing is written.
        failure = inspect(path, true, &store->cache_, store->sqlStatements_, reason);
        if (failure == OpenFailure::None) {
            store->readOnly_ = true;
            store->unsavable_ = true;
            store->unsavableWhy_ = "\"" + path + "\" can be read but not written";
            logLine("settings: \"" + path + "\" can be read but not written; its " +
                    std::to_string(store->cache_.size()) + " entries are read, and progress will not be saved");
            return store;
        }
        store->cache_.clear();
        return memoryOnly("\"" + path + "\" cannot be read (" + reason + ") and cannot be moved aside (read-only)");
    } else {
        failure = inspect(path, false, &store->cache_, store->sqlStatements_, reason);
    }

    // A journal to roll back is the file's own crash recovery, which only a writer may run: the
    // writer then makes the same checks before it writes anything of its own.
    if (failure == OpenFailure::None || failure == OpenFailure::NeedsRecovery) {
        failure = store->attachReadWrite(reason, failure == OpenFailure::NeedsRecovery);
        if (failure == OpenFailure::None) return store;
    }
    if (failure == OpenFailure::Unusable) {
        // It cannot be written now (a full disk, media gone read-only), but what it holds is the
        // player's: shown, and nothing saved. Journals the attempt made are dropped first, so
        // that the file is read as it stands.
        std::error_code gone;
        for (size_t i = 0; i < 3; ++i)
            if (!journalFound[i] && fileExists(path + kJournals[i])) fs::remove(path + kJournals[i], gone);
        std::string readWhy;
        if (inspect(path, true, &store->cache_, store->sqlStatements_, readWhy) == OpenFailure::None) {
            store->readOnly_ = true;
            store->unsavable_ = true;
            store->unsavableFull_ = diskIsFull(dir);
            store->unsavableWhy_ = "cannot write \"" + path + "\" (" + reason + ")";
            logLine("settings: cannot write \"" + path + "\" (" + reason + (store->unsavableFull_ ? ", the disk is full" : "") +
                    "); its " + std::to_string(store->cache_.size()) + " entries are read, and progress will not be saved");
            return store;
        }
        store->cache_.clear();
        return memoryOnly("cannot use \"" + path + "\" (" + reason + ")");
    }

    // Keep the damaged file (and its journals) for inspection rather than deleting what the
    // player had; a fresh database takes its place. A rename keeps every byte as it was.
    std::error_code ec;
    // What still reads of a damaged database is copied into the fresh one.
    std::map<std::string, Value, std::less<>> salvaged;
    // A file of another layout or of other tables is somebody else's, and is not read here.
    const bool salvage = found.looksLikeDatabase && reason.rfind(kForeignLayout, 0) != 0 && reason.rfind(kForeignTables, 0) != 0;
    if (salvage) salvageEntries(path, salvaged, store->sqlStatements_);
    const std::string aside = asideName(path + ".corrupt-");
    fs::rename(path, aside, ec);
    if (ec) return memoryOnly("\"" + path + "\" is damaged (" + reason + ") and cannot be moved aside (" + ec.message() + ")");
    for (size_t i = 0; i < 3; ++i) {
        // A journal left behind would be replayed into the fresh file: it goes with the database
        // or it goes away.
        const std::string from = path + kJournals[i];
        if (!fileExists(from)) continue;
        if (!journalFound[i]) {
            fs::remove(from, ec);
            continue;
        }
        fs::rename(from, aside + kJournals[i], ec);
        if (ec) fs::remove(from, ec);
        if (ec) return memoryOnly("cannot move \"" + from + "\" aside (" + ec.message() + ")");
    }
    logLine("settings: \"" + path + "\" is damaged (" + reason + "); moved it to \"" + aside +
            "\" and started a fresh settings database" +
            (salvage ? " holding the " + std::to_string(salvaged.size()) + " entries that still read" +
                           (salvaged.count("Scores") ? " (the balance among them)" : "")
                     : std::string()));

    if (!createStoreFile(path, why)) return memoryOnly("cannot create a fresh \"" + path + "\" (" + why + ")");
    failure = store->attachReadWrite(reason, false);
    if (failure == OpenFailure::None) {
        // The balance first, in a commit of its own; then everything else in one.
        if (const auto coins = salvaged.find("Scores"); coins != salvaged.end()) {
            store->write(coins->first, coins->second.kind, coins->second.text, coins->second.num);
            salvaged.erase(coins);
        }
        Batch rest(*store);
        for (const auto& [key, v] : salvaged) store->write(key, v.kind, v.text, v.num);
        return store;
    }
    return memoryOnly("cannot create a fresh \"" + path + "\" (" + reason + ")");
}

// A write-ahead log's readers share the index in its -shm file through a memory map, which a
// browser's file system only copies: a page that opened a store kept that way hung in its next
// visit. The page keeps a rollback journal instead, deleted at each commit, so the file it copies
// to IndexedDB holds every committed change by itself.
#ifdef __EMSCRIPTEN__
constexpr const char* kJournalMode = "delete";
#else
constexpr const char* kJournalMode = "wal";
#endif

OpenFailure SettingsStore::attachReadWrite(std::string& reason, bool checkFirst) {
    cache_.clear();
    db_ = std::make_unique<Db>();
    Opener op(db_->handle);
    const int rc = sqlite3_open_v2(path_.c_str(), &db_->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    bool ok = rc == SQLITE_OK || op.fail(rc, "open");
    if (ok) {
        sqlite3_extended_result_codes(db_->handle, 1);
        sqlite3_busy_timeout(db_->handle, kBusyTimeoutMs);
        countStatementsOf(db_->handle, sqlStatements_);
    }
    bool hasEntries = false;
    ok = ok && (!checkFirst || checkDatabase(op, hasEntries));
    std::string mode;
    auto setJournalMode = [&] {
        return op.exec((std::string("PRAGMA journal_mode=") + kJournalMode).c_str(), [&](sqlite3_stmt* st) {
            const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            mode = m ? m : "";
        });
    };
    // Switching to WAL needs the file to itself for a moment; SQLite does not wait for that (it
    // could deadlock with a reader), so a store opening beside another one waits here instead.
    bool modeSet = ok && setJournalMode();
    for (int tries = 0; ok && !modeSet && (op.lastRc & 0xff) == SQLITE_BUSY && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        modeSet = setJournalMode();
    }
    ok = ok && modeSet;
    ok = ok && op.exec("PRAGMA synchronous=NORMAL");
    ok = ok && op.exec("CREATE TABLE IF NOT EXISTS entries("
                       "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER)");
    ok = ok && tableIsOurs(op);
    // An update in place where the key exists: one row rewritten, the key's index untouched.
    ok = ok && op.prepare("INSERT INTO entries(key, kind, text, num) VALUES(?1, ?2, ?3, ?4) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, text = excluded.text, "
                          "num = excluded.num",
                          &db_->upsert);
    // The same, but an existing row is only replaced while it still holds ?6..?8 (and none is
    // inserted over one when ?5 says the row was absent): nothing changes when another store wrote first.
    ok = ok && op.prepare("INSERT INTO entries(key, kind, text, num) VALUES(?1, ?2, ?3, ?4) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, text = excluded.text, "
                          "num = excluded.num WHERE ?5 AND entries.kind IS ?6 AND entries.text IS ?7 AND entries.num IS ?8",
                          &db_->upsertIf);
    ok = ok && op.prepare("SELECT kind, text, num FROM entries WHERE key = ?1", &db_->selectOne);
    ok = ok && op.prepare("DELETE FROM entries WHERE key = ?1", &db_->erase);
    ok = ok && op.prepare("SELECT key, kind, text, num FROM entries", &db_->selectAll);
    if (ok) {
        reload();
        if (mode != kJournalMode)
            logLine("settings: \"" + path_ + "\" could not switch to write-ahead logging (journal mode \"" + mode +
                    "\"); writes are slower but still safe");
        return OpenFailure::None;
    }
    db_.reset();
    reason = op.reason;
    return op.failure;
}

void SettingsStore::reload() {
    if (!db_) return;
    sqlite3_stmt* st = db_->selectAll;
    std::map<std::string, Value, std::less<>> loaded;
    std::string why;
    const bool ok = readEntries(st, loaded, why);
    sqlite3_reset(st);
    if (!ok) {
        logLine("settings: could not read \"" + path_ + "\": " + why + "; keeping the entries read so far");
        return;
    }
    // What is held unsaved is newer than the file.
    for (const auto& [key, v] : unsaved_) {
        if (v) loaded.insert_or_assign(key, *v);
        else loaded.erase(key);
    }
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
    if (!db_) {
        if (unsavable_) setFailing(true, failureWhy_.empty() ? unsavableWhy_ : failureWhy_, unsavableFull_);
        return;
    }
    if (batchDepth_ > 0 || !unsaved_.empty() || stepWrite(key, &it->second, false, nullptr) != SQLITE_DONE) {
        // The cache keeps the new value either way, so this run stays consistent; it is held
        // until it reaches the disk.
        keep(key, &it->second);
        flush();
    }
}

void SettingsStore::remove(std::string_view key) {
    const auto it = cache_.find(key);
    if (it != cache_.end()) cache_.erase(it);
    if (!db_) {
        if (unsavable_) setFailing(true, failureWhy_.empty() ? unsavableWhy_ : failureWhy_, unsavableFull_);
        return;
    }
    if (batchDepth_ > 0 || !unsaved_.empty() || stepWrite(key, nullptr, false, nullptr) != SQLITE_DONE) {
        keep(key, nullptr);
        flush();
    }
}

bool SettingsStore::setStringIfUnchanged(std::string_view key, std::string_view value) {
    if (!db_ || !unsaved_.empty() || (batchDepth_ > 0 && !batchOpen_)) {
        // Nothing to compare with: the file is not ours to read now, or holds older values than ours.
        setString(key, value);
        return true;
    }
    const auto it = cache_.find(key);
    const Value* expected = it == cache_.end() ? nullptr : &it->second;
    if (batchDepth_ > 0) {
        // The batch's transaction holds the file: what it reads cannot change before the commit.
        bool ok = true;
        const std::optional<Value> onFile = readFromFile(key, ok);
        const bool same = !ok || (onFile.has_value() == (expected != nullptr) &&
                                  (!onFile || (onFile->kind == expected->kind && onFile->text == expected->text &&
                                               onFile->num == expected->num)));
        if (!same) {
            if (onFile) cache_.insert_or_assign(std::string(key), *onFile);
            else cache_.erase(it);
            return false;
        }
        setString(key, value);
        return true;
    }
    const Value next{SettingKind::String, std::string(value), 0};
    const int rc = stepWrite(key, &next, true, expected);
    if (rc == SQLITE_DONE && sqlite3_changes(db_->handle) == 0) {
        bool ok = true;
        const std::optional<Value> onFile = readFromFile(key, ok);
        if (ok) {
            if (onFile) cache_.insert_or_assign(std::string(key), *onFile);
            else if (it != cache_.end()) cache_.erase(it);
            return false;
        }
    }
    auto& slot = cache_[std::string(key)];
    slot = next;
    if (rc != SQLITE_DONE) {
        keep(key, &slot);
        flush();
    }
    return true;
}

std::optional<SettingsStore::Value> SettingsStore::readFromFile(std::string_view key, bool& ok) {
    sqlite3_stmt* st = db_->selectOne;
    sqlite3_bind_text(st, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    std::optional<Value> out;
    const int rc = sqlite3_step(st);
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        Value v;
        v.kind = sqlite3_column_int64(st, 0) == static_cast<int64_t>(SettingKind::Int) ? SettingKind::Int : SettingKind::String;
        if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))
            v.text.assign(t, static_cast<size_t>(sqlite3_column_bytes(st, 1)));
        v.num = sqlite3_column_int64(st, 2);
        out = std::move(v);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

void SettingsStore::keep(std::string_view key, const Value* v) {
    auto it = unsaved_.find(key);
    if (it == unsaved_.end()) it = unsaved_.emplace(std::string(key), std::nullopt).first;
    if (v) it->second = *v;
    else it->second.reset();
}

int SettingsStore::stepWrite(std::string_view key, const Value* v, bool ifUnchanged, const Value* expected) {
    sqlite3_stmt* st = !v ? db_->erase : ifUnchanged ? db_->upsertIf : db_->upsert;
    sqlite3_bind_text(st, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (v) {
        sqlite3_bind_int(st, 2, static_cast<int>(v->kind));
        if (v->kind == SettingKind::String) {
            sqlite3_bind_text(st, 3, textData(v->text), static_cast<int>(v->text.size()), SQLITE_STATIC);
            sqlite3_bind_null(st, 4);
        } else {
            sqlite3_bind_null(st, 3);
            sqlite3_bind_int64(st, 4, v->num);
        }
    }
    if (ifUnchanged) {
        sqlite3_bind_int(st, 5, expected ? 1 : 0);
        if (expected) {
            sqlite3_bind_int(st, 6, static_cast<int>(expected->kind));
            if (expected->kind == SettingKind::String) {
                sqlite3_bind_text(st, 7, textData(expected->text), static_cast<int>(expected->text.size()), SQLITE_STATIC);
                sqlite3_bind_null(st, 8);
            } else {
                sqlite3_bind_null(st, 7);
                sqlite3_bind_int64(st, 8, expected->num);
            }
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

bool SettingsStore::runSql(const char* sql) { return sqlite3_exec(db_->handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Writes every held change in one transaction (begun already when the outermost Batch began it);
// err is the system's error number of the write that failed.
int SettingsStore::commitHeld(int& err) {
    sqlite3* h = db_->handle;
    int rc = batchOpen_ ? SQLITE_OK : sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    batchOpen_ = false;
    for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
        const int step = stepWrite(it->first, it->second ? &*it->second : nullptr, false, nullptr);
        if (step != SQLITE_DONE) rc = step;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    err = rc == SQLITE_OK ? 0 : sqlite3_system_errno(h);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(h)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

namespace {
// Out of room: a full disk, a file-size limit or a quota. The log this store writes ahead may be
// what fills it, and a checkpoint that truncates it gives that room back.
bool outOfRoom(int rc, int err) {
    return (rc & 0xff) == SQLITE_FULL || err == ENOSPC || err == EFBIG || err == EDQUOT;
}
// A failed write that room given back may cure (an I/O error of a write may be the limit itself).
bool worthACheckpoint(int rc, int err) { return outOfRoom(rc, err) || (rc & 0xff) == SQLITE_IOERR; }
}  // namespace

void SettingsStore::flush() {
    // Inside a batch everything waits for the outermost one to end.
    if (!db_ || unsaved_.empty() || batchDepth_ > 0) return;
    int err = 0;
    int rc = commitHeld(err);
    if (rc != SQLITE_OK && worthACheckpoint(rc, err)) {
        const bool full = outOfRoom(rc, err);
        sqlite3_wal_checkpoint_v2(db_->handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = commitHeld(err);
        if (rc != SQLITE_OK && full && !outOfRoom(rc, err)) err = ENOSPC;  // the same want of room, told otherwise
    }
    if (rc == SQLITE_OK) {
        unsaved_.clear();
        setFailing(false, {}, false);
        return;
    }
    std::string why = sqlite3_errstr(rc);
    if (err != 0) why += std::string(" (") + std::strerror(err) + ")";
    setFailing(true, why, outOfRoom(rc, err));
}

void SettingsStore::setFailing(bool failing, const std::string& why, bool full) {
    if (failing == failing_) return;
    failing_ = failing;
    failureWhy_ = why;
    diskFull_ = failing && full;
    if (failing && !db_)
        logLine("settings: nothing can be saved (" + why + "); this game's changes are kept in memory only");
    else if (failing)
        logLine("settings: cannot save to \"" + path_ + "\": " + why + "; " + std::to_string(unsaved_.size()) +
                " changed entries are kept in memory and saved with the next change that can be");
    else
        logLine("settings: \"" + path_ + "\" takes writes again; every change held in memory is saved");
    if (listener_) listener_(!failing, diskFull_);
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) {
    if (store_.batchDepth_++ == 0 && store_.db_) store_.batchOpen_ = store_.runSql("BEGIN IMMEDIATE");
}

SettingsStore::Batch::~Batch() {
    if (--store_.batchDepth_ > 0 || !store_.db_) return;
    if (!store_.unsaved_.empty()) {
        store_.flush();
    } else if (store_.batchOpen_) {
        store_.batchOpen_ = false;
        store_.runSql("COMMIT");
    }
}

std::vector<SettingEntry> SettingsStore::entries() const {
    std::vector<SettingEntry> out;
    out.reserve(cache_.size());
    for (const auto& [key, v] : cache_) out.push_back(SettingEntry{key, v.kind, v.text, v.num});
    return out;
}


}  // namespace eng
