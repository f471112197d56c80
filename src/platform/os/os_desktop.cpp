// Desktop (Linux) operating-system services.
//
// Implemented features:
//  [x] Device language from the locale environment (LC_ALL, LC_MESSAGES, LANG) or an override.
//  [x] Decimal separator from LC_ALL, LC_NUMERIC, LANG, read from our own table: setlocale() is
//      process-wide and would change how every other part of the program formats numbers.
//  [x] Links opened with xdg-open through posix_spawnp, one argv element per link, never a shell;
//      only http, https and market links pass, and file links to the game's own data files. The
//      child is reaped by a detached thread.
//  [x] Links in their desktop form: market links to the store's web pages from the configuration
//      (no page: no link), a bare path to the file:// address of a page among the data files.
//  [x] Screen saver kept off through SDL while the screen must never sleep.
//  [x] Quit requests polled by the frame loop.
//  [x] The data directory by the XDG base-directory rules, with the password database's home
//      directory in place of an unusable HOME.
// Limitations:
//  [ ] Whether xdg-open finds a handler (a desktop often has none for market links) is known only
//      after it exits; the caller is not told, the same as on a phone without a store.
//  [ ] LANGUAGE (the GNU message-catalogue priority list) is not consulted.
#include "platform/os/os.h"

#include <SDL.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace plat {
namespace {

constexpr std::size_t kMaxLinkLength = 2048;

std::optional<std::string>& languageOverride() {
    static std::optional<std::string> v;
    return v;
}

std::optional<char>& separatorOverride() {
    static std::optional<char> v;
    return v;
}

std::map<std::string, std::string>& storeWebLinks() {
    static std::map<std::string, std::string> v;
    return v;
}

std::string& linkOpener() {
    static std::string v = "xdg-open";
    return v;
}

// Children whose reaper thread could not be started; polled without blocking on the next link.
std::vector<pid_t>& unreapedChildren() {
    static std::vector<pid_t> v;
    return v;
}

bool g_screenNeverSleeps = false;
bool g_screenChangeLogged = false;
std::atomic<bool> g_quitRequested{false};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

/// The first of the named environment variables that is set and not empty, else "".
std::string_view firstLocaleVariable(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v != nullptr && *v != '\0') return v;
    }
    return {};
}

struct LocaleParts {
    std::string language;   // lower case
    std::string territory;  // lower case
};

// "ll_TT.codeset@modifier"; a hyphen is taken like an underscore so "ru-RU" parses as well.
LocaleParts splitLocale(std::string_view locale) {
    LocaleParts p;
    std::size_t i = 0;
    for (; i < locale.size(); ++i) {
        char c = locale[i];
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        p.language.push_back(lower(c));
    }
    if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
        for (++i; i < locale.size(); ++i) {
            char c = locale[i];
            if (c == '.' || c == '@') break;
            p.territory.push_back(lower(c));
        }
    }
    return p;
}

// Languages whose everyday number format uses a decimal comma (their glibc locales agree).
constexpr std::string_view kCommaLanguages[] = {
    "af", "az", "ba", "be", "bg", "br", "bs", "ca", "cs", "cv", "da", "de", "el", "es", "et",
    "eu", "fi", "fo", "fr", "fy", "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky",
    "lb", "lt", "lv", "mk", "mn", "nb", "nl", "nn", "no", "oc", "os", "pl", "pt", "ro", "ru",
    "se", "sk", "sl", "sq", "sr", "sv", "tg", "tk", "tr", "tt", "uk", "uz", "vi", "wa", "ce",
};

// Countries that write a decimal point although their language elsewhere writes a comma.
struct TerritoryException {
    std::string_view language, territory;
};
constexpr TerritoryException kPointTerritories[] = {
    {"de", "ch"}, {"de", "li"}, {"it", "ch"}, {"es", "mx"}, {"es", "us"}, {"es", "pr"},
    {"es", "do"}, {"es", "gt"}, {"es", "hn"}, {"es", "ni"}, {"es", "pa"}, {"es", "sv"},
};

// Characters a URL may carry unencoded: unreserved, reserved and the percent sign.
bool isUrlCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A path with every byte but unreserved characters and '/' written as %XX.
std::string percentEncodedPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-._~/", c)) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    return out;
}

// The game's data folder, resolved; empty when it is not there.
std::filesystem::path dataFolder() {
    std::error_code ec;
    std::filesystem::path root = std::filesystem::canonical(eng::dataPath(""), ec);
    return ec ? std::filesystem::path() : root;
}

