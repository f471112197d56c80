// Draws one sprite on its scene object, turned, scaled and tinted with it.
#pragma once

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace eng {

/// Draws its sprite as a quad placed by the object's transform (position, rotation, scale) and the
/// sprite's pivot. Switch drawing with setEnabled.
class SpriteRenderer : public Renderer {
public:
    enum class DrawMode {
        Simple,  // the sprite's pixel size / pixelsPerUnit, times the object's scale
        Sized,   // `size` in world units (the object's scale is ignored, its rotation is not)
    };

    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite s) : sprite(std::move(s)) {}

    Sprite sprite;
    /// Multiplies the sprite's pixels (tint and alpha).
    Color color = Color::white();
    Material material;
    bool flipX = false;
    bool flipY = false;
    DrawMode drawMode = DrawMode::Simple;
    Vec2 size{1.f, 1.f};

    /// The world-space box around the drawn quad; at the object's position with no extent
    /// when there is no sprite.
    Bounds bounds() const override;
    /// The quad's four world corners: bottom-left, bottom-right, top-right, top-left of the sprite
    /// as it is drawn (flips mirror about the pivot). False when there is no sprite.
    bool worldCorners(Vec2 out[4]) const;

private:
    void draw(RenderSystem& system, const ViewTransform& view) override;
};

}  // namespace eng
