#include "app/app.h"

#include <SDL.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/asset_check.h"
#include "app/device_services.h"
#include "app/frame_loop.h"
#include "app/game_files.h"
#include "app/monkey.h"
#include "app/output_files.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/session_recorder.h"
#include "app/systems.h"
#include "app/trace.h"
#include "app/trace_fields.h"
#include "app/window_icon.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/ui/canvas.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/render_system.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_system.h"
#include "platform/os/os.h"
#include "scenes/ads_setup.h"
#include "scenes/catalogue.h"
#include "scenes/data_file.h"
#include "scenes/scenes.h"

namespace app {
namespace {

// A menu left alone draws its ambient motion at 20 frames a second.
constexpr double kCalmMenuFrame = 1.0 / 20.0;

// An event watch: notes when the player last did something (a key, the mouse, a touch, a controller).
int noteInput(void* lastInputMs, SDL_Event* e) {
    switch (e->type) {
        case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL: case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
        case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP: case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERSENSORUPDATE: case SDL_WINDOWEVENT:
            *static_cast<Uint64*>(lastInputMs) = SDL_GetTicks64();
            break;
        default: break;
    }
    return 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "quaffora: %s\n", message.c_str());
    return 2;
}

// The sprites, sounds and data files, beside the executable or in the installed tree.
void locateAssets() {
    const std::string exeDir = executableDirectory();
    if (exeDir.empty()) return;
    const GameFiles files = findGameFiles(exeDir);
    eng::setAssetRoot(files.assets);
    eng::setDataRoot(files.data);
    eng::logLine("game files: assets from " + files.assets + ", data from " + files.data);
}

// Larger than any scenario a person or a tool writes, small enough that parsing it costs a few
// hundred megabytes at most.
constexpr std::uintmax_t kMaxScenarioBytes = 16u << 20;

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // A pipe has no size to look at first: read no more than one byte past the limit.
    char chunk[65536];
    while (out.size() <= kMaxScenarioBytes && f.read(chunk, sizeof chunk).gcount() > 0)
        out.append(chunk, static_cast<size_t>(f.gcount()));
    return !f.bad();
}

// The game's picture takes the shape of any portrait phone or tablet, from 2:5 (the tallest
// phones) to 3:4, and keeps to the nearer of those in a window of another shape.
constexpr float kGameNarrowest = 2.f / 5.f;
constexpr float kGameWidest = 3.f / 4.f;

// A seed that differs from run to run; printed, so that a run can be played again.
uint32_t clockSeed() {
    const auto ns = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<uint32_t>(ns ^ (ns >> 32));
}

// Why a file cannot be written there (the folder is missing, not writable, the name is a folder),
// or empty when it can: checked before the first frame, so a long run does not end in a failure.
std::string whyNotWritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "it is a folder";
    const fs::path parent = fs::path(path).parent_path();
    const std::string dir = parent.empty() ? "." : parent.string();
    if (!fs::is_directory(dir, ec)) return "there is no folder '" + dir + "'";
    if (access(dir.c_str(), W_OK) != 0) return "the folder '" + dir + "': " + std::strerror(errno);
    if (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
}

// The item indices of the catalogue's drinks, for an error message: "0 to 15" or a list.
std::string drinkIndices(const std::vector<scenes::DrinkEntry>& drinks) {
    bool contiguous = true;
    for (size_t i = 0; i < drinks.size(); ++i) contiguous = contiguous && drinks[i].index == drinks.front().index + static_cast<int>(i);
    if (contiguous) return std::to_string(drinks.front().index) + " to " + std::to_string(drinks.back().index);
    std::string out;
    for (const auto& d : drinks) out += (out.empty() ? "" : ", ") + std::to_string(d.index);
    return out;
}

// Ends SDL when the run ends, whichever way it ends.
struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
};

// One run of the game: what its phases set up and the frame loop works with. The members are
// declared in the order the run needs them gone in: SDL last, the window after the textures made
// for it, the recorder, runner and trace before the engine.
struct Run {
    explicit Run(const Options& options) : o(options) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const Options& o;
    SdlSession sdl;
    eng::Display display;
    std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
    std::optional<std::vector<ScenarioStep>> steps;
    std::string dataDir;
    TraceWriter trace;
    ScenarioRunner runner{{}};
    uint32_t seed = 0;
    SessionRecorder recorder;

