/*
 * Sets up the scene in two steps that share the run's drink index. The camera is narrowed first,
 * in onStart, and then a coroutine waits a frame, builds a template path from the index and hands
 * the new drink's sprite to the camstat components.
 */
#include "game/game/game.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/camera/camera_switch.h"
#include "game/drink/drink.h"

std::string Game::DrinkPath(int32_t index) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%02d", static_cast<int>(index));
    return std::string("Prefabs/Items/Drink_") + digits;
}

void Game::onCreated() { Instance(engine()) = this; }

void Game::onStart() {
    UPDbackAndCam();
    startRoutine(Wt());
}

void Game::UPDbackAndCam() {
    eng::Camera* main = eng::Camera::main(engine());
    if (main && bgRenderer) {
        const float a = main->orthographicSize;
        const float r = main->aspect();
        const float V = 2.f * a * r;
        const float B = 2.f * bgRenderer->bounds().extents.x;
        // Only a picture narrower than the view changes the camera. With a = 5 and r = 0.5 the
        // view is 5 wide; a picture 4 wide gives a2 = 4 and y = -1, so the lower edge is at -1 - 4
        // = -5, as for size 5 centred on 0.
        if (B < V) {
            const float a2 = a * B / V;
            main->orthographicSize = a2;
            main->object().setPosition({0.f, a2 - a, 0.f});
        }
    }
    if (bgRenderer) bgRenderer->object().setActive(false);
}

// Either early exit leaves `drink` unset and the camstat components untold.
eng::Routine Game::Wt() {
    co_await eng::nextFrame();
    const std::string path = DrinkPath(itemIndex(engine()));
    if (!engine().hasTemplate(path)) {
        // An index with no drink: the scene runs on without one, and only the log says so.
        engine().recorder().log("game: no drink template " + path + "; playing on without a drink");
        co_return;
    }
    eng::SceneObject* copy = engine().instantiate(path, {0.f, 0.f, 200.f}, 0.f);
    if (!copy) co_return;
    drink = copy->getComponent<Drink>();
    for (camstat* s : engine().allComponents<camstat>()) s->setDrinkPicture(copy->getComponent<eng::SpriteRenderer>());
}
