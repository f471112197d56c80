// A picture that shows one sprite picked at random from its list each time it is enabled.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

class RandomizerImage : public eng::Component {
public:
    /// The pictures to choose from (set in the scene).
    std::vector<eng::Sprite> spList;

protected:
    void onEnabled() override;
};
