// The settings store: both kinds of entry, persistence, damaged and foreign files, two writers on
// one file, reads that run no SQL, and where the file lives.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using eng::SettingKind;
using eng::SettingsStore;

namespace {

// Runs the settings store against real files: a test opens a store in its own temporary directory,
// writes, lets the store go and opens another, so that what is read back came from disk. The
// helpers work behind the store's back, on raw bytes or through a separate SQLite connection. The
// log is shared by the whole process and is cleared before each test, which lets tests count its
// lines exactly. Checks that need a sudden exit, fewer privileges or a resource limit run in a
// forked child, which answers through its exit code because a failed expectation there would not
// reach the parent.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::makeTempDir("settings");
        dbPath = (fs::path(dir) / "settings.db").string();
        eng::clearLog();
    }
    // The error_code overload keeps a directory that cannot be deleted from throwing out of the
    // teardown.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Gives bare names, in whatever order the directory yields them. The prefix also matches a
    // journal moved along with its database, so such a pair counts as two.
    std::vector<std::string> movedAside() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("settings.db.corrupt-")) out.push_back(name);
        }
        return out;
    }

    // Replaces what the file held. The temporary stream is closed at the end of the statement, so
    // the bytes are written out before the caller goes on.
    void writeFile(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A file that cannot be opened reads as an empty string, not as an error.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs SQL on the file directly, as some other program (or an older build) would have.
    void rawSql(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        // The message belongs to SQLite and stays null on success, so it is copied before being
        // freed.
        const std::string msg = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        // Asserted last because a failing ASSERT returns at once, which would leave the connection
        // open.
        ASSERT_EQ(rc, SQLITE_OK) << msg;
    }

    // Gives "ok" for a sound database, otherwise the reported problems run together. Opening
    // read-only means a missing file is an error here and is not created. EXPECT is used since
    // ASSERT cannot return from a function with a result.
    std::string integrityCheck() const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::string result;
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** vals, char**) {
                *static_cast<std::string*>(out) += vals[0] ? vals[0] : "NULL";
                // Any other value would make sqlite3_exec stop before the remaining rows.
                return 0;
            },
            &result, nullptr);
        sqlite3_close(db);
        return result;
    }

    std::string dir;
    std::string dbPath;
};

TEST_F(SettingsStoreTest, BothKindsRoundTripAndPersistAcrossReopen) {
    // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone,
    // the value would end at "a".
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"Scores", "50"}, {"empty", ""}, {"cyrillic", "Напиток ещё"}, {"", "empty key"},
        {"long", std::string(5000, 'x')}, {"nul", std::string("a\0b", 3)}};
    // The last two are the ends of the 64-bit range, where a detour through a narrower or floating
    // type would show.
    const std::vector<std::pair<std::string, int64_t>> ints = {
        {"mute_sound", 1}, {"ItemLock_0", 0}, {"neg", -7}, {"max", INT64_MAX}, {"min", INT64_MIN}};
    {
        // This store lives only to the end of the block, so the one opened below has to load
        // everything from the file.
        auto s = SettingsStore::open(dir);
        ASSERT_TRUE(s->isPersistent());
        for (const auto& [k, v] : strings) s->setString(k, v);
        for (const auto& [k, v] : ints) s->setInt(k, v);
    }
    auto s = SettingsStore::open(dir);
    for (const auto& [k, v] : strings) {
        EXPECT_TRUE(s->isString(k)) << k;
        EXPECT_EQ(s->getString(k, "def"), v) << k;
        // -99 is not among the stored numbers, so getting it back can only mean the default was
        // used.
        EXPECT_EQ(s->getInt(k, -99), -99) << "a string entry read as int gives the default: " << k;
    }
    for (const auto& [k, v] : ints) {
        EXPECT_TRUE(s->isInt(k)) << k;
        EXPECT_EQ(s->getInt(k, -99), v) << k;
        EXPECT_EQ(s->getString(k, "def"), "def") << "an int entry read as string gives the default: " << k;
        EXPECT_FALSE(s->peekString(k).has_value());
    }
    EXPECT_FALSE(s->has("absent"));
    EXPECT_EQ(s->kindOf("absent"), std::nullopt);
    EXPECT_EQ(s->getString("absent", "d"), "d");
    EXPECT_EQ(s->getInt("absent", 3), 3);

    const auto all = s->entries();
    ASSERT_EQ(all.size(), strings.size() + ints.size());
    // Strictly less, so this proves both that the entries are sorted by key and that no key
    // appears twice.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].key, all[i].key);
    EXPECT_TRUE(eng::logHistory().empty());
}

