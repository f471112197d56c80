/*
 * Starts the game as a child process, waits for it to end and returns its exit code, standard
 * error and parsed trace. Every run ends in spawnGame: runFresh makes a folder for runIn,
 * runInFolder fixes the data and trace paths there, runApp puts a seed in front and runAppUnseeded
 * asks for headless mode, while runWindowed calls spawnGame directly. Runs share nothing but the
 * files in a folder, so a second run in the same folder is given the same data directory as the
 * first. The remaining functions prepare input files or search and compare trace records.
 */
#include "scenarios/app_runner.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

// POSIX leaves the declaration of environ to the program; spawnGame filters it into the child's
// environment.
extern char** environ;

namespace scenario_test {
namespace {

// The programs that run the game: none natively; cross-built, the emulator and its arguments,
// separated by '|'.
std::vector<std::string> launcher() {
    std::vector<std::string> out;
    std::string_view list = QUAFFORA_TEST_APP_LAUNCHER;
    while (!list.empty()) {
        const std::size_t semi = list.find('|');
        out.emplace_back(list.substr(0, semi));
        // "a|b" yields "a" and "b". An empty piece between two separators is kept as an empty
        // argument, while a separator at the very end adds nothing.
        list = semi == std::string_view::npos ? std::string_view{} : list.substr(semi + 1);
    }
    return out;
}

}  // namespace

std::string freshDir(const std::string& tag) { return test_support::makeTempDir("test-" + tag).string(); }

std::string scenarioFile(const std::string& name) {
    return std::string(QUAFFORA_TEST_SOURCE_DIR) + "/tests/scenarios/" + name + ".json";
}

void writeFile(const std::string& path, const std::string& text) {
    // The stream closes when the function returns, so a run started afterwards reads the complete
    // text; an existing file is replaced.
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

AppRun runApp(const std::vector<std::string>& args, const std::string& traceFile) {
    // Only a separate "--seed" argument counts: "--seed=5" would not be found, and "--seed 1"
    // would be put in front of it.
    if (std::find(args.begin(), args.end(), "--seed") != args.end()) return runAppUnseeded(args, traceFile);
    std::vector<std::string> seeded{"--seed", "1"};
    seeded.insert(seeded.end(), args.begin(), args.end());
    return runAppUnseeded(seeded, traceFile);
}

namespace {
AppRun runInFolder(const std::string& dir, const std::vector<std::string>& args, bool seeded) {
    const std::string trace = dir + "/t.jsonl";
    std::vector<std::string> all{"--data-dir", dir + "/data", "--trace", trace};
    all.insert(all.end(), args.begin(), args.end());
    AppRun run = seeded ? runApp(all, trace) : runAppUnseeded(all, trace);
    // Only runs made through here name their folder; runApp, runAppUnseeded and runWindowed called
    // directly leave dir empty.
    run.dir = dir;
    return run;
}
}  // namespace

AppRun runIn(const std::string& dir, const std::vector<std::string>& args) { return runInFolder(dir, args, true); }

AppRun runUnseededIn(const std::string& dir, const std::vector<std::string>& args) {
    return runInFolder(dir, args, false);
}

AppRun runFresh(const std::string& tag, const std::vector<std::string>& args) { return runIn(freshDir(tag), args); }

std::string scenarioIn(const std::string& dir, const std::string& steps) {
    writeFile(dir + "/s.json", steps);
    return dir + "/s.json";
}

namespace {

// exitCode stays -1 when the program cannot be started, is the game's own code after a normal end,
// and is 128 plus the signal number otherwise: signal 11 gives 139.
AppRun spawnGame(const std::vector<std::string>& args, bool headless, const std::vector<std::string>& unsetEnv,
                 const std::string& traceFile) {
    AppRun out;
    const std::string exe = std::string(QUAFFORA_TEST_BINARY_DIR) + "/quaffora";
    const std::string errFile = freshDir("stderr") + "/stderr.txt";
    // A cross-built game runs under the same emulator as this test (an emulated process cannot
    // exec a foreign binary itself unless the kernel has been taught to).
    std::vector<std::string> argv = launcher();
    argv.push_back(exe);
    if (headless) argv.push_back("--headless");
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers borrow the strings in argv, so argv must be complete by now and stay
    // unchanged until the child is started.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool dropped = std::any_of(unsetEnv.begin(), unsetEnv.end(), [&](const std::string& name) {
            // The name must be followed directly by '=': "DISPLAY" drops "DISPLAY=:0" but keeps
            // "DISPLAY_X=1".
            return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
        });
        if (!dropped) env.push_back(*e);
    }
    env.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first launcher entry has to be a path.
    if (posix_spawn(&pid, argv.front().c_str(), &fa, nullptr, cargv.data(), env.data()) == 0) {
        int status = 0;
        // Both files are read only after the child has ended, otherwise the trace could stop in
        // the middle of a record.
        waitpid(pid, &status, 0);
        out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    out.stderrText = readFile(errFile);
    if (!traceFile.empty()) {
        std::ifstream tf(traceFile);
        std::string line;
        // A line that is not valid JSON becomes a discarded value instead of throwing. It keeps
        // its place in the trace, and the is_object checks in the searches pass over it.
        while (std::getline(tf, line))
            if (!line.empty()) out.trace.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return out;
}

}  // namespace

AppRun runAppUnseeded(const std::vector<std::string>& args, const std::string& traceFile) {
    return spawnGame(args, true, {}, traceFile);
}

AppRun runWindowed(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv) {
    return spawnGame(args, false, unsetEnv, {});
}

nlohmann::json recordLabelled(const AppRun& run, const std::string& label) {
    for (const auto& r : run.trace)
        if (r.is_object() && r.value("label", "") == label) return r;
    return nullptr;
}

// Steps go through objects only, so an array element cannot be reached. A field that holds null
// looks the same as a missing one, and an empty path returns the whole record.
nlohmann::json get(const nlohmann::json& rec, std::initializer_list<const char*> path) {
    const nlohmann::json* j = &rec;
    for (const char* k : path) {
        if (!j->is_object() || !j->contains(k)) return nullptr;
        j = &(*j)[k];
    }
    return *j;
}

bool traceLogContains(const AppRun& run, const std::string& text) {
    for (const auto& r : run.trace)
        if (r.is_object() && r.contains("log"))
            for (const auto& l : r["log"])
                if (l.is_string() && l.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

std::string firstDifference(const nlohmann::json& expected, const nlohmann::json& actual, const std::string& path) {
    const std::string where = path.empty() ? std::string("the value") : path;
    if (expected.type() != actual.type() && !(expected.is_number() && actual.is_number()))
        return where + ": expected " + expected.dump() + ", got " + actual.dump();
    if (expected.is_object()) {
        for (const auto& [key, value] : expected.items()) {
            if (!actual.contains(key)) return path + "." + key + ": expected " + value.dump() + ", missing";
            const std::string d = firstDifference(value, actual[key], path + "." + key);
            if (!d.empty()) return d;
        }
        for (const auto& [key, value] : actual.items())
            if (!expected.contains(key)) return path + "." + key + ": not expected, got " + value.dump();
        return "";
    }
    if (expected.is_array()) {
        for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
            const std::string d = firstDifference(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
            if (!d.empty()) return d;
        }
        // Lengths are compared after the shared elements: [1,2] against [1,3,4] reports "[1]:
        // expected 2, got 3", and only [1,2] against [1,2,4] reports 2 entries against 3.
        if (expected.size() != actual.size())
            return where + ": expected " + std::to_string(expected.size()) + " entries, got " + std::to_string(actual.size());
        return "";
    }
    return expected == actual ? "" : where + ": expected " + expected.dump() + ", got " + actual.dump();
}

}  // namespace scenario_test
