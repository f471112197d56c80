// The "Start" scene: the painted backdrop, the logo, a random drink and the four buttons of StartUI.
#pragma once

#include <nlohmann/json.hpp>
#include <map>
#include <string>

namespace eng {
class Engine;
}

namespace scenes {

void buildStartScene(eng::Engine& engine);

/// A text setting of data/config.json ("privacyPolicyUrl", "moreGamesUrl"); fallback when the
/// file, the key or a string value is missing. The file is read once per run.
std::string configString(const std::string& key, const std::string& fallback);

/// An object of text settings of data/config.json ("storeWebLinks"); empty when it is missing.
std::map<std::string, std::string> configStringMap(const std::string& key);

}  // namespace scenes