    eng::Input* input = nullptr;
    double frameTime = 0.0;
    double limitSeconds = -1.0;
    long limitFrames = -1;
    // Random play: its actions go through the scenario runner like any scenario's steps.
    std::optional<Monkey> monkey;
    // When input last came (windowed runs pace their menus' ambient motion by it).
    Uint64 lastInputMs = 0;
    Uint64 last = 0;
    double freq = 1.0;
    long frame = 0;
    size_t picturesReported = 0;
    bool quit = false;
    int exitCode = 0;
};

// The process's settings, before SDL or any other thread starts.
void configureProcess(const Options& o) {
#ifdef __GLIBC__
    // Pictures come and go with scenes: buffers of a quarter megabyte and more are mapped on
    // their own and go back to the system when freed, instead of the heap keeping their pages.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The worker threads (pictures, sounds, fonts) allocate little and seldom, and a steady frame
    // allocates nothing: one heap for all, rather than a heap per thread that each keeps its pages.
    mallopt(M_ARENA_MAX, 1);
#endif
    eng::setLogEcho(o.verbose);
    locateAssets();

    // SDL's settings, before any other thread starts.
    if (o.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Controllers report motion only while their events flow, and a headless window never has focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL turns the screen saver off when video starts; the screen may sleep until a screen asks otherwise.
    plat::setScreenNeverSleeps(false);
    // Wayland cannot be reached without a runtime folder, and its library says so on stderr.
    if (!o.headless && !kBrowserFrames && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
}

// Everything that can be wrong with the input is reported before the first frame: the data files,
// the scenario, the assets, the drink, where the outputs go. Opens the trace and the recording.
// Returns why the run cannot go on, or empty.
std::string validate(Run& r) {
    const Options& o = r.o;
    try {
        scenes::loadDataFiles();
    } catch (const scenes::DataFileError& ex) {
        return ex.what();
    }
    if (!o.scenarioFile.empty()) {
        std::string text, error;
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(o.scenarioFile, ec);
        if (!ec && size > kMaxScenarioBytes)
            return "the scenario file '" + o.scenarioFile + "' is " + std::to_string(size) +
                   " bytes; a scenario may be at most " + std::to_string(kMaxScenarioBytes) + " bytes (16 MiB)";
        if (!readFile(o.scenarioFile, text)) return "cannot read the scenario file '" + o.scenarioFile + "'";
        if (text.size() > kMaxScenarioBytes)
            return "the scenario file '" + o.scenarioFile + "' is over " + std::to_string(kMaxScenarioBytes) +
                   " bytes (16 MiB)";
        r.steps = parseScenario(text, error);
        if (!r.steps) return error;
    }
    {
        std::string error;
        if (!checkAssets(error)) return error;
    }
    if (o.drink) {
        const auto& drinks = scenes::catalogue().drinks;
        const bool known = std::any_of(drinks.begin(), drinks.end(), [&](const scenes::DrinkEntry& d) { return d.index == *o.drink; });
        if (!known)
            return "--drink " + std::to_string(*o.drink) + ": there is no such drink" +
                   (drinks.empty() ? std::string(" (the catalogue has none)")
                                   : " (the catalogue's drinks are " + drinkIndices(drinks) + ")");
    }
    if (!o.screenshotFile.empty())
        if (const std::string why = whyNotWritable(o.screenshotFile); !why.empty())
            return "cannot save the screenshot '" + o.screenshotFile + "': " + why;
    r.dataDir = o.dataDir.empty() ? plat::defaultDataDirectory() : o.dataDir;
    {
        // No output may overwrite what the run reads: the store, the scenario, the game's files.
        const RunInputs inputs = runInputs(r.dataDir, o.scenarioFile);
        std::vector<std::pair<std::string, const char*>> outputs = {
            {o.traceFile, "--trace"}, {o.recordFile, "--record"}, {o.screenshotFile, "--screenshot"}};
        if (r.steps)
            for (const ScenarioStep& s : *r.steps)
                if (s.kind == ScenarioStep::Kind::Screenshot) outputs.emplace_back(s.text, "a scenario's screenshot");
        for (const auto& [file, option] : outputs)
            if (!file.empty())
                if (const std::string why = overwritesInput(file, option, inputs); !why.empty()) return why;
    }
    if (!o.traceFile.empty()) {
        std::string error;
        if (!r.trace.open(o.traceFile, error)) return error;
    }
    r.runner = ScenarioRunner(r.steps ? std::move(*r.steps) : std::vector<ScenarioStep>{});
    // A given seed, else a replayed session's, else a new one each run.
    r.seed = o.seed ? *o.seed : r.runner.seed().value_or(clockSeed());
    if (!o.recordFile.empty()) {
        std::string error;
        if (!r.recorder.open(o.recordFile, r.seed, error)) return error;
    }
    return {};
}

// SDL, the settings store and the window. Returns why the run cannot go on, or empty.
std::string open(Run& r) {
    const Options& o = r.o;
    const char* noDisplay = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY lead to none); "
                            "run with --headless to play without one";
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return std::string("cannot start SDL: ") + SDL_GetError();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!o.headless && !std::getenv("SDL_VIDEODRIVER")) return noDisplay;
        return std::string("cannot start video: ") + SDL_GetError();
    }
    if (!o.headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return std::string("cannot start SDL's game controllers: ") + SDL_GetError();
    if (!o.headless && !std::getenv("SDL_VIDEODRIVER")) {
        // With no screen SDL falls back to drivers that show nothing: a window nobody sees would
        // run until killed. Asked for by name, they are the caller's choice.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return noDisplay;
    }

    eng::SettingsStore& store = r.engine->setSettings(eng::SettingsStore::open(r.dataDir));
    for (const auto& [k, v] : o.setStrings) store.setString(k, v);
    for (const auto& [k, v] : o.setInts) store.setInt(k, v);
    if (o.lang) plat::setSystemLanguageOverride(*o.lang);

    eng::Display::Config cfg;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.headless = o.headless;
    cfg.fullscreen = o.fullscreen;
    cfg.aspect = kGameNarrowest;
    cfg.maxAspect = kGameWidest;
    if (kBrowserFrames) cfg.maxScreenShare = 1.f;  // a page's canvas is the whole screen
    // A replayed session opens at the size it was recorded at.
    for (const ScenarioStep& s : r.runner.steps())
        if (s.kind == ScenarioStep::Kind::View && s.at == 0 && !o.sizeGiven) {
            cfg.width = s.size[0];
            cfg.height = s.size[1];
            break;
        }
    std::string error;
    if (!r.display.open(cfg, error)) return error + (o.headless ? "" : " (try --headless)");
    setWindowIcon(r.display.sdlWindow(), eng::assetPath("icon.png"));
    return {};
}

