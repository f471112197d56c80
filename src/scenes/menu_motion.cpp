/*
 * Sets menu screens in motion by attaching components: an entrance delay for single objects or
 * rows of buttons, and bubble pictures whose rects are handed to one drifting component.
 */
#include "scenes/menu_motion.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ease_in.h"
#include "engine/ui/image.h"
#include "game/menus/menu_bubbles.h"
#include "scenes/ui_build.h"

namespace scenes {

void easeIn(eng::SceneObject& object, float delay) {
    auto* e = object.getComponent<eng::EaseIn>();
    // Reuses an EaseIn already there, so a second call changes the delay.
    if (!e) e = object.addComponent<eng::EaseIn>();
    e->delay = delay;
}

void easeIn(std::initializer_list<eng::Button*> buttons, float stagger) {
    float delay = 0.f;
    for (eng::Button* b : buttons) {
        // Skipped before the delay grows, so a null leaves no gap: two buttons around it start at
        // 0 and 0.04 s.
        if (!b) continue;
        easeIn(b->object(), delay);
        delay += stagger;
    }
}

void addBubbles(eng::Engine& e, eng::SceneObject* backdrop, int count) {
    using namespace ui;
    eng::UiRect* field = rect(e, "Bubbles", backdrop, fill());
    auto* drift = field->object().addComponent<MenuBubbles>();
    for (int i = 0; i < count; ++i) {
        const float d = MenuBubbles::diameter(i);
        eng::Image* b = image(e, "Bubble" + std::to_string(i), &field->object(), at({0.f, 0.f}, {}, {d, d}),
                              "liquid_bubble", {1.f, 1.f, 1.f, 0.55f});
        drift->bubbles.push_back(b->rect());
    }
}

}  // namespace scenes