TEST_F(SettingsStoreTest, OverwriteChangesKindAndRemoveSticks) {
    {
        auto s = SettingsStore::open(dir);
        // The same key is written as both kinds: the later write must replace the earlier one, not
        // sit beside it. The count of one entry after reopening confirms it.
        s->setInt("k", 5);
        s->setString("k", "five");
        s->setString("gone", "x");
        s->remove("gone");
        s->remove("never there");
        EXPECT_EQ(s->kindOf("k"), SettingKind::String);
        EXPECT_FALSE(s->has("gone"));
    }
    auto s = SettingsStore::open(dir);
    EXPECT_EQ(s->getString("k"), "five");
    EXPECT_EQ(s->getInt("k", 0), 0);
    EXPECT_FALSE(s->has("gone"));
    EXPECT_EQ(s->entries().size(), 1u);
}

TEST_F(SettingsStoreTest, ReadsRunNoSqlAndEachWriteRunsOne) {
    auto s = SettingsStore::open(dir);
    s->setString("Scores", "123.5");
    s->setInt("mute_sound", 1);
    // Taken after the two writes, so that opening the store and filling it are not counted.
    const uint64_t before = s->sqlStatementCount();
    int64_t sink = 0;
    for (int i = 0; i < 10000; ++i) {
        sink += s->getInt("mute_sound", 0);
        sink += static_cast<int64_t>(s->peekString("Scores")->size());
        sink += s->has("absent") ? 1 : 0;
        sink += s->getString("Scores").size() == 5 ? 1 : 0;
        sink += s->isInt("mute_sound") ? 1 : 0;
    }
    // Each round adds 1 for the number, 5 for the length of "123.5", 0 for the absent key and 1
    // for each of the last two reads: 8 in all, 80000 over the loop. The sum also proves that the
    // reads gave the right answers.
    EXPECT_EQ(sink, 10000 * (1 + 5 + 0 + 1 + 1));
    EXPECT_EQ(s->sqlStatementCount(), before);

    s->setString("Scores", "124");
    EXPECT_EQ(s->sqlStatementCount(), before + 1);
    s->remove("mute_sound");
    EXPECT_EQ(s->sqlStatementCount(), before + 2);
}

TEST_F(SettingsStoreTest, GarbageFileIsMovedAsideAndAFreshOneWorks) {
    const std::string garbage = "this is not a database, it is a shopping list\n" + std::string(4096, '\x5a');
    writeFile(dbPath, garbage);
    // A journal belongs to the database whose name it carries. Left behind, it would lie beside
    // the fresh file of the same name.
    writeFile(dbPath + "-wal", "stale journal");
    {
        auto s = SettingsStore::open(dir);
        ASSERT_TRUE(s->isPersistent());
        EXPECT_TRUE(s->entries().empty());
        EXPECT_EQ(s->getString("Scores", "0"), "0");
        s->setString("Scores", "20");
    }
    EXPECT_TRUE(eng::logContains("is damaged")) << (eng::logHistory().empty() ? "" : eng::logHistory()[0]);
    EXPECT_TRUE(eng::logContains("moved it to"));
    const auto aside = movedAside();
    ASSERT_EQ(aside.size(), 2u);  // the file and its journal
    // The listing has no fixed order, so the database is picked out as the name without the
    // journal's ending. Adding "-wal" to that name must then give the journal, so the two still
    // match as a pair.
    const std::string asidePath = (fs::path(dir) / (aside[0].ends_with("-wal") ? aside[1] : aside[0])).string();
    EXPECT_EQ(readFile(asidePath), garbage) << "the damaged file is kept as it was";
    EXPECT_EQ(readFile(asidePath + "-wal"), "stale journal");

    auto s = SettingsStore::open(dir);
    EXPECT_EQ(s->getString("Scores"), "20");
    EXPECT_EQ(integrityCheck(), "ok");
}

