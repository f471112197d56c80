/*
 * Finds what is open on the engine, closes the first match and tells the screen whether the press
 * is still its own. The answer is kept in an engine system beside its frame number, so each engine
 * has its own and later callers in that frame get the stored answer. closeTopmost reads neither
 * the key nor that store, so each direct call closes one more open thing.
 */
#include "game/shop/back_key_router.h"

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "game/shop/licence_panel.h"
#include "game/shop/checker_popup.h"
#include "game/shop/offer_dialog.h"

namespace BackKey {
namespace {

// UINT64_MAX means no answer yet, so a press on frame 0 is still worked out.
struct LastAnswer : eng::EngineSystem {
    uint64_t frame = UINT64_MAX;
    bool forScreen = false;
};

}  // namespace

bool closeTopmost(eng::Engine& engine) {
    popupInitText* dialog = popupInitText::Instance(engine).get();
    // The licence panel is drawn above the offer, so it goes first.
    if (dialog && dialog->popupLicensBody && dialog->popupLicensBody->activeSelf()) {
        // A body without a LicencePanel is simply hidden, without the click that Close() plays;
        // either way the press is used up.
        if (auto* panel = dialog->popupLicensBody->getComponent<LicencePanel>())
            panel->Close();
        else
            dialog->popupLicensBody->setActive(false);
        return true;
    }
    if (dialog && dialog->isOpen()) {
        dialog->thisClose();
        return true;
    }
    if (checker_popup* tabs = engine.findComponent<checker_popup>(); tabs && tabs->status != popup_stat::all_close) {
        tabs->closeAll();
        return true;
    }
    return false;
}

bool pressedForScreen(eng::Engine& engine) {
    const eng::Input* in = engine.input();
    if (!in || !in->backKeyDown()) return false;
    // One answer per frame, so two readers of the same press cannot close two things.
    auto* last = engine.system<LastAnswer>();
    if (!last) last = &engine.addSystem<LastAnswer>();
    const uint64_t frame = engine.time().frameCount;
    if (last->frame == frame) return last->forScreen;
    last->frame = frame;
    last->forScreen = !closeTopmost(engine);
    return last->forScreen;
}

}  // namespace BackKey
