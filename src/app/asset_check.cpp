/*
 * Reads a few bytes from both ends of an asset file and compares them with what its format
 * requires, turning the first mismatch into one error line. checkAssets picks the paths, from the
 * list or from the folders, and hands each to assetFileFault, which reads the ends once and passes
 * them to the check for the file's extension. A fault travels as a short text, and an empty text
 * means that none was found.
 */
#include "app/asset_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace app {
namespace {

namespace fs = std::filesystem;

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The first n bytes and the last m bytes of a file (fewer when it is shorter).
bool readEnds(const std::string& path, size_t n, size_t m, std::vector<unsigned char>& head,
              std::vector<unsigned char>& tail, std::uintmax_t& size) {
    std::error_code ec;
    size = fs::file_size(path, ec);
    if (ec) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // Clamping to the file's size keeps both reads from running past the end, which would set the
    // stream's fail bit and make a short file look unreadable.
    head.resize(static_cast<size_t>(std::min<std::uintmax_t>(n, size)));
    f.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    tail.resize(static_cast<size_t>(std::min<std::uintmax_t>(m, size)));
    // In a file shorter than n + m the two ranges overlap: 20 bytes with m = 12 put the tail at
    // offset 8.
    f.seekg(static_cast<std::streamoff>(size - tail.size()));
    f.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    return static_cast<bool>(f);
}

std::string pngFault(const std::vector<unsigned char>& h, const std::vector<unsigned char>& t) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const unsigned char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    // 24 bytes reach just past the size fields: signature 8, chunk length 4, chunk name 4, width
    // 4, height 4.
    if (h.size() < 24 || std::memcmp(h.data(), sig, 8) != 0) return "not a PNG picture";
    if (std::memcmp(h.data() + 12, "IHDR", 4) != 0) return "a PNG picture without its header";
    const uint32_t w = be32(h.data() + 16), ht = be32(h.data() + 20);
    if (w == 0 || ht == 0 || w > 16384 || ht > 16384)
        return "a PNG picture of impossible size " + std::to_string(w) + "x" + std::to_string(ht);
    if (t.size() < 12 || std::memcmp(t.data() + t.size() - 12, iend, 12) != 0) return "a PNG picture cut short";
    return {};
}

std::string wavFault(const std::vector<unsigned char>& h, std::uintmax_t size) {
    if (h.size() < 12 || std::memcmp(h.data(), "RIFF", 4) != 0 || std::memcmp(h.data() + 8, "WAVE", 4) != 0)
        return "not a WAV sound";
    // The stored size leaves out the 8 bytes of the RIFF tag and of the size itself. The sum is
    // made in the wider type, so a stored size near 2^32 can't wrap to a small number.
    if (std::uintmax_t{le32(h.data() + 4)} + 8 > size) return "a WAV sound cut short";
    return {};
}

std::string oggFault(const std::vector<unsigned char>& h, const std::vector<unsigned char>& t) {
    // A page header of 27 bytes and one segment length put the first packet at byte 28, where a
    // Vorbis stream has the packet type 1 and then its name; 28 + 1 + 6 gives the 35 bytes needed.
    if (h.size() < 35 || std::memcmp(h.data(), "OggS", 4) != 0 || h[28] != 1 || std::memcmp(h.data() + 29, "vorbis", 6) != 0)
        return "not an Ogg Vorbis sound";
    // The last page of a whole stream says that it ends the stream.
    for (size_t i = t.size() >= 6 ? t.size() - 6 : 0; i-- > 0;)
        if (std::memcmp(t.data() + i, "OggS", 4) == 0) return (t[i + 5] & 0x04) ? std::string() : "an Ogg sound cut short";
    return "an Ogg sound cut short";
}

}  // namespace

std::string assetFileFault(const std::string& path) {
    std::error_code ec;
    // checkAssets compares with the exact text "missing" to choose its wording, so the two must
    // change together.
    if (!fs::is_regular_file(path, ec)) return fs::exists(path, ec) ? "not a file" : "missing";
    std::vector<unsigned char> head, tail;
    std::uintmax_t size = 0;
    const bool ogg = endsWith(path, ".ogg");
    // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so a tail of 65536 has room for
    // the whole last page; the PNG check needs just the 12 closing bytes.
    if (!readEnds(path, 64, ogg ? 65536 : 12, head, tail, size)) return "cannot be read";
    if (endsWith(path, ".png")) return pngFault(head, tail);
    if (endsWith(path, ".wav")) return wavFault(head, size);
    if (ogg) return oggFault(head, tail);
    return size > 0 ? std::string() : "empty";
}

bool checkAssets(std::string& error) {
    const std::string manifest = eng::assetPath("manifest.txt");
    auto faulty = [&](const std::string& path, const std::string& fault) {
        error = (fault == "missing" ? "missing asset " : "damaged asset ") + path + (fault == "missing" ? "" : ": " + fault) +
                " (rebuild the game or reinstall it)";
        return false;
    };
    std::ifstream list(manifest);
    std::error_code ec;
    if (!list) {
        // Built or installed without the list: the folders and whatever they hold.
        eng::logLine("assets: no " + manifest + "; checking the files that are there");
        for (const char* dir : {"sprites", "sounds"}) {
            const std::string folder = eng::assetPath(dir);
            if (!fs::is_directory(folder, ec)) return faulty(folder, "missing");
            for (const auto& entry : fs::directory_iterator(folder, ec))
                if (const std::string fault = assetFileFault(entry.path().string()); !fault.empty())
                    return faulty(entry.path().string(), fault);
        }
        return true;
    }
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string path = eng::assetPath(line);
        if (line.rfind("sounds/", 0) == 0 && line.find('.', 7) == std::string::npos) {
            // Whichever encoding the build chose.
            const std::string ogg = path + ".ogg";
            // With neither encoding present the path ends in .wav, and that is the name the error
            // gives.
            path = fs::exists(ogg, ec) ? ogg : path + ".wav";
        }
        if (const std::string fault = assetFileFault(path); !fault.empty()) return faulty(path, fault);
    }
    return true;
}

}  // namespace app
