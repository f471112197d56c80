/*
 * Builds the list of glass buttons for the current drink and passes presses on to GlassChoice. The
 * picture is not touched by the press itself: showChoiceOn and rememberChoices listen to
 * GlassChoice, one updating the image and the other storing the number for the drink. A stored
 * number is read back through storedChoice under the same key.
 */
#include "game/shop/pop_glass_handler.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/settings/settings_store.h"
#include "game/audio/sound_controller.h"
#include "game/drink/glass_choice.h"
#include "game/run/game_run.h"
#include "game/shop/fruits.h"
#include "game/shop/glass_button.h"

void PopGlassHandler::onCreated() { inst(engine()) = this; }

eng::Image* PopGlassHandler::pictureOf(const eng::Engine& engine) {
    if (PopGlassHandler* p = inst(engine).get()) return p->glass_Image;
    eng::SceneObject* o = engine.findObject(kPictureObject);
    return o ? o->getComponent<eng::Image>() : nullptr;
}

// A fully transparent picture counts as showing nothing even if it has a valid sprite, because
// showChoiceOn hides the image through its alpha.
const std::string& PopGlassHandler::shownGlass(const eng::Image* picture) {
    static const std::string none = "none";
    if (picture && picture->sprite.valid() && picture->color.a > 0.f) return picture->sprite.name();
    return none;
}

void PopGlassHandler::onStart() {
    Fruits* cat = Fruits::Instance(engine()).get();
    if (!rect || !cat) return;
    const int pad = rect->layoutGroup() ? rect->layoutGroup()->padding.vertical() : 0;
    const size_t item = static_cast<size_t>(GameRun::of(engine()).itemIndex);
    if (GameRun::of(engine()).itemIndex < 0 || item >= cat->gl_numeric.size()) {
        engine().recorder().log("shop: the catalogue has no glasses for drink " + std::to_string(GameRun::of(engine()).itemIndex));
        return;
    }
    const auto& numbers = cat->gl_numeric[item].numeric_glass;
    // Glass 6 is never offered, so it takes no row: the list ends with its last button.
    const int n = static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [](int k) { return k != 6; }));

    // The extra row is the clear button. With 8 glasses and a step of 80.55 the content is 9 rows,
    // 724.95 plus padding, while the panel itself stops at 6 rows, 483.3 plus padding.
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
        // The number indexes both the icons and the pictures, so it must lie inside both lists. A
        // bad one is logged and costs only its own button; the rest of the list is still built.
        if (k < 0 || g >= cat->gl_ico.size() || g >= cat->gl_sp.size()) {
            engine().recorder().log("shop: glass " + std::to_string(k) + " has no icon or picture");
            continue;
        }
        eng::SceneObject* copy = engine().instantiateUnder(cat->PrefabGlasses, &rect->object());
        if (!copy) continue;
        copy->setLocalScale({1.f, 1.f});
        auto* gb = copy->getComponent<glass_button>();
        // The icon goes to the image the button names, or to the image on the copy itself when
        // there is no such button or it names none.
        if (eng::Image* img = gb && gb->icon ? gb->icon : copy->getComponent<eng::Image>()) img->sprite = cat->gl_ico[g];
        if (gb) {
            gb->glass_sp = cat->gl_sp[g];
            gb->Init(k);
        }
    }
}

void PopGlassHandler::Inst(int numeric, const eng::Sprite& glass_sp) {
    playClick(engine());
    GlassChoice::of(engine()).choose(numeric, glass_sp);
}

void PopGlassHandler::clearGlass() {
    playClick(engine());
    GlassChoice::of(engine()).clear();
}

void PopGlassHandler::showChoiceOn(eng::Image& picture) {
    auto show = [&picture](const GlassChoice& c) {
        picture.sprite = c.picture();
        picture.color = {1.f, 1.f, 1.f, c.picture().valid() ? 1.f : 0.f};
    };
    // Applied once straight away so that the picture matches a choice made earlier, then again
    // through the listener. The lambda holds the picture by reference, which is why the picture is
    // also passed as the listener's owner.
    show(GlassChoice::of(picture.engine()));
    GlassChoice::of(picture.engine()).listen(picture, show);
}

// Drink 2 gives "ChosenGlass_2". Reading and writing both build the key here, so a changed prefix
// would leave choices already stored unread.
std::string PopGlassHandler::storedChoiceKey(int drink) { return "ChosenGlass_" + std::to_string(drink); }

// An empty result means no integer is stored for the drink, which keeps "nothing stored" apart
// from any stored number.
std::optional<int> PopGlassHandler::storedChoice(const eng::Engine& engine, int drink) {
    const eng::SettingsStore& store = engine.settings();
    const std::string key = storedChoiceKey(drink);
    if (!store.isInt(key)) return std::nullopt;
    return static_cast<int>(store.getInt(key));
}

// The drink is looked up when the choice changes, not when the listener is added: choosing glass 3
// while the drink index is 2 writes 3 under "ChosenGlass_2".
void PopGlassHandler::rememberChoices(eng::Engine& engine, const eng::Object& owner) {
    GlassChoice::of(engine).listen(owner, [&engine](const GlassChoice& c) {
        engine.settings().setInt(storedChoiceKey(GameRun::of(engine).itemIndex), c.number());
    });
}