// True when `file` (resolved) is an HTML page, a regular file inside the resolved data folder.
bool isGameDataFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path root = dataFolder();
    if (root.empty() || file.extension() != ".html" || !std::filesystem::is_regular_file(file, ec)) return false;
    const std::string r = root.string() + "/";
    return file.string().compare(0, r.size(), r) == 0;
}

// A file:// link names one of the game's own pages among its data files: no host (or "localhost"), a path with
// no NUL or "%2F" trickery that, resolved with its links, stays inside the data folder.
bool isGameDataLink(std::string_view url) {
    std::string_view rest = url.substr(std::strlen("file://"));
    if (rest.substr(0, std::strlen("localhost/")) == "localhost/") rest.remove_prefix(std::strlen("localhost"));
    if (rest.empty() || rest[0] != '/' || rest.find_first_of("?#") != std::string_view::npos) return false;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size()) return false;
        const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
        if (hi < 0 || lo < 0) return false;
        const char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0' || c == '/') return false;
        path += c;
        i += 2;
    }
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(path, ec);
    return !ec && isGameDataFile(file);
}

/// Why a link is refused, or nullptr when it may be opened.
const char* linkRefusal(std::string_view url) {
    if (url.empty()) return "empty link";
    if (url.size() > kMaxLinkLength) return "link longer than 2048 bytes";
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "link holds a blank or control character";
        if (u >= 0x80) return "link holds non-ASCII bytes";
        if (!isUrlCharacter(c)) return "link holds a character that a URL must encode";
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "link has no scheme";
    const std::string_view scheme = url.substr(0, colon);
    if (equalsIgnoreCase(scheme, "file"))
        return url.substr(0, std::strlen("file://")) == "file://" && isGameDataLink(url)
                   ? nullptr
                   : "file link outside the game's data files";
    if (!equalsIgnoreCase(scheme, "http") && !equalsIgnoreCase(scheme, "https") &&
        !equalsIgnoreCase(scheme, "market"))
        return "scheme not allowed";
    const std::string_view rest = url.substr(colon + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//" || std::strchr("/?#", rest[2]) != nullptr)
        return "link has no host";
    return nullptr;
}

// The URL goes into the log, so keep it to one short printable line whatever it holds.
std::string printable(std::string_view url) {
    constexpr std::size_t kShown = 120;
    std::string out;
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < url.size() && i < kShown; ++i) {
        auto u = static_cast<unsigned char>(url[i]);
        if (u < 0x20 || u >= 0x7f || u == '\\') {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += static_cast<char>(u);
        }
    }
    if (url.size() > kShown) out += "...";
    return out;
}

void reapUnreapedChildren() {
    auto& pids = unreapedChildren();
    for (std::size_t i = 0; i < pids.size();) {
        int status = 0;
        const pid_t r = waitpid(pids[i], &status, WNOHANG);
        if (r == 0) {
            ++i;
        } else {  // reaped, or already gone (ECHILD when SIGCHLD is ignored)
            pids[i] = pids.back();
            pids.pop_back();
        }
    }
}

// The opener may stay for as long as the browser it starts, so the frame never waits for it.
void reapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        unreapedChildren().push_back(pid);
    }
}

#ifdef __EMSCRIPTEN__
extern "C" void quaffora_web_open_link(const char* url);
int spawnOpener(const std::string&, const std::string&, pid_t&) { return ENOSYS; }
#else
/// Starts the opener with argv {opener, url}; the errno of the failure, or 0.
int spawnOpener(const std::string& program, const std::string& url, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (int e = posix_spawn_file_actions_init(&actions); e != 0) return e;
    if (int e = posix_spawnattr_init(&attr); e != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return e;
    }
    int err = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Our database, audio and window descriptors are none of the browser's business.
    if (err == 0) err = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    // Signals this process ignores or blocks would otherwise stay ignored in the browser.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (err == 0) err = posix_spawnattr_setsigmask(&attr, &none);
    if (err == 0) err = posix_spawnattr_setsigdefault(&attr, &all);
    if (err == 0) err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (err == 0) {
        std::string arg0 = program;
        std::string arg1 = url;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        err = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return err;
}
#endif

}  // namespace

std::string languageNameForLocale(std::string_view locale) {
    const std::string code = splitLocale(locale).language;
    if (code == "ru") return "Russian";
    if (code == "uk") return "Ukrainian";
    if (code == "be") return "Belarusian";
    if (code == "de") return "German";
    if (code == "en") return "English";
    return "Unknown";
}

char decimalSeparatorForLocale(std::string_view locale) {
    const LocaleParts p = splitLocale(locale);
    for (const auto& t : kPointTerritories)
        if (p.language == t.language && p.territory == t.territory) return '.';
    for (std::string_view l : kCommaLanguages)
        if (p.language == l) return ',';
    return '.';
}

