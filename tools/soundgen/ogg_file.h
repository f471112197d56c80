// Writes a clip as a mono Ogg Vorbis file.
#pragma once

#include <filesystem>

#include "dsp.h"

namespace sg {

/// Encodes `s` (expected within [-1, 1]; anything beyond is held at full scale) at kRate with
/// libvorbisenc's variable bit rate at `quality` (-0.1 .. 1). The stream's serial number comes
/// from the file name, so the same clip is the same bytes on every run. The decoded clip has
/// exactly s.size() samples. False when the encoder refuses or the file cannot be written.
bool writeOgg(const std::filesystem::path& path, const Signal& s, float quality);

}  // namespace sg
