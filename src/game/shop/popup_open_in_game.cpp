#include "game/shop/popup_open_in_game.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/audio/sound_controller.h"
#include "game/shop/popup_init_text.h"

void popupOpenInGame::onStart() {
    auto* b = object().getComponent<eng::Button>();
    if (!b) return;
    b->onClick.addListener([this] {
        playClick();
        if (popupInitText* d = popupInitText::Instance(engine()).get()) d->Init(popupType::main_add);
    });
}
