// The whole game in-process, headless, in its Game scene: the app's systems over a hidden
// software display, for benchmarks and tests that measure a frame from inside.
#pragma once

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/systems.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "game/shop/additive_panel.h"
#include "scenes/scenes.h"
#include "scenes/shop_catalogue.h"
#include "scenes/shop_templates.h"

namespace game_engine {

class GameEngine {
public:
    /// SDL starts and the Game scene of drink is loaded; error says why when ok() is false.
    GameEngine(const std::string& binaryDir, int drink) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::setAssetRoot(binaryDir + "/assets");
        eng::setDataRoot(binaryDir + "/data");
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        eng::Display::Config cfg;
        cfg.headless = true;
        if (!display.open(cfg, error)) return;
        engine.setDisplay(&display);
        app::addEngineSystems(engine, true);
        input = engine.system<eng::Input>();
        input->setScreenSize(display.width(), display.height());
        scenes::registerAll(engine);
        scenes::setChosenDrink(engine, drink);
        scenes::createPersistentObjects(engine);
        engine.loadSceneNow("Game");
    }
    ~GameEngine() { SDL_Quit(); }

    bool ok() const { return display.isOpen(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// One frame of a glass swayed back and forth (a 4 s period), so the surface, the outflow and
    /// whatever floats all work every frame.
    void frame() {
        const float phase = static_cast<float>(frame_ % 240) / 240.f;
        const float a = 0.6f * std::sin(6.2831853f * phase);
        input->setAccelerationOverride(eng::Vec3{std::sin(a), -std::cos(a), 0.f});
        engine.step(1.f / 60.f);
        ++frame_;
    }

    /// Drops up to n things into the drink, through the shop's additive panel, cycling through
    /// the catalogue's additives; returns how many went in.
    int dropThings(int n) {
        eng::SceneObject* panel = nullptr;  // hidden until the shop opens, so not found by path
        engine.forEachObject([&](eng::SceneObject& o) {
            if (!panel && o.name() == "FruitPanel") panel = &o;
        });
        if (panel) panel->setActive(true);
        popFruitHanddler* shop = popFruitHanddler::inst(engine).get();
        const auto& additives = scenes::shopCatalogue().additives;
        if (!shop || additives.empty()) return 0;
        shop->MaxFruitCount = n;
        int made = 0;
        for (int i = 0; i < n; ++i) {
            const auto& a = additives[static_cast<size_t>(i) % additives.size()];
            shop->Inst(scenes::thingTemplatePath(a.id, 0), TipeAddingScores::one, a.stockScores, a.isIce);
            ++made;
        }
        if (panel) panel->setActive(false);
        return made;
    }

    eng::Display display;  // declared first: closed after the engine's objects are gone
    eng::Engine engine;
    eng::Input* input = nullptr;
    std::string error;

private:
    long frame_ = 0;
};

}  // namespace game_engine
