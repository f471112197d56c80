// How a renderer's pixels combine with what is already drawn: blend mode and an alpha multiplier.
#pragma once

#include <string>

namespace eng {

/// Straight-alpha blending only: the software renderer takes no premultiplied modes.
enum class BlendMode {
    Normal,    // src × a + dst × (1 − a)
    Additive,  // dst + src × a
    Multiply,  // src × dst + dst × (1 − a)
};

/// A small value shared by copy; its name tells materials apart ("NotCamMat", "CamMat").
struct Material {
    std::string name = "Default";
    BlendMode blend = BlendMode::Normal;
    float alpha = 1.f;  // multiplies the renderer colour's alpha

    bool operator==(const Material&) const = default;
};

}  // namespace eng
