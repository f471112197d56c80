/*
 * Checks a run's output paths against what it reads, and writes screenshots by way of a temporary
 * file. runInputs gathers the files and folders the run depends on; overwritesInput holds one
 * output path against that list and returns the first conflict as a message. Paths are normalised
 * before they are compared, so relative spellings and symbolic links are resolved first.
 * saveScreenshot tests no path against the inputs itself.
 */
#include "app/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/assets.h"
#include "engine/render/display.h"
#include "engine/render/picture_decoder.h"
#include "engine/settings/settings_store.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// weakly_canonical resolves the part of the path that exists and keeps the rest, so an output not
// yet created can still be compared. On an error only the text is tidied.
std::string normal(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return (ec ? fs::path(path).lexically_normal() : p).string();
}

// The same file by name, by links, or as another name of the same inode.
bool sameFile(const std::string& a, const std::string& b) {
    if (normal(a) == normal(b)) return true;
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool inside(const std::string& path, const std::string& folder) {
    const std::string f = normal(folder);
    const std::string p = normal(path);
    // The prefix must end at a separator: with folder /g/data, /g/data/a.png is inside, but
    // /g/data2/a.png and /g/data itself are not.
    return !f.empty() && p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (f.back() == '/' || p[f.size()] == '/');
}

}  // namespace

RunInputs runInputs(const std::string& dataDir, const std::string& scenarioFile) {
    RunInputs in;
    if (!dataDir.empty()) {
        const std::string store = (fs::path(dataDir) / eng::SettingsStore::kFileName).string();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) in.files.push_back(store + suffix);
    }
    if (!scenarioFile.empty()) in.files.push_back(scenarioFile);
    in.folders = {eng::assetPath(""), eng::dataPath("")};
    return in;
}

std::string overwritesInput(const std::string& path, const char* option, const RunInputs& inputs) {
    for (const std::string& f : inputs.files)
        if (sameFile(path, f)) return std::string(option) + " '" + path + "' would overwrite '" + f + "', which this run reads";
    for (const std::string& d : inputs.folders)
        if (inside(path, d)) return std::string(option) + " '" + path + "' lies among the game's own files in '" + d + "'";
    return {};
}

bool saveScreenshot(eng::Display& display, const std::string& path, std::string& why) {
    // Beside the target, so that the rename stays on one file system; the process id keeps two
    // running games from sharing the name.
    const std::string temp = path + ".part-" + std::to_string(static_cast<long>(::getpid()));
    bool ok = display.savePng(temp, &why);
    if (ok) {
        // A write the disk did not take can still look like success: the picture must read back.
        std::ifstream in(temp, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        SDL_Surface* back = eng::PictureDecoder::decodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), error);
        if (back) SDL_FreeSurface(back);
        ok = back != nullptr;
        if (!ok) why = "the saved picture does not read back (" + error + "); is the disk full?";
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temp, path, ec);
        if (ec) why = ec.message();
        ok = !ec;
    }
    // why is already set by now, so reusing ec here cannot change the reported reason.
    if (!ok) fs::remove(temp, ec);
    return ok;
}

}  // namespace app
