// The files a run writes (trace, recording, screenshots): never one of its inputs, and a picture
// only ever appears whole.
#pragma once

#include <string>
#include <vector>

namespace eng {
class Display;
}

namespace app {

/// What a run reads and must not overwrite: files by name, and folders whose every file counts.
struct RunInputs {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

/// The inputs of a run on dataDir: the settings store and its journals, the scenario file (when
/// there is one), and the game's asset and data folders.
RunInputs runInputs(const std::string& dataDir, const std::string& scenarioFile);

/// Why path may not be written by option (e.g. "--trace"), or empty when it may: the error names
/// the input it would overwrite.
std::string overwritesInput(const std::string& path, const char* option, const RunInputs& inputs);

/// Saves the display's last frame to path through a temporary file beside it, renamed over path
/// only once the picture reads back whole (a full disk leaves the old file, or none).
bool saveScreenshot(eng::Display& display, const std::string& path, std::string& why);

}  // namespace app
