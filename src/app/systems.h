// Which engine systems the game runs with (the engine puts them in frame order).
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace app {

/// Adds input, the virtual accelerometer, physics, audio, drawing and the UI to an engine.
/// Headless runs get the silent audio backend.
void addEngineSystems(eng::Engine& engine, bool headless);

/// Adds the desktop's device services after the engine systems: the test ad service (set from the
/// "ads.testService" section of data/config.json, then from `adsOption`) and the native bridge.
void addPlatformServices(eng::Engine& engine, const std::string& adsOption);

}  // namespace app
