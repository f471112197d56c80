// Runs the unchanged release game and the bare floor programs beside it, interleaved, and prints
// every figure beside its floor as a ratio, with its goal and whether it is met (bench/README.md).
//
//   bench_runner --build DIR --source DIR [--quick] [--runs N] [--smoke] [--strict]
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
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
};

struct FrameFigures {
    std::vector<double> drawMs, otherUs, allocations;
};

FrameFigures readFigures(const std::string& file) {
    FrameFigures f;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        long frame;
        double allocs, drawNs, otherNs;
        if (s >> frame >> allocs >> drawNs >> otherNs) {
            f.allocations.push_back(allocs);
            f.drawMs.push_back(drawNs / 1e6);
            f.otherUs.push_back(otherNs / 1e3);
        }
    }
    return f;
}

std::vector<std::string> gameArgs(const Paths& p, const Scene& s, const std::string& dataDir, int frames) {
    std::vector<std::string> a{p.game(), "--headless", "--data-dir", dataDir, "--size", "540x960", "--seed", "1",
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

}  // namespace

int main(int argc, char** argv) {
    Paths paths;
    bool quick = false, smoke = false, strict = false;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--build" && i + 1 < argc) paths.build = argv[++i];
        else if (a == "--source" && i + 1 < argc) paths.source = argv[++i];
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--quick") quick = true;
        else if (a == "--smoke") quick = smoke = true;
        else if (a == "--strict") strict = true;
        else {
            std::fprintf(stderr, "usage: bench_runner --build DIR --source DIR [--quick] [--runs N] [--smoke] [--strict]\n");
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

    const int frames = smoke ? 3 : quick ? 20 : 240;
    const std::string scenario = paths.source + "/bench/scenarios/game_eleven_additives.json";
    const std::vector<Scene> allScenes = {
        // Past the first two seconds, in which the banner and the interstitial load.
        {"Start", {"--scene", "Start"}, quick ? 20 : 120},
        {"Select", {"--scene", "Select"}, quick ? 20 : 120},
        // The additives are all dropped by 5.2 s and have settled by 9 s.
        {"Game", {"--scene", "Game", "--drink", "0", "--scenario", scenario}, quick ? 330 : 540},
    };

    // Each scene's frame once, captured for the drawing floor (a run of its own: capturing keeps
    // every texture's pixels, which would show in the other figures).
    std::vector<Scene> scenes = allScenes;
    if (smoke) scenes = {{"Start", {"--scene", "Start"}, 5}};
    std::map<std::string, std::string> captures;
    for (const Scene& s : scenes) {
        const std::string dataDir = paths.scratch + "/data-" + s.name;
        const std::string cap = paths.scratch + "/" + s.name + ".frame";
        std::vector<std::string> env = probeEnv(paths);
        env.push_back("QPROBE_CAPTURE=" + cap);
        env.push_back("QPROBE_WARMUP=" + std::to_string(s.warmup));
        const Child c = run(gameArgs(paths, s, dataDir, s.warmup + 2), env);
        if (c.exitCode != 0 || !fs::exists(cap)) {
            std::fprintf(stderr, "bench: the %s capture run failed (exit %d)\n", s.name.c_str(), c.exitCode);
            return 1;
        }
        captures[s.name] = cap;
    }

    // Drawing, the rest of the frame, allocations and peak memory, the game and its floors in turn.
    struct PerScene {
        std::vector<double> drawMs, floorDrawMs, otherUs, physicsFloorUs, rssMb;
        std::vector<double> frameUs, frameSweptUs, physicsFloorSweptUs;  // in-process, draw phase off
        double allocMin = INFINITY, allocMax = 0;
        std::vector<double> allocations;
        std::string floorKept;
    };
    std::map<std::string, PerScene> per;
    std::vector<double> bareRss;
    for (int r = 0; r < runs; ++r) {
        for (const Scene& s : scenes) {
            PerScene& ps = per[s.name];
            const std::string dataDir = paths.scratch + "/data-" + s.name;
            const std::string out = paths.scratch + "/" + s.name + ".figures";
            std::vector<std::string> env = probeEnv(paths);
            env.push_back("QPROBE_OUT=" + out);
            env.push_back("QPROBE_WARMUP=" + std::to_string(s.warmup));
            const Child g = run(gameArgs(paths, s, dataDir, s.warmup + frames), env);
            if (g.exitCode != 0) {
                std::fprintf(stderr, "bench: the %s run failed (exit %d)\n", s.name.c_str(), g.exitCode);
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

            const Child fl = run({paths.floor(), "replay", captures[s.name], "--frames", std::to_string(frames)},
                                 {"SDL_VIDEODRIVER=dummy"});
            if (fl.exitCode != 0) {
                std::fprintf(stderr, "bench: the %s drawing floor failed (exit %d)\n", s.name.c_str(), fl.exitCode);
                return 1;
            }
            std::istringstream lines(fl.out);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.rfind("draw_ns_median ", 0) == 0) ps.floorDrawMs.push_back(std::atof(line.c_str() + 15) / 1e6);
                if (line.rfind("submissions ", 0) == 0) ps.floorKept = line;
            }
            if (s.name == "Game") {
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
                ps.physicsFloorSweptUs.push_back(benchmarkCounter(fb.out, "BM_BarePhysicsFrame/1/iterations:1", "median_us"));
            }
        }
        const Child bare = run({paths.floor(), "start", "--frames", "10"}, {"SDL_VIDEODRIVER=dummy"});
        if (bare.exitCode == 0) bareRss.push_back(bare.maxRssMb);
    }

    // Start-up: to the first presented frame, or to the end of a one-frame run where the game
    // cannot say when its first frame was presented.
    const Child help = run({paths.game(), "--help"}, {});
    const bool reports = help.out.find("--report-first-frame") != std::string::npos;
    if (!reports)
        notes.push_back("start: this game has no --report-first-frame yet, so both sides are timed from spawn to the "
                        "exit of a one-frame run (--frames 1)");
    std::vector<double> startGame, startBare;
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
            const Child b = run({paths.floor(), "start"}, {"SDL_VIDEODRIVER=dummy"}, reports ? "first-frame" : "");
            startGame.push_back(1e3 * (reports && g.lineSeconds >= 0 ? g.lineSeconds : g.seconds));
            startBare.push_back(1e3 * (reports && b.lineSeconds >= 0 ? b.lineSeconds : b.seconds));
        }
    }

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
    auto drawRow = [&](const std::string& label, const std::string& scene, double goal) {
        rows.push_back(ratioRow("drawing, " + label, median(per[scene].drawMs), median(per[scene].floorDrawMs), "%.2f ms", goal));
    };
    drawRow("Game with 11 additives", "Game", 1.3);
    drawRow("Start", "Start", 1.5);
    drawRow("Select", "Select", 1.5);
    if (per.count("Game")) {
        const PerScene& g = per["Game"];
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
    rows.push_back(ratioRow(reports ? "start to first presented frame (dummy driver)" : "start to exit of a one-frame run (dummy driver)",
                            median(startGame), median(startBare), "%.0f ms", 5.0));
    double rssWorst = 0;
    std::string rssScene;
    for (const Scene& s : scenes) {
        const double m = median(per[s.name].rssMb);
        if (m > rssWorst) rssWorst = m, rssScene = s.name;
    }
    rows.push_back(ratioRow("peak RSS, any scene (worst: " + rssScene + ")", rssWorst, median(bareRss), "%.1f MB", 4.0));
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
    {
        // Each scene's typical frame (its median); the single highest frame is in the details.
        double lo = INFINITY, hi = 0;
        for (const Scene& s : scenes) {
            const double m = median(per[s.name].allocations);
            if (std::isfinite(m)) lo = std::min(lo, m), hi = std::max(hi, m);
        }
        Row r;
        r.figure = "heap allocations per steady frame, whole process";
        r.now = !std::isfinite(lo) ? "—" : lo == hi ? fmt("%.0f", hi) : fmt("%.0f", lo) + "–" + fmt("%.0f", hi);
        r.floor = "0";
        r.ratio = "—";
        r.goal = "0";
        r.pass = hi == 0;
        r.measured = std::isfinite(lo);
        rows.push_back(r);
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
    for (const Scene& s : scenes) {
        const PerScene& ps = per[s.name];
        if (ps.drawMs.empty()) continue;
        std::printf("  %-6s draw %.2f ms (floor %.2f ms), rest of frame %.1f µs, allocations per frame median %.0f "
                    "(%.0f–%.0f), peak RSS %.1f MB; floor: %s\n",
                    s.name.c_str(), median(ps.drawMs), median(ps.floorDrawMs), median(ps.otherUs), median(ps.allocations),
                    ps.allocMin, ps.allocMax, median(ps.rssMb), ps.floorKept.c_str());
    }
    std::printf("  bare SDL peak RSS %.1f MB; settings writes %zu each\n", median(bareRss), wt.store.size());
    for (const std::string& n : notes) std::printf("Note: %s\n", n.c_str());

    std::error_code ec;
    fs::remove_all(paths.scratch, ec);
    bool allPass = true;
    for (const Row& r : rows) allPass = allPass && r.measured && r.pass;
    std::printf("\n%s\n", allPass ? "Every figure meets its goal." : "Some figures miss their goal (FAIL above).");
    return strict && !allPass ? 3 : 0;
}
