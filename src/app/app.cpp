#include "app/app.h"

#include <SDL.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/device_services.h"
#include "app/monkey.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/systems.h"
#include "app/trace.h"
#include "app/trace_fields.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/settings/settings_store.h"
#include "platform/os/os.h"
#include "scenes/ads_setup.h"
#include "scenes/data_file.h"
#include "scenes/scenes.h"

namespace app {
namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "quaffora: %s\n", message.c_str());
    return 2;
}

// Assets and data are built beside the executable; the environment may point elsewhere.
void locateAssets() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return;
    std::string exe(buf, static_cast<size_t>(n));
    const std::string dir = exe.substr(0, exe.rfind('/'));
    const char* a = std::getenv("QUAFFORA_ASSETS");
    const char* d = std::getenv("QUAFFORA_DATA");
    if (!a || !*a) eng::setAssetRoot(dir + "/assets");
    if (!d || !*d) eng::setDataRoot(dir + "/data");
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
#endif
    eng::setLogEcho(o.verbose);
    locateAssets();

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
    TraceWriter trace;
    if (!o.traceFile.empty()) {
        std::string error;
        if (!trace.open(o.traceFile, error)) return fail(error);
    }

    if (o.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Controllers report motion only while their events flow, and a headless window never has focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL turns the screen saver off when video starts; the screen may sleep until a screen asks otherwise.
    plat::setScreenNeverSleeps(false);
    SdlSession sdl;
    const Uint32 sdlFlags = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (o.headless ? 0u : SDL_INIT_GAMECONTROLLER);
    if (SDL_Init(sdlFlags) != 0) return fail(std::string("cannot start SDL: ") + SDL_GetError());

    // Declared before the engine: the window outlives the textures made for it.
    eng::Display display;
    auto engine = std::make_unique<eng::Engine>();
    const std::string dataDir = o.dataDir.empty() ? plat::defaultDataDirectory() : o.dataDir;
    eng::SettingsStore& store = engine->setSettings(eng::SettingsStore::open(dataDir));
    for (const auto& [k, v] : o.setStrings) store.setString(k, v);
    for (const auto& [k, v] : o.setInts) store.setInt(k, v);
    if (o.lang) plat::setSystemLanguageOverride(*o.lang);

    {
        eng::Display::Config cfg;
        cfg.width = o.width;
        cfg.height = o.height;
        cfg.headless = o.headless;
        std::string error;
        if (!display.open(cfg, error)) return fail(error + (o.headless ? "" : " (try --headless)"));
    }

    int exitCode = 0;
    {
        engine->setDisplay(&display);
        engine->random().seed(o.seed);
        addEngineSystems(*engine, o.headless);
        addPlatformServices(*engine, o.ads);
        if (o.nativeClass) scenes::overrideNativeClassName(*o.nativeClass);
        addDeviceServices(*engine, o);
        eng::Input* input = engine->system<eng::Input>();
        input->setScreenSize(display.width(), display.height());
        scenes::registerAll(*engine);
        if (!engine->hasScene(o.scene)) return fail("there is no scene '" + o.scene + "' (Start, Select or Game)");
        if (o.drink) scenes::setChosenDrink(*o.drink);
        addTraceFields(trace);

        // The objects that live for the whole run exist before the first scene, as on a phone.
        scenes::createPersistentObjects(*engine);
        engine->loadSceneNow(o.scene);

        ScenarioRunner runner(steps ? std::move(*steps) : std::vector<ScenarioStep>{});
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

        Uint64 last = SDL_GetPerformanceCounter();
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        long frame = 0;
        bool quit = false;
        while (!quit) {
            if (limitFrames >= 0 && frame >= limitFrames) break;
            if (limitSeconds >= 0 && engine->time().time + 1e-9 >= limitSeconds) break;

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
            input->setScreenSize(display.width(), display.height());
            engine->step(dt);
            ++frame;

            ScenarioRunner::Due due = runner.takeDue();
            for (const auto& label : due.snapshots) trace.write(label, *engine);
            for (const auto& file : due.screenshots) display.savePng(file);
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
                                 *o.monkey, frame, engine->time().time, broke->c_str(), o.seed, o.scene.c_str(),
                                 o.drink ? (" --drink " + std::to_string(*o.drink)).c_str() : "", file.c_str());
                    exitCode = 3;
                    quit = true;
                }
            }

            const bool lastFrame = quit || (limitFrames >= 0 && frame >= limitFrames) ||
                                   (limitSeconds >= 0 && engine->time().time + 1e-9 >= limitSeconds);
            if (lastFrame && !o.screenshotFile.empty()) {
                if (!display.savePng(o.screenshotFile)) exitCode = 1;
            }
            display.present();
            if (o.reportFirstFrame && frame == 1) {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
            }
            if (!o.headless && !quit) SDL_Delay(1);  // vsync paces the window; this yields when it does not
        }
        trace.write("end", *engine);
        // Components are destroyed (sounds stop, nothing else is written) before the store closes.
        engine.reset();
    }
    display.close();
    return exitCode;
}

}  // namespace app
