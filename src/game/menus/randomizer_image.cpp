#include "game/menus/randomizer_image.h"

#include "engine/core/scene_object.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio/my_utils.h"

void RandomizerImage::onEnabled() {
    auto* renderer = object().getComponent<eng::SpriteRenderer>();
    if (!renderer) return;
    // An empty list yields the empty sprite, which draws nothing.
    renderer->sprite = MyUtils::RandomElement(engine().random(), spList);
}
