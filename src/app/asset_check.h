// The start-up check of the built assets: every file the build made is there and is, by its
// header and its end, a whole file of its kind. Nothing is decoded.
#pragma once

#include <string>

namespace app {

/// Checks the files listed in "<asset root>/manifest.txt" (one path a line, relative to the root;
/// a sound is listed without its extension and may be .ogg or .wav). Without a manifest, checks
/// that the sprite and sound folders exist and every file in them. False with one line naming
/// the file on the first fault.
bool checkAssets(std::string& error);

/// The fault of one asset file, or empty when it looks whole (by its extension: .png, .wav, .ogg).
std::string assetFileFault(const std::string& path);

}  // namespace app
