// Scenario files: a JSON array of timed steps that act on the game through its input layer,
// exactly as a player would, plus snapshots, screenshots and quitting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace app {

struct ScenarioStep {
    enum class Kind {
        Accel, Shake, Key, TapName, TapPoint, Drag, Lang, Snapshot, Screenshot, Quit, Ads, Permission, Wheel,
        // A recorded session's raw input and timing.
        Seed, View, FrameTime, Pointer, KeyDown, KeyUp
    };
    double at = 0.0;
    Kind kind = Kind::Snapshot;
    eng::Vec3 vec;         // Accel; Wheel: notches (x, y)
    std::string text;      // Key name, tap target, language, snapshot label, screenshot file, ads settings (JSON), "grant"/"deny"
    eng::Vec2 from, to;    // TapPoint (from), Drag, Wheel (from: where the mouse is)
    double seconds = 0.2;  // Drag
    bool mouse = false;    // Drag/TapPoint/Pointer: use the mouse path instead of a finger
    eng::TouchPhase phase = eng::TouchPhase::Began;  // Pointer: Began (down), Moved, Ended (up), Canceled
    int id = 0;            // Pointer: the finger, or the mouse button (0 left, 1 right, 2 middle)
    double number = 0.0;   // Seed (a whole number), FrameTime (seconds)
    int size[2] = {0, 0};  // View: the picture's width and height in pixels
};

/// The scenario name of a key ("Escape", "Back", "Space", ...), and the key of a name.
const char* keyName(eng::Key key);
std::optional<eng::Key> keyFromName(std::string_view name);

/// Parses a scenario document; on a malformed step fills error ("scenario step 3: ...").
std::optional<std::vector<ScenarioStep>> parseScenario(const std::string& jsonText, std::string& error);

}  // namespace app
