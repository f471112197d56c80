// Where the built assets (sprites, sounds) and the data files are found at run time.
#pragma once

#include <string>
#include <string_view>

namespace eng {

/// Sets the folder that holds sprites/ and sounds/ (the app: beside the executable).
void setAssetRoot(std::string dir);
/// Sets the folder that holds the data files (catalogue.json, config.json).
void setDataRoot(std::string dir);
/// A path below the asset root, e.g. assetPath("sprites/ui_logo.png").
std::string assetPath(std::string_view relative);
/// A path below the data root, e.g. dataPath("catalogue.json").
std::string dataPath(std::string_view relative);

}  // namespace eng