TEST_F(SettingsStoreTest, DatabaseFailingItsIntegrityCheckIsMovedAside) {
    {
        auto s = SettingsStore::open(dir);
        // Enough rows to spread over several pages, which the size check below relies on.
        for (int i = 0; i < 300; ++i) s->setString("key_" + std::to_string(i), std::string(40, 'v'));
    }  // closing the last connection folds the journal into the file
    // With no journal left, the main file is the only copy of the pages, so damage done to it
    // cannot be covered by good pages from elsewhere.
    ASSERT_FALSE(fs::exists(dbPath + "-wal"));
    std::string bytes = readFile(dbPath);
    // SQLite keeps its page size in bytes 16 and 17 of the file, high byte first: 0x10 and 0x00
    // give 16 * 256 = 4096. The casts stop a byte above 127 from turning negative.
    const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    // Pages count from 1, so offset pageSize is the start of page 2. The size check keeps the
    // overwrite inside the buffer. Page 1 with the file's header stays whole, so the file still
    // passes for a database and the damage lies further in.
    ASSERT_GT(bytes.size(), pageSize * 3);
    // Scribble over the b-tree header of the table's root page.
    for (size_t i = 0; i < 12; ++i) bytes[pageSize + i] = '\xee';
    writeFile(dbPath, bytes);

    auto s = SettingsStore::open(dir);
    EXPECT_TRUE(s->isPersistent());
    EXPECT_TRUE(s->entries().empty());
    EXPECT_TRUE(eng::logContains("is damaged"));
    EXPECT_EQ(movedAside().size(), 1u);
}

