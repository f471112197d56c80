/*
 * Each press flips muteBool and starts or stops the loop; onFrame then brings the picture in line
 * with the flag, so press() never touches the image.
 */
#include "game/audio/music_toggle.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/audio/sound_controller.h"

void soumdMuteButton::onStart() {
    if (!mute) mute = engine().sprites().get("ui_icon_music_off");
    if (!notMute) notMute = engine().sprites().get("ui_icon_music_on");
    if (auto* button = object().getComponent<eng::Button>()) {
        // The button may outlive this component; the Ref keeps a late press harmless.
        button->onClick.addListener([self = eng::Ref<soumdMuteButton>(this)] {
            if (soumdMuteButton* b = self.get()) b->press();
        });
    }
}

void soumdMuteButton::onFrame() {
    eng::Image* image = img.get();
    if (!image) return;
    const eng::Sprite& shown = muteBool ? mute : notMute;
    if (!(image->sprite == shown)) image->sprite = shown;
}

void soumdMuteButton::press() {
    playClick(engine());
    SoundController* sound = SoundController::Instance(engine()).get();
    // Kept from before the flip: on the first press muteBool goes from true to false, wasMute is
    // true and the loop starts.
    const bool wasMute = muteBool;
    muteBool = !muteBool;
    // The flag has flipped by now, so the picture changes even without a controller.
    if (!sound) return;
    if (wasMute)
        sound->Play("idle", true);
    else
        sound->Stop("idle");
}
