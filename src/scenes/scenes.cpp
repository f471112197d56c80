#include "scenes/scenes.h"

#include "engine/core/engine.h"

namespace scenes {

void setChosenDrink(int /*itemIndex*/) {}

void createPersistentObjects(eng::Engine& /*engine*/) {}

void registerAll(eng::Engine& engine) {
    engine.registerScene("Start", [](eng::Engine& e) { createPersistentObjects(e); });
    engine.registerScene("Select", [](eng::Engine& e) { createPersistentObjects(e); });
    engine.registerScene("Game", [](eng::Engine& e) { createPersistentObjects(e); });
}

}  // namespace scenes