std::string systemLanguage() {
    if (languageOverride()) return *languageOverride();
    return languageNameForLocale(firstLocaleVariable({"LC_ALL", "LC_MESSAGES", "LANG"}));
}

void setSystemLanguageOverride(std::optional<std::string> name) { languageOverride() = std::move(name); }

char decimalSeparator() {
    if (separatorOverride()) return *separatorOverride();
    return decimalSeparatorForLocale(firstLocaleVariable({"LC_ALL", "LC_NUMERIC", "LANG"}));
}

void setDecimalSeparatorOverride(std::optional<char> sep) { separatorOverride() = sep; }

bool isAllowedLink(std::string_view url) { return linkRefusal(url) == nullptr; }

void setLinkOpenerForTesting(std::string program) {
    linkOpener() = program.empty() ? std::string("xdg-open") : std::move(program);
}

std::optional<std::string> deviceLink(std::string_view url) {
    const std::size_t colon = url.find(':');
    const std::size_t slash = url.find('/');
    if (!url.empty() && (colon == std::string_view::npos || (slash != std::string_view::npos && slash < colon))) {
        // One of the game's own pages, named by its path below the data folder.
        const std::filesystem::path relative(url);
        if (relative.is_absolute()) return std::nullopt;
        for (const auto& part : relative)
            if (part == "..") return std::nullopt;
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::canonical(eng::dataPath(url), ec);
        if (ec || !isGameDataFile(file)) return std::nullopt;
        return "file://" + percentEncodedPath(file.string());
    }
    constexpr std::string_view kMarket = "market://";
    if (url.size() >= kMarket.size() && equalsIgnoreCase(url.substr(0, kMarket.size()), kMarket)) {
        // market://PATH?QUERY: the store's web page for PATH, with the same query.
        const std::string_view rest = url.substr(kMarket.size());
        const std::size_t end = rest.find_first_of("?#");
        std::string_view path = rest.substr(0, end);
        while (!path.empty() && path.back() == '/') path.remove_suffix(1);
        const auto page = storeWebLinks().find(std::string(path));
        if (page == storeWebLinks().end() || page->second.empty()) return std::nullopt;
        return page->second + std::string(end == std::string_view::npos ? std::string_view() : rest.substr(end));
    }
    return std::string(url);
}

void setStoreWebLinks(std::map<std::string, std::string> webPages) { storeWebLinks() = std::move(webPages); }

bool openLink(std::string_view configured) {
    reapUnreapedChildren();
    const std::optional<std::string> resolved = deviceLink(configured);
    if (!resolved) {
        eng::logLine("openLink refused (no form of the link on this device): " + printable(configured));
        return false;
    }
    const std::string_view url = *resolved;
    if (const char* why = linkRefusal(url)) {
        eng::logLine(std::string("openLink refused (") + why + "): " + printable(url));
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A web page: a new tab that cannot reach back into the game's page (web/library_quaffora.js).
    quaffora_web_open_link(std::string(url).c_str());
    return true;
#endif
    pid_t pid = -1;
    const std::string& program = linkOpener();
    if (int err = spawnOpener(program, std::string(url), pid); err != 0) {
        eng::logLine("openLink failed to start " + printable(program) + " (" + std::strerror(err) +
                     "): " + printable(url));
        return false;
    }
    reapInBackground(pid);
    return true;
}

void setScreenNeverSleeps(bool on) {
    // SDL reads this hint when its video system starts, so a state set before then still holds.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, on ? "0" : "1");
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    if (on != g_screenNeverSleeps && !g_screenChangeLogged) {
        g_screenChangeLogged = true;
        eng::logLine(on ? "screen sleep: never" : "screen sleep: system time-out");
    }
    g_screenNeverSleeps = on;
}

bool screenNeverSleeps() { return g_screenNeverSleeps; }

void requestQuit() { g_quitRequested.store(true, std::memory_order_relaxed); }

bool quitRequested() { return g_quitRequested.load(std::memory_order_relaxed); }

std::string defaultDataDirectory() {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative paths in XDG variables are invalid by the base-directory rules and are ignored.
    if (xdg && *xdg == '/') return (fs::path(xdg) / "quaffora").string();
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return (fs::path(home) / ".local" / "share" / "quaffora").string();
    // No usable HOME: the home directory the system records for this user, never the working
    // directory (which may be anything, and shared).
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/' && std::strcmp(found->pw_dir, "/") != 0 && std::strcmp(found->pw_dir, "/nonexistent") != 0)
        return (fs::path(found->pw_dir) / ".local" / "share" / "quaffora").string();
    return {};
}

}  // namespace plat
