// Runs the unchanged release game and the bare floor programs beside it, interleaved, and prints
// every figure beside its floor as a ratio, with its goal and whether it is met (bench/README.md).
//
//   bench_runner --build DIR --source DIR [--quick] [--runs N] [--sizes WxH,...] [--scene NAME]... [--smoke] [--strict]
//
// It exits 0 once everything could be measured, whatever the figures say; with --strict, 3 when a
// figure misses its goal.
// --quick runs everything once and briefly; --smoke only checks that the probe, the floors and the
// table work (the Start screen for a few frames), for a test of the bench itself.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "floors_inprocess.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ------------------------------------------------------------------ child processes

struct Child {
    int exitCode = -1;
    double maxRssMb = 0;
    double seconds = 0;         // spawn to exit
    double lineSeconds = -1;    // spawn to the awaited line on its standard output, or -1
    std::string out;
};

// Starts `argv` with extra environment entries, waits for it, and reports its peak resident set
// (wait4), its run time and, when `awaitLine` is given, when that line first came.
Child run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& awaitLine = {}) {
    Child c;
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        bool overridden = false;
        for (const std::string& x : env)
            if (s.compare(0, s.find('=') + 1, x, 0, x.find('=') + 1) == 0) overridden = true;
        if (!overridden) envStore.push_back(s);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp, args;
    for (std::string& s : envStore) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = argv;
    for (std::string& s : argStore) args.push_back(s.data());
    args.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return c;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 2);  // a line awaited may come on either
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        std::fprintf(stderr, "bench: cannot start %s: %s\n", argv[0].c_str(), std::strerror(rc));
        return c;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) {
        c.out.append(buf, static_cast<size_t>(n));
        if (!awaitLine.empty() && c.lineSeconds < 0 && c.out.find(awaitLine + "\n") != std::string::npos)
            c.lineSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    close(pipeFds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    c.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    c.maxRssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return c;
}

// ------------------------------------------------------------------ the game under the probe

struct Paths {
    std::string build, source, scratch;
    std::string game() const { return build + "/quaffora"; }
    std::string probe() const { return build + "/bench/frame_probe.so"; }
    std::string floor() const { return build + "/bench/sdl_floor"; }
    std::string bareStart() const { return build + "/bench/bare_start"; }
    std::string frameBench() const { return build + "/bench/frame_after_drawing_bench"; }
};

// A counter of one benchmark in Google Benchmark's JSON output (NAN when absent).
double benchmarkCounter(const std::string& json, const std::string& name, const std::string& counter) {
    const size_t at = json.find("\"name\": \"" + name + "\"");
    if (at == std::string::npos) return NAN;
    const size_t end = json.find('}', at);
    const size_t c = json.find("\"" + counter + "\": ", at);
    if (c == std::string::npos || c > end) return NAN;
    return std::atof(json.c_str() + c + counter.size() + 4);
}

struct Scene {
    std::string name;
    std::vector<std::string> args;  // the game's options that bring it there
    int warmup;                     // frames before the figures start
    int maxFrames = 0;              // at most this many measured frames (0: as many as the size's)
};

// The window sizes every drawing figure is taken at: a small phone, the art's own size, and two
// large screens.
const std::vector<std::string> kSizes = {"360x640", "540x960", "1080x1920", "1440x2560"};
const std::string kArtSize = "540x960";

long pixelsOf(const std::string& size) {
    int w = 0, h = 0;
    std::sscanf(size.c_str(), "%dx%d", &w, &h);
    return static_cast<long>(w) * h;
}

struct FrameFigures {
    std::vector<double> drawMs, otherUs, allocations, pictures;
};

FrameFigures readFigures(const std::string& file) {
    FrameFigures f;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        long frame;
        double allocs, drawNs, otherNs, pictures = 0;
        if (s >> frame >> allocs >> drawNs >> otherNs) {
            s >> pictures;  // a probe without the column made none it knew of
            f.pictures.push_back(pictures);
            f.allocations.push_back(allocs);
            f.drawMs.push_back(drawNs / 1e6);
            f.otherUs.push_back(otherNs / 1e3);
        }
    }
    return f;
}

std::vector<std::string> gameArgs(const Paths& p, const Scene& s, const std::string& dataDir, int frames,
                                  const std::string& size = kArtSize) {
    std::vector<std::string> a{p.game(), "--headless", "--data-dir", dataDir, "--size", size, "--seed", "1",
                               "--frames", std::to_string(frames)};
    a.insert(a.end(), s.args.begin(), s.args.end());
    return a;
}

