/*
 * Turns a sprite's pivot, size and flips into four world corners, which bounds() encloses in a box
 * and draw() projects to the screen for the render system.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace eng {

bool SpriteRenderer::worldCorners(Vec2 out[4]) const {
    if (!sprite.valid()) return false;
    const Vec2 pivot = sprite.pivot();
    // The local size hides the member even in its own initializer, so without this-> it would read
    // itself uninitialised.
    const Vec2 size = drawMode == DrawMode::Sized ? this->size : sprite.worldSize();
    // Sprite edges relative to the pivot; a flip mirrors them about the pivot.
    float left = -pivot.x * size.x, right = (1.f - pivot.x) * size.x;
    float bottom = -pivot.y * size.y, top = (1.f - pivot.y) * size.y;
    // Left may end up greater than right: with pivot.x 0.25 and width 2, the edges -0.5 and 1.5
    // become 0.5 and -1.5, which mirrors the picture.
    if (flipX) {
        left = -left;
        right = -right;
    }
    if (flipY) {
        bottom = -bottom;
        top = -top;
    }

    const SceneObject& obj = object();
    Vec2 origin, ax, ay;
    if (drawMode == DrawMode::Sized) {
        origin = obj.position().xy();
        ax = rotateDeg({1.f, 0.f}, obj.rotation());
        ay = rotateDeg({0.f, 1.f}, obj.rotation());
    } else {
        // The whole parent chain is affine, so three points give it exactly.
        origin = obj.transformPoint({0.f, 0.f});
        // Subtracting origin removes the translation, which at() adds back once.
        ax = obj.transformPoint({1.f, 0.f}) - origin;
        ay = obj.transformPoint({0.f, 1.f}) - origin;
    }
    auto at = [&](float x, float y) { return origin + ax * x + ay * y; };
    out[0] = at(left, bottom);
    out[1] = at(right, bottom);
    out[2] = at(right, top);
    out[3] = at(left, top);
    return true;
}

Bounds SpriteRenderer::bounds() const {
    const Vec3 p = object().position();
    Vec2 c[4];
    if (!worldCorners(c)) return {p, {}};
    return Bounds::around(c, 4, p.z);
}

void SpriteRenderer::draw(RenderSystem& system, const ViewTransform& view) {
    Vec2 c[4];
    if (!worldCorners(c)) return;
    for (Vec2& p : c) p = view.worldToScreen(p);
    Color tint = color;
    // Fades a copy, so color keeps its alpha from one draw to the next.
    tint.a *= material.alpha;
    system.drawSprite(c, sprite, tint, material.blend);
}

}  // namespace eng
