// Which engine systems the game runs with, in frame order.
#pragma once

namespace eng {
class Engine;
}

namespace app {

/// Adds input, the virtual accelerometer, physics, audio, drawing and the UI to an engine.
/// Headless runs get the silent audio backend.
void addEngineSystems(eng::Engine& engine, bool headless);

}  // namespace app
