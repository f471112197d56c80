#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

namespace sg {

namespace {

// WAV is little-endian whatever the host is, so every field is written byte by byte.
void le16(std::string& b, uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void le32(std::string& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

}  // namespace

bool writeWav(const std::filesystem::path& path, const Signal& s) {
    constexpr uint32_t channels = 1;
    constexpr uint32_t bits = 16;
    constexpr auto rate = static_cast<uint32_t>(kRate);
    constexpr uint32_t blockAlign = channels * bits / 8;
    const auto dataBytes = static_cast<uint32_t>(s.size() * blockAlign);

    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    le32(b, 36 + dataBytes);
    b += "WAVE";
    b += "fmt ";
    le32(b, 16);
    le16(b, 1);  // PCM
    le16(b, channels);
    le32(b, rate);
    le32(b, rate * blockAlign);
    le16(b, blockAlign);
    le16(b, bits);
    b += "data";
    le32(b, dataBytes);
    for (float x : s) {
        const long q = std::lround(std::clamp(static_cast<double>(x), -1.0, 1.0) * 32767.0);
        le16(b, static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xFFFF);
    }

    // Written beside the target and renamed, so a reader never sees half a file.
    std::filesystem::path tmp = path;
    tmp += ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(b.data(), static_cast<std::streamsize>(b.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace sg
