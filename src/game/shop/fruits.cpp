/*
 * The first catalogue created claims Instance; a later one destroys its own object.
 */
#include "game/shop/fruits.h"

#include "engine/core/engine.h"

void Fruits::onCreated() {
    if (Instance) {
        engine().destroy(&object());
        return;
    }
    Instance = this;
    engine().dontDestroyOnLoad(&object());
}