std::vector<std::string> probeEnv(const Paths& p) {
    // A sanitised build (the bench's own test) wants its runtime first among the libraries; the
    // probe only passes allocations on to it, so that order does not matter here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
    return {"LD_PRELOAD=" + p.probe(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
            asanOptions};
}

// ------------------------------------------------------------------ the table

struct Row {
    std::string figure, now, floor, ratio, goal;
    bool pass = false;
    bool measured = true;
};

std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

Row ratioRow(const std::string& figure, double now, double floor, const char* unitFmt, double goal) {
    Row r;
    r.figure = figure;
    r.now = std::isfinite(now) ? fmt(unitFmt, now) : "—";
    r.floor = std::isfinite(floor) ? fmt(unitFmt, floor) : "—";
    const double ratio = floor > 0 ? now / floor : INFINITY;
    r.ratio = std::isfinite(ratio) ? fmt("%.2f×", ratio) : "—";
    r.goal = fmt("≤ %.1f×", goal);
    r.pass = std::isfinite(ratio) && ratio <= goal;
    r.measured = std::isfinite(now) && std::isfinite(floor);
    return r;
}

void printTable(const std::vector<Row>& rows) {
    const char* head[6] = {"Figure", "Now", "Floor (same run)", "Ratio", "Goal", "Result"};
    size_t w[6];
    for (int i = 0; i < 6; ++i) w[i] = std::strlen(head[i]);
    auto width = [](const std::string& s) {
        size_t n = 0;
        for (unsigned char ch : s) n += (ch & 0xc0) != 0x80;  // count UTF-8 characters
        return n;
    };
    auto cells = [](const Row& r) {
        return std::vector<std::string>{r.figure, r.now, r.floor, r.ratio, r.goal,
                                        !r.measured ? "not measured" : r.pass ? "pass" : "FAIL"};
    };
    for (const Row& r : rows) {
        const auto c = cells(r);
        for (int i = 0; i < 6; ++i) w[i] = std::max(w[i], width(c[static_cast<size_t>(i)]));
    }
    auto line = [&](const std::vector<std::string>& c) {
        std::printf("|");
        for (int i = 0; i < 6; ++i) {
            const std::string& s = c[static_cast<size_t>(i)];
            std::printf(" %s%*s |", s.c_str(), static_cast<int>(w[i] - width(s)), "");
        }
        std::printf("\n");
    };
    line({head[0], head[1], head[2], head[3], head[4], head[5]});
    std::printf("|");
    for (int i = 0; i < 6; ++i) std::printf("%s|", std::string(w[i] + 2, '-').c_str());
    std::printf("\n");
    for (const Row& r : rows) line(cells(r));
}

double dirMegabytes(const fs::path& dir) {
    std::error_code ec;
    uintmax_t total = 0;
    if (fs::is_regular_file(dir, ec)) return static_cast<double>(fs::file_size(dir, ec)) / 1e6;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // The build's own bookkeeping beside the built assets is not part of what is shipped.
        if (it->path().filename() == "CMakeFiles" || it->path().extension() == ".cmake") {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) total += it->file_size(ec);
    }
    return static_cast<double>(total) / 1e6;
}


// ------------------------------------------------------------------ the game in a window

// An X server of its own (Xvfb, which says through -displayfd when it is ready), for as long as
// this lives. Its display number is one of its own, far from the low ones: on this shared machine
// the lock files in /tmp that let Xvfb pick a free display disappear now and then, two servers
// then both take :0, and when one of them ends it takes the other's socket with it ("x11 not
// available" in the game). A number that is taken makes Xvfb end at once, and the next is tried.
struct VirtualScreen {
    pid_t pid = 0;
    std::string display;
    bool start() {
        const int first = 300 + static_cast<int>(getpid() % 500) * 2;
        for (int n = first; n < first + 40; ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            if (startOn(n)) return true;
        }
        return false;
    }
    bool startOn(int number) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argv{"/usr/bin/Xvfb", ":" + std::to_string(number), "-displayfd", "3", "-screen", "0",
                                      "1280x1100x24", "-nolisten", "tcp"};
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid = 0;
            return false;
        }
        char buf[32] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0) {
            waitpid(pid, nullptr, 0);
            pid = 0;
            return false;
        }
        display = ":" + std::to_string(std::atoi(buf));
        return true;
    }
    ~VirtualScreen() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// User and system CPU seconds a process has used so far (0 when it is gone).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct WindowFigure {
    double cpuPercent = NAN, fps = NAN;
    std::string failure;  // why it was not measured
};

