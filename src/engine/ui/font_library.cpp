#include "engine/internal/font_library.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <climits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace eng {
namespace {

constexpr const char* kFamily = "DejaVu Sans";

struct Match {
    std::string file;
    std::string family;  // the first family name that the match carries
    bool familyOk = false;
    bool bold = false;
};

#ifndef __EMSCRIPTEN__
// FcFontMatch always answers with some font, so the answer's family and weight are checked.
Match matchFont(FcConfig* config, const char* pattern) {
    Match m;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return m;
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pat, &result);
    FcPatternDestroy(pat);
    if (!found) return m;
    FcChar8* s = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &s) == FcResultMatch && s) m.file = reinterpret_cast<const char*>(s);
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &s) == FcResultMatch && s; ++i) {
        const std::string fam = reinterpret_cast<const char*>(s);
        if (i == 0) m.family = fam;
        if (fam == kFamily) m.familyOk = true;
    }
    int weight = 0;
    if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch) m.bold = weight >= FC_WEIGHT_BOLD;
    FcPatternDestroy(found);
    return m;
}
#endif

}  // namespace

FontLibrary::MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // SDL reads memory of up to INT_MAX bytes; no font comes near that.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= INT_MAX) {
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            data_ = static_cast<const std::uint8_t*>(p);
            size_ = static_cast<size_t>(st.st_size);
        }
    }
    ::close(fd);  // the mapping stays without it
}

FontLibrary::MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

FontLibrary::MappedFile& FontLibrary::MappedFile::operator=(MappedFile&& o) noexcept {
    if (this != &o) {
        if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
    }
    return *this;
}

FontLibrary::~FontLibrary() {
    if (search_.valid()) search_.wait();
    for (auto& [key, f] : open_)
        if (f) TTF_CloseFont(f);
}

// Runs on any thread: fontconfig with a configuration of its own, and file reads; what it would
// log is handed back, as the log belongs to the thread that runs frames.
static FontLibrary::Found findFonts() {
    FontLibrary::Found f;
    // A configuration of our own, dropped once the files are read: fontconfig's process-wide one
    // is never freed.
#ifdef __EMSCRIPTEN__
    // A browser has no fontconfig: the page ships DejaVu Sans and its bold face in /fonts.
    const Match regular{"/fonts/DejaVuSans.ttf", kFamily, true, false};
    const Match bold{"/fonts/DejaVuSans-Bold.ttf", kFamily, true, true};
#else
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        f.notes.push_back("ui: fontconfig does not start; texts are not drawn");
        return f;
    }
    const Match regular = matchFont(config, "DejaVu Sans:style=Book");
    const Match bold = matchFont(config, "DejaVu Sans:weight=bold");
    FcConfigDestroy(config);
#endif
    if (!regular.familyOk)
        f.notes.push_back("ui: fontconfig has no DejaVu Sans (it offered '" + regular.family + "', " + regular.file +
                          "); Cyrillic texts may not show");
    if (!regular.file.empty()) f.regular = FontLibrary::MappedFile(regular.file);
    if (f.regular.empty()) {
        f.notes.push_back("ui: no font file could be read ('" + regular.file + "'); texts are not drawn");
        return f;
    }
    f.regularFile = regular.file;
    f.family = regular.family;
    if (bold.familyOk && bold.bold && bold.file != regular.file) f.bold = FontLibrary::MappedFile(bold.file);
    if (!f.bold.empty()) {
        f.boldFile = bold.file;
    } else {
        f.notes.push_back("ui: no DejaVu Sans Bold; bold texts embolden the regular face");
    }
    return f;
}

void FontLibrary::loadInBackground() {
    if (tried_ || search_.valid()) return;
    search_ = std::async(std::launch::async, findFonts);
}

bool FontLibrary::load() {
    if (tried_) return loaded();
    tried_ = true;
    Found f = search_.valid() ? search_.get() : findFonts();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logLine(std::string("ui: cannot start SDL_ttf: ") + TTF_GetError());
        return false;
    }
    for (const std::string& note : f.notes) logLine(note);
    if (f.regular.empty()) return false;
    regular_ = std::move(f.regular);
    boldData_ = std::move(f.bold);
    regularFile_ = std::move(f.regularFile);
    boldFile_ = std::move(f.boldFile);
    family_ = std::move(f.family);
    loaded_ = true;
    return true;
}

TTF_Font* FontLibrary::font(int pixelSize, bool bold) {
    if (!load()) return nullptr;
    if (pixelSize < 1) pixelSize = 1;
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    // Sizes come and go with canvas scales; no caller keeps a font past its render, so an
    // overgrown cache can simply start again.
    if (open_.size() >= 48) {
        for (auto& [k, f] : open_)
            if (f) TTF_CloseFont(f);
        open_.clear();
    }
    const MappedFile& data = bold && !boldData_.empty() ? boldData_ : regular_;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) {
        logLine(std::string("ui: cannot open the font at ") + std::to_string(pixelSize) + " px: " + TTF_GetError());
    } else {
        if (bold && boldData_.empty()) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    open_[key] = f;
    return f;
}

}  // namespace eng
