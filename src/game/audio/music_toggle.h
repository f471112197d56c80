// The music toggle: a UI button that starts and stops the looping "idle" sound.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

/// On the scene object of a UI button. Each press clicks and switches "idle" on or off; `img`
/// shows `notMute` while "idle" plays and `mute` while it does not. The toggle reads that from
/// the sound controller before its first frame and on every frame, so a scene loaded while the
/// loop goes on shows it playing, and one press stops it. Without a controller it only flips.
/// Design name, kept as the design spells it (docs/names.md).
class soumdMuteButton : public eng::Component {
public:
    /// Shows the toggle's state (set with the scene).
    eng::Ref<eng::Image> img;
    /// Shown while muteBool is true; "ui_icon_music_off" (a struck-through note) when the scene sets none.
    eng::Sprite mute;
    /// Shown while muteBool is false; "ui_icon_music_on" (a note) when the scene sets none.
    eng::Sprite notMute;

    /// True while the toggle shows the muted state (for traces and tests).
    bool showsMute() const { return muteBool; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    void press();
    /// Takes muteBool from whether the controller's "idle" plays (unchanged without a controller).
    void follow();
    bool muteBool = true;
};