TEST_F(SettingsStoreTest, ForeignFilesAreMovedAsideExactlyAsFound) {
    struct Case {
        const char* what;
        const char* sql;
        const char* logged;  // nullptr: the file is ours and is kept
    };
    // Each row's SQL builds the file before the store sees it. In the first, setting user_version
    // gives the file a header but no tables, which the store accepts as its own and fills.
    const Case cases[] = {
        {"no tables at all", "PRAGMA user_version = 3;", nullptr},
        {"other tables and no entries table", "CREATE TABLE other(a); INSERT INTO other VALUES(1);", "no entries table"},
        {"other tables in WAL mode", "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES(2);", "no entries table"},
        {"entries table of another layout", "CREATE TABLE entries(key TEXT, value TEXT); INSERT INTO entries VALUES('a','b');", "unexpected layout"},
        {"right columns but no key", "CREATE TABLE entries(key TEXT, kind INTEGER, text TEXT, num INTEGER);", "unexpected layout"},
        {"an extra column", "CREATE TABLE entries(key TEXT PRIMARY KEY, kind INTEGER, text TEXT, num INTEGER, x);", "unexpected layout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty directory, or files moved aside by the case before would be
        // counted again.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        eng::clearLog();
        rawSql(c.sql);
        // Read after rawSql has closed its connection, which folds a WAL journal into the file.
        // That is why the WAL case, too, expects one file aside and not two.
        const std::string before = readFile(dbPath);
        {
            auto s = SettingsStore::open(dir);
            ASSERT_TRUE(s->isPersistent());
            EXPECT_TRUE(s->entries().empty());
            s->setInt("after", 1);
        }
        const auto aside = movedAside();
        ASSERT_EQ(aside.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_TRUE(eng::logContains(c.logged));
            EXPECT_EQ(readFile((fs::path(dir) / aside[0]).string()), before) << "the copy aside is the file as found";
        }
        // Whether the file was kept or replaced, the entry written after opening must be in the
        // one now under the usual name.
        auto s = SettingsStore::open(dir);
        EXPECT_EQ(s->getInt("after"), 1);
    }
}

TEST_F(SettingsStoreTest, RowOfUnknownKindIsSkippedAndTheRestLoads) {
    // Kind 0 is a string and 1 an integer; 9 is neither. The table has the expected layout, so
    // only the contents of the rows are in question.
    rawSql("CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER);"
           "INSERT INTO entries VALUES('good', 1, NULL, 4), ('odd', 9, 'x', 1), ('nulltext', 0, NULL, NULL);");
    auto s = SettingsStore::open(dir);
    EXPECT_EQ(s->getInt("good"), 4);
    EXPECT_FALSE(s->has("odd"));
    EXPECT_TRUE(s->isString("nulltext"));
    // The row exists, so its NULL text reads as an empty string and the default "d" is not used.
    EXPECT_EQ(s->getString("nulltext", "d"), "");
    EXPECT_TRUE(eng::logContains("\"odd\" of unknown kind 9"));
    // One odd row does not make the file damaged: it stays in place with its good entries.
    EXPECT_TRUE(movedAside().empty());
}

TEST_F(SettingsStoreTest, UnusableDirectoryFallsBackToMemory) {
    // A regular file where the directory should be, or a name no file system takes: no
    // privilege gets past either, and neither may end the game.
    const std::string blocker = (fs::path(dir) / "blocker").string();
    writeFile(blocker, "x");
    // 300 characters is more than the 255 bytes that common file systems allow for one name.
    const std::string tooLong = (fs::path(dir) / std::string(300, 'n')).string();
    for (const std::string& d : {blocker + "/quaffora", blocker, tooLong, tooLong + "/quaffora", std::string()}) {
        SCOPED_TRACE(d);
        eng::clearLog();
        auto s = SettingsStore::open(d);
        EXPECT_FALSE(s->isPersistent());
        EXPECT_TRUE(eng::logContains("kept in memory only"));
        s->setString("Scores", "5");
        EXPECT_EQ(s->getString("Scores"), "5");
        // A store in memory has no database behind it, so even a write runs no statement.
        EXPECT_EQ(s->sqlStatementCount(), 0u);
    }
    EXPECT_EQ(readFile(blocker), "x");
}

TEST_F(SettingsStoreTest, OpenCreatesMissingDirectories) {
    // Both levels are missing, so creating just the last one would not be enough.
    const std::string nested = (fs::path(dir) / "a" / "b").string();
    auto s = SettingsStore::open(nested);
    EXPECT_TRUE(s->isPersistent());
    EXPECT_EQ(s->path(), (fs::path(nested) / "settings.db").string());
    s->setInt("x", 1);
    EXPECT_TRUE(fs::exists(s->path()));
}

TEST_F(SettingsStoreTest, TwoStoresOnOneFileBothLand) {
    auto a = SettingsStore::open(dir);
    auto b = SettingsStore::open(dir);
    constexpr int kWrites = 400;
    for (int i = 0; i < kWrites; ++i) {
        a->setInt("a_" + std::to_string(i), i);
        b->setString("b_" + std::to_string(i), std::to_string(i));
        a->setInt("shared", i);
        b->setInt("shared", -i);
        // Removes a_0, a_50 and so on up to a_350. The check at the end expects just these to be
        // absent, and a_1 to be there.
        if (i % 50 == 0) a->remove("a_" + std::to_string(i));
    }
    EXPECT_FALSE(b->has("a_1")) << "b's cache does not see a's writes until it reloads";
    b->reload();
    EXPECT_EQ(b->getInt("a_1"), 1);
    // In each round b writes the shared key after a does, so the last value is b's from i = 399,
    // that is -399.
    EXPECT_EQ(b->getInt("shared"), -(kWrites - 1));
    // Both connections are closed first, so the check and the third store look at the finished
    // file.
    a.reset();
    b.reset();

    EXPECT_EQ(integrityCheck(), "ok");
    auto c = SettingsStore::open(dir);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(c->has("a_" + std::to_string(i)), i % 50 != 0) << i;
        if (i % 50 != 0) {
            EXPECT_EQ(c->getInt("a_" + std::to_string(i)), i);
        }
        EXPECT_EQ(c->getString("b_" + std::to_string(i)), std::to_string(i));
    }
    EXPECT_TRUE(eng::logHistory().empty());
}

TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceBothLand) {
    constexpr int kProcs = 3;
    constexpr int kWrites = 300;
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each process opens its own connection after the fork, as separate game runs would.
            eng::clearLog();
            {
                auto s = SettingsStore::open(dir);
                if (!s->isPersistent()) {
                    for (const auto& l : eng::logHistory()) std::fprintf(stderr, "child %d: %s\n", p, l.c_str());
                    // _exit ends the child without running the test framework's cleanup, which
                    // belongs to the parent.
                    _exit(2);
                }
                for (int i = 0; i < kWrites; ++i) {
                    s->setInt("p" + std::to_string(p) + "_" + std::to_string(i), i);
                    s->setString("shared", std::to_string(p));
                }
            }
            // The block above has already closed the store, since _exit runs no destructors. A
            // single log line is enough to fail the child.
            _exit(eng::logHistory().empty() ? 0 : 3);
        }
        kids.push_back(pid);
    }
    // All children must have finished before the file is checked, and each is waited for by its
    // own pid so that none is left behind.
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: opened in memory, 3: a write was not saved";
    }
    EXPECT_EQ(integrityCheck(), "ok");
    auto s = SettingsStore::open(dir);
    for (int p = 0; p < kProcs; ++p)
        for (int i = 0; i < kWrites; ++i) ASSERT_EQ(s->getInt("p" + std::to_string(p) + "_" + std::to_string(i), -1), i);
    // Which process writes last is up to the scheduler, so any of the three values is right.
    const std::string last = s->getString("shared");
    EXPECT_TRUE(last == "0" || last == "1" || last == "2") << last;
}

