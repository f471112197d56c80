/*
 * Turns a camera's object transform, orthographic size and viewport into a mapping between world
 * and screen, and picks the engine's main camera. Sizes flow from screenSize() through
 * viewportSize() and aspect() into view(), which the point conversions build anew on each call.
 * Enabled cameras sit in the engine's render registry, which main() searches.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/display.h"
#include "engine/internal/render_registry.h"

namespace eng {

Camera::Camera() : sequence_(render_detail::nextSequence()) {}

// Covers a camera destroyed while still registered; registry_ is null if it was never enabled.
Camera::~Camera() {
    if (registry_) render_detail::unregisterFrom(registry_->cameras, this, registered_);
}

void Camera::onEnabled() {
    registry_ = &engine().renderRegistry();
    render_detail::registerIn(registry_->cameras, this, registered_);
}

void Camera::onDisabled() {
    if (registry_) render_detail::unregisterFrom(registry_->cameras, this, registered_);
}

// Gives (0, 0) without an override or an open display; aspect() and view() then fall back to 1.
Vec2 Camera::screenSize() const {
    if (screenOverride_) return *screenOverride_;
    if (const Display* d = engine().display(); d && d->isOpen())
        return {static_cast<float>(d->width()), static_cast<float>(d->height())};
    return {};
}

Vec2 Camera::viewportSize() const {
    const Vec2 s = screenSize();
    return {s.x * viewport.w, s.y * viewport.h};
}

float Camera::aspect() const {
    if (aspectOverride_ && *aspectOverride_ > 0.f) return *aspectOverride_;
    const Vec2 s = viewportSize();
    return s.y > 0.f ? s.x / s.y : 1.f;
}

ViewTransform Camera::view() const {
    ViewTransform v;
    v.cameraPosition = object().position().xy();
    const float rad = object().rotation() * kDegToRad;
    v.cosRot = std::cos(rad);
    v.sinRot = std::sin(rad);
    const Vec2 screen = screenSize();
    v.screenSize = viewportSize();
    v.screenOrigin = {screen.x * viewport.x, screen.y * viewport.y};
    v.wholeScreen = screen;
    // A degenerate size or screen must not turn into infinities in the conversions.
    const float half = std::max(orthographicSize, 1e-6f);
    // Size 5 on a viewport 1080 pixels high gives 108 pixels per unit. At 1920 wide the natural
    // aspect gives 108 across too, while an aspect override of 1 gives 192 and stretches the
    // picture.
    const float ppuY = v.screenSize.y > 0.f ? v.screenSize.y / (2.f * half) : 1.f;
    const float ppuX = v.screenSize.x > 0.f ? v.screenSize.x / (2.f * half * aspect()) : 1.f;
    v.pixelsPerUnit = {ppuX, ppuY};
    return v;
}

Vec2 Camera::worldToScreenPoint(Vec3 world) const { return view().worldToScreen(world.xy()); }

Vec3 Camera::screenToWorldPoint(Vec2 screen, float worldZ) const {
    const Vec2 w = view().screenToWorld(screen);
    return {w.x, w.y, worldZ};
}

Camera* Camera::main(Engine& engine) {
    Camera* best = nullptr;
    for (Camera* c : engine.renderRegistry().cameras) {
        if (!c->isActiveAndEnabled()) continue;
        if (!c->isMain && c->object().name() != "Main Camera") continue;
        // The lowest creation number wins, so the registry's order does not matter.
        if (!best || c->sequence_ < best->sequence_) best = c;
    }
    return best;
}

}  // namespace eng
