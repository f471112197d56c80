// The advertising controllers as the first scene holds them, set from the "ads" section of
// data/config.json, and the room screens keep free for the banner.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace eng {
class Engine;
}

namespace scenes {

/// The "ads" section of data/config.json; an empty object when there is none.
const nlohmann::json& adsConfig();

/// Looks the native feature class up under this name instead of the configured one
/// (--native-class); nullopt goes back to the configured name.
void overrideNativeClassName(eng::Engine& engine, std::optional<std::string> name);

/// Creates the interstitial controller, the rewarded-video controller and the toast bridge, each
/// on an object of its own, those of which the engine has none yet.
void createAdsControllers(eng::Engine& engine);

/// Turns the ads off through the interstitial controller's RemoveAds, made or not yet started
/// (--ads remove: a run without ads from its first frame).
void removeAds(eng::Engine& engine);

}  // namespace scenes
