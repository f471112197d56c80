#include "game/shop/pop_glass_handler.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/sound_controller.h"
#include "game/game/game.h"
#include "game/shop/fruits.h"
#include "game/shop/glass_button.h"

void PopGlassHandler::onCreated() { inst(engine()) = this; }

eng::Image* PopGlassHandler::pictureOf(const eng::Engine& engine) {
    if (PopGlassHandler* p = inst(engine).get()) return p->glass_Image;
    eng::SceneObject* o = engine.findObject(kPictureObject);
    return o ? o->getComponent<eng::Image>() : nullptr;
}

const std::string& PopGlassHandler::shownGlass(const eng::Image* picture) {
    static const std::string none = "none";
    if (picture && picture->sprite.valid() && picture->color.a > 0.f) return picture->sprite.name();
    return none;
}

void PopGlassHandler::onStart() {
    Fruits* cat = Fruits::Instance(engine()).get();
    if (!rect || !cat) return;
    const int pad = rect->layoutGroup() ? rect->layoutGroup()->padding.vertical() : 0;
    const size_t item = static_cast<size_t>(Game::itemIndex(engine()));
    if (Game::itemIndex(engine()) < 0 || item >= cat->gl_numeric.size()) {
        engine().recorder().log("shop: the catalogue has no glasses for drink " + std::to_string(Game::itemIndex(engine())));
        return;
    }
    const auto& numbers = cat->gl_numeric[item].numeric_glass;
    // Glass 6 is never offered, so it takes no row: the list ends with its last button.
    const int n = static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [](int k) { return k != 6; }));

    rect->setHeight(static_cast<float>(pad) + static_cast<float>(n + 1) * HightStep);
    if (auto* own = object().getComponent<eng::UiRect>()) {
        own->setHeight(static_cast<float>(pad) + static_cast<float>(visibleRows(n)) * HightStep);
        own->setWidth(rect->width());
    }

    if (eng::SceneObject* clear = engine().instantiateUnder(clearButton, &rect->object())) {
        clear->setLocalScale({1.f, 1.f});
        if (auto* b = clear->getComponent<eng::Button>()) b->onClick.addListener([this] { clearGlass(); });
    }
    for (int k : numbers) {
        if (k == 6) continue;
        const size_t g = static_cast<size_t>(k);
        if (k < 0 || g >= cat->gl_ico.size() || g >= cat->gl_sp.size()) {
            engine().recorder().log("shop: glass " + std::to_string(k) + " has no icon or picture");
            continue;
        }
        eng::SceneObject* copy = engine().instantiateUnder(cat->PrefabGlasses, &rect->object());
        if (!copy) continue;
        copy->setLocalScale({1.f, 1.f});
        if (auto* img = copy->getComponent<eng::Image>()) img->sprite = cat->gl_ico[g];
        if (auto* gb = copy->getComponent<glass_button>()) {
            gb->glass_sp = cat->gl_sp[g];
            gb->Init(k);
        }
    }
}

void PopGlassHandler::Inst(const eng::Sprite& glass_sp) {
    playClick(engine());
    if (!glass_Image) return;
    glass_Image->sprite = glass_sp;
    glass_Image->color = {1.f, 1.f, 1.f, 1.f};
}

void PopGlassHandler::clearGlass() {
    playClick(engine());
    if (!glass_Image) return;
    glass_Image->color = {1.f, 1.f, 1.f, 0.f};
    glass_Image->sprite = eng::Sprite{};
}
