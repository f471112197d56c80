// The shop buttons' click hook, which is deliberately silent.
#pragma once

#include "engine/core/component.h"

class SoundPlayer : public eng::Component {
public:
    /// Plays nothing: the additive and glass buttons call it, and that step of theirs stays silent.
    static void PlayClick() {}
};
