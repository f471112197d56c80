// Writes a clip as a 16-bit PCM mono WAV file.
#pragma once

#include <filesystem>

#include "dsp.h"

namespace sg {

/// Writes `s` (expected within [-1, 1]; anything beyond is held at full scale) at kRate.
/// False when the file cannot be written.
bool writeWav(const std::filesystem::path& path, const Signal& s);

}  // namespace sg
