// Runs the real game binary headless with a scenario and reads back its trace, for scenario tests.
#pragma once

#include <nlohmann/json.hpp>
#include <initializer_list>
#include <string>
#include <vector>

namespace scenario_test {

struct AppRun {
    int exitCode = -1;
    std::string stderrText;
    std::vector<nlohmann::json> trace;  // one record per line
    std::string dir;                    // the run's own folder (runFresh, runIn)
};

/// A fresh, empty directory under the test temp dir, unique per call.
std::string freshDir(const std::string& tag);

/// The scenario file tests/scenarios/NAME.json of the source tree (one flow each; README.md there
/// gives the command line that plays it).
std::string scenarioFile(const std::string& name);

/// Writes text to a file.
void writeFile(const std::string& path, const std::string& text);
/// A file's whole contents, byte for byte ("" when it cannot be read).
std::string readFile(const std::string& path);

/// Runs `quaffora --headless <args>`, with `--seed 1` unless args give a seed (a run is otherwise
/// seeded from the clock); when traceFile is not empty it is read back into the result.
AppRun runApp(const std::vector<std::string>& args, const std::string& traceFile = {});
/// The set-up nearly every scenario test starts with: a run of `quaffora --headless` in a fresh
/// folder of its own (freshDir(tag)) that keeps its stored data in that folder's data/ and its trace
/// in t.jsonl there, read back; args give the rest (the scenario, the scene, options). The result's
/// `dir` names the folder, for a second run there (runIn) or the files the run wrote.
AppRun runFresh(const std::string& tag, const std::vector<std::string>& args);
/// The same in a folder the test has made (one holding a scenario file it wrote, or a first run's).
AppRun runIn(const std::string& dir, const std::vector<std::string>& args);
/// runIn without a seed of its own (runAppUnseeded): the seed comes from args, the scenario or the clock.
AppRun runUnseededIn(const std::string& dir, const std::vector<std::string>& args);
/// The scenario text `steps` (a JSON array) written to the folder's s.json: its path, for --scenario.
std::string scenarioIn(const std::string& dir, const std::string& steps);

/// The same without a seed of its own: the run takes its seed from args, the scenario or the clock.
AppRun runAppUnseeded(const std::vector<std::string>& args, const std::string& traceFile = {});
/// Runs `quaffora <args>` as a player starts it (no --headless), with these environment variables
/// removed (e.g. DISPLAY).
AppRun runWindowed(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv);

/// The record with this label (the first one), or null json.
nlohmann::json recordLabelled(const AppRun& run, const std::string& label);

/// A field of a trace record by path, null when any step is missing (the record is printed by the
/// failing expectation).
nlohmann::json get(const nlohmann::json& rec, std::initializer_list<const char*> path);

/// Where two JSON values first differ: the field's path (".drink.surface[1]"; "" for the values
/// themselves) and both values, "" when they are equal. Objects are walked in `expected`'s key order.
std::string firstDifference(const nlohmann::json& expected, const nlohmann::json& actual, const std::string& path = "");

/// True when some log line of any record contains the text.
bool traceLogContains(const AppRun& run, const std::string& text);

}  // namespace scenario_test
