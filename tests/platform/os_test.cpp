// Checks the desktop OS services: the language and number-format tables and their environment
// precedence, the link allowlist, that a link reaches the opener as one argv element with no shell
// in between, that the opener is reaped without blocking, the screen saver state, quitting and the
// default data directory.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "platform/os/os.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Saves the locale variables, clears them for the test and puts them back afterwards.
class LocaleEnv : public ::testing::Test {
protected:
    // Saving and restoring go by this list: a test that changes a locale variable missing from it
    // would leak the change into later tests.
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG"};

    void SetUp() override {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            // The text is copied because a later setenv or unsetenv may invalidate the pointer
            // from getenv. The optional keeps "unset" apart from "set but empty", so both can be
            // put back as they were.
            saved_[v] = old ? std::optional<std::string>(old) : std::nullopt;
            unsetenv(v);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // nullptr leaves the variable unset; "" sets it empty.
    static void put(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(OsLanguage, LocaleTable) {
    struct Case {
        const char* locale;
        const char* name;
    };
    // The language is the part before the first '_', '-', '.' or '@', compared without regard to
    // case. It must match as a whole: "ru-RU" is Russian, while "rus_RU" and "r" are Unknown.
    const Case cases[] = {
        {"ru_RU.UTF-8", "Russian"},  {"ru", "Russian"},          {"RU_ru.utf8", "Russian"},
        {"ru@latin", "Russian"},     {"ru-RU", "Russian"},       {"uk_UA", "Ukrainian"},
        {"uk_UA.UTF-8", "Ukrainian"}, {"be_BY", "Belarusian"},   {"be_BY@latin", "Belarusian"},
        {"de_DE", "German"},         {"de_CH.UTF-8", "German"},  {"en_US", "English"},
        {"en_GB.UTF-8", "English"},  {"EN", "English"},          {"fr_FR", "Unknown"},
        {"C", "Unknown"},            {"C.UTF-8", "Unknown"},     {"POSIX", "Unknown"},
        {"", "Unknown"},             {"rus_RU", "Unknown"},      {"r", "Unknown"},
        {"_RU", "Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::languageNameForLocale(c.locale), c.name) << c.locale;
}

TEST_F(LocaleEnv, LanguagePrecedenceIsLcAllThenLcMessagesThenLang) {
    struct Case {
        // The fields follow the order of precedence, with LC_NUMERIC last as the one that must not
        // matter. The separator test below orders its fields differently, so rows cannot be copied
        // between the two tables.
        const char *lcAll, *lcMessages, *lang, *lcNumeric, *expected;
    };
    const Case cases[] = {
        {"ru_RU.UTF-8", "de_DE", "en_US", nullptr, "Russian"},
        {nullptr, "de_DE.UTF-8", "en_US", nullptr, "German"},
        {"", "uk_UA", "en_US", nullptr, "Ukrainian"},  // an empty variable does not count
        {nullptr, "", "be_BY", nullptr, "Belarusian"},
        {nullptr, nullptr, "en_US.UTF-8", nullptr, "English"},
        {"C", nullptr, "ru_RU", nullptr, "Unknown"},  // a set "C" wins like any other value
        {nullptr, nullptr, "en_US", "ru_RU", "English"},  // the number format says nothing here
        {nullptr, nullptr, nullptr, nullptr, "Unknown"},
        {"", "", "", nullptr, "Unknown"},
    };
    for (const Case& c : cases) {
        // All four variables are written for each row, nulls included, so nothing carries over
        // from the row before.
        put("LC_ALL", c.lcAll);
        put("LC_MESSAGES", c.lcMessages);
        put("LANG", c.lang);
        put("LC_NUMERIC", c.lcNumeric);
        EXPECT_EQ(plat::systemLanguage(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-") << " / "
            << (c.lang ? c.lang : "-");
    }
}

TEST_F(LocaleEnv, LanguageOverrideWinsUntilCleared) {
    // The environment names German throughout, so the answer after clearing shows that the
    // override hid this value without replacing it.
    put("LC_ALL", "de_DE.UTF-8");
    plat::setSystemLanguageOverride("Russian");
    EXPECT_EQ(plat::systemLanguage(), "Russian");
    plat::setSystemLanguageOverride(std::nullopt);
    EXPECT_EQ(plat::systemLanguage(), "German");
}

TEST(OsNumbers, DecimalSeparatorTable) {
    struct Case {
        const char* locale;
        char sep;
    };
    // The country counts as well as the language: de_DE takes a comma but de_CH a point, and es_ES
    // differs from es_MX in the same way. Locales without a country, such as "C" and the empty
    // string, take the point.
    const Case cases[] = {
        {"ru_RU.UTF-8", ','}, {"uk_UA", ','}, {"be_BY", ','}, {"de_DE", ','}, {"DE_de", ','},
        {"fr_FR.UTF-8", ','}, {"es_ES", ','}, {"it_IT", ','}, {"pt_BR", ','}, {"pl_PL", ','},
        {"nl_NL", ','},       {"cs_CZ", ','}, {"sv_SE", ','}, {"tr_TR", ','}, {"fi_FI", ','},
        {"en_US.UTF-8", '.'}, {"en_GB", '.'}, {"ja_JP", '.'}, {"zh_CN", '.'}, {"he_IL", '.'},
        {"de_CH.UTF-8", '.'}, {"it_CH", '.'}, {"es_MX", '.'}, {"C", '.'},     {"C.UTF-8", '.'},
        {"POSIX", '.'},       {"", '.'},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::decimalSeparatorForLocale(c.locale), c.sep) << c.locale;
}

TEST_F(LocaleEnv, DecimalSeparatorPrecedenceAndProcessLocaleUntouched) {
    struct Case {
        // Here LC_NUMERIC comes second and LC_MESSAGES last, as the variable that must not matter.
        const char *lcAll, *lcNumeric, *lang, *lcMessages;
        char expected;
    };
    const Case cases[] = {
        {"de_DE", "en_US", "en_US", nullptr, ','},
        {"en_US", "ru_RU", "ru_RU", nullptr, '.'},
        {nullptr, "ru_RU.UTF-8", "en_US", nullptr, ','},
        {"", "", "fr_FR", nullptr, ','},
        {nullptr, nullptr, "en_US", "ru_RU", '.'},  // the message language says nothing here
        {nullptr, nullptr, nullptr, nullptr, '.'},
    };
    // A null second argument asks for the current locale without changing it. The answer is copied
    // because a later setlocale call may overwrite the returned text.
    const std::string localeBefore = std::setlocale(LC_NUMERIC, nullptr);
    for (const Case& c : cases) {
        put("LC_ALL", c.lcAll);
        put("LC_NUMERIC", c.lcNumeric);
        put("LANG", c.lang);
        put("LC_MESSAGES", c.lcMessages);
        EXPECT_EQ(plat::decimalSeparator(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcNumeric ? c.lcNumeric : "-") << " / "
            << (c.lang ? c.lang : "-");
    }
    // The override is a comma while LC_ALL below asks for a point, so the comma can come from
    // nowhere but the override.
    plat::setDecimalSeparatorOverride(',');
    put("LC_ALL", "en_US");
    EXPECT_EQ(plat::decimalSeparator(), ',');
    plat::setDecimalSeparatorOverride(std::nullopt);
    EXPECT_EQ(plat::decimalSeparator(), '.');

    // Other code formats numbers with the process locale, which must stay as it was, even when
    // the environment names a locale that this machine has installed.
    put("LC_ALL", "C.UTF-8");
    EXPECT_EQ(plat::decimalSeparator(), '.');
    // The lookups above must have read the environment without calling setlocale to switch the
    // process over.
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), localeBefore);
    char buf[16];
    // printf takes its decimal separator from the process locale, so a locale switched to a comma
    // would print "1,5" here.
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1.5");
}

// A fake link opener: a script that writes its argument count and arguments, one a line, to a
// file of its own in a temporary folder, so a test sees exactly the argv the opener received.
class LinkOpener : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_support::makeTempDir("os-test");
        // Tests count log lines from zero, so what earlier tests logged has to go.
        eng::clearLog();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Installs a script whose body runs after `d` is set to the temporary folder.
    void installScript(const std::string& body) {
        const fs::path script = dir_ / "opener.sh";
        // The unnamed stream closes at the end of this statement. That matters because Linux
        // refuses to execute a file that is still open for writing. The folder goes into the
        // script between single quotes, so its path must not contain one.
        std::ofstream(script) << "#!/bin/sh\nd='" << dir_.string() << "'\n" << body;
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        plat::setLinkOpenerForTesting(script.string());
    }
    // The script writes under a temporary name and then renames within the same folder, which is
    // atomic, so a reader that finds a call file finds it complete. $$ is the shell's process id
    // and keeps openers running at the same time from sharing a file.
    void installRecorder() {
        installScript(
            "t=\"$d/tmp.$$\"\n"
            "{ printf '%s\\n' \"$#\"; for a; do printf '%s\\n' \"$a\"; done; } > \"$t\"\n"
            "mv \"$t\" \"$d/call.$$\"\n");
    }

    std::vector<fs::path> callFiles() const {
        std::vector<fs::path> out;
        // The prefix leaves out the script itself and the recordings still being written under
        // their tmp names. The folder lists its files in no particular order.
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("call.", 0) == 0) out.push_back(e.path());
        return out;
    }

    // Waits (within a generous bound, for a slow machine) until the opener has run `n` times;
    // each entry is the argv after argv[0].
    std::vector<std::vector<std::string>> waitForCalls(std::size_t n) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The wait also ends at the deadline and then returns what has arrived, so callers have to
        // check the number or the content of the calls.
        while (callFiles().size() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::vector<std::string>> calls;
        for (const fs::path& f : callFiles()) {
            std::ifstream in(f);
            std::string line;
            std::getline(in, line);
            const int argc = std::stoi(line);
            std::vector<std::string> args;
            while (std::getline(in, line)) args.push_back(line);
            // Arguments are stored one to a line, so one containing a line break would give more
            // lines than the count the script wrote first.
            EXPECT_EQ(static_cast<std::size_t>(argc), args.size()) << f;
            calls.push_back(std::move(args));
        }
        return calls;
    }

    // Our children, zombies included; zero once every opener has ended and been reaped.
    static int childCount() {
        int n = 0;
        const std::string self = std::to_string(getpid());
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename().string();
            // In /proc the folders named with digits alone are processes; the other entries are
            // skipped.
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // Any process may end between the listing and the read: its stat then reads as nothing.
            std::string stat;
            try {
                std::ifstream in(e.path() / "stat");
                stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            } catch (const std::exception&) {
                continue;
            }
            // A stat line reads "pid (name) state ppid ...", and the name may itself contain
            // spaces and brackets, so the search is for the last ')'. For "42 (a) b) S 17" the
            // rest is " S 17", which gives state S and parent 17.
            const auto close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state, ppid;
            rest >> state >> ppid;
            if (ppid == self) ++n;
        }
        return n;
    }
    // This watches /proc and does not call wait(), which would reap the openers here and hide
    // whether openLink's side does it.
    static bool waitForNoChildren() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (childCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Counted afresh, because the loop may have ended at the deadline with children left.
        return childCount() == 0;
    }

    fs::path dir_;
};

TEST_F(LinkOpener, AllowedLinksArriveVerbatimAsOneArgumentAndAreReaped) {
    installRecorder();
    // A desktop opens a market link as the store's web page for it (see DesktopLinks below).
    plat::setStoreWebLinks({{"search", "https://store.example/search"}, {"details", "https://store.example/details"}});
    // A shell that expanded the link would create this file, so its absence at the end shows that
    // the text was passed on unread.
    const std::string pwned = (dir_ / "pwned").string();
    const std::string longLink = "https://example.org/" + std::string(2048 - 20, 'a');
    const std::vector<std::string> links = {
        "https://example.org/privacy",
        "http://example.org",
        "HTTPS://Example.org/a?b=c#d",
        "market://search?q=pub:Trellmoor",
        "MaRkEt://details?id=x",
        // Characters a shell would act on, all of them legal in a URL.
        "https://x/?a=1;rm%20-rf%20~&b=$(touch$IFS" + pwned + ")&c='q'*!",
        longLink,
    };
    ASSERT_EQ(longLink.size(), 2048u);
    for (const std::string& l : links) {
        ASSERT_TRUE(plat::isAllowedLink(l)) << l;  // e.g. a temporary folder with odd characters
        EXPECT_TRUE(plat::openLink(l)) << l;
    }
    const auto calls = waitForCalls(links.size());
    // The openers run side by side and may finish in any order, so the links are compared as a
    // multiset, which still notices one that arrived twice.
    std::multiset<std::string> received;
    for (const auto& args : calls) {
        ASSERT_EQ(args.size(), 1u);
        received.insert(args[0]);
    }
    std::multiset<std::string> sent(links.begin(), links.end());
    // The two market links do not arrive as sent: each is swapped for its configured page with the
    // query carried over.
    sent.erase("market://search?q=pub:Trellmoor");
    sent.erase("MaRkEt://details?id=x");
    sent.insert({"https://store.example/search?q=pub:Trellmoor", "https://store.example/details?id=x"});
    EXPECT_EQ(received, sent);
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_TRUE(eng::logHistory().empty());
    EXPECT_TRUE(waitForNoChildren()) << "an opener was left unreaped";
    // The page table outlives the fixture, so it is emptied for the tests that follow.
    plat::setStoreWebLinks({});
}

TEST_F(LinkOpener, RefusedLinksAreNeverLaunched) {
    installRecorder();
    const std::string pwned = (dir_ / "pwned").string();
    // The list covers schemes outside the allowlist, missing hosts, control and non-ASCII bytes,
    // characters a link may not carry unescaped, and a length one past the limit. The link with a
    // zero byte is given its length of 11, since a plain literal would end at that byte.
    const std::vector<std::string> refused = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "JavaScript://x/%0aalert(1)",
        "$(touch " + pwned + ")",
        "$(touch${IFS}" + pwned + ")",
        "https://a b",
        "https://x/?a=1;rm -rf ~",
        "https://a\tb",
        "https://a\nb",
        "https://a\rb",
        std::string("https://a\0b", 11),
        "https://x/\x01",
        "https://x/\x7f",
        "https://x/\xc3\xa9",
        "https://x/`touch${IFS}" + pwned + "`",
        "https://x/a|b",
        "https://x/\"a",
        "https://x/<a>",
        "https://x/a\\b",
        "https://x/{a}",
        "-https://x",
        " https://x",
        "https",
        "https:",
        "https:/x",
        "https://",
        "https:///etc/passwd",
        "https://?q",
        "ftp://x",
        "data:text/html,x",
        "httpx://x",
        ":https://x",
        "https://example.org/" + std::string(2048 - 19, 'a'),
    };
    for (const std::string& l : refused) {
        EXPECT_FALSE(plat::isAllowedLink(l)) << l;
        const std::size_t before = eng::logHistory().size();
        EXPECT_FALSE(plat::openLink(l)) << l;
        ASSERT_EQ(eng::logHistory().size(), before + 1) << l;
        EXPECT_EQ(eng::logHistory().back().find('\n'), std::string::npos);
    }
    // A link that passes, opened last: once it has run, any refused one would have as well.
    ASSERT_TRUE(plat::openLink("https://example.org/sentinel"));
    const auto calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{"https://example.org/sentinel"});
    EXPECT_TRUE(waitForNoChildren());
    // Counted again with no child left, so an opener that was slow to record a refused link would
    // show up now.
    EXPECT_EQ(callFiles().size(), 1u);
    EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(LinkOpener, OpenerThatCannotStartIsOneLogLine) {
#ifdef QUAFFORA_TEST_EMULATOR
    GTEST_SKIP() << "under " QUAFFORA_TEST_EMULATOR " a failed exec cannot reach posix_spawn's caller: the emulator "
                        "runs glibc's clone(CLONE_VM | CLONE_VFORK) as a plain fork, so the child's exec error "
                        "stays in the child (it exits 127) and the spawn reports success";
#endif
    const fs::path notExecutable = dir_ / "plain.txt";
    // A file made by a stream has no execute permission, which gives a second way to fail besides
    // the missing program.
    std::ofstream(notExecutable) << "not a program\n";
    for (const fs::path& program : {dir_ / "missing", notExecutable}) {
        plat::setLinkOpenerForTesting(program.string());
        eng::clearLog();
        EXPECT_FALSE(plat::openLink("https://example.org/")) << program;
        ASSERT_EQ(eng::logHistory().size(), 1u) << program;
        EXPECT_NE(eng::logHistory()[0].find("https://example.org/"), std::string::npos);
    }
    // A failed start must not leave a child behind to be reaped.
    EXPECT_EQ(childCount(), 0);
}

TEST_F(LinkOpener, ReturnsWhileTheOpenerStillRunsAndReapsItAfterwards) {
    // The opener stays until the test opens its gate, as xdg-open may stay with a browser.
    installScript(
        "touch \"$d/started\"\n"
        "i=0\n"
        "while [ ! -e \"$d/gate\" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n"
        "touch \"$d/done\"\n");
    // The gate is still shut, so the script is waiting when this call returns. It gives up by
    // itself after 3000 sleeps of 0.01 s, about 30 seconds, so a failed test does not leave it
    // running for good.
    ASSERT_TRUE(plat::openLink("https://example.org/"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The script's first mark shows that it really runs; without this wait the missing "done"
    // could just mean it had not started.
    while (!fs::exists(dir_ / "started") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(dir_ / "started"));
    EXPECT_FALSE(fs::exists(dir_ / "done"));
    // The sleep commands are children of the script, not of this process, so the count is one.
    EXPECT_EQ(childCount(), 1);

    // The script looks just for the file's existence; what is written to it does not matter.
    std::ofstream(dir_ / "gate").put('\n');
    EXPECT_TRUE(waitForNoChildren());
    // The script makes this mark before it exits, so once no child is left the file must be there.
    EXPECT_TRUE(fs::exists(dir_ / "done"));
}

// The desktop forms of links: a market link through the store's web pages, a bare path to one of
// the game's own pages in its data folder, and file links that may name nothing else.
class DesktopLinks : public LinkOpener {
protected:
    void SetUp() override {
        // The base class makes dir_, which the paths below are built on.
        LinkOpener::SetUp();
        // Read before the data root is moved, so that the teardown can put the old one back.
        savedDataRoot_ = eng::dataPath("");
        // The space in the folder name makes every file link to these pages depend on percent
        // encoding.
        data_ = dir_ / "data dir";
        fs::create_directories(data_ / "docs");
        std::ofstream(data_ / "privacy.html") << "<p>policy</p>";
        std::ofstream(data_ / "docs" / "a b&c.html") << "<p>x</p>";
        std::ofstream(data_ / "config.json") << "{}";
        std::ofstream(dir_ / "outside.html") << "<p>not ours</p>";
        // The link lies inside the data folder but leads outside it, so a check of the path's text
        // alone would let it through.
        fs::create_symlink(dir_ / "outside.html", data_ / "escape.html");
        eng::setDataRoot(data_.string());
        // The temporary folder may itself be reached through a symbolic link. Expected links are
        // built from the resolved path, which needs the folder to exist already.
        root_ = fs::canonical(data_).string();
        plat::setStoreWebLinks({{"search", "https://store.example/search"},
                                {"details", "https://store.example/apps/details"}});
    }
    void TearDown() override {
        // The settings shared by the process are put back first, and then the base class deletes
        // the folder they pointed into.
        plat::setStoreWebLinks({});
        eng::setDataRoot(savedDataRoot_);
        LinkOpener::TearDown();
    }
    std::string encodedRoot() const {
        std::string out;
        // Only spaces are encoded, so the expected links hold as long as the rest of the temporary
        // path needs no escaping.
        for (char c : root_) out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    }
    fs::path data_;
    std::string root_, savedDataRoot_;
};

TEST_F(DesktopLinks, EachLinkHasItsDesktopFormOrNone) {
    const std::string page = "file://" + encodedRoot() + "/privacy.html";
    // For a market link the part before the query picks the configured page, with a trailing slash
    // ignored, and the query and fragment are kept. A bare path must name an existing page below
    // the data folder. ".." is refused even where it would lead back inside, as in
    // "docs/../privacy.html".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"market://search?q=pub:Trellmoor", "https://store.example/search?q=pub:Trellmoor"},
        {"MARKET://details?id=org.x#top", "https://store.example/apps/details?id=org.x#top"},
        {"market://details/?id=y", "https://store.example/apps/details?id=y"},
        {"market://dev?id=1", std::nullopt},  // no web page configured for it
        {"market://", std::nullopt},
        {"https://example.org/privacy", "https://example.org/privacy"},
        {"privacy.html", page},
        {"docs/a b&c.html", "file://" + encodedRoot() + "/docs/a%20b%26c.html"},
        {"missing.html", std::nullopt},
        {"../outside.html", std::nullopt},
        {"docs/../privacy.html", std::nullopt},
        {"escape.html", std::nullopt},  // a link out of the data folder
        {"config.json", std::nullopt},  // a data file, not a page
        {"docs", std::nullopt},
        {(data_ / "privacy.html").string(), std::nullopt},  // absolute: not a path below the data folder
    };
    for (const auto& [link, want] : cases) EXPECT_EQ(plat::deviceLink(link), want) << link;

    plat::setStoreWebLinks({});
    EXPECT_EQ(plat::deviceLink("market://search?q=x"), std::nullopt) << "no store pages: no desktop form";
}

TEST_F(DesktopLinks, FileLinksOpenOnlyTheGamesOwnPages) {
    const std::string root = encodedRoot();
    // The host may be empty or localhost, and escapes are decoded before the file is looked up:
    // "a%20b%26c.html" names "a b&c.html".
    for (const std::string& ok : {"file://" + root + "/privacy.html", "file://localhost" + root + "/privacy.html",
                                  "file://" + root + "/docs/a%20b%26c.html"})
        EXPECT_TRUE(plat::isAllowedLink(ok)) << ok;
    // Besides files outside the pages, the list holds an escaped slash, a query, a zero byte, an
    // escape cut short and a foreign host. An upper-case FILE is refused too, although the web and
    // market schemes are accepted in any case.
    for (const std::string& bad :
         {std::string("file:///etc/passwd"), "file://" + root + "/escape.html", "file://" + root + "/config.json",
          "file://" + root + "/docs%2F..%2Fprivacy.html", "file://" + root + "/privacy.html?x=1",
          "file://" + root + "/privacy.html%00.txt", "file://" + root + "/missing.html", "file://" + root + "/docs",
          "file://" + root + "/privacy.htm%", "file://other" + root + "/privacy.html", "FILE://" + root + "/privacy.html",
          "file:" + root + "/privacy.html"})
        EXPECT_FALSE(plat::isAllowedLink(bad)) << bad;
}

TEST_F(DesktopLinks, OpenLinkHandsOverTheDesktopFormAndRefusesWhatHasNone) {
    installRecorder();
    EXPECT_TRUE(plat::openLink("privacy.html"));
    EXPECT_TRUE(plat::openLink("market://search?q=pub:Trellmoor"));
    for (const char* none : {"market://dev?id=1", "missing.html", "escape.html"}) {
        const std::size_t before = eng::logHistory().size();
        EXPECT_FALSE(plat::openLink(none)) << none;
        // As an assertion this also protects the next line, which reads the last entry of the
        // history.
        ASSERT_EQ(eng::logHistory().size(), before + 1) << none;
        EXPECT_NE(eng::logHistory().back().find("openLink refused"), std::string::npos);
    }
    ASSERT_TRUE(plat::openLink("https://example.org/sentinel"));
    std::multiset<std::string> got;
    // Three calls are due: the two links opened first and the sentinel. The three refused ones
    // must add nothing.
    for (const auto& args : waitForCalls(3)) {
        ASSERT_EQ(args.size(), 1u);
        got.insert(args[0]);
    }
    EXPECT_EQ(got, (std::multiset<std::string>{"file://" + encodedRoot() + "/privacy.html",
                                               "https://store.example/search?q=pub:Trellmoor",
                                               "https://example.org/sentinel"}));
    EXPECT_TRUE(waitForNoChildren());
}

TEST(OsScreen, NeverSleepsDrivesTheScreenSaver) {
    // The 0 keeps a driver chosen from outside; otherwise the dummy one lets the test run without
    // a display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Only the first change of a run is logged, so a repeated run (--gtest_repeat) expects none.
    static bool firstInThisProcess = true;
    const int changeLines = firstInThisProcess ? 1 : 0;
    firstInThisProcess = false;
    eng::clearLog();
    auto sleepLines = [] {
        int n = 0;
        // rfind with position 0 matches at the very start alone, so this counts the lines that
        // begin with the phrase.
        for (const auto& l : eng::logHistory()) n += l.rfind("screen sleep", 0) == 0;
        return n;
    };

    // Before the video system starts, the state is kept for it: the start screen may sleep.
    plat::setScreenNeverSleeps(false);
    EXPECT_FALSE(plat::screenNeverSleeps());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL 2 turns the screen saver off by default when video starts, so finding it on shows that
    // the state set earlier was applied.
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(sleepLines(), 0);

    plat::setScreenNeverSleeps(true);
    EXPECT_TRUE(plat::screenNeverSleeps());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(sleepLines(), changeLines);

    plat::setScreenNeverSleeps(false);
    EXPECT_FALSE(plat::screenNeverSleeps());
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    plat::setScreenNeverSleeps(true);
    // Switching off and on again adds no line to the one logged for the first change.
    EXPECT_EQ(sleepLines(), changeLines);

    // Set while the video system is down, still in force when it comes back.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    plat::setScreenNeverSleeps(true);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The earlier video session is gone, so the state must have been applied anew. SDL's own
    // default is off as well.
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

TEST(OsQuit, RequestIsSeenByThePoll) {
    plat::requestQuit();
    EXPECT_TRUE(plat::quitRequested());
    // A second request after the first was seen must be accepted and seen too.
    plat::requestQuit();
    EXPECT_TRUE(plat::quitRequested());
}

TEST(OsDataDirectory, DefaultFollowsXdgRules) {
    // Returns a copy, since the tests below overwrite the variables, and keeps an unset variable
    // apart from an empty one.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto savedXdg = saved("XDG_DATA_HOME");
    const auto savedHome = saved("HOME");
    // A fixed home makes the expected paths exact on any machine.
    setenv("HOME", "/home/player", 1);

    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME is used as it stands. Unset, empty or relative values fall back to
    // .local/share under the home, so "relative/dir" gives the same path as no value.
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/quaffora"},
        {std::nullopt, "/home/player/.local/share/quaffora"},
        {"", "/home/player/.local/share/quaffora"},
        {"relative/dir", "/home/player/.local/share/quaffora"},
    };
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(plat::defaultDataDirectory(), c.expected) << (c.xdg ? *c.xdg : "(unset)");
    }

    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) setenv(name, v->c_str(), 1);
        else unsetenv(name);
    };
    // No HOME: the home the system records for the user, never the working directory.
    unsetenv("XDG_DATA_HOME");
    const std::string cwd = fs::current_path().string();
    // The cast gives the three items one type, which the loop needs to deduce its list. The values
    // stand for an unset, an empty and a relative HOME.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (home) setenv("HOME", home, 1);
        else unsetenv("HOME");
        const std::string d = plat::defaultDataDirectory();
        // The answer depends on the user's record on this machine, so the check covers its form:
        // nothing at all, or an absolute path with the usual ending.
        EXPECT_TRUE(d.empty() || (d.starts_with("/") && d.ends_with("/.local/share/quaffora"))) << d;
        EXPECT_NE(d, cwd + "/quaffora-data");
    }

    // The checks above are EXPECTs, which carry on after a failure, so the restore still runs; a
    // failed ASSERT would return before it.
    restore("XDG_DATA_HOME", savedXdg);
    restore("HOME", savedHome);
}

}  // namespace