// The engine's systems and services, the scenes, the trace's fields, the first scene, and the
// run's limits. Returns why the run cannot go on, or empty.
std::string assemble(Run& r) {
    const Options& o = r.o;
    eng::Engine& engine = *r.engine;
    engine.setDisplay(&r.display);
    eng::Canvas::setSafeInsets(engine, {static_cast<float>(o.safeArea[0]), static_cast<float>(o.safeArea[1]),
                                        static_cast<float>(o.safeArea[2]), static_cast<float>(o.safeArea[3])});
    engine.random().seed(r.seed);
    eng::logLine("seed: " + std::to_string(r.seed) + (o.seed ? "" : r.runner.seed() ? " (the scenario's)" : " (from the clock)"));
    addEngineSystems(engine, o.headless);
    addPlatformServices(engine, o.ads);
    if (o.nativeClass) scenes::overrideNativeClassName(engine, *o.nativeClass);
    addDeviceServices(engine, o);
    r.input = engine.system<eng::Input>();
    r.input->setScreenSize(r.display.width(), r.display.height());
    scenes::registerAll(engine);
    if (!engine.hasScene(o.scene)) return "there is no scene '" + o.scene + "' (Start, Select or Game)";
    if (o.drink) scenes::setChosenDrink(engine, *o.drink);
    addTraceFields(r.trace, o.traceBoxes);
    r.trace.addField("seed", [seed = r.seed](eng::Engine&) { return TraceJson(seed); });

    // The objects that live for the whole run exist before the first scene, as on a phone.
    scenes::createPersistentObjects(engine);
    engine.loadSceneNow(o.scene);
    if (o.removeAds) scenes::removeAds(engine);  // on the controller the scene made, before it starts

    r.frameTime = 1.0 / o.fps;
    // A headless run with no limit ends a little after its scenario, or after ten seconds.
    r.limitSeconds = o.seconds.value_or(-1.0);
    if (o.headless && !o.seconds && !o.frames) r.limitSeconds = r.steps ? r.runner.lastStepTime() + 0.5 : 10.0;
    r.limitFrames = o.frames.value_or(-1);

    if (o.monkey) {
        r.monkey.emplace(*o.monkey);
        plat::setLinkOpenerForTesting("true");  // links are pressed too; nothing opens
        if (o.headless && !o.seconds && !o.frames) r.limitSeconds = 100.0;
    }

    r.lastInputMs = SDL_GetTicks64();
    if (!o.headless) SDL_AddEventWatch(noteInput, &r.lastInputMs);

    r.last = SDL_GetPerformanceCounter();
    r.freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return {};
}

