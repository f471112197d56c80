/*
 * Toggles one panel by reading its own active flag and setting the opposite, so changes made
 * elsewhere are respected; without a panel nothing happens.
 */
#include "game/shop/popup_openner.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"

bool popupOpenner::status() const { return ObjPOPUP && ObjPOPUP->activeSelf(); }

void popupOpenner::status(bool on) {
    if (ObjPOPUP) ObjPOPUP->setActive(on);
}

void popupOpenner::onStart() {
    if (auto* b = object().getComponent<eng::Button>()) b->onClick.addListener([this] { status(!status()); });
}
