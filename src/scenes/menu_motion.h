// The menus' gentle life: buttons and dialogs that ease in, bubbles that drift up the backdrop.
#pragma once

#include <initializer_list>

namespace eng {
class Button;
class Engine;
class SceneObject;
}  // namespace eng

namespace scenes {

/// The object eases in each time it is shown, after `delay` seconds (see eng::EaseIn).
void easeIn(eng::SceneObject& object, float delay = 0.f);
/// Each button eases in as the screen appears, one after another, `stagger` seconds apart
/// (null entries are skipped).
void easeIn(std::initializer_list<eng::Button*> buttons, float stagger = 0.04f);
/// A few bubbles drifting up over a menu's painted backdrop (the canvas's root object).
void addBubbles(eng::Engine& e, eng::SceneObject* backdrop, int count = 10);

}  // namespace scenes