// The real game in a window on the virtual screen for `seconds` of its real clock: the share of
// one core it takes between the 3rd and the 7th second, and the frames it presents a second then
// (the probe's count of presents).
WindowFigure windowRun(const Paths& p, const std::string& display, const std::vector<std::string>& sceneArgs,
                       const std::string& dataDir, const std::string& probeOut) {
    std::vector<std::string> argv{p.game(), "--data-dir", dataDir, "--size", kArtSize, "--seed", "1", "--seconds", "8"};
    argv.insert(argv.end(), sceneArgs.begin(), sceneArgs.end());
    std::vector<std::string> env{"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                                 "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" + p.probe(), "QPROBE_OUT=" + probeOut,
                                 "QPROBE_WARMUP=1"};
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("SDL_", 0) != 0 && v.rfind("LD_PRELOAD=", 0) != 0) envStore.push_back(v);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp, args;
    for (std::string& v : envStore) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string errFile = probeOut + ".stderr";
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    WindowFigure w;
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return w;
    const auto t0 = Clock::now();
    auto sleepUntil = [&](double s) {
        while (std::chrono::duration<double>(Clock::now() - t0).count() < s) usleep(10000);
    };
    sleepUntil(3.0);
    const double c0 = cpuSeconds(pid);
    const auto w0 = Clock::now();
    sleepUntil(7.0);
    const double c1 = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
    int status = 0;
    waitpid(pid, &status, 0);
    const double total = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Why, for the notes: the status and the last line the game wrote.
        std::ifstream err(errFile);
        std::string line, last;
        while (std::getline(err, line))
            if (!line.empty()) last = line;
        w.failure = "on " + display + ", " + (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                       : "signal " + std::to_string(WTERMSIG(status))) + (last.empty() ? "" : ": " + last);
        return w;
    }
    w.cpuPercent = 100.0 * (c1 - c0) / wall;
    // Every present after the first is a line; the run's clock ran its 8 seconds.
    const FrameFigures f = readFigures(probeOut);
    w.fps = static_cast<double>(f.drawMs.size() + 1) / std::min(8.0, total);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    Paths paths;
    bool quick = false, smoke = false, strict = false;
    int runs = 3;
    std::vector<std::string> sizeList, sceneList;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--build" && i + 1 < argc) paths.build = argv[++i];
        else if (a == "--source" && i + 1 < argc) paths.source = argv[++i];
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--quick") quick = true;
        else if (a == "--smoke") quick = smoke = true;
        else if (a == "--strict") strict = true;
        else if (a == "--scene" && i + 1 < argc) sceneList.push_back(argv[++i]);
        else if (a == "--sizes" && i + 1 < argc) {
            std::istringstream list(argv[++i]);
            for (std::string one; std::getline(list, one, ',');)
                if (pixelsOf(one) > 0) sizeList.push_back(one);
        }
        else {
            std::fprintf(stderr, "usage: bench_runner --build DIR --source DIR [--quick] [--runs N] [--sizes WxH,...] [--scene NAME]... [--smoke] [--strict]\n");
            return 2;
        }
    }
    if (paths.build.empty() || paths.source.empty()) {
        std::fprintf(stderr, "bench_runner: --build and --source are needed\n");
        return 2;
    }
    if (quick) runs = 1;
    std::string tmpl = (fs::temp_directory_path() / "quaffora-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("bench_runner: mkdtemp");
        return 2;
    }
    paths.scratch = tmpl;
    std::vector<std::string> notes;

    // Fewer frames where each takes long; every figure is a median of medians all the same.
    auto framesAt = [&](const std::string& size) {
        if (smoke) return 3;
        if (quick) return 20;
        const long px = pixelsOf(size);
        return px <= pixelsOf(kArtSize) ? 240 : px <= 1080L * 1920 ? 90 : 60;
    };
    const std::string eleven = paths.source + "/bench/scenarios/game_eleven_additives.json";
    const std::string elevenTilted = paths.source + "/bench/scenarios/game_eleven_additives_tilted.json";
    const std::string noGlass = paths.source + "/bench/scenarios/game_no_glass.json";
    const std::string pouring = paths.source + "/bench/scenarios/game_pouring_70.json";
    const std::string jolts = paths.source + "/bench/scenarios/game_jolts.json";
    const std::vector<Scene> allScenes = {
        // Past the first two seconds, in which the banner and the interstitial load.
        {"Start", {"--scene", "Start"}, quick ? 20 : 120},
        {"Select", {"--scene", "Select"}, quick ? 20 : 120},
        // Drink 0 (lager) in its glass, nothing dropped, upright.
        {"Game, a glass", {"--scene", "Game", "--drink", "0"}, quick ? 60 : 150},
        // The glass panel opened and the glass cleared: the drink alone.
        {"Game, no glass", {"--scene", "Game", "--drink", "0", "--scenario", noGlass}, quick ? 120 : 150},
        // The additives are all dropped by 5.2 s and have settled by 9 s.
        {"Game, 11 additives", {"--scene", "Game", "--drink", "0", "--scenario", eleven}, quick ? 330 : 540},
        // The same, the device held at 60° from 5.5 s (settled again by 9 s).
        {"Game, 11 additives, 60°", {"--scene", "Game", "--drink", "0", "--scenario", elevenTilted}, quick ? 380 : 540},
        // The lager tipped to 70° at 3 s: the stream runs over the rim from about 3.05 s and its
        // wave settles, until the pour ends at about 5.9 s; the figures are taken in between.
        {"Game, pouring at 70°", {"--scene", "Game", "--drink", "0", "--scenario", pouring}, 200, 150},
        // The lager turned between upright and 25° every 0.6 s from 3 s: the wave keeps moving, and
        // nothing pours.
        {"Game, jolts", {"--scene", "Game", "--drink", "0", "--scenario", jolts}, 240},
    };
    std::vector<std::string> sizes = sizeList.empty() ? kSizes : sizeList;

    // Each scene's frame once at each size, captured for the drawing floor (a run of its own:
    // capturing keeps every texture's pixels, which would show in the other figures).
    std::vector<Scene> scenes = allScenes;
    if (!sceneList.empty()) {
        scenes.clear();
        for (const std::string& name : sceneList) {
            auto it = std::find_if(allScenes.begin(), allScenes.end(), [&](const Scene& s) { return s.name == name; });
            if (it == allScenes.end()) {
                std::fprintf(stderr, "bench_runner: no scene named \"%s\"\n", name.c_str());
                return 2;
            }
            scenes.push_back(*it);
        }
    }
    if (smoke) scenes = {{"Start", {"--scene", "Start"}, 5}}, sizes = {kArtSize};
    auto key = [](const Scene& s, const std::string& size) { return s.name + " @ " + size; };
    auto fileName = [](std::string k) {
        for (char& ch : k)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return k;
    };
    std::map<std::string, std::string> captures;
    for (const std::string& size : sizes)
        for (const Scene& s : scenes) {
            const std::string k = key(s, size);
            const std::string dataDir = paths.scratch + "/data-" + fileName(k);
            const std::string cap = paths.scratch + "/" + fileName(k) + ".frame";
            std::vector<std::string> env = probeEnv(paths);
            env.push_back("QPROBE_CAPTURE=" + cap);
            env.push_back("QPROBE_WARMUP=" + std::to_string(s.warmup));
            const Child c = run(gameArgs(paths, s, dataDir, s.warmup + 2, size), env);
            if (c.exitCode != 0 || !fs::exists(cap)) {
                std::fprintf(stderr, "bench: the %s capture run failed (exit %d)\n", k.c_str(), c.exitCode);
                return 1;
            }
            captures[k] = cap;
        }

    // Drawing, the rest of the frame, allocations and peak memory, the game and its floors in turn.
    struct PerScene {
        std::vector<double> drawMs, floorDrawMs, oldFloorDrawMs, otherUs, physicsFloorUs, rssMb;
        std::vector<double> frameUs, frameSweptUs, physicsFloorSweptUs;  // in-process, draw phase off
        double allocMin = INFINITY, allocMax = 0, picturesMax = 0;
        std::vector<double> allocations, pictures;
        std::string floorKept, match;
        int matchMax = -1;
    };
    std::map<std::string, PerScene> per;
    std::map<std::string, std::vector<double>> bareRss;  // by size
    std::vector<double> oldBareRss;
    auto floorFigures = [](const Child& fl, std::vector<double>& into, std::string* kept, std::string* match, int* matchMax) {
        std::istringstream lines(fl.out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("draw_ns_median ", 0) == 0) into.push_back(std::atof(line.c_str() + 15) / 1e6);
            if (kept && line.rfind("submissions ", 0) == 0) *kept = line;
            if (match && line.rfind("match ", 0) == 0) {
                *match = line;
                *matchMax = std::atoi(line.c_str() + 10);
            }
        }
    };
    // The large sizes are measured in fewer runs: each of their frames takes long, and their
    // medians over 60–90 frames move little.
    auto runsAt = [&](const std::string& size) { return pixelsOf(size) <= pixelsOf(kArtSize) ? runs : std::max(1, runs - 2); };
    for (int r = 0; r < runs; ++r) {
        for (const std::string& size : sizes) {
            if (r >= runsAt(size)) continue;
            for (const Scene& s : scenes) {
                const int frames = s.maxFrames > 0 ? std::min(framesAt(size), s.maxFrames) : framesAt(size);
                const std::string k = key(s, size);
                PerScene& ps = per[k];
                const std::string dataDir = paths.scratch + "/data-" + fileName(k);
                const std::string out = paths.scratch + "/" + fileName(k) + ".figures";
                std::vector<std::string> env = probeEnv(paths);
                env.push_back("QPROBE_OUT=" + out);
                env.push_back("QPROBE_WARMUP=" + std::to_string(s.warmup));
                const Child g = run(gameArgs(paths, s, dataDir, s.warmup + frames, size), env);
                if (g.exitCode != 0) {
                    std::fprintf(stderr, "bench: the %s run failed (exit %d)\n", k.c_str(), g.exitCode);
                    return 1;
                }
                const FrameFigures f = readFigures(out);
                ps.drawMs.push_back(median(f.drawMs));
                ps.otherUs.push_back(median(f.otherUs));
                ps.rssMb.push_back(g.maxRssMb);
                for (double a : f.allocations) {
                    ps.allocMin = std::min(ps.allocMin, a);
                    ps.allocMax = std::max(ps.allocMax, a);
                    ps.allocations.push_back(a);
                }
                for (double pm : f.pictures) {
                    ps.picturesMax = std::max(ps.picturesMax, pm);
                    ps.pictures.push_back(pm);
                }

                const Child fl = run({paths.floor(), "replay", captures[k], "--frames", std::to_string(frames)},
                                     {"SDL_VIDEODRIVER=dummy"});
                if (fl.exitCode != 0) {
                    std::fprintf(stderr, "bench: the %s drawing floor failed (exit %d)\n", k.c_str(), fl.exitCode);
                    return 1;
                }
                floorFigures(fl, ps.floorDrawMs, &ps.floorKept, &ps.match, &ps.matchMax);
                // The floor these rows had before, once, at the size they were taken at.
                if (r == 0 && size == kArtSize) {
                    const Child old = run({paths.floor(), "replay", captures[k], "--old", "--frames", std::to_string(frames)},
                                          {"SDL_VIDEODRIVER=dummy"});
                    if (old.exitCode == 0) floorFigures(old, ps.oldFloorDrawMs, nullptr, nullptr, nullptr);
                }
                if (s.name == "Game, 11 additives" && size == kArtSize) {
                    // The game's frame with its draw phase off beside the bare physics of the same
                    // frame, both in one process and alike: warm, and after a sweep of the caches
                    // between frames (as a frame that follows a software drawing meets them).
                    const Child fb = run({paths.frameBench(), "--benchmark_format=json"}, {"SDL_VIDEODRIVER=dummy"});
                    const double warm = benchmarkCounter(fb.out, "BM_GameFrame/0/iterations:600/manual_time", "median_us");
                    const double floorWarm = benchmarkCounter(fb.out, "BM_BarePhysicsFrame/0/iterations:1", "median_us");
                    if (fb.exitCode != 0 || std::isnan(warm) || std::isnan(floorWarm)) {
                        std::fprintf(stderr, "bench: the frame benchmark failed (exit %d)\n", fb.exitCode);
                        return 1;
                    }
                    ps.frameUs.push_back(warm);
                    ps.physicsFloorUs.push_back(floorWarm);
                    ps.frameSweptUs.push_back(benchmarkCounter(fb.out, "BM_GameFrame/1/iterations:600/manual_time", "median_us"));
                    ps.physicsFloorSweptUs.push_back(
                        benchmarkCounter(fb.out, "BM_BarePhysicsFrame/1/iterations:1", "median_us"));
                }
            }
            const Child bare = run({paths.bareStart(), "--frames", "10", "--size", size}, {"SDL_VIDEODRIVER=dummy"});
            if (bare.exitCode == 0) bareRss[size].push_back(bare.maxRssMb);
        }
        const Child oldBare = run({paths.floor(), "start", "--frames", "10"}, {"SDL_VIDEODRIVER=dummy"});
        if (oldBare.exitCode == 0) oldBareRss.push_back(oldBare.maxRssMb);
    }

    // Scene changes: Start, then Select (a tap at 3 s), then Game (a tap at 6 s), with no ads to
    // close; each change's worst frame (the probe's draw and rest of frame) within its first second,
    // beside the new scene's steady frame (the median of its 2nd to 3rd second) in the same run.
    struct Change {
        std::string to;
        long at;  // the frame of the tap
        std::vector<double> worstMs, steadyMs;
    };
    std::vector<Change> changes = {{"Select", 180, {}, {}}, {"Game", 360, {}, {}}};
    if (!smoke) {
        const Scene tour{"Start", {"--scene", "Start", "--ads", "fill=0", "--scenario",
                                   paths.source + "/bench/scenarios/scene_changes.json"}, 1};
        for (int r = 0; r < runs; ++r) {
            const std::string out = paths.scratch + "/changes.figures";
            std::vector<std::string> env = probeEnv(paths);
            env.push_back("QPROBE_OUT=" + out);
            env.push_back("QPROBE_WARMUP=1");
            const Child g = run(gameArgs(paths, tour, paths.scratch + "/data-changes", 545), env);
            if (g.exitCode != 0) {
                std::fprintf(stderr, "bench: the scene-change run failed (exit %d)\n", g.exitCode);
                return 1;
            }
            const FrameFigures f = readFigures(out);
            for (Change& c : changes) {
                double worst = 0;
                std::vector<double> steady;
                for (size_t i = 0; i < f.drawMs.size(); ++i) {
                    const long frame = static_cast<long>(i) + 1;  // the probe's first line is frame 1
                    const double ms = f.drawMs[i] + f.otherUs[i] / 1e3;
                    if (frame >= c.at && frame < c.at + 60) worst = std::max(worst, ms);
                    if (frame >= c.at + 120 && frame < c.at + 180) steady.push_back(ms);
                }
                c.worstMs.push_back(worst);
                c.steadyMs.push_back(median(steady));
            }
        }
    }

    // Start-up: to the first presented frame, or to the end of a one-frame run where the game
    // cannot say when its first frame was presented.
    const Child help = run({paths.game(), "--help"}, {});
    const bool reports = help.out.find("--report-first-frame") != std::string::npos;
    if (!reports)
        notes.push_back("start: this game has no --report-first-frame yet, so both sides are timed from spawn to the "
                        "exit of a one-frame run (--frames 1)");
    std::vector<double> startGame, startBare, startOldBare;
    {
        const Scene start{"Start", {"--scene", "Start"}, 1};
        const std::string dataDir = paths.scratch + "/data-start";
        std::vector<std::string> args = gameArgs(paths, start, dataDir, 1);
        if (reports) args.push_back("--report-first-frame");
        const std::vector<std::string> env{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        run(args, env);  // the first run makes the settings file: not a steady start
        const int startRuns = quick ? 1 : std::max(7, runs);
        for (int i = 0; i < startRuns; ++i) {
            const Child g = run(args, env, reports ? "first-frame" : "");
            const Child b = run({paths.bareStart()}, {"SDL_VIDEODRIVER=dummy"}, reports ? "first-frame" : "");
            startGame.push_back(1e3 * (reports && g.lineSeconds >= 0 ? g.lineSeconds : g.seconds));
            startBare.push_back(1e3 * (reports && b.lineSeconds >= 0 ? b.lineSeconds : b.seconds));
            if (i == 0) {  // the C++ floor these rows had before, once
                const Child o = run({paths.floor(), "start"}, {"SDL_VIDEODRIVER=dummy"}, reports ? "first-frame" : "");
                startOldBare.push_back(1e3 * (reports && o.lineSeconds >= 0 ? o.lineSeconds : o.seconds));
            }
        }
    }

    // The game in a window, on a virtual X screen with SDL's software renderer: the share of a core
    // it takes and its frames a second, scene by scene.
    struct WindowScene {
        std::string name;
        std::vector<std::string> args;
        double goal;
    };
    const std::vector<WindowScene> windowScenes = {
        {"Start", {"--scene", "Start"}, 15.0},
        {"Select", {"--scene", "Select"}, 15.0},
        {"Game, a still drink", {"--scene", "Game", "--drink", "3"}, 25.0},
    };
    std::map<std::string, std::vector<WindowFigure>> window;
    bool windowMeasured = false;
    if (!smoke && fs::exists("/usr/bin/Xvfb")) {
        VirtualScreen screen;
        if (screen.start()) {
            windowMeasured = true;
            for (int r = 0; r < (quick ? 1 : std::min(runs, 3)); ++r)
                for (const WindowScene& ws : windowScenes)
                    window[ws.name].push_back(windowRun(paths, screen.display, ws.args,
                                                        paths.scratch + "/data-window-" + fileName(ws.name),
                                                        paths.scratch + "/window.figures"));
        }
    }
    if (!windowMeasured) notes.push_back("window: no Xvfb here (or it did not start), so the game was not measured in a window");

    // Install size: the install rules into a temporary prefix, stripped.
    double installMb = NAN;
    {
        const std::string prefix = paths.scratch + "/prefix";
        const Child inst = run({QUAFFORA_CMAKE_COMMAND, "--install", paths.build, "--prefix", prefix, "--strip"}, {});
        const double installed = inst.exitCode == 0 && fs::exists(prefix) ? dirMegabytes(prefix) : 0;
        if (installed > 0) {
            installMb = installed;
        } else {
            const std::string stripped = paths.scratch + "/quaffora.stripped";
            const Child st = run({"/usr/bin/strip", "-o", stripped, paths.game()}, {});
            if (st.exitCode == 0)
                installMb = dirMegabytes(stripped) + dirMegabytes(paths.build + "/assets") + dirMegabytes(paths.build + "/data");
            notes.push_back("install size: this build has no install rules yet, so it is the stripped binary plus the "
                            "built assets and data");
        }
    }

    // The settings store beside a bare SQLite upsert, in alternating blocks.
    const int writes = smoke ? 200 : quick ? 2000 : 20000;
    const bench::WriteTimes wt = bench::timeSettingsWrites(paths.scratch + "/settings", writes, quick ? 200 : 1000);
    if (!wt.error.empty()) notes.push_back("settings: " + wt.error);
    auto stalls = [&](const std::vector<double>& v) {
        double n = 0;
        for (double us : v) n += us > 1000.0;
        return n * 20000.0 / std::max<double>(1.0, static_cast<double>(v.size()));
    };

    // ------------------------------------------------------------ the table
    std::vector<Row> rows;
    for (const std::string& size : sizes)
        for (const Scene& sc : scenes) {
            const PerScene& ps = per[key(sc, size)];
            Row row = ratioRow("drawing, " + sc.name + ", " + size, median(ps.drawMs), median(ps.floorDrawMs), "%.2f ms", 1.5);
            // A floor whose frame is not the game's is no floor for it.
            if (ps.matchMax > 8) row.pass = false;
            rows.push_back(row);
        }
    const std::string elevenKey = "Game, 11 additives @ " + kArtSize;
    if (per.count(elevenKey)) {
        const PerScene& g = per[elevenKey];
        rows.push_back(ratioRow("game frame without drawing, 11 additives", median(g.frameUs), median(g.physicsFloorUs),
                                "%.1f µs", 2.0));
        char line[256];
        std::snprintf(line, sizeof line,
                      "game frame without drawing, caches swept between frames: %.1f µs beside the floor's %.1f µs "
                      "(%.2f×); in the real game after its software drawing (probe): %.1f µs",
                      median(g.frameSweptUs), median(g.physicsFloorSweptUs),
                      median(g.frameSweptUs) / std::max(1e-9, median(g.physicsFloorSweptUs)), median(g.otherUs));
        notes.push_back(line);
    }
    for (const Change& c : changes)
        if (!c.worstMs.empty())
            rows.push_back(ratioRow("worst frame at the change to " + c.to + " (540x960; floor: its steady frame)",
                                    median(c.worstMs), median(c.steadyMs), "%.2f ms", 2.0));
    rows.push_back(ratioRow(reports ? "start to first presented frame (dummy driver)" : "start to exit of a one-frame run (dummy driver)",
                            median(startGame), median(startBare), "%.0f ms", 2.0));
    for (const std::string& size : sizes) {
        double rssWorst = 0;
        std::string rssScene;
        for (const Scene& sc : scenes) {
            const double m = median(per[key(sc, size)].rssMb);
            if (m > rssWorst) rssWorst = m, rssScene = sc.name;
        }
        rows.push_back(ratioRow("peak RSS, " + size + " (worst: " + rssScene + ")", rssWorst, median(bareRss[size]), "%.1f MB", 3.0));
    }
    for (const WindowScene& ws : windowScenes) {
        std::vector<double> cpu, fps;
        for (const WindowFigure& w : window[ws.name]) {
            if (std::isfinite(w.cpuPercent)) cpu.push_back(w.cpuPercent), fps.push_back(w.fps);
            if (!w.failure.empty()) notes.push_back("window, " + ws.name + ": the run failed (" + w.failure + ")");
        }
        Row r;
        r.figure = "CPU of a core in a window (Xvfb, software), " + ws.name;
        r.now = cpu.empty() ? "—" : fmt("%.0f%%", median(cpu)) + fmt(" at %.0f fps", median(fps));
        r.floor = "—";
        r.ratio = "—";
        r.goal = fmt("≤ %.0f%%", ws.goal);
        r.pass = !cpu.empty() && median(cpu) <= ws.goal;
        r.measured = !cpu.empty();
        rows.push_back(r);
    }
    {
        Row r;
        r.figure = "CPU of a core in a window, a screen with no motion";
        r.now = r.floor = r.ratio = "—";
        r.goal = "≤ 3%";
        r.measured = false;  // every scene has motion of its own yet (see bench/README.md)
        rows.push_back(r);
    }
    {
        Row r;
        r.figure = "install size (binary, sprites, sounds, data)";
        r.now = fmt("%.1f MB", installMb);
        r.floor = "—";
        r.ratio = "—";
        r.goal = "≤ 8 MB";
        r.pass = installMb <= 8.0;
        r.measured = std::isfinite(installMb);
        rows.push_back(r);
    }
    for (const std::string& size : sizes) {
        // Each scene's typical frame (its median), and the single highest frame of any scene.
        double hi = 0, picturesHi = 0, worstFrame = 0, worstPictures = 0;
        bool measured = false;
        for (const Scene& sc : scenes) {
            const PerScene& ps = per[key(sc, size)];
            const double m = median(ps.allocations), pm = median(ps.pictures);
            if (!std::isfinite(m)) continue;
            measured = true;
            hi = std::max(hi, m);
            if (std::isfinite(pm)) picturesHi = std::max(picturesHi, pm);
            worstFrame = std::max(worstFrame, ps.allocMax);
            worstPictures = std::max(worstPictures, ps.picturesMax);
        }
        Row r;
        r.figure = "allocations / pictures made per steady frame, " + size;
        r.now = fmt("%.0f", hi) + " / " + fmt("%.0f", picturesHi) + " (most in a frame " + fmt("%.0f", worstFrame) + " / " +
                fmt("%.0f", worstPictures) + ")";
        r.floor = "0 / 0";
        r.ratio = "—";
        r.goal = "0 / 0";
        r.pass = hi == 0 && picturesHi == 0;
        r.measured = measured;
        rows.push_back(r);
    }
    {
        // The rows as they were defined before (the game's own pictures as the drawing floor, a
        // C++ SDL program as the start and memory floor), each figure once beside the new.
        std::string old = "the floors before (drawing: the game's own pictures replayed cut and unblended; start and "
                          "memory: a C++ program):";
        for (const Scene& sc : scenes) {
            const PerScene& ps = per[key(sc, kArtSize)];
            if (ps.oldFloorDrawMs.empty()) continue;
            old += std::string(" drawing ") + sc.name + " " + kArtSize + " " +
                   fmt("%.2f ms", median(ps.drawMs)) + " / old floor " + fmt("%.2f ms", median(ps.oldFloorDrawMs)) + " = " +
                   fmt("%.2f×", median(ps.drawMs) / median(ps.oldFloorDrawMs)) + " (new floor " +
                   fmt("%.2f×", median(ps.drawMs) / median(ps.floorDrawMs)) + ");";
        }
        old += " start " + fmt("%.0f ms", median(startGame)) + " / old floor " + fmt("%.0f ms", median(startOldBare)) + " = " +
               fmt("%.2f×", median(startGame) / median(startOldBare)) + ";";
        double rssWorst = 0;
        for (const Scene& sc : scenes)
            if (per.count(key(sc, kArtSize))) rssWorst = std::max(rssWorst, median(per[key(sc, kArtSize)].rssMb));
        if (rssWorst > 0)
            old += " peak RSS at " + kArtSize + " " + fmt("%.1f MB", rssWorst) + " / old floor " +
                   fmt("%.1f MB", median(oldBareRss)) + " = " + fmt("%.2f×", rssWorst / median(oldBareRss));
        notes.push_back(old);
    }
    {
        Row p50 = ratioRow("settings write p50", median(wt.store), median(wt.bare), "%.1f µs", 1.5);
        p50.measured = wt.error.empty();
        rows.push_back(p50);
        const double s = stalls(wt.store), b = stalls(wt.bare);
        Row st;
        st.figure = "settings write stalls > 1 ms per 20,000";
        st.now = fmt("%.0f", s);
        st.floor = fmt("%.0f", b);
        st.ratio = b > 0 ? fmt("%.2f×", s / b) : "—";
        st.goal = "≤ 2.0×";
        // With no stall at all on the floor, up to two stalls still count as within the goal.
        st.pass = s <= 2.0 * std::max(b, 1.0);
        st.measured = wt.error.empty();
        rows.push_back(st);
    }

    std::printf("Quaffora bench: %d run%s of each, interleaved with its floor%s; medians\n\n", runs, runs == 1 ? "" : "s",
                quick ? " (--quick: too short to judge by)" : "");
    printTable(rows);
    std::printf("\nPer scene:\n");
    for (const std::string& size : sizes)
        for (const Scene& sc : scenes) {
            const PerScene& ps = per[key(sc, size)];
            if (ps.drawMs.empty()) continue;
            std::printf("  %-24s %-9s draw %.2f ms (floor %.2f ms), rest of frame %.1f µs, allocations per frame median %.0f "
                        "(%.0f–%.0f), pictures made median %.0f (most %.0f), peak RSS %.1f MB\n"
                        "  %34s floor: %s; %s\n",
                        sc.name.c_str(), size.c_str(), median(ps.drawMs), median(ps.floorDrawMs), median(ps.otherUs),
                        median(ps.allocations), ps.allocMin, ps.allocMax, median(ps.pictures), ps.picturesMax,
                        median(ps.rssMb), "", ps.floorKept.c_str(), ps.match.c_str());
        }
    for (const std::string& size : sizes) std::printf("  bare C SDL peak RSS %s %.1f MB\n", size.c_str(), median(bareRss[size]));
    std::printf("  settings writes %zu each\n", wt.store.size());
    for (const std::string& n : notes) std::printf("Note: %s\n", n.c_str());

    std::error_code ec;
    fs::remove_all(paths.scratch, ec);
    bool allPass = true;
    for (const Row& r : rows) allPass = allPass && r.measured && r.pass;
    std::printf("\n%s\n", allPass ? "Every figure meets its goal." : "Some figures miss their goal (FAIL above).");
    return strict && !allPass ? 3 : 0;
}
