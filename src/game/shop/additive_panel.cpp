/*
 * Fills the additive shop for the chosen drink and drops what is bought into the glass. onStart
 * takes the drink's list from the Fruits catalogue by Game::itemIndex, sizes the panel and creates
 * one button per entry. Inst then makes a thing from its template, places it between the drink's
 * two markers, gives it its coin value and hands it to the HUD's stack, with a sound to match.
 */
#include "game/shop/additive_panel.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/sound_controller.h"
#include "game/drink/drink.h"
#include "game/drink/thing.h"
#include "game/game/game.h"
#include "game/game/game_ui.h"
#include "game/shop/fruits.h"

// Registered at creation, ahead of onStart, so others can reach the panel through inst; a later
// panel takes the place of an earlier one.
void popFruitHanddler::onCreated() { inst(engine()) = this; }

void popFruitHanddler::onStart() {
    Fruits* cat = Fruits::Instance(engine()).get();
    if (!rect || !cat) return;
    const int pad = rect->layoutGroup() ? rect->layoutGroup()->padding.vertical() : 0;
    const size_t item = static_cast<size_t>(Game::itemIndex(engine()));
    if (Game::itemIndex(engine()) < 0 || item >= cat->This_List.size()) {
        engine().recorder().log("shop: the catalogue has no additives for drink " + std::to_string(Game::itemIndex(engine())));
        return;
    }
    const FruitType& list = cat->This_List[item];
    const int n = static_cast<int>(list.fruitButton.size());

    // The content is made tall enough for every button, while the panel's own rect below gets only
    // the height of its visible rows, plus the same padding.
    rect->setHeight(static_cast<float>(pad) + static_cast<float>(n) * HightStep);
    if (auto* own = object().getComponent<eng::UiRect>()) {
        own->setHeight(static_cast<float>(pad) + static_cast<float>(visibleRows(n)) * HightStep);
        own->setWidth(rect->width());
    }
    for (const std::string& path : list.fruitButton)
        if (eng::SceneObject* b = engine().instantiateUnder(path, &rect->object())) b->setLocalScale({1.f, 1.f});
}

void popFruitHanddler::Inst(const std::string& instObject, TipeAddingScores isDouble, double stockScores, bool isIce) {
    GameUI* ui = GameUI::Instance(engine()).get();
    if (!ui) return;  // no HUD, no stack to keep the thing on
    // Tested before the copy is made, so a refused press leaves nothing to clean up.
    if (static_cast<int>(ui->ReturnList().size()) > MaxFruitCount) return;

    Drink* drink = engine().findComponent<Drink>();
    if (!drink || !drink->LeftBordToCreate || !drink->RightBordToCreate) return;  // the drink is not poured yet
    // Built where the template puts it, so its own z holds.
    eng::SceneObject* copy = engine().instantiateUnder(instObject, nullptr);
    if (!copy) return;

    const eng::Vec3 l = drink->LeftBordToCreate->position();
    const eng::Vec3 r = drink->RightBordToCreate->position();
    eng::Random& rnd = engine().random();
    // x and y are drawn separately, so the thing can land anywhere in the rectangle the two
    // markers span, not just on the line between them.
    const float x = rnd.range(l.x, r.x);
    const float y = rnd.range(l.y, r.y);
    copy->setPosition({x, y, copy->position().z});

    double coins = 0.0;
    switch (isDouble) {
        case TipeAddingScores::none: coins = 0.0; break;
        case TipeAddingScores::one: coins = stockScores; break;
        // One coin on top of the stock value, not twice it: 3 gives 4.
        case TipeAddingScores::two: coins = stockScores + 1.0; break;
        default:
            // A thing that is on no stack and has no value of its own must not stay to pay later.
            engine().destroy(copy);
            throw std::out_of_range("isDouble");
    }

    // The value is set before the thing joins the stack; a copy without a Thing is stacked all the
    // same, with no value set here.
    if (auto* thing = copy->getComponent<Thing>()) thing->SetUpScores(coins, drink->isEmpty);
    ui->SetSteck(copy);

    if (SoundController* s = SoundController::Instance(engine()).get()) {
        // Ice has its own sound only in an empty glass; in a filled one everything splashes alike.
        if (drink->isEmpty)
            s->Play(isIce ? "empty_ice" : "coctail_empty", false);
        else
            s->Play("coktail_splash", false);
    }
}