// Random play: a record every 30 frames, and the rules checked; a broken one ends the run with
// exit code 3 and a scenario that plays it again.
void checkMonkey(Run& r) {
    const Options& o = r.o;
    eng::Engine& engine = *r.engine;
    std::optional<TraceJson> record;
    if (r.frame % 30 == 0) {
        record = r.trace.record("monkey", engine);
        r.trace.writeRecord(*record);
    }
    if (const auto broke = r.monkey->check(engine, record ? &*record : nullptr)) {
        const std::string file =
            o.monkeyRepro.empty() ? "monkey-" + std::to_string(*o.monkey) + ".json" : o.monkeyRepro;
        std::ofstream(file) << r.monkey->scenario(engine.time().time) << '\n';
        std::fprintf(stderr,
                     "quaffora: monkey seed %u broke a rule at frame %ld (t %.6f s): %s; replay on a fresh "
                     "--data-dir with: quaffora --headless --seed %u --scene %s%s --scenario %s\n",
                     *o.monkey, r.frame, engine.time().time, broke->c_str(), r.seed, o.scene.c_str(),
                     o.drink ? (" --drink " + std::to_string(*o.drink)).c_str() : "", file.c_str());
        r.exitCode = 3;
        r.quit = true;
    }
}

// Paces a window's frames (a run headless or in a browser does not wait).
void waitForNextFrame(const Run& r, bool unchanged) {
    // Nothing new on the screen: wait for input, or until the next frame is due. A menu
    // left alone for a second moves at a lower rate (its motion is only ambient).
    const bool calm = SDL_GetTicks64() - r.lastInputMs > 1000 && r.engine->activeSceneName() != "Game";
    const double period = unchanged ? r.frameTime : calm ? kCalmMenuFrame : 0.0;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - r.last) / r.freq;
    if (period > spent)
        SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>((period - spent) * 1000.0)));
    else
        SDL_Delay(1);  // vsync paces the window; this yields when it does not
}

