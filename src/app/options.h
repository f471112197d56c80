// The command line of the game: parsed options, the help text, and errors that end with exit code 2.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool verbose = false;
    bool reportFirstFrame = false;         // "first-frame" on stdout once the first frame is presented
    std::string dataDir;                   // empty: the platform default
    std::optional<uint32_t> seed;          // unset: from the scenario's seed step, else from the clock
    bool fullscreen = false;               // start in desktop fullscreen (F11 toggles it)
    std::string recordFile;                // --record: the session's input written as a scenario
    std::optional<std::string> lang;       // the device language name, e.g. "Russian"
    std::string scene = "Start";
    std::optional<int> drink;              // chosen drink's item index before the scene loads
    std::optional<double> seconds;
    std::optional<long> frames;
    int fps = 60;
    std::string scenarioFile;
    std::string traceFile;
    int traceEvery = 0;
    bool traceBoxes = false;               // the trace's "boxes" field: window rects of drawn UI elements
    std::string screenshotFile;
    std::vector<std::pair<std::string, std::string>> setStrings;
    std::vector<std::pair<std::string, long long>> setInts;
    int width = 540, height = 960;
    bool sizeGiven = false;                // --size was on the command line
    std::array<int, 4> safeArea{};         // --safe-area: pixels of the top, right, bottom and left edges a notch covers
    std::string ads;                       // test ad service overrides, "fill=1,latency=1,fail=0,offline=0"
    bool removeAds = false;                // --ads remove: ads off from launch (AdController::RemoveAds)
    std::optional<std::string> nativeClass;  // the native feature class's name instead of the configured one
    // The camera: --camera (empty: "test" headless, "auto" in a window), the test camera's
    // devices, and how the camera permission is answered (ask, granted, denied).
    std::string camera;
    std::string cameraDevices;
    std::string cameraPermission = "ask";
    std::optional<uint32_t> monkey;        // random play with invariant checks, from this seed
    std::string monkeyRepro;               // where a break's scenario goes (default monkey-SEED.json)
};

/// Parses argv; on a bad option fills `error` with a one-line message and returns nullopt.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error);

/// The --help text.
std::string helpText();

}  // namespace app
