/*
 * Wires the start screen's buttons and puts Russian labels on two of them where the device calls
 * for it. The listeners are added once, in onStart, and each plays the click before it acts. After
 * that the component only watches the back key. A button or label left null in the scene is
 * skipped, and the others still work.
 */
#include "game/menus/start_ui.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/sound_controller.h"
#include "game/localisation/localization.h"
#include "game/shop/back_key_router.h"
#include "game/shop/offer_dialog.h"
#include "platform/os/os.h"

void StartUI::click() {
    playClick(engine());
}

void StartUI::onStart() {
    if (playButton)
        playButton->onClick.addListener([this] {
            click();
            engine().loadScene("Select");
        });
    // The address is read from the field at the press, not here, so one set after the start still
    // counts.
    if (moreGamesButton)
        moreGamesButton->onClick.addListener([this] {
            click();
            // A refused or failed link is logged by the platform; the screen stays as it is.
            plat::openLink(moreGamesUrl);
        });
    if (LicensButton)
        LicensButton->onClick.addListener([this] {
            click();
            // The dialog is looked up at each press; when there is none, the press only clicks.
            if (popupInitText* dialog = popupInitText::Instance(engine()).get()) dialog->OpenPopUpLIcens();
        });
    if (policyButton)
        policyButton->onClick.addListener([this] {
            click();
            plat::openLink(privacyPolicyUrl);
        });

    // Only Russian is translated here; every other language keeps the scene's own labels.
    if (plat::systemLanguage() == "Russian") {
        // RuBody is taken directly because the language is already settled; a key absent from the
        // table would put "parse error" on the label.
        if (LicensButton)
            if (auto* label = LicensButton->object().getComponentInChildren<eng::Text>(true))
                label->text = Localization::inst->Entry("start_licence").RuBody;
        if (PoliceText) PoliceText->text = Localization::inst->Entry("start_privacy").RuBody;
    }
}

void StartUI::onFrame() {
    if (BackKey::pressedForScreen(engine())) plat::requestQuit();
}
