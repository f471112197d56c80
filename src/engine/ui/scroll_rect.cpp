/*
 * Scrolls a content rect under a viewport by changing the content's anchoredPosition. Measuring
 * goes through bounds(), which expresses both rects in the viewport's space, and shifting goes
 * through move(), which converts a viewport distance to the content's parent space; clamp() joins
 * the two. During a drag dragBy() keeps an estimate of the speed in velocity_, and after endDrag()
 * lateUpdate() spends it as a glide. lateUpdate() also clamps when nothing glides, so content
 * resized or moved by other code is brought back.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace eng {

void ScrollRect::onCreated() { ensureUiRect(object())->attachScrollRect(this); }

// Without this reset, a view disabled in mid-drag would come back with dragging_ still set, which
// holds the glide off.
void ScrollRect::onDisabled() {
    dragging_ = false;
    velocity_ = {};
}

UiRect* ScrollRect::viewportRect() const {
    if (UiRect* v = viewport.get()) return v;
    return object().getComponent<UiRect>();
}

bool ScrollRect::bounds(Bounds& view, Bounds& cont) const {
    UiRect* vp = viewportRect();
    UiRect* c = content.get();
    if (!vp || !c) return false;
    Affine2 inv;
    // A viewport transform without an inverse (zero scale, say) has no usable space to measure in;
    // callers then leave the content where it is.
    if (!vp->canvasTransform().inverse(inv)) return false;
    const RectF vr = vp->localRect();
    view = {vr.x, vr.y, vr.xMax(), vr.yMax()};
    const Affine2 m = inv * c->canvasTransform();
    const RectF cr = c->localRect();
    // Content may be turned or mirrored relative to the viewport, so any corner can be the extreme
    // one; the box is taken over all four.
    const Vec2 pts[4] = {m.apply({cr.x, cr.y}), m.apply({cr.x, cr.yMax()}), m.apply({cr.xMax(), cr.yMax()}),
                         m.apply({cr.xMax(), cr.y})};
    cont = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const Vec2& p : pts) {
        cont.xMin = std::min(cont.xMin, p.x);
        cont.yMin = std::min(cont.yMin, p.y);
        cont.xMax = std::max(cont.xMax, p.x);
        cont.yMax = std::max(cont.yMax, p.y);
    }
    return true;
}

void ScrollRect::move(Vec2 d) {
    UiRect* vp = viewportRect();
    UiRect* c = content.get();
    if (!vp || !c) return;
    engine().noteStructureChange();  // what the list shows moved: place it again before a press
    // Locked axes are dropped here, so callers may pass a distance on both.
    if (!horizontal) d.x = 0.f;
    if (!vertical) d.y = 0.f;
    // A distance has no position, so only the linear part of each transform is applied.
    if (d.x == 0.f && d.y == 0.f) return;
    // The content moves in its parent's space; take the viewport-space distance there.
    const Vec2 inCanvas = vp->canvasTransform().applyLinear(d);
    Affine2 parentInv;
    const UiRect* parent = c->parentRect();
    if (parent) {
        if (!parent->canvasTransform().inverse(parentInv)) return;
    }
    const Vec2 local = parent ? parentInv.applyLinear(inCanvas) : inCanvas;
    c->anchoredPosition += local;
}

Vec2 ScrollRect::clamp() {
    Bounds v{}, c{};
    if (!bounds(v, c)) return {};
    Vec2 fix{};
    if (horizontal) {
        // The fitting case comes first, because smaller content would otherwise be pulled to both
        // edges in turn. Larger content is corrected only for a gap: view 0..100 and content
        // -150..80 leave 20 free on the right, so fix.x is 20.
        if (c.xMax - c.xMin <= v.xMax - v.xMin)
            fix.x = v.xMin - c.xMin;
        else if (c.xMin > v.xMin)
            fix.x = v.xMin - c.xMin;
        else if (c.xMax < v.xMax)
            fix.x = v.xMax - c.xMax;
    }
    if (vertical) {
        // Y points up, so the top edge is yMax and content that fits is pinned there.
        if (c.yMax - c.yMin <= v.yMax - v.yMin)
            fix.y = v.yMax - c.yMax;
        else if (c.yMax < v.yMax)
            fix.y = v.yMax - c.yMax;
        else if (c.yMin > v.yMin)
            fix.y = v.yMin - c.yMin;
    }
    // Sub-micro corrections are float noise from the round trip through the transforms.
    if (std::fabs(fix.x) < 1e-3f) fix.x = 0.f;
    if (std::fabs(fix.y) < 1e-3f) fix.y = 0.f;
    move(fix);
    return fix;
}

void ScrollRect::scrollBy(Vec2 d) {
    move(d);
    clamp();
}

void ScrollRect::scrollIntoView(const UiRect& item) {
    UiRect* vp = viewportRect();
    Affine2 inv;
    if (!vp || !vp->canvasTransform().inverse(inv)) return;
    const RectF vr = vp->localRect();
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    bool first = true;
    for (const Vec2& q : item.canvasCorners()) {
        const Vec2 p = inv.apply(q);
        x0 = first ? p.x : std::min(x0, p.x);
        x1 = first ? p.x : std::max(x1, p.x);
        y0 = first ? p.y : std::min(y0, p.y);
        y1 = first ? p.y : std::max(y1, p.y);
        first = false;
    }
    // Content moving by d moves the item by d: its top (left) edge wins over its bottom (right).
    Vec2 d{};
    // When the item is taller than the view, the smaller shift wins: view 0..100 and item -120..30
    // would need 120 to show the bottom, but 70 already brings the top to 100.
    if (y1 > vr.yMax()) d.y = vr.yMax() - y1;
    else if (y0 < vr.y) d.y = std::min(vr.y - y0, vr.yMax() - y1);
    if (x0 < vr.x) d.x = vr.x - x0;
    else if (x1 > vr.xMax()) d.x = std::max(vr.xMax() - x1, vr.x - x0);
    // A glide left running would carry the item out of view again.
    stopMovement();
    scrollBy(d);
}

void ScrollRect::beginDrag() {
    dragging_ = true;
    velocity_ = {};
}

void ScrollRect::dragBy(Vec2 screenDelta, float dt) {
    UiRect* vp = viewportRect();
    if (!vp) return;
    Affine2 inv;
    if (!vp->screenTransform().inverse(inv)) return;
    const Vec2 d = inv.applyLinear(screenDelta);
    move(d);
    // Speed is measured from the distance left after clamping, so pulling against an edge builds
    // up no glide.
    const Vec2 fix = clamp();
    const Vec2 moved{horizontal ? d.x + fix.x : 0.f, vertical ? d.y + fix.y : 0.f};
    if (dt > 0.f) {
        // Smooth the measured speed over a few frames, so a last jittery frame does not decide the glide.
        const Vec2 now = moved / dt;
        // A 0.02 s frame takes a fifth of the new speed; frames of 0.1 s or longer take it whole.
        const float k = std::min(1.f, dt * 10.f);
        velocity_ = velocity_ + (now - velocity_) * k;
    }
}

void ScrollRect::endDrag() { dragging_ = false; }

void ScrollRect::lateUpdate(float dt) {
    // Set again every frame, so a viewport assigned later clips as well.
    if (UiRect* vp = viewportRect()) vp->clipChildren = true;
    if (!dragging_ && inertia && dt > 0.f && (velocity_.x != 0.f || velocity_.y != 0.f)) {
        move(velocity_ * dt);
        // The power makes the slowdown independent of frame rate: at 0.135, two half-second steps
        // of about 0.367 each multiply to the same 0.135.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        // Exponential decay only creeps towards zero, so speeds under one unit per second are cut
        // off.
        if (std::fabs(velocity_.x) < 1.f) velocity_.x = 0.f;
        if (std::fabs(velocity_.y) < 1.f) velocity_.y = 0.f;
    } else if (!inertia && !dragging_) {
        velocity_ = {};
    }
    const Vec2 fix = clamp();
    // Running into an edge ends the glide along that axis.
    if (fix.x != 0.f) velocity_.x = 0.f;
    if (fix.y != 0.f) velocity_.y = 0.f;
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds v{}, c{};
    if (!bounds(v, c)) return 0.f;
    const float range = (c.yMax - c.yMin) - (v.yMax - v.yMin);
    // Content that fits sits at the top, which is position 1.
    if (range <= 0.f) return 1.f;
    return std::clamp((v.yMin - c.yMin) / range, 0.f, 1.f);
}

void ScrollRect::setVerticalNormalizedPosition(float t) {
    Bounds v{}, c{};
    if (!bounds(v, c)) return;
    const float range = (c.yMax - c.yMin) - (v.yMax - v.yMin);
    if (range <= 0.f) return;
    // With the view at 0..100 and content 300 high, the range is 200, so t 0.25 puts the content's
    // bottom at -50.
    const float wantMin = v.yMin - std::clamp(t, 0.f, 1.f) * range;
    const bool was = vertical;
    // move() ignores a locked axis, so it is opened for this one call; the position can then be
    // set even where dragging is off.
    vertical = true;
    move({0.f, wantMin - c.yMin});
    vertical = was;
    velocity_.y = 0.f;
}

float ScrollRect::horizontalNormalizedPosition() const {
    Bounds v{}, c{};
    if (!bounds(v, c)) return 0.f;
    const float range = (c.xMax - c.xMin) - (v.xMax - v.xMin);
    if (range <= 0.f) return 0.f;
    return std::clamp((v.xMin - c.xMin) / range, 0.f, 1.f);
}

void ScrollRect::setHorizontalNormalizedPosition(float t) {
    Bounds v{}, c{};
    if (!bounds(v, c)) return;
    const float range = (c.xMax - c.xMin) - (v.xMax - v.xMin);
    if (range <= 0.f) return;
    const float wantMin = v.xMin - std::clamp(t, 0.f, 1.f) * range;
    const bool was = horizontal;
    horizontal = true;
    move({wantMin - c.xMin, 0.f});
    horizontal = was;
    velocity_.x = 0.f;
}

}  // namespace eng
