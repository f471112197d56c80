/*
 * Registers the catalogue as its engine's instance and keeps its object across scene loads.
 */
#include "game/shop/fruits.h"

#include "engine/core/engine.h"

void Fruits::onCreated() {
    Instance(engine()) = this;
    engine().dontDestroyOnLoad(&object());
}
