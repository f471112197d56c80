/*
 * Runs the game inside the calling process, one frame per call. The constructor brings up SDL on
 * dummy drivers, a headless display, the engine with the app's systems and services, and then the
 * requested scene. After that each frame() feeds the scenario's input, steps the engine and
 * presents, while a small extra system calls the test's hooks around the drawing. Setup failures
 * are thrown as std::runtime_error.
 */
#include "scenarios/in_process_game.h"

#include <cstdlib>
#include <stdexcept>

#include "app/device_services.h"
#include "app/scenario.h"
#include "app/systems.h"
#include "engine/core/assets.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "scenes/data_file.h"
#include "scenes/scenes.h"

namespace scenario_test {
namespace {

// Runs last in the late-work and the draw phases: marks the drawing phase's ends.
class DrawingEdges : public eng::EngineSystem {
public:
    // Keeps a reference to the game and looks the hooks up at every call, so a test may set or
    // replace them after construction.
    explicit DrawingEdges(InProcessGame& game) : game_(game) {}
    void onLateFrame(eng::Engine&, float) override {
        if (game_.beforeDrawing) game_.beforeDrawing();
    }
    void onDraw(eng::Engine&) override {
        if (game_.afterDrawing) game_.afterDrawing();
    }

private:
    InProcessGame& game_;
};

}  // namespace

InProcessGame::SdlSession::SdlSession() {
    // The drivers must be set before SDL_Init reads them; the final 1 overwrites values already in
    // the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
    eng::setDataRoot(QUAFFORA_TEST_BINARY_DIR "/data");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw std::runtime_error(SDL_GetError());
}

InProcessGame::SdlSession::~SdlSession() { SDL_Quit(); }

InProcessGame::InProcessGame(const std::string& scene, int drink, const std::string& scenarioJson, int width,
                             int height) {
    scenes::loadDataFiles();
    app::Options options;
    options.headless = true;
    options.scene = scene;
    options.drink = drink;
    eng::Display::Config cfg;
    cfg.headless = true;
    cfg.width = width;
    cfg.height = height;
    std::string error;
    if (!display_.open(cfg, error)) throw std::runtime_error(error);
    std::optional<std::vector<app::ScenarioStep>> steps = app::parseScenario(scenarioJson, error);
    // An empty optional means the text did not parse; "[]" is the way to play no steps.
    if (!steps) throw std::runtime_error(error);

    engine_ = std::make_unique<eng::Engine>();
    engine_->setDisplay(&display_);
    app::addEngineSystems(*engine_, true);
    app::addPlatformServices(*engine_, "");
    app::addDeviceServices(*engine_, options);
    engine_->addSystem<DrawingEdges>(*this);
    engine_->system<eng::Input>()->setScreenSize(display_.width(), display_.height());
    scenes::registerAll(*engine_);
    scenes::setChosenDrink(*engine_, drink);
    scenes::createPersistentObjects(*engine_);
    engine_->loadSceneNow(scene);
    runner_ = std::make_unique<app::ScenarioRunner>(std::move(*steps));
}

InProcessGame::~InProcessGame() {
    // The engine holds a pointer to display_, so it goes first. SDL quits last, because sdl_ is
    // the first member declared.
    engine_.reset();
    display_.close();
}

void InProcessGame::frame(float seconds) {
    eng::Input& input = *engine_->system<eng::Input>();
    // Input goes in before the step so that this frame reacts to it, and due steps are taken after
    // it, when the frame's result exists.
    runner_->beforeFrame(*engine_, input);
    input.setScreenSize(display_.width(), display_.height());
    engine_->step(seconds);
    runner_->takeDue();
    display_.present();
}

eng::RenderSystem& InProcessGame::render() { return *engine_->system<eng::RenderSystem>(); }

// frame() has already presented when it returns, so draw again with render().drawFrame() before
// reading.
std::vector<std::uint32_t> InProcessGame::pixels() {
    std::vector<std::uint32_t> out(static_cast<size_t>(width()) * static_cast<size_t>(height()));
    // The pitch is in bytes, 4 per pixel: a 540-wide window has rows of 2160.
    if (SDL_RenderReadPixels(display_.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width() * 4) != 0)
        throw std::runtime_error(SDL_GetError());
    return out;
}

}  // namespace scenario_test
