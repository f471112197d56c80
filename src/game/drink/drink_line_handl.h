// Animates a picture by showing a list of sprites one after another at a fixed pace.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace eng {
class SpriteRenderer;
}

class DrinkLineHandl : public eng::Component {
public:
    std::vector<eng::Sprite> SpList;
    float stepSecond = 0.1f;
    eng::SpriteRenderer* spRender = nullptr;

protected:
    void onStart() override;

private:
    eng::Routine coroChange();
};
