// The music toggle: a UI button that starts and stops the looping "idle" sound.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

/// On the scene object of a UI button. Each press clicks and switches "idle" on or off; `img`
/// shows `mute` until the toggle has started "idle", then `notMute`. The state is not stored:
/// every load of its scene starts it showing `mute` again.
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
    bool muteBool = true;
};
