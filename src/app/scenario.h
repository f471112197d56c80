// Scenario files: a JSON array of timed steps that act on the game through its input layer,
// exactly as a player would, plus snapshots, screenshots and quitting.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace app {

struct ScenarioStep {
    enum class Kind { Accel, Shake, Key, TapName, TapPoint, Drag, Lang, Snapshot, Screenshot, Quit, Ads, Permission, Wheel };
    double at = 0.0;
    Kind kind = Kind::Snapshot;
    eng::Vec3 vec;         // Accel; Wheel: notches (x, y)
    std::string text;      // Key name, tap target, language, snapshot label, screenshot file, ads settings (JSON), "grant"/"deny"
    eng::Vec2 from, to;    // TapPoint (from), Drag, Wheel (from: where the mouse is)
    double seconds = 0.2;  // Drag
    bool mouse = false;    // Drag/TapPoint: use the mouse path instead of a finger
};

/// Parses a scenario document; on a malformed step fills error ("scenario step 3: ...").
std::optional<std::vector<ScenarioStep>> parseScenario(const std::string& jsonText, std::string& error);

}  // namespace app