// Runs check in a child process without root's privileges (when the tests run as root), so that
// file modes mean what they mean to a player; the child's exit code is check's verdict.
int runUnprivileged(const std::function<bool()>& check) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group. Exit code 3 tells a failed drop of privileges apart from a failed check, which
        // gives 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, as in a shell: SIGABRT, 6, becomes
    // 134. That cannot be mistaken for the small codes used as verdicts.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(SettingsStoreTest, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* logged;
    };
    // The link's target lies in the test directory too, so the cleaning between cases removes it
    // and mkfifo can create it again.
    const std::string elsewhere = (fs::path(dir) / "elsewhere").string();
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
        {"a directory", [](const std::string& p) { fs::create_directory(p); }, "is a directory"},
        {"a link to a FIFO", [&](const std::string& p) {
             ASSERT_EQ(mkfifo(elsewhere.c_str(), 0600), 0);
             fs::create_symlink(elsewhere, p);
         }, "is a FIFO"},
        {"a link to nothing", [&](const std::string& p) { fs::create_symlink(elsewhere + "-none", p); }, "link to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        eng::clearLog();
        c.make(dbPath);
        // Opening a FIFO for reading normally waits until someone opens it for writing, and here
        // nobody does.
        alarm(20);  // a blocking open would hang here: let the test die instead
        auto s = SettingsStore::open(dir);
        // Cancels the alarm, which would otherwise kill a later test.
        alarm(0);
        EXPECT_FALSE(s->isPersistent());
        EXPECT_TRUE(eng::logContains(c.logged)) << (eng::logHistory().empty() ? "" : eng::logHistory()[0]);
        EXPECT_EQ(eng::logHistory().size(), 1u);
        s->setString("Scores", "3");
        EXPECT_EQ(s->getString("Scores"), "3");
        // symlink_status looks at the link itself. Following it would report the link to nothing
        // as missing although it is still there.
        EXPECT_TRUE(fs::exists(fs::symlink_status(dbPath))) << "what was there stays there";
        EXPECT_TRUE(movedAside().empty());
    }
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenIsStillRead) {
    // Both as a player finds it after a clean exit (everything in the file) and after a kill
    // (the latest coins only in the journal, which a reader must still see).
    for (const bool journalOpen : {false, true}) {
        SCOPED_TRACE(journalOpen ? "journal beside it" : "file alone");
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        auto writer = SettingsStore::open(dir);
        writer->setString("Scores", "42");
        writer->setInt("ItemLock_3", 1);
        // With the writer still open its journal stays on disk, which stands in for a killed game;
        // closing it folds the journal into the file.
        if (!journalOpen) writer.reset();
        ASSERT_EQ(fs::exists(dbPath + "-wal"), journalOpen);
        const std::string before = readFile(dbPath);
        // The store creates its files for their owner alone, but the child may run as another
        // user, so they are opened to reading here. The directory then loses its write permission,
        // so nothing can be created or renamed in it.
        for (const auto& e : fs::directory_iterator(dir)) fs::permissions(e.path(), fs::perms(0644));
        fs::permissions(dir, fs::perms(0555));

        const int verdict = runUnprivileged([&] {
            eng::clearLog();
            auto s = SettingsStore::open(dir);
            // All conditions are folded into one verdict for the exit code; the log is printed on
            // failure because the parent cannot see the child's copy.
            const bool ok = !s->isPersistent() && s->isReadOnly() && s->getString("Scores") == "42" &&
                            s->getInt("ItemLock_3") == 1 && eng::logContains("can be read but not written") &&
                            eng::logHistory().size() == 1;
            if (!ok) {
                for (const auto& l : eng::logHistory()) std::fprintf(stderr, "log: %s\n", l.c_str());
                std::fprintf(stderr, "Scores '%s'\n", s->getString("Scores").c_str());
            }
            s->setString("Scores", "45");  // kept for the run, never saved
            return ok && s->getString("Scores") == "45";
        });
        // Write permission must be back before the writer closes, the store is reopened and the
        // directory is emptied.
        fs::permissions(dir, fs::perms(0700));
        EXPECT_EQ(verdict, 0);
        EXPECT_EQ(readFile(dbPath), before);
        EXPECT_TRUE(movedAside().empty());
        writer.reset();
        // Still 42: the child's 45 stayed in its own memory.
        EXPECT_EQ(SettingsStore::open(dir)->getString("Scores"), "42");
    }
}

TEST_F(SettingsStoreTest, FilesItCreatesAreThePlayersAloneWhateverTheUmask) {
    // With no bits masked, the modes found below are the ones the store asked for. The mask
    // belongs to the whole process, so it is put back at the end.
    const mode_t saved = umask(0);
    const std::string nested = (fs::path(dir) / "share" / "quaffora").string();
    {
        auto s = SettingsStore::open(nested);
        ASSERT_TRUE(s->isPersistent());
        s->setString("Scores", "1");
        // Called while the store is open, since the -wal and -shm files go away when the last
        // connection closes. The mask 07777 drops the file type and keeps the permission bits.
        auto mode = [](const std::string& p) {
            struct stat st {};
            EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
            return st.st_mode & 07777;
        };
        EXPECT_EQ(mode(nested), 0700u);
        EXPECT_EQ(mode((fs::path(dir) / "share").string()), 0700u);
        EXPECT_EQ(mode(s->path()), 0600u);
        EXPECT_EQ(mode(s->path() + "-wal"), 0600u);
        EXPECT_EQ(mode(s->path() + "-shm"), 0600u);
    }
    umask(saved);
}

