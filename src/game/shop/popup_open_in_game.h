// The in-game coins button: offers a video for coins through the offer dialog.
#pragma once

#include "engine/core/component.h"

class popupOpenInGame : public eng::Component {
protected:
    void onStart() override;
};
