#include "game/drink/thing.h"

#include "engine/core/engine.h"
#include "game/drink/drink.h"
#include "game/game/game_ui.h"
#include "game/wallet/wallet.h"

void Thing::SetUpScores(double scores, bool isEmpty) {
    scoresAdded = scores;
    tempScores = scores;
    empty = isEmpty;
}

void Thing::onStart() {
    auto drinks = engine().findComponents<Drink>();
    if (!drinks.empty()) drnk = drinks.front();
}

void Thing::onFrame() {
    if (paid_) return;
    Drink* d = drnk.get();
    if (!d) return;
    const bool E = d->isEmpty;
    const auto now = static_cast<float>(engine().time().time);
    if (E && !empty) {
        timer = now;
        empty = true;
        return;
    }
    if (E && empty) {
        if (now > timer + time) scoresAdded = 0.0;
        return;
    }
    scoresAdded = tempScores;
    empty = false;
}

void Thing::onFixedStep() {
    // Paying once matters: destruction completes only at the end of the frame, and a frame can
    // run several fixed steps before that.
    if (paid_) return;
    if (object().position().y < kLeaveY) {
        paid_ = true;
        Wallet::of(engine()).earn(scoresAdded);
        if (GameUI* ui = GameUI::Instance(engine()).get())
            ui->DestroyStack(&object());
        else
            engine().destroy(&object());
    }
}