TEST_F(SettingsStoreTest, AnEngineOwnsItsStoreAndStartsInMemory) {
    eng::Engine engine;
    EXPECT_FALSE(engine.settings().isPersistent());
    engine.settings().setInt("x", 1);
    // The engine takes ownership, and the returned reference is to the store it now uses. It must
    // not be used once another store has been set.
    SettingsStore& file = engine.setSettings(SettingsStore::open(dir));
    EXPECT_EQ(&engine.settings(), &file);
    EXPECT_TRUE(file.isPersistent());
    EXPECT_FALSE(file.has("x")) << "the memory store's entries stay with it";
    file.setInt("y", 2);
    // Handing back nothing closes the file and starts a fresh memory store.
    engine.setSettings(nullptr);
    EXPECT_FALSE(engine.settings().isPersistent());
    EXPECT_FALSE(engine.settings().has("y"));
    // Opened afresh from disk, so the entry was saved before the engine let the store go.
    EXPECT_EQ(SettingsStore::open(dir)->getInt("y"), 2);
}

}  // namespace

namespace {

// Runs body in a child process (so that a file-size limit or an _exit stays there); its exit
// code is body's verdict: 0 when it held.
int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    // _exit keeps the child from going on into the rest of the test, and skips the destructors of
    // whatever the body left alive.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST_F(SettingsStoreTest, ABatchIsCommittedWholeOrNotAtAll) {
    // The temporary store is closed at the end of this statement, so no connection is open when
    // the child is forked; SQLite does not allow one to be carried across a fork.
    SettingsStore::open(dir)->setString("Scores", "100");
    // Killed inside the batch: neither write reaches the file.
    EXPECT_EQ(inChild([&] {
                  auto s = SettingsStore::open(dir);
                  SettingsStore::Batch purchase(*s);
                  s->setString("Scores", "50");
                  s->setInt("ItemLock_8", 0);
                  // Leaves with the batch and the store still alive. Their destructors do not run,
                  // so nothing gets the chance to commit, just as in a kill.
                  _exit(0);
                  // Not reached, but it gives the lambda the int result that inChild requires.
                  return 1;
              }),
              0);
    auto s = SettingsStore::open(dir);
    EXPECT_EQ(s->getString("Scores"), "100");
    EXPECT_FALSE(s->has("ItemLock_8"));
    {
        SettingsStore::Batch purchase(*s);
        s->setString("Scores", "50");
        {
            // A batch may be opened inside another on the same store; once the outer one ends, the
            // writes of both must be in the file.
            SettingsStore::Batch inner(*s);
            s->setInt("ItemLock_8", 0);
        }
        EXPECT_EQ(s->getInt("ItemLock_8", 1), 0) << "reads see the batch's writes at once";
    }
    // The first store is still open here, so the writes are visible because the batch committed
    // them, not because closing did.
    auto again = SettingsStore::open(dir);
    EXPECT_EQ(again->getString("Scores"), "50");
    EXPECT_EQ(again->getInt("ItemLock_8", 1), 0);
    EXPECT_EQ(integrityCheck(), "ok");
}

TEST_F(SettingsStoreTest, AChangeOnlyIfUnchangedReReadsWhatAnotherStoreWrote) {
    auto a = SettingsStore::open(dir);
    auto b = SettingsStore::open(dir);
    EXPECT_TRUE(a->setStringIfUnchanged("Scores", "3")) << "absent in both";
    // b last knew the key as absent while the file now holds "3", so the write is refused and b
    // takes over the file's value. Its next attempt starts from "3" and succeeds.
    EXPECT_FALSE(b->setStringIfUnchanged("Scores", "3")) << "b had not seen a's write";
    EXPECT_EQ(b->getString("Scores"), "3") << "and has read it now";
    EXPECT_TRUE(b->setStringIfUnchanged("Scores", "6"));
    {
        SettingsStore::Batch batch(*a);
        // The same from a's side: it remembers "3" but finds "6". The refusal does not spoil the
        // batch, and the retry with "9" is committed with it.
        EXPECT_FALSE(a->setStringIfUnchanged("Scores", "6"));
        EXPECT_EQ(a->getString("Scores"), "6");
        EXPECT_TRUE(a->setStringIfUnchanged("Scores", "9"));
    }
    EXPECT_EQ(SettingsStore::open(dir)->getString("Scores"), "9");
    EXPECT_TRUE(eng::logHistory().empty());
}

