/*
 * Works out the asset and data folders by testing which candidate root holds both, then lets an
 * environment variable replace each folder separately. executableDirectory gives a folder to start
 * from, read from Linux's /proc.
 */
#include "app/game_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

bool holdsGameFiles(const fs::path& root) {
    std::error_code ec;
    return fs::is_directory(root / "assets", ec) && fs::is_regular_file(root / "data" / "catalogue.json", ec);
}

std::string fromEnvironment(const char* name, const std::string& otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : otherwise;
}

}  // namespace

GameFiles findGameFiles(const std::string& exeDir) {
    const fs::path exe(exeDir);
    fs::path root = exe;
    // The first match wins. For /opt/q/bin the second candidate is /opt/q/share/quaffora.
    for (const fs::path& candidate : {exe, (exe / ".." / "share" / "quaffora").lexically_normal()}) {
        if (holdsGameFiles(candidate)) {
            root = candidate;
            break;
        }
    }
    return {fromEnvironment("QUAFFORA_ASSETS", (root / "assets").string()),
            fromEnvironment("QUAFFORA_DATA", (root / "data").string())};
}

std::string executableDirectory() {
    char buf[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    const std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

}  // namespace app
