#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/font_library.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_rect.h"

namespace eng {
namespace {

// The rect's own box (origin at the pivot) as the last layout sized it.
RectF cachedLocalRect(const UiRect& r) {
    const Vec2 s = r.cached().size;
    return {-r.pivot.x * s.x, -r.pivot.y * s.y, s.x, s.y};
}

RectF screenBounds(const Affine2& m, const RectF& r) {
    const Vec2 p[4] = {m.apply({r.x, r.y}), m.apply({r.x, r.yMax()}), m.apply({r.xMax(), r.yMax()}),
                       m.apply({r.xMax(), r.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whether the walk goes into this object: active, not dying, and not the root of another canvas.
UiRect* enter(SceneObject& o, bool isRoot, bool& skip) {
    skip = !o.activeSelf() || o.isDestroying();
    if (skip) return nullptr;
    UiRect* r = o.getComponent<UiRect>();
    if (r && !isRoot && r->ownCanvas()) skip = true;
    return r;
}

// Bottom up: content fitters size a rect from children whose own sizes are settled.
void fitTree(SceneObject& o, bool isRoot) {
    bool skip = false;
    UiRect* r = enter(o, isRoot, skip);
    if (skip) return;
    for (size_t i = 0; i < o.childCount(); ++i) fitTree(*o.child(i), false);
    if (r)
        if (ContentSizeFitter* f = r->sizeFitter(); f && f->isActiveAndEnabled()) f->fit();
}

// Top down: each rect is placed in its parent, then arranges what it holds.
void placeTree(SceneObject& o, const UiRect::ParentFrame& frame, const Affine2& parentToCanvas, float dt,
               bool isRoot) {
    bool skip = false;
    UiRect* r = enter(o, isRoot, skip);
    if (skip) return;
    UiRect::ParentFrame childFrame = frame;
    Affine2 toCanvas = parentToCanvas;
    if (r) {
        if (AspectRatioFitter* a = r->aspectFitter(); a && a->isActiveAndEnabled()) a->fit();
        const Vec2 size = r->sizeIn(frame);
        toCanvas = parentToCanvas * r->localTransformIn(frame);
        r->setCached(toCanvas, size);
        if (!isRoot) {
            const Vec2 lp = r->localPositionIn(frame);
            const Vec3 cur = o.localPosition();
            if (cur.x != lp.x || cur.y != lp.y) o.setLocalPosition({lp.x, lp.y, cur.z});
        }
        if (ScrollRect* s = r->scrollRect(); s && s->isActiveAndEnabled()) s->lateUpdate(dt);
        if (LayoutGroup* g = r->layoutGroup(); g && g->isActiveAndEnabled()) g->layoutChildren();
        childFrame = {size, r->pivot};
    }
    for (size_t i = 0; i < o.childCount(); ++i) placeTree(*o.child(i), childFrame, toCanvas, dt, false);
}

// The last raycast target in drawing order under p wins; a clipping rect hides what lies below it
// outside its bounds.
void hitTree(SceneObject& o, Vec2 p, float scale, bool isRoot, Graphic*& best) {
    bool skip = false;
    UiRect* r = enter(o, isRoot, skip);
    if (skip) return;
    if (r && r->cached().valid) {
        const Affine2 toScreen = Affine2::scaling({scale, scale}) * r->cached().toCanvas;
        const RectF local = cachedLocalRect(*r);
        Graphic* g = r->graphic();
        if (g && g->raycastTarget && g->isActiveAndEnabled()) {
            Affine2 inv;
            if (toScreen.inverse(inv) && local.contains(inv.apply(p))) best = g;
        }
        if (r->clipChildren && !screenBounds(toScreen, local).contains(p)) return;
    }
    for (size_t i = 0; i < o.childCount(); ++i) hitTree(*o.child(i), p, scale, false, best);
}

void drawTree(SceneObject& o, UiPainter& painter, float scale, bool isRoot) {
    bool skip = false;
    UiRect* r = enter(o, isRoot, skip);
    if (skip) return;
    bool clipped = false;
    if (r && r->cached().valid) {
        const Affine2 toScreen = Affine2::scaling({scale, scale}) * r->cached().toCanvas;
        const RectF local = cachedLocalRect(*r);
        if (Graphic* g = r->graphic(); g && g->isActiveAndEnabled()) g->draw(painter, {toScreen, local, scale});
        if (r->clipChildren) {
            painter.pushClip(screenBounds(toScreen, local));
            clipped = true;
        }
    }
    if (!painter.clippedAway())
        for (size_t i = 0; i < o.childCount(); ++i) drawTree(*o.child(i), painter, scale, false);
    if (clipped) painter.popClip();
}

bool isEnded(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

UiSystem::UiSystem() {
    namedTaps_.reserve(4);
    canvases_.reserve(16);
}

UiSystem::~UiSystem() = default;

void UiSystem::onAdded(Engine& engine) {
    // The font files are sought and read from here on, beside the rest of the start, and are in
    // memory before the first text is drawn, so no text change waits on the disk.
    engine.fonts().loadInBackground();
}

// ------------------------------------------------------------------------------------ layout

void UiSystem::layout(Engine& engine, float dt) {
    Canvas::sortedCanvases(engine, canvases_);
    for (Canvas* c : canvases_) {
        SceneObject& root = c->object();
        fitTree(root, true);
        placeTree(root, {c->size(), {0.f, 0.f}}, Affine2{}, dt, true);
    }
    ++layoutPasses_;
    laidOutAt_ = engine.structureVersion();
    laidOutScreen_ = Canvas::screenSize(engine);
}

void UiSystem::ensureOverlays(const Engine& engine) {
    Canvas::sortedCanvases(engine, canvases_);
    for (Canvas* c : canvases_) c->registerOverlay();
}

void UiSystem::onLateFrame(Engine& engine, float dt) {
    tweens_.advance(dt);
    layout(engine, dt);
    ensureOverlays(engine);
}

void UiSystem::onDraw(Engine& engine) {
    if (!warnedNoRenderSystem_ && !engine.system<RenderSystem>()) {
        warnedNoRenderSystem_ = true;
        engine.recorder().log("ui: the engine has no render system; canvases are not drawn");
    }
}

void UiSystem::drawCanvas(Canvas& canvas, RenderSystem& system) {
    UiPainter painter(system);
    drawTree(canvas.object(), painter, canvas.scaleFactor(), true);
    quadsThisFrame_ += painter.quads();
}

// ------------------------------------------------------------------------------------ hits

Graphic* UiSystem::raycast(const Engine& engine, Vec2 p) {
    Canvas::sortedCanvases(engine, canvases_);
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        Graphic* best = nullptr;
        hitTree((*it)->object(), p, (*it)->scaleFactor(), true, best);
        if (best) return best;
    }
    return nullptr;
}

Button* UiSystem::handlerButton(const Graphic& hit) const {
    for (SceneObject* o = &hit.object(); o; o = o->parent()) {
        if (Button* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
        if (UiRect* r = o->getComponent<UiRect>(); r && r->ownCanvas()) break;
    }
    return nullptr;
}

ScrollRect* UiSystem::handlerScroll(const Graphic& hit) const {
    for (SceneObject* o = &hit.object(); o; o = o->parent()) {
        if (UiRect* r = o->getComponent<UiRect>()) {
            if (ScrollRect* s = r->scrollRect(); s && s->isActiveAndEnabled()) return s;
            if (r->ownCanvas()) break;
        }
    }
    return nullptr;
}

Button* UiSystem::buttonAt(const Engine& engine, Vec2 p) {
    Graphic* g = raycast(engine, p);
    return g ? handlerButton(*g) : nullptr;
}

// ------------------------------------------------------------------------------------ pointer

void UiSystem::onFrameBegin(Engine& engine) {
    quadsThisFrame_ = 0;
    // Objects made, moved or switched since the last layout (a scene just loaded) and a new
    // screen size are placed before they are hit; otherwise the last late work's layout holds.
    if (layoutPasses_ == 0 || engine.structureVersion() != laidOutAt_ || Canvas::screenSize(engine) != laidOutScreen_)
        layout(engine, 0.f);
    if (Input* input = engine.input()) routePointer(engine, *input);
}

void UiSystem::onSceneUnloading(Engine&) {
    if (Button* b = pointer_.button.get(); b && pointer_.buttonDown) b->deliverPointerUp(false);
    pointer_ = {};
}

void UiSystem::routePointer(Engine& engine, Input& input) {
    const float dt = engine.time().frameDeltaTime;
    if (pointer_.active) {
        Vec2 pos = pointer_.last;
        bool up = false;
        if (pointer_.id == -1) {
            pos = input.mousePosition();
            up = input.getMouseButtonUp(0) || !input.getMouseButton(0);
        } else {
            up = true;  // a touch that is gone has ended
            for (int i = 0; i < input.touchCount(); ++i) {
                const Touch& t = input.getTouch(i);
                if (t.fingerId != pointer_.id) continue;
                pos = t.position;
                up = isEnded(t.phase);
                break;
            }
        }
        move(engine, pos, dt);
        if (up) release(engine, pos);
    }

    if (!pointer_.active) {
        if (input.touchCount() > 0) {
            // The first finger that is new this frame; one that went down and up within the frame
            // reads as ended without ever having been seen.
            for (int i = 0; i < input.touchCount(); ++i) {
                const Touch& t = input.getTouch(i);
                const bool known =
                    std::find(knownTouches_.begin(), knownTouches_.begin() + knownTouchCount_, t.fingerId) !=
                    knownTouches_.begin() + knownTouchCount_;
                if (!(t.phase == TouchPhase::Began || (isEnded(t.phase) && !known))) continue;
                press(engine, input, t.fingerId, t.position);
                if (pointer_.active && isEnded(t.phase)) release(engine, t.position);
                break;
            }
        } else if (input.getMouseButtonDown(0)) {
            const Vec2 pos = input.mousePosition();
            press(engine, input, -1, pos);
            if (pointer_.active && (input.getMouseButtonUp(0) || !input.getMouseButton(0))) release(engine, pos);
        }
    }

    knownTouchCount_ = 0;
    for (int i = 0; i < input.touchCount() && knownTouchCount_ < static_cast<int>(knownTouches_.size()); ++i)
        if (!isEnded(input.getTouch(i).phase)) knownTouches_[static_cast<size_t>(knownTouchCount_++)] = input.getTouch(i).fingerId;
}

void UiSystem::press(const Engine& engine, Input& input, int id, Vec2 pos) {
    Graphic* hit = raycast(engine, pos);
    if (!hit) return;
    input.capturePointer(id);
    pointer_ = {};
    pointer_.active = true;
    pointer_.id = id;
    pointer_.start = pointer_.last = pos;
    pointer_.scroll = handlerScroll(*hit);
    if (Button* b = handlerButton(*hit)) {
        pointer_.button = b;
        pointer_.buttonDown = b->deliverPointerDown();
        pointer_.clickEligible = pointer_.buttonDown;
    }
}

void UiSystem::move(const Engine& engine, Vec2 pos, float dt) {
    const Vec2 delta = pos - pointer_.last;
    pointer_.last = pos;
    ScrollRect* scroll = pointer_.scroll.get();
    if (scroll && !pointer_.dragging && (pos - pointer_.start).length() >= dragThreshold) {
        pointer_.dragging = true;
        pointer_.clickEligible = false;
        if (Button* b = pointer_.button.get(); b && pointer_.buttonDown) b->setPressedLook(false);
        scroll->beginDrag();
        scroll->dragBy(pos - pointer_.start - delta, 0.f);  // the way to the threshold counts too
    }
    if (pointer_.dragging) {
        if (scroll) scroll->dragBy(delta, dt);
    } else if (Button* b = pointer_.button.get(); b && pointer_.buttonDown && b->isHeld() &&
                                                  (delta.x != 0.f || delta.y != 0.f)) {
        b->setPressedLook(buttonAt(engine, pos) == b);
    }
}

void UiSystem::release(const Engine& engine, Vec2 pos) {
    if (ScrollRect* s = pointer_.scroll.get(); s && pointer_.dragging) s->endDrag();
    Button* b = pointer_.button.get();
    const bool down = pointer_.buttonDown;
    const bool click = pointer_.clickEligible && b && buttonAt(engine, pos) == b;
    pointer_ = {};
    if (b && down) b->deliverPointerUp(click);
}

// ------------------------------------------------------------------------------------ by name

Button* UiSystem::findButton(const Engine& engine, std::string_view name) const {
    Button* fallback = nullptr;
    for (Button* b : engine.findComponents<Button>()) {
        if (!b->object().pathEndsWith(name)) continue;
        if (b->interactable()) return b;
        if (!fallback) fallback = b;
    }
    return fallback;
}

bool UiSystem::screenCentre(const Button& button, Vec2& out) const {
    const UiRect* r = button.object().getComponent<UiRect>();
    const Canvas* canvas = r ? r->canvas() : nullptr;
    if (!r || !canvas || !r->cached().valid) return false;
    const float scale = canvas->scaleFactor();
    const RectF local = cachedLocalRect(*r);
    const Affine2 toScreen = Affine2::scaling({scale, scale}) * r->cached().toCanvas;
    out = toScreen.apply({local.x + local.w * 0.5f, local.y + local.h * 0.5f});
    return true;
}

UiSystem::TapResult UiSystem::tap(Engine& engine, const std::string& name, bool press) {
    Input* input = engine.input();
    if (!input) return TapResult::NoButton;
    if (!press) {
        auto it = std::find_if(namedTaps_.begin(), namedTaps_.end(), [&](const NamedTap& t) { return t.name == name; });
        if (it == namedTaps_.end()) return TapResult::NoButton;
        input->queueTouch(it->finger, TouchPhase::Ended, it->windowPx);
        namedTaps_.erase(it);
        return TapResult::Tapped;
    }
    Button* b = findButton(engine, name);
    if (!b) return TapResult::NoButton;
    // Placed as the next frame start will place it, before that frame routes the finger.
    layout(engine, 0.f);
    Vec2 centre;
    if (!screenCentre(*b, centre) || buttonAt(engine, centre) != b) return TapResult::NotReachable;
    // Fingers of their own, apart from the ones a scenario puts down at points.
    int finger = kNamedTapFinger;
    while (std::any_of(namedTaps_.begin(), namedTaps_.end(), [&](const NamedTap& t) { return t.finger == finger; }))
        ++finger;
    const Vec2 windowPx{centre.x, static_cast<float>(input->screenHeight()) - centre.y};
    input->queueTouch(finger, TouchPhase::Began, windowPx);
    namedTaps_.push_back({name, finger, windowPx});
    return TapResult::Tapped;
}

// ------------------------------------------------------------------------------------ trace

std::vector<UiSystem::ButtonInfo> UiSystem::activeButtons(const Engine& engine) const {
    std::vector<ButtonInfo> out;
    for (Button* b : engine.findComponents<Button>())
        if (b->interactable()) out.push_back({b->object().path(), b});
    return out;
}

std::vector<UiSystem::TextInfo> UiSystem::activeTexts(const Engine& engine) const {
    std::vector<TextInfo> out;
    for (Text* t : engine.findComponents<Text>()) out.push_back({t->object().path(), t->text});
    return out;
}

}  // namespace eng