TEST_F(SettingsStoreTest, WritesPastAFileSizeLimitAreHeldAndSavedWhenRoomReturns) {
    // A limit the log reaches after a few commits and a checkpoint cannot cure: the file itself
    // grows past it.
    EXPECT_EQ(inChild([&] {
                  // Writing past the limit raises SIGXFSZ, which by default kills the process.
                  // Ignored, it leaves the write to fail with an error that the store can handle.
                  std::signal(SIGXFSZ, SIG_IGN);
                  auto s = SettingsStore::open(dir);
                  std::vector<std::pair<bool, bool>> heard;
                  s->setSaveListener([&](bool saving, bool full) { heard.emplace_back(saving, full); });
                  struct rlimit original {};
                  getrlimit(RLIMIT_FSIZE, &original);
                  struct rlimit small = original;
                  // Only the soft limit is lowered, so it can be raised again later without
                  // privileges. 64 KiB has room for about sixteen of the 4000-byte values.
                  small.rlim_cur = 64 * 1024;
                  if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 10;
                  const std::string big(4000, 'x');
                  int i = 0;
                  // Stops at the first write that could not be saved; i then counts that one too.
                  // The bound of 200 ends the loop if the limit never bites, which the next line
                  // reports as 11.
                  for (; i < 200 && s->saving(); ++i) s->setString("k" + std::to_string(i), big);
                  if (s->saving()) return 11;
                  if (heard.size() != 1 || heard[0].first || !heard[0].second) return 12;
                  for (int j = 0; j < 5; ++j) s->setString("more" + std::to_string(j), big);
                  // The write that failed and the five after it make at least 6 held back. The
                  // listener has still been called just once: it hears of changes, not of every
                  // failed write.
                  if (s->saving() || heard.size() != 1 || s->unsavedCount() < 6) return 13;
                  if (setrlimit(RLIMIT_FSIZE, &original) != 0) return 14;
                  // One ordinary write after the limit is lifted is enough to save the whole
                  // backlog, and the listener hears that saving works again.
                  s->setInt("after", 1);
                  if (!s->saving() || s->unsavedCount() != 0 || heard.size() != 2 || !heard[1].first) return 15;
                  s.reset();
                  auto back = SettingsStore::open(dir);
                  // Runs up to i, so it includes the entry whose write first failed.
                  for (int j = 0; j < i; ++j)
                      if (back->getString("k" + std::to_string(j)) != big) return 16;
                  for (int j = 0; j < 5; ++j)
                      if (back->getString("more" + std::to_string(j)) != big) return 17;
                  return back->getInt("after") == 1 ? 0 : 18;
              }),
              0);
}

TEST_F(SettingsStoreTest, WideModesOfThePlayersOwnAreNarrowedWithALine) {
    // A directory below the test's own, so that the store itself creates it and can narrow it.
    const std::string data = dir + "/data";
    SettingsStore::open(data)->setString("Scores", "42");
    ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((data + "/settings.db").c_str(), 0666), 0);
    // Drops anything logged so far, so that the count of 2 at the end covers just this opening:
    // one line for the directory and one for the file.
    eng::clearLog();
    auto s = SettingsStore::open(data);
    EXPECT_EQ(s->getString("Scores"), "42");
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((data + "/settings.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(eng::logContains("was open to others (mode 0777); narrowed it to 0700"));
    EXPECT_TRUE(eng::logContains("was open to others (mode 0666); narrowed it to 0600"));
    EXPECT_EQ(eng::logHistory().size(), 2u);
}
