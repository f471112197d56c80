// Writes small PCM WAV files for the audio tests (the game's own bank is made by the synthesiser).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testwav {

inline void put32(std::ofstream& f, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void put16(std::ofstream& f, uint16_t v) {
    f.put(static_cast<char>(v & 0xff));
    f.put(static_cast<char>(v >> 8));
}

/// A PCM WAV of `frames` frames; sample(frame, channel) gives a value in [-1, 1].
template <class Fn>
bool write(const std::string& path, int rate, int channels, int bits, uint32_t frames, Fn sample) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const uint32_t bytesPerSample = static_cast<uint32_t>(bits / 8);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * bytesPerSample;
    f.write("RIFF", 4);
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, static_cast<uint16_t>(channels));
    put32(f, static_cast<uint32_t>(rate));
    put32(f, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * bytesPerSample);
    put16(f, static_cast<uint16_t>(static_cast<uint32_t>(channels) * bytesPerSample));
    put16(f, static_cast<uint16_t>(bits));
    f.write("data", 4);
    put32(f, dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double v = sample(i, c);
            if (bits == 8) {
                f.put(static_cast<char>(static_cast<uint8_t>(128 + static_cast<int>(v * 127))));
            } else {
                put16(f, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
            }
        }
    return static_cast<bool>(f);
}

}  // namespace testwav
