// The all-sound toggle: a UI button bound to the sound controller's stored mute state.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

/// On the scene object of a UI button. A press flips `SoundController::isMute`, which silences or
/// restores every sound (the drink's own follow it); `img` shows `muted` or `sounding` as the store
/// holds it, so the picture is true from the first frame and after every restart.
class SoundMuteToggle : public eng::Component {
public:
    eng::Ref<eng::Image> img;
    /// Shown while the stored state is muted; "ui_icon_sound_off" when the scene sets none.
    eng::Sprite muted;
    /// Shown while it is not; "ui_icon_sound_on" when the scene sets none.
    eng::Sprite sounding;

    /// Whether the picture shows the muted state (for traces and tests).
    bool showsMuted() const;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void press();
    void show();
};