// One pass of the frame loop; false once the run ends (its exit code then in r.exitCode).
bool frameOnce(Run& r) {
    const Options& o = r.o;
    eng::Engine& engine = *r.engine;
    eng::Display& display = r.display;
    eng::Input* input = r.input;
    ScenarioRunner& runner = r.runner;
    TraceWriter& trace = r.trace;
    const long limitFrames = r.limitFrames;
    const double limitSeconds = r.limitSeconds;
    long& frame = r.frame;
    bool& quit = r.quit;
    if (limitFrames >= 0 && frame >= limitFrames) return false;
    if (limitSeconds >= 0 && engine.time().time + 1e-9 >= limitSeconds) return false;

    float dt = static_cast<float>(r.frameTime);
    if (!o.headless) {
        const Uint64 now = SDL_GetPerformanceCounter();
        dt = static_cast<float>(static_cast<double>(now - r.last) / r.freq);
        r.last = now;
    }
    if (r.monkey) {
        for (ScenarioStep& s : r.monkey->actionsFor(engine)) runner.append(std::move(s));
        r.monkey->beforeFrame(engine);
    }
    runner.beforeFrame(engine, *input);
    // A replayed session: the frame lasts what it lasted, in a picture of the size it had.
    if (const std::optional<double> recorded = runner.frameTime()) dt = static_cast<float>(*recorded);
    if (const auto view = runner.takeView()) display.resizeViewTo(view->first, view->second);
    display.update();
    input->setScreenSize(display.width(), display.height());
    {
        const eng::Display::PointMapping m = display.pointMapping();
        input->setWindowMapping(m.scale, m.offset, m.windowSize);
    }
    const double frameStart = engine.time().time;
    // A frame saved as a picture shows the menus settled: fades and ease-ins end before it is drawn.
    const bool lastByLimit = (limitFrames >= 0 && frame + 1 >= limitFrames) ||
                             (limitSeconds >= 0 && engine.time().time + dt + 1e-9 >= limitSeconds);
    if (runner.screenshotDue() || (lastByLimit && !o.screenshotFile.empty()))
        if (eng::UiSystem* ui = engine.ui()) ui->settleBeforeDraw();
    // In a window, a frame that would draw what is on the screen already is not drawn (a
    // run headless, or one that saves a picture, draws every frame).
    eng::RenderSystem* render = engine.system<eng::RenderSystem>();
    if (render) render->skipUnchanged = !o.headless && o.screenshotFile.empty() && !runner.screenshotDue();
    engine.step(dt);
    const bool unchanged = render && render->lastFrameSkipped();
    r.recorder.frame(frameStart, dt, display.width(), display.height(), *input);
    ++frame;
    // A picture that does not decode ends the run before its first frame is shown; after
    // that it is drawn blank, with one line.
    for (; r.picturesReported < eng::PictureDecoder::failureCount(); ++r.picturesReported) {
        const std::string what = eng::PictureDecoder::failure(r.picturesReported);
        if (frame == 1) {
            r.exitCode = fail("cannot decode the picture " + what);
            return false;
        }
        std::fprintf(stderr, "quaffora: cannot decode the picture %s; it is drawn blank\n", what.c_str());
    }

    ScenarioRunner::Due due = runner.takeDue();
    for (const auto& label : due.snapshots) trace.write(label, engine);
    for (const auto& file : due.screenshots) {
        std::string why;
        if (!saveScreenshot(display, file, why))
            std::fprintf(stderr, "quaffora: cannot save the screenshot '%s': %s\n", file.c_str(), why.c_str());
    }
    if (o.traceEvery > 0 && frame % o.traceEvery == 0) trace.write("every", engine);
    if (due.quit || input->quitEventSeen() || plat::quitRequested()) quit = true;
    if (r.monkey) checkMonkey(r);

    const bool lastFrame = quit || (limitFrames >= 0 && frame >= limitFrames) ||
                           (limitSeconds >= 0 && engine.time().time + 1e-9 >= limitSeconds);
    if (lastFrame && !o.screenshotFile.empty()) {
        std::string why;
        if (!saveScreenshot(display, o.screenshotFile, why)) {
            std::fprintf(stderr, "quaffora: cannot save the screenshot '%s': %s\n", o.screenshotFile.c_str(),
                         why.c_str());
            r.exitCode = 1;
        }
    }
    if (!unchanged) display.present();
    if (o.reportFirstFrame && frame == 1) {
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
    }
    // In a browser the page paces the frames and nothing may wait in them.
    if (!o.headless && !quit && !kBrowserFrames) waitForNextFrame(r, unchanged);
    return !quit;
}

// Ends the run that went through its frames: the recording and the trace's last line, then the
// engine, then the window. Returns the run's exit code.
int finish(Run& r) {
    if (!r.o.headless) SDL_DelEventWatch(noteInput, &r.lastInputMs);
    r.recorder.finish();
    r.trace.write("end", *r.engine);
    // Components are destroyed (sounds stop, nothing else is written) before the store closes.
    r.engine.reset();
    r.display.close();
    return r.exitCode;
}

// Runs the frames until the run ends, then finishes it. In a browser the page's animation frames
// call frameOnce, and this does not return (the run stays where it is on the caller's stack).
int loop(Run& r) {
    return runFrameLoop([&r] { return frameOnce(r); }, [&r] { return finish(r); });
}

}  // namespace

int run(const Options& options) {
    configureProcess(options);
    Run r(options);
    // The first scene's backdrop decodes while the input is checked, SDL starts, the store and the
    // window open and the scene is built.
    r.engine->sprites().decodeAhead(scenes::backdropPicture(options.scene));
    if (const std::string why = validate(r); !why.empty()) return fail(why);
    if (const std::string why = open(r); !why.empty()) return fail(why);
    if (const std::string why = assemble(r); !why.empty()) return fail(why);
    return loop(r);
}

}  // namespace app
