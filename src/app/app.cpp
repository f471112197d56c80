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

// The game's picture keeps the shape it was drawn for, 9:16, whatever the window's shape.
constexpr float kGameAspect = 540.f / 960.f;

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

}  // namespace

int run(const Options& o) {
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
    // The window's class (X11) and app id (Wayland) are the desktop entry's id, which its
    // StartupWMClass names too, so a desktop shows the window under the entry's name and icon.
    // SDL reads them from the environment when video starts; a value already set there stays.
    for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"})
        setenv(variable, "org.quaffora.Quaffora", 0);
    // SDL turns the screen saver off when video starts; the screen may sleep until a screen asks otherwise.
    plat::setScreenNeverSleeps(false);
    // Wayland cannot be reached without a runtime folder, and its library says so on stderr.
    if (!o.headless && !kBrowserFrames && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    SdlSession sdl;
    // Declared before the engine: the window outlives the textures made for it.
    eng::Display display;
    auto engine = std::make_unique<eng::Engine>();
    // The first scene's backdrop decodes while the input is checked, SDL starts, the store and the
    // window open and the scene is built.
    engine->sprites().decodeAhead(scenes::backdropPicture(o.scene));

    // Everything that can be wrong with the input is reported before the first frame.
    try {
        scenes::loadDataFiles();
    } catch (const scenes::DataFileError& ex) {
        return fail(ex.what());
    }
    std::optional<std::vector<ScenarioStep>> steps;
    if (!o.scenarioFile.empty()) {
        std::string text, error;
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(o.scenarioFile, ec);
        if (!ec && size > kMaxScenarioBytes)
            return fail("the scenario file '" + o.scenarioFile + "' is " + std::to_string(size) +
                        " bytes; a scenario may be at most " + std::to_string(kMaxScenarioBytes) + " bytes (16 MiB)");
        if (!readFile(o.scenarioFile, text)) return fail("cannot read the scenario file '" + o.scenarioFile + "'");
        if (text.size() > kMaxScenarioBytes)
            return fail("the scenario file '" + o.scenarioFile + "' is over " + std::to_string(kMaxScenarioBytes) +
                        " bytes (16 MiB)");
        steps = parseScenario(text, error);
        if (!steps) return fail(error);
    }
    {
        std::string error;
        if (!checkAssets(error)) return fail(error);
    }
    if (o.drink) {
        const auto& drinks = scenes::catalogue().drinks;
        const bool known = std::any_of(drinks.begin(), drinks.end(), [&](const scenes::DrinkEntry& d) { return d.index == *o.drink; });
        if (!known)
            return fail("--drink " + std::to_string(*o.drink) + ": there is no such drink" +
                        (drinks.empty() ? std::string(" (the catalogue has none)")
                                        : " (the catalogue's drinks are " + drinkIndices(drinks) + ")"));
    }
    if (!o.screenshotFile.empty())
        if (const std::string why = whyNotWritable(o.screenshotFile); !why.empty())
            return fail("cannot save the screenshot '" + o.screenshotFile + "': " + why);
    const std::string dataDir = o.dataDir.empty() ? plat::defaultDataDirectory() : o.dataDir;
    {
        // No output may overwrite what the run reads: the store, the scenario, the game's files.
        const RunInputs inputs = runInputs(dataDir, o.scenarioFile);
        std::vector<std::pair<std::string, const char*>> outputs = {
            {o.traceFile, "--trace"}, {o.recordFile, "--record"}, {o.screenshotFile, "--screenshot"}};
        if (steps)
            for (const ScenarioStep& s : *steps)
                if (s.kind == ScenarioStep::Kind::Screenshot) outputs.emplace_back(s.text, "a scenario's screenshot");
        for (const auto& [file, option] : outputs)
            if (!file.empty())
                if (const std::string why = overwritesInput(file, option, inputs); !why.empty()) return fail(why);
    }
    TraceWriter trace;
    if (!o.traceFile.empty()) {
        std::string error;
        if (!trace.open(o.traceFile, error)) return fail(error);
    }
    ScenarioRunner runner(steps ? std::move(*steps) : std::vector<ScenarioStep>{});
    // A given seed, else a replayed session's, else a new one each run.
    const uint32_t seed = o.seed ? *o.seed : runner.seed().value_or(clockSeed());
    SessionRecorder recorder;
    if (!o.recordFile.empty()) {
        std::string error;
        if (!recorder.open(o.recordFile, seed, error)) return fail(error);
    }

    const char* noDisplay = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY lead to none); "
                            "run with --headless to play without one";
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return fail(std::string("cannot start SDL: ") + SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!o.headless && !std::getenv("SDL_VIDEODRIVER")) return fail(noDisplay);
        return fail(std::string("cannot start video: ") + SDL_GetError());
    }
    if (!o.headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return fail(std::string("cannot start SDL's game controllers: ") + SDL_GetError());
    if (!o.headless && !std::getenv("SDL_VIDEODRIVER")) {
        // With no screen SDL falls back to drivers that show nothing: a window nobody sees would
        // run until killed. Asked for by name, they are the caller's choice.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return fail(noDisplay);
    }

    eng::SettingsStore& store = engine->setSettings(eng::SettingsStore::open(dataDir));
    for (const auto& [k, v] : o.setStrings) store.setString(k, v);
    for (const auto& [k, v] : o.setInts) store.setInt(k, v);
    if (o.lang) plat::setSystemLanguageOverride(*o.lang);

    {
        eng::Display::Config cfg;
        cfg.width = o.width;
        cfg.height = o.height;
        cfg.headless = o.headless;
        cfg.fullscreen = o.fullscreen;
        cfg.aspect = kGameAspect;
        if (kBrowserFrames) cfg.maxScreenShare = 1.f;  // a page's canvas is the whole screen
        // A replayed session opens at the size it was recorded at.
        for (const ScenarioStep& s : runner.steps())
            if (s.kind == ScenarioStep::Kind::View && s.at == 0 && !o.sizeGiven) {
                cfg.width = s.size[0];
                cfg.height = s.size[1];
                break;
            }
        std::string error;
        if (!display.open(cfg, error)) return fail(error + (o.headless ? "" : " (try --headless)"));
        setWindowIcon(display.sdlWindow(), eng::assetPath("icon.png"));
    }

    int exitCode = 0;
    {
        engine->setDisplay(&display);
        engine->random().seed(seed);
        eng::logLine("seed: " + std::to_string(seed) + (o.seed ? "" : runner.seed() ? " (the scenario's)" : " (from the clock)"));
        addEngineSystems(*engine, o.headless);
        addPlatformServices(*engine, o.ads);
        if (o.nativeClass) scenes::overrideNativeClassName(*engine, *o.nativeClass);
        addDeviceServices(*engine, o);
        eng::Input* input = engine->system<eng::Input>();
        input->setScreenSize(display.width(), display.height());
        scenes::registerAll(*engine);
        if (!engine->hasScene(o.scene)) return fail("there is no scene '" + o.scene + "' (Start, Select or Game)");
        if (o.drink) scenes::setChosenDrink(*engine, *o.drink);
        addTraceFields(trace, o.traceBoxes);
        trace.addField("seed", [seed](eng::Engine&) { return TraceJson(seed); });

        // The objects that live for the whole run exist before the first scene, as on a phone.
        scenes::createPersistentObjects(*engine);
        engine->loadSceneNow(o.scene);
        if (o.removeAds) scenes::removeAds(*engine);  // on the controller the scene made, before it starts

        const double frameTime = 1.0 / o.fps;
        // A headless run with no limit ends a little after its scenario, or after ten seconds.
        double limitSeconds = o.seconds.value_or(-1.0);
        if (o.headless && !o.seconds && !o.frames) limitSeconds = steps ? runner.lastStepTime() + 0.5 : 10.0;
        const long limitFrames = o.frames.value_or(-1);

        // Random play: its actions go through the scenario runner like any scenario's steps.
        std::optional<Monkey> monkey;
        if (o.monkey) {
            monkey.emplace(*o.monkey);
            plat::setLinkOpenerForTesting("true");  // links are pressed too; nothing opens
            if (o.headless && !o.seconds && !o.frames) limitSeconds = 100.0;
        }

        // When input last came (windowed runs pace their menus' ambient motion by it).
        Uint64 lastInputMs = SDL_GetTicks64();
        if (!o.headless) SDL_AddEventWatch(noteInput, &lastInputMs);

        Uint64 last = SDL_GetPerformanceCounter();
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        long frame = 0;
        size_t picturesReported = 0;
        bool quit = false;
        // One pass of the frame loop; false once the run ends.
        const auto frameOnce = [&]() -> bool {
            if (limitFrames >= 0 && frame >= limitFrames) return false;
            if (limitSeconds >= 0 && engine->time().time + 1e-9 >= limitSeconds) return false;

            float dt = static_cast<float>(frameTime);
            if (!o.headless) {
                const Uint64 now = SDL_GetPerformanceCounter();
                dt = static_cast<float>(static_cast<double>(now - last) / freq);
                last = now;
            }
            if (monkey) {
                for (ScenarioStep& s : monkey->actionsFor(*engine)) runner.append(std::move(s));
                monkey->beforeFrame(*engine);
            }
            runner.beforeFrame(*engine, *input);
            // A replayed session: the frame lasts what it lasted, in a picture of the size it had.
            if (const std::optional<double> recorded = runner.frameTime()) dt = static_cast<float>(*recorded);
            if (const auto view = runner.takeView()) display.resizeViewTo(view->first, view->second);
            display.update();
            input->setScreenSize(display.width(), display.height());
            {
                const eng::Display::PointMapping m = display.pointMapping();
                input->setWindowMapping(m.scale, m.offset, m.windowSize);
            }
            const double frameStart = engine->time().time;
            // A frame saved as a picture shows the menus settled: fades and ease-ins end before it is drawn.
            const bool lastByLimit = (limitFrames >= 0 && frame + 1 >= limitFrames) ||
                                     (limitSeconds >= 0 && engine->time().time + dt + 1e-9 >= limitSeconds);
            if (runner.screenshotDue() || (lastByLimit && !o.screenshotFile.empty()))
                if (eng::UiSystem* ui = engine->ui()) ui->settleBeforeDraw();
            // In a window, a frame that would draw what is on the screen already is not drawn (a
            // run headless, or one that saves a picture, draws every frame).
            eng::RenderSystem* render = engine->system<eng::RenderSystem>();
            if (render) render->skipUnchanged = !o.headless && o.screenshotFile.empty() && !runner.screenshotDue();
            engine->step(dt);
            const bool unchanged = render && render->lastFrameSkipped();
            recorder.frame(frameStart, dt, display.width(), display.height(), *input);
            ++frame;
            // A picture that does not decode ends the run before its first frame is shown; after
            // that it is drawn blank, with one line.
            for (; picturesReported < eng::PictureDecoder::failureCount(); ++picturesReported) {
                const std::string what = eng::PictureDecoder::failure(picturesReported);
                if (frame == 1) {
                    exitCode = fail("cannot decode the picture " + what);
                    return false;
                }
                std::fprintf(stderr, "quaffora: cannot decode the picture %s; it is drawn blank\n", what.c_str());
            }

            ScenarioRunner::Due due = runner.takeDue();
            for (const auto& label : due.snapshots) trace.write(label, *engine);
            for (const auto& file : due.screenshots) {
                std::string why;
                if (!saveScreenshot(display, file, why))
                    std::fprintf(stderr, "quaffora: cannot save the screenshot '%s': %s\n", file.c_str(), why.c_str());
            }
            if (o.traceEvery > 0 && frame % o.traceEvery == 0) trace.write("every", *engine);
            if (due.quit || input->quitEventSeen() || plat::quitRequested()) quit = true;
            if (monkey) {
                std::optional<TraceJson> record;
                if (frame % 30 == 0) {
                    record = trace.record("monkey", *engine);
                    trace.writeRecord(*record);
                }
                if (const auto broke = monkey->check(*engine, record ? &*record : nullptr)) {
                    const std::string file =
                        o.monkeyRepro.empty() ? "monkey-" + std::to_string(*o.monkey) + ".json" : o.monkeyRepro;
                    std::ofstream(file) << monkey->scenario(engine->time().time) << '\n';
                    std::fprintf(stderr,
                                 "quaffora: monkey seed %u broke a rule at frame %ld (t %.6f s): %s; replay on a fresh "
                                 "--data-dir with: quaffora --headless --seed %u --scene %s%s --scenario %s\n",
                                 *o.monkey, frame, engine->time().time, broke->c_str(), seed, o.scene.c_str(),
                                 o.drink ? (" --drink " + std::to_string(*o.drink)).c_str() : "", file.c_str());
                    exitCode = 3;
                    quit = true;
                }
            }

            const bool lastFrame = quit || (limitFrames >= 0 && frame >= limitFrames) ||
                                   (limitSeconds >= 0 && engine->time().time + 1e-9 >= limitSeconds);
            if (lastFrame && !o.screenshotFile.empty()) {
                std::string why;
                if (!saveScreenshot(display, o.screenshotFile, why)) {
                    std::fprintf(stderr, "quaffora: cannot save the screenshot '%s': %s\n", o.screenshotFile.c_str(),
                                 why.c_str());
                    exitCode = 1;
                }
            }
            if (!unchanged) display.present();
            if (o.reportFirstFrame && frame == 1) {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
            }
            // In a browser the page paces the frames and nothing may wait in them.
            if (!o.headless && !quit && !kBrowserFrames) {
                // Nothing new on the screen: wait for input, or until the next frame is due. A menu
                // left alone for a second moves at a lower rate (its motion is only ambient).
                const bool calm = SDL_GetTicks64() - lastInputMs > 1000 && engine->activeSceneName() != "Game";
                const double period = unchanged ? frameTime : calm ? kCalmMenuFrame : 0.0;
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / freq;
                if (period > spent)
                    SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>((period - spent) * 1000.0)));
                else
                    SDL_Delay(1);  // vsync paces the window; this yields when it does not
            }
            return !quit;
        };
        const auto finish = [&] {
            if (!o.headless) SDL_DelEventWatch(noteInput, &lastInputMs);
            recorder.finish();
            trace.write("end", *engine);
            // Components are destroyed (sounds stop, nothing else is written) before the store closes.
            engine.reset();
            display.close();
            return exitCode;
        };
        // In a browser the page's animation frames call frameOnce, and run() does not return.
        return runFrameLoop(frameOnce, finish);
    }
}

}  // namespace app
