#include "game/audio/sound_mute_toggle.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/audio/sound_controller.h"

void SoundMuteToggle::onStart() {
    if (!muted) muted = engine().sprites().get("ui_icon_sound_off");
    if (!sounding) sounding = engine().sprites().get("ui_icon_sound_on");
    if (auto* button = object().getComponent<eng::Button>()) {
        button->onClick.addListener([self = eng::Ref<SoundMuteToggle>(this)] {
            if (SoundMuteToggle* t = self.get()) t->press();
        });
    }
    show();
}

// The stored state is read from the store's cache: no SQL in a frame.
void SoundMuteToggle::onFrame() { show(); }

bool SoundMuteToggle::showsMuted() const {
    const eng::Image* image = img.get();
    return image && image->sprite == muted;
}

void SoundMuteToggle::show() {
    eng::Image* image = img.get();
    if (!image) return;
    const eng::Sprite& shown = SoundController::MuteState(engine()) ? muted : sounding;
    if (!(image->sprite == shown)) image->sprite = shown;
}

void SoundMuteToggle::press() {
    SoundController* sound = SoundController::Instance(engine()).get();
    if (!sound) return;
    const bool nowMuted = !sound->isMute();
    sound->isMute(nowMuted);
    // The click is heard when the sound comes back, and falls silent with the rest when it goes.
    playClick(engine());
    show();
}
