/*
 * Sizes a UI tree's root from the screen and gets the tree drawn as an overlay. Enabling a canvas
 * puts it in its engine's list and registers it with the render system, which calls back into
 * drawOverlay, and that hands the tree to the UI system. Scale, size and origin are worked out
 * afresh on each call, so they follow a change of screen or insets. Disabling undoes both
 * registrations.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {
// An engine's enabled canvases, in the order they were enabled.
struct EnabledCanvases {
    std::vector<Canvas*> list;
};
// The list holds plain pointers, so onDisabled has to take a canvas out before it is destroyed.
std::vector<Canvas*>& registry(const Engine& engine) { return engine.held<EnabledCanvases>().list; }
struct SafeInsets {
    ScreenInsets px;
};
}  // namespace

ScreenInsets Canvas::safeInsets(const Engine& engine) { return engine.held<SafeInsets>().px; }

void Canvas::setSafeInsets(Engine& engine, ScreenInsets insets) {
    // A NaN fails the comparison too and becomes 0.
    auto positive = [](float v) { return v > 0.f ? v : 0.f; };
    engine.held<SafeInsets>().px = {positive(insets.top), positive(insets.right), positive(insets.bottom),
                                    positive(insets.left)};
}

Canvas* Canvas::create(Engine& engine, std::string name, int order, SceneObject* parent) {
    Engine::BuildScope scope(engine);
    SceneObject* obj = engine.createObject(std::move(name), parent);
    obj->addComponent<UiRect>();
    auto* c = obj->addComponent<Canvas>();
    c->sortOrder = order;
    return c;
}

float Canvas::scaleFor(Vec2 screen, Vec2 ref, CanvasScaleMode mode, float match, float constant) {
    // The negated tests also catch NaN. Falling back to 1 keeps zero out of the logarithms below
    // and out of the division in size().
    if (!(ref.x > 0.f) || !(ref.y > 0.f) || !(screen.x > 0.f) || !(screen.y > 0.f)) return 1.f;
    const float sx = screen.x / ref.x, sy = screen.y / ref.y;
    switch (mode) {
        // A 1080×2400 screen with a 1080×1920 reference has sx = 1 and sy = 1.25: Expand takes 1
        // (canvas 1080×2400), Shrink takes 1.25 (canvas 864×1920).
        case CanvasScaleMode::Expand: return std::min(sx, sy);
        case CanvasScaleMode::Shrink: return std::max(sx, sy);
        case CanvasScaleMode::MatchWidthOrHeight: {
            const float m = clamp01(match);
            // Blending logarithms makes opposite ratios cancel: sx = 2 and sy = 0.5 at m = 0.5
            // give 1, where a plain average would give 1.25.
            return std::exp2(std::log2(sx) * (1.f - m) + std::log2(sy) * m);
        }
        case CanvasScaleMode::ConstantPixelSize: return constant > 0.f ? constant : 1.f;
    }
    return 1.f;
}

Vec2 Canvas::screenSize(const Engine& engine) {
    if (Display* d = engine.display(); d && d->isOpen() && d->width() > 0 && d->height() > 0)
        return {static_cast<float>(d->width()), static_cast<float>(d->height())};
    if (Input* in = engine.input(); in && in->screenWidth() > 0 && in->screenHeight() > 0)
        return {static_cast<float>(in->screenWidth()), static_cast<float>(in->screenHeight())};
    return {1080.f, 1920.f};
}

float Canvas::scaleFactor() const {
    return scaleFor(screenSize(engine()), referenceResolution, scaleMode, matchWidthOrHeight, constantScale);
}

Vec2 Canvas::size() const {
    const float s = scaleFactor();
    Vec2 px = screenSize(engine());
    if (keepToSafeArea) {
        const ScreenInsets in = safeInsets(engine());
        // At least one pixel is left on each axis, so insets larger than the screen cannot make
        // the size zero or negative.
        px = {std::max(1.f, px.x - in.left - in.right), std::max(1.f, px.y - in.top - in.bottom)};
    }
    return {px.x / s, px.y / s};
}

Vec2 Canvas::origin() const {
    if (!keepToSafeArea) return {0.f, 0.f};
    const ScreenInsets in = safeInsets(engine());
    const float s = scaleFactor();
    return {in.left / s, in.bottom / s};  // reference units run up from the screen's bottom
}

UiRect* Canvas::rect() const { return object().getComponent<UiRect>(); }

void Canvas::onCreated() {
    UiRect* r = ensureUiRect(object());
    r->stretchToParent();
    r->pivot = {0.5f, 0.5f};
    r->attachCanvas(this);
}

void Canvas::onEnabled() {
    auto& list = registry(engine());
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    registerOverlay();
}

void Canvas::onDisabled() {
    auto& list = registry(engine());
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The canvas is removed from the host that took it, and clearing the pointer lets the next
    // enabling register again.
    if (overlayHost_) overlayHost_->removeOverlay(this);
    overlayHost_ = nullptr;
}

void Canvas::registerOverlay() {
    // Repeated calls add the overlay once. With no render system yet the host stays null, so a
    // later call tries again.
    if (overlayHost_ || !isActiveAndEnabled()) return;
    if (RenderSystem* rs = engine().system<RenderSystem>()) {
        rs->addOverlay(this);
        overlayHost_ = rs;
    }
}

float Canvas::overlayOrder() const {
    // Far beyond any camera depth, and still exact for whole sort orders in a float.
    constexpr float kBeyondCameras = 1.0e6f;
    const int clamped = std::clamp(sortOrder, -100000, 100000);
    // Order -100 gives -1000100 and order 0 gives 1000000. Orders beyond ±100000 are clamped and
    // so tie here.
    return (sortOrder < 0 ? -kBeyondCameras : kBeyondCameras) + static_cast<float>(clamped);
}

void Canvas::drawOverlay(RenderSystem& system) {
    if (UiSystem* ui = engine().system<UiSystem>()) ui->drawCanvas(*this, system);
}

void Canvas::sortedCanvases(const Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : registry(engine))
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Insertion sort: stable, in place, and there are only a handful of canvases.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        // The strict comparison leaves equal orders as they were enabled; >= would reverse them.
        while (j > 0 && out[j - 1]->sortOrder > c->sortOrder) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = c;
    }
}

}  // namespace eng
