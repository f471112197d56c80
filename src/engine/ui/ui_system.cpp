/*
 * Lays out, draws and hit-tests the trees of all canvases, and turns touches, mouse, wheel and
 * keys into button presses, scrolling and keyboard focus. Layout stores a transform and size in
 * each rect it reaches; drawing, raycasts and the focus code read those stored values, so a layout
 * has to come before them. onFrameBegin renews a stale layout and then routes input, while
 * onLateFrame advances the animations, lays out again and decides whether the focus ring shows.
 * Presses made by Return, a wheel pager or tap() are queued in Input as touches, so they come back
 * through routePointer like a real finger.
 */
#include "engine/ui/ui_system.h"
#include "engine/ui/focus_scope.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/ease_in.h"
#include "engine/internal/font_library.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/wheel_pager.h"

namespace eng {
namespace {

// The rect's own box (origin at the pivot) as the last layout sized it.
RectF cachedLocalRect(const UiRect& r) {
    // Takes the stored size, not r.size(), so that drawing and hits agree with the transform
    // stored beside it. A 100 x 40 rect with its pivot at (0.5, 0.5) gives {-50, -20, 100, 40}.
    const Vec2 s = r.cached().size;
    return {-r.pivot.x * s.x, -r.pivot.y * s.y, s.x, s.y};
}

// The upright box around the four transformed corners. For a turned rect it is larger than the
// rect itself: a 100 x 100 square at 45 degrees gives about 141 x 141. Clipping works with this
// box, not with the turned shape.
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
    // Callers must test skip before the returned pointer: nullptr with skip false means a plain
    // object without a UiRect, whose children are still walked.
    skip = !o.activeSelf() || o.isDestroying();
    if (skip) return nullptr;
    UiRect* r = o.getComponent<UiRect>();
    // A nested canvas is walked only when it is passed in as the root itself. Going into it from
    // here would place it in its parent's frame and scale.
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
    // An object without a UiRect hands its parent's frame and transform on unchanged, so rects
    // below it are placed as if it were not there.
    UiRect::ParentFrame childFrame = frame;
    Affine2 toCanvas = parentToCanvas;
    if (r) {
        // Runs before sizeIn so that whatever the fitter changes on the rect already counts in
        // this pass.
        if (AspectRatioFitter* a = r->aspectFitter(); a && a->isActiveAndEnabled()) a->fit();
        const Vec2 size = r->sizeIn(frame);
        toCanvas = parentToCanvas * r->localTransformIn(frame);
        r->setCached(toCanvas, size);
        // A canvas root has no parent rect, so its object's position is left alone. For the others
        // the position is written only when x or y differs, which spares unchanged objects a
        // write, and z is kept.
        if (!isRoot) {
            const Vec2 lp = r->localPositionIn(frame);
            const Vec3 cur = o.localPosition();
            if (cur.x != lp.x || cur.y != lp.y) o.setLocalPosition({lp.x, lp.y, cur.z});
        }
        // The scroll view and the layout group run before the loop over the children, so what they
        // change on a child is picked up when that child is placed below, in the same pass.
        if (ScrollRect* s = r->scrollRect(); s && s->isActiveAndEnabled()) s->lateUpdate(dt);
        if (LayoutGroup* g = r->layoutGroup(); g && g->isActiveAndEnabled()) g->layoutChildren();
        // Children are measured against this rect's size and pivot, matching toCanvas, whose
        // origin is this rect's pivot.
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
    // A rect that no layout has reached cannot be hit and does not clip, but the walk still goes
    // on to its children.
    if (r && r->cached().valid) {
        // Stored transforms are in reference units and p is in pixels: with a scale of 2, canvas
        // point (100, 50) is pixel (200, 100). An easing subtree is hit where it was laid out, not
        // where drawTree shows it.
        const Affine2 toScreen = Affine2::scaling({scale, scale}) * r->cached().toCanvas;
        const RectF local = cachedLocalRect(*r);
        Graphic* g = r->graphic();
        if (g && g->raycastTarget && g->isActiveAndEnabled()) {
            Affine2 inv;
            // Taking the point into the rect's own space makes the test exact for turned and
            // scaled rects. A transform without an inverse, such as one with a zero scale, gives
            // no hit.
            if (toScreen.inverse(inv) && local.contains(inv.apply(p))) best = g;
        }
        // Comes after the rect's own graphic was tested, because clipping concerns the descendants
        // and not the rect itself.
        if (r->clipChildren && !screenBounds(toScreen, local).contains(p)) return;
    }
    for (size_t i = 0; i < o.childCount(); ++i) hitTree(*o.child(i), p, scale, false, best);
}

// `present` maps the laid-out screen to where an easing subtree is drawn (identity otherwise).
void drawTree(SceneObject& o, UiPainter& painter, float scale, bool isRoot, const Affine2& present) {
    bool skip = false;
    UiRect* r = enter(o, isRoot, skip);
    if (skip) return;
    bool clipped = false;
    // Restored at the end, so an easing rect's alpha multiplies into its whole subtree but does
    // not reach its siblings.
    const float alphaBefore = painter.alpha();
    Affine2 childPresent = present;
    if (r && r->cached().valid) {
        Affine2 toScreen = Affine2::scaling({scale, scale}) * r->cached().toCanvas;
        const RectF local = cachedLocalRect(*r);
        if (EaseIn* ease = r->easeIn(); ease && ease->running() && ease->isActiveAndEnabled()) {
            // The centre as it appears on screen, with the easing of outer rects already applied
            // through present. The scaling below needs its fixed point in that space.
            const Vec2 c = present.apply(toScreen.apply({local.x + local.w * 0.5f, local.y + local.h * 0.5f}));
            const float k = ease->scale();
            // Read from right to left: the outer easing, then a scaling by k about c. With c =
            // (200, 100) and k = 0.5, a point at (300, 100) lands at (250, 100), while c stays
            // put.
            childPresent = Affine2::translation(c) * Affine2::scaling({k, k}) * Affine2::translation({-c.x, -c.y}) * present;
            painter.setAlpha(alphaBefore * ease->alpha());
        }
        toScreen = childPresent * toScreen;
        // Drawn before this rect's clip is pushed, so its own graphic is not cut by it.
        if (Graphic* g = r->graphic(); g && g->isActiveAndEnabled()) g->draw(painter, {toScreen, local, scale});
        if (r->clipChildren) {
            // The clip follows the eased transform, so it shrinks and grows together with the
            // content it cuts.
            painter.pushClip(screenBounds(toScreen, local));
            clipped = true;
        }
    }
    // With nothing of the clip left, the subtree is passed over. This is a condition and not an
    // early return because the clip and alpha below must still be put back.
    if (!painter.clippedAway())
        for (size_t i = 0; i < o.childCount(); ++i) drawTree(*o.child(i), painter, scale, false, childPresent);
    if (clipped) painter.popClip();
    painter.setAlpha(alphaBefore);
}

bool isEnded(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

UiSystem::UiSystem() {
    namedTaps_.reserve(4);
    canvases_.reserve(16);
}

// topHost_ may point to a system that no longer exists, so it is only compared with the engine's
// present one, and used once the two match.
UiSystem::~UiSystem() {
    // The render system may already be gone (systems go in reverse order of adding).
    if (engine_ && topHost_ && engine_->render() == topHost_) topHost_->removeOverlay(&top_);
}

void UiSystem::onAdded(Engine& engine) {
    engine_ = &engine;
    top_.owner = this;
    // The font files are sought and read from here on, beside the rest of the start, and are in
    // memory before the first text is drawn, so no text change waits on the disk.
    engine.fonts().loadInBackground();
}

// ------------------------------------------------------------------------------------ layout

void UiSystem::layout(Engine& engine, float dt) {
    // canvases_ is one scratch list, refilled by layout, ensureOverlays and raycast. Calling any
    // of them from inside a loop over it would change the list under that loop.
    Canvas::sortedCanvases(engine, canvases_);
    for (Canvas* c : canvases_) {
        SceneObject& root = c->object();
        // Sizes are settled for the whole tree before anything is placed, since a parent's fitted
        // size depends on its children and the children's places depend on the parent's size.
        fitTree(root, true);
        // The zero pivot puts the origin of canvas space at the canvas's lower-left corner.
        placeTree(root, {c->size(), {0.f, 0.f}}, Affine2{}, dt, true);
    }
    // These three values are what onFrameBegin compares to decide whether this layout still holds.
    // The version is read after the passes, so changes they make themselves do not call for
    // another layout.
    ++layoutPasses_;
    laidOutAt_ = engine.structureVersion();
    laidOutScreen_ = Canvas::screenSize(engine);
}

// Runs every late frame, so canvases created since are registered too. registerOverlay is
// therefore called again and again on the same canvas and must bear that. Without a render system
// the top overlay is tried again next frame.
void UiSystem::ensureOverlays(Engine& engine) {
    Canvas::sortedCanvases(engine, canvases_);
    for (Canvas* c : canvases_) c->registerOverlay();
    if (!topHost_)
        if (RenderSystem* r = engine.render()) {
            r->addOverlay(&top_);
            topHost_ = r;
        }
}

// The order matters: tweens advance first and a pending settle comes next, so that the layout sees
// their final values for this frame, and the ring's reach test comes last because it reads the
// fresh layout.
void UiSystem::onLateFrame(Engine& engine, float dt) {
    tweens_.advance(dt);
    fadeLeft_ = std::max(0.f, fadeLeft_ - dt);
    if (settlePending_) {
        settlePending_ = false;
        settleTransitions(engine);
    }
    // Whether the next frame's arrow keys tilt or move the focus, from how this frame ended.
    if (Input* input = engine.input()) input->setArrowKeysTaken(!(arrowKeysToGame_ && arrowKeysToGame_()));
    layout(engine, dt);
    ensureOverlays(engine);
    // The ring shows only while a tap could reach its button (a dialog may have opened over it).
    focusShown_ = false;
    if (Button* b = focus_.get()) {
        Vec2 c;
        // All three must hold: the button accepts presses, it has been placed, and a raycast at
        // its centre ends at this very button.
        focusShown_ = b->pressable() && screenCentre(*b, c) && buttonAt(engine, c) == b;
    }
}

// Draws nothing itself; canvases are drawn through drawCanvas, and the ring and the fade through
// drawTop. The flag keeps the message to one per UiSystem.
void UiSystem::onDraw(Engine& engine) {
    if (!warnedNoRenderSystem_ && !engine.system<RenderSystem>()) {
        warnedNoRenderSystem_ = true;
        engine.recorder().log("ui: the engine has no render system; canvases are not drawn");
    }
}

void UiSystem::drawCanvas(Canvas& canvas, RenderSystem& system) {
    UiPainter painter(system);
    drawTree(canvas.object(), painter, canvas.scaleFactor(), true, Affine2{});
    // Adds up over all canvases and drawTop; onFrameBegin sets the count back to zero.
    if (!system.recording()) quadsThisFrame_ += painter.quads();  // a frame gone through undrawn counts nothing
}

// ------------------------------------------------------------------------------------ hits

Graphic* UiSystem::raycast(const Engine& engine, Vec2 p) {
    // Goes through the canvases from the last in drawing order to the first, and the first one
    // with a hit ends the search, so a covered canvas gets nothing. Positions come from the last
    // layout.
    Canvas::sortedCanvases(engine, canvases_);
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        Graphic* best = nullptr;
        hitTree((*it)->object(), p, (*it)->scaleFactor(), true, best);
        if (best) return best;
    }
    return nullptr;
}

// The nearest enabled Button at or above the hit graphic, looking no higher than the canvas root.
// A disabled Button is passed over, so an enabled one further up can take the press;
// interactable() is not asked here.
Button* UiSystem::handlerButton(const Graphic& hit) const {
    for (SceneObject* o = &hit.object(); o; o = o->parent()) {
        if (Button* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
        if (UiRect* r = o->getComponent<UiRect>(); r && r->ownCanvas()) break;
    }
    return nullptr;
}

// Climbs like handlerButton, so with nested scroll views the inner enabled one takes the gesture.
ScrollRect* UiSystem::handlerScroll(const Graphic& hit) const {
    for (SceneObject* o = &hit.object(); o; o = o->parent()) {
        if (UiRect* r = o->getComponent<UiRect>()) {
            if (ScrollRect* s = r->scrollRect(); s && s->isActiveAndEnabled()) return s;
            if (r->ownCanvas()) break;
        }
    }
    return nullptr;
}

// Doubles as the reach test: a button can be tapped at a point when this returns that same button,
// which fails if something else covers it there.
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
    // Pointer first, so the wheel sees whether a drag is on. Touches queued by the wheel or the
    // keys miss this frame's routing and are handled by a later frame's.
    if (Input* input = engine.input()) {
        routePointer(engine, *input);
        handleWheel(engine, *input);
        handleKeys(engine, *input);
    }
}

void UiSystem::onSceneUnloading(Engine&) {
    // A button that was told it is down gets its matching up, without a click, before the gesture
    // is dropped.
    if (Button* b = pointer_.button.get(); b && pointer_.buttonDown) b->deliverPointerUp(false);
    pointer_ = {};
    focus_ = nullptr;
    // With no callback set, onLateFrame gives the arrow keys to the UI.
    arrowKeysToGame_ = nullptr;
}

void UiSystem::onSceneLoaded(Engine&, const std::string&) { fadeLeft_ = fadeSeconds; }

void UiSystem::routePointer(Engine& engine, Input& input) {
    const float dt = engine.time().frameDeltaTime;
    // One gesture is followed at a time, the mouse as id -1. Other fingers are ignored until it
    // ends.
    if (pointer_.active) {
        Vec2 pos = pointer_.last;
        bool up = false;
        if (pointer_.id == -1) {
            pos = input.mousePosition();
            // The second test ends the gesture when the button is simply no longer held, even if
            // no up event is seen this frame. For a touch that is gone, pos stays at the last
            // place it was seen.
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
        // The last movement is applied before the release, so crossing the drag threshold in the
        // final frame still turns a click into a drag.
        move(engine, pos, dt);
        if (up) release(engine, pos);
    }

    // Tested anew rather than as an else, so a gesture that ended just above can be followed by a
    // new one in the same frame.
    if (!pointer_.active) {
        if (input.touchCount() > 0) {
            // The first finger that is new this frame; one that went down and up within the frame
            // reads as ended without ever having been seen.
            for (int i = 0; i < input.touchCount(); ++i) {
                const Touch& t = input.getTouch(i);
                const bool known =
                    std::find(knownTouches_.begin(), knownTouches_.begin() + knownTouchCount_, t.fingerId) !=
                    knownTouches_.begin() + knownTouchCount_;
                // An ended finger counts as new only if it was not down at the end of the last
                // frame; otherwise its press was dealt with back then. The loop stops at the first
                // new finger, even when its press reached nothing.
                if (!(t.phase == TouchPhase::Began || (isEnded(t.phase) && !known))) continue;
                press(engine, input, t.fingerId, t.position);
                if (pointer_.active && isEnded(t.phase)) release(engine, t.position);
                break;
            }
        } else if (input.getMouseButtonDown(0)) {
            // The mouse is looked at only while there are no touches. A press and release within
            // one frame is handled as a whole tap, as for fingers.
            const Vec2 pos = input.mousePosition();
            press(engine, input, -1, pos);
            if (pointer_.active && (input.getMouseButtonUp(0) || !input.getMouseButton(0))) release(engine, pos);
        }
    }

    // Rebuilt each frame from the fingers still down. Ended ones are left out, so an id that is
    // used again later counts as new.
    knownTouchCount_ = 0;
    for (int i = 0; i < input.touchCount() && knownTouchCount_ < static_cast<int>(knownTouches_.size()); ++i)
        if (!isEnded(input.getTouch(i).phase)) knownTouches_[static_cast<size_t>(knownTouchCount_++)] = input.getTouch(i).fingerId;
}

void UiSystem::press(const Engine& engine, Input& input, int id, Vec2 pos) {
    if (id != kFocusFinger) focus_ = nullptr;  // pointing ends keyboard use; its own taps keep the ring
    // After a tap that made its own button go away, a press soon after and close by is swallowed.
    // A quick second tap would otherwise land on whatever the vanished button had covered.
    // release() fills in usedUp_.
    const bool usedUp = usedUp_.on && engine.time().time - usedUp_.at <= static_cast<double>(usedUpSeconds) &&
                        (pos - usedUp_.pos).length() <= usedUpRadius(engine);
    Graphic* hit = usedUp ? nullptr : raycast(engine, pos);
    // A press on no graphic returns before the capture, so pointer_ stays inactive and the UI
    // leaves this pointer alone.
    if (!hit && !usedUp) return;
    input.capturePointer(id);
    pointer_ = {};
    pointer_.active = true;
    pointer_.id = id;
    pointer_.start = pointer_.last = pos;
    if (usedUp) return;  // the gesture is the UI's, and goes to nothing
    pointer_.scroll = handlerScroll(*hit);
    // A button that refuses the press is still remembered, but buttonDown stays false: it then
    // gets no up and no click.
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
    // Measured in a straight line from where the press began, not as the length of the path, so
    // small trembling does not add up to a drag.
    if (scroll && !pointer_.dragging && (pos - pointer_.start).length() >= dragThreshold) {
        pointer_.dragging = true;
        pointer_.clickEligible = false;
        // The click is lost and the look reset, but buttonDown stays set so that release() still
        // delivers the up.
        if (Button* b = pointer_.button.get(); b && pointer_.buttonDown) b->setPressedLook(false);
        scroll->beginDrag();
        // This call and the next one add up to pos - start. Pressed at x = 100, last at 106 and
        // now at 112: 6 here, then 6 as this frame's delta, 12 in all. Only that last part comes
        // with the frame's dt.
        scroll->dragBy(pos - pointer_.start - delta, 0.f);  // the way to the threshold counts too
    }
    if (pointer_.dragging) {
        if (scroll) scroll->dragBy(delta, dt);
    } else if (Button* b = pointer_.button.get(); b && pointer_.buttonDown && b->isHeld() &&
                                                  (delta.x != 0.f || delta.y != 0.f)) {
        // Sliding off the button drops its pressed look and sliding back restores it. The click
        // stays possible meanwhile, because release() checks the place again.
        b->setPressedLook(buttonAt(engine, pos) == b);
    }
}

void UiSystem::release(const Engine& engine, Vec2 pos) {
    if (ScrollRect* s = pointer_.scroll.get(); s && pointer_.dragging) s->endDrag();
    Button* b = pointer_.button.get();
    const bool down = pointer_.buttonDown;
    // A click needs the finger to come up over the same button it went down on, with no drag
    // between.
    const bool click = pointer_.clickEligible && b && buttonAt(engine, pos) == b;
    // Cleared before the button is told, so code run by the click finds no gesture in progress.
    // The needed values were copied out above.
    pointer_ = {};
    if (!b || !down) return;
    // The click may destroy the button, so it is looked up again through a Ref afterwards; the
    // plain pointer b must not be used after deliverPointerUp.
    const Ref<Button> held(b);
    b->deliverPointerUp(click);
    if (!click) return;
    const Button* after = held.get();
    if (!after || !after->object().activeInHierarchy()) usedUp_ = {true, pos, engine.time().time};
}

float UiSystem::usedUpRadius(const Engine& engine) const {
    const Vec2 screen = Canvas::screenSize(engine);
    // A tenth of the screen's shorter side, at least 24 pixels: 108 on a 1080 x 1920 screen, 24 on
    // a 200 x 300 one.
    return std::max(24.f, 0.1f * std::min(screen.x, screen.y));
}

// ------------------------------------------------------------------------------------ wheel and keys

void UiSystem::handleWheel(const Engine& engine, const Input& input) {
    const Vec2 w = input.wheelDelta();
    if ((w.x == 0.f && w.y == 0.f) || pointer_.dragging) return;
    Graphic* hit = raycast(engine, input.mousePosition());
    ScrollRect* s = hit ? handlerScroll(*hit) : nullptr;
    if (!s) {
        if (WheelPager* pager = hit ? handlerPager(*hit) : nullptr) {
            // Negative pages press the pager's next button and positive ones its previous; 0 does
            // nothing. The press goes through tapCentre, so a covered button is not pressed.
            const int pages = pager->take(w.y);
            if (Button* b = pages < 0 ? pager->next.get() : pages > 0 ? pager->previous.get() : nullptr)
                tapCentre(engine, *b);
        }
        return;
    }
    // Turning the wheel towards the player brings what lies below into view (the content moves
    // up); a list that only scrolls sideways takes the turn as "further right".
    s->stopMovement();
    // A turn of w.y = -1 moves the content up by one wheelStep. In a list that only scrolls
    // sideways the same turn gives -wheelStep in x, so the content moves left and shows what lies
    // to the right.
    if (s->vertical)
        s->scrollBy({s->horizontal ? -w.x * wheelStep : 0.f, -w.y * wheelStep});
    else if (s->horizontal)
        s->scrollBy({(w.y - w.x) * wheelStep, 0.f});
}

void UiSystem::handleKeys(Engine& engine, const Input& input) {
    if (input.getKeyDown(Key::Tab)) focusNext(engine, input.getKey(Key::Shift) ? -1 : 1);
    // Read from what onLateFrame set at the end of an earlier frame, so a change in who owns the
    // arrows takes effect a frame later.
    if (input.arrowKeysTaken()) {
        if (input.getKeyDown(Key::Left)) focusToward(engine, {-1.f, 0.f});
        if (input.getKeyDown(Key::Right)) focusToward(engine, {1.f, 0.f});
        if (input.getKeyDown(Key::Up)) focusToward(engine, {0.f, 1.f});
        if (input.getKeyDown(Key::Down)) focusToward(engine, {0.f, -1.f});
    }
    if (input.getKeyDown(Key::Return)) pressFocused(engine);
}

std::vector<Button*> UiSystem::focusableButtons(const Engine& engine) {
    struct Item {
        Button* b;
        Vec2 c;
        float h;
    };
    std::vector<Item> items;
    for (Button* b : engine.findComponents<Button>()) {
        Vec2 c;
        if (!b->pressable() || !screenCentre(*b, c)) continue;
        // Something else answers at the button's centre: it is covered, or clipped by a view. Only
        // a button that its scroll view could bring back stays in the list.
        if (buttonAt(engine, c) != b) {
            RectF view;
            if (!scrollsIntoReach(engine, *b, view)) continue;
            // A row scrolled out of view reads where its list shows it, at the view's edge, so a
            // list's rows stay together in reading order and ahead of nothing above the list.
            c.y = std::clamp(c.y, view.y, view.yMax());
            c.x = std::clamp(c.x, view.x, view.xMax());
        }
        // Not null here, because screenCentre succeeded above and it needs the UiRect.
        const UiRect* r = b->object().getComponent<UiRect>();
        const float h = r->cached().size.y * (r->canvas() ? r->canvas()->scaleFactor() : 1.f);
        items.push_back({b, c, h});
    }
    // Top to bottom; a button whose centre is within half a height of a row's first one joins
    // that row, and each row reads left to right.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.c.y > b.c.y; });
    // Each row is measured from its first button, not from neighbour to neighbour, so a slanting
    // line of buttons does not chain into one row. With heights of 40 and centres at y 300, 290
    // and 270, the limit is 20: the second joins the first (10), the third (30) starts a new row.
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && items[i].c.y - items[j].c.y < 0.5f * std::min(items[i].h, items[j].h)) ++j;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const Item& a, const Item& b) { return a.c.x < b.c.x; });
        i = j;
    }
    std::vector<Button*> out;
    out.reserve(items.size());
    for (const Item& it : items) out.push_back(it.b);
    return out;
}

void UiSystem::focusNext(const Engine& engine, int step) {
    const std::vector<Button*> list = focusableButtons(engine);
    if (list.empty()) {
        focus_ = nullptr;
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    const auto it = std::find(list.begin(), list.end(), focus_.get());
    // Without a focused button in the list, a forward step starts at the first and a backward step
    // at the last. Otherwise it wraps round; the added n keeps the result positive: with n = 3,
    // stepping -1 from 0 gives (-1 + 3) % 3 = 2.
    std::ptrdiff_t i = 0;
    if (it == list.end())
        i = step >= 0 ? 0 : n - 1;
    else
        i = (((it - list.begin()) + step) % n + n) % n;
    setFocus(*list[static_cast<size_t>(i)]);
}

void UiSystem::enterFocusScope(FocusScope& scope) {
    // The focus is saved before the scope's default button takes it; leaveFocusScope gives it
    // back.
    scopes_.push_back({&scope, focus_});
    if (Button* b = scope.defaultButton.get()) setFocus(*b);
}

void UiSystem::leaveFocusScope(FocusScope& scope) {
    // Searched by scope rather than popped from the end, so scopes may close in any order. Leaving
    // one that was not entered does nothing.
    auto it = std::find_if(scopes_.begin(), scopes_.end(), [&](const OpenScope& s) { return s.scope.get() == &scope; });
    if (it == scopes_.end()) return;
    // Read out before the erase, which makes the iterator invalid.
    Button* before = it->before.get();
    scopes_.erase(it);
    // Dropped with the scope: entries of scopes already gone.
    std::erase_if(scopes_, [](const OpenScope& s) { return !s.scope; });
    Button* now = focus_.get();
    bool inside = false;
    for (const SceneObject* o = now ? &now->object() : nullptr; o && !inside; o = o->parent())
        inside = o == &scope.object();
    // The earlier focus returns only if nothing is focused now or the focus is still inside the
    // closing scope; a focus that has moved elsewhere stays. The saved button may be gone by now,
    // and then the focus ends up empty.
    if (!now || inside) focus_ = before;
}

void UiSystem::focusToward(const Engine& engine, Vec2 dir) {
    const std::vector<Button*> list = focusableButtons(engine);
    Vec2 from;
    // With no usable starting point the arrow's direction does not matter: the first button in
    // reading order gets the focus. That is also the first arrow key after a pointer press cleared
    // it.
    if (list.empty() || std::find(list.begin(), list.end(), focus_.get()) == list.end() ||
        !screenCentre(*focus_.get(), from)) {
        focus_ = nullptr;
        if (!list.empty()) setFocus(*list.front());
        return;
    }
    // Nearest that way, a sideways offset counting double, so a key goes along a row or column first.
    Button* best = nullptr;
    float bestScore = 0.f;
    for (Button* b : list) {
        Vec2 c;
        if (b == focus_.get() || !screenCentre(*b, c)) continue;
        const Vec2 d = c - from;
        const float along = d.x * dir.x + d.y * dir.y;
        // Leaves out what lies behind or level with the focused button, less than a pixel ahead.
        if (along < 1.f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // The distance off the key's axis. For Right from (0, 0), a button at (100, 0) scores 100
        // and one at (60, 30) scores 60 + 2 * 30 = 120, so the farther one in the same row wins.
        const float score = along + 2.f * across;
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    // Up or Down into a list from outside it enters at the list's near end, as it shows.
    ScrollRect* into = best && dir.y != 0.f ? scrollHolding(*best) : nullptr;
    RectF view;
    // Applies only when the focus comes from outside that scroll view; within the list the nearest
    // button stands. view is filled by scrollsIntoReach.
    if (into && scrollHolding(*focus_.get()) != into && scrollsIntoReach(engine, *best, view)) {
        Button* end = nullptr;
        float endKey = 0.f;
        for (Button* b : list) {
            Vec2 c;
            if (scrollHolding(*b) != into || !screenCentre(*b, c) || c.y < view.y || c.y > view.yMax()) continue;
            const float key = dir.y < 0.f ? c.y : -c.y;  // the top one for Down, the bottom one for Up
            if (!end || key > endKey) {
                end = b;
                endKey = key;
            }
        }
        // If no button's centre lies within the view, the nearest one found above is kept.
        if (end) best = end;
    }
    if (best) setFocus(*best);
}

// Finds the enabled scroll view whose content holds the button. A button inside the scroll view
// but outside its content does not count for that view, and the search goes on to outer ones, up
// to the canvas root.
ScrollRect* UiSystem::scrollHolding(const Button& b) const {
    for (SceneObject* o = b.object().parent(); o; o = o->parent()) {
        UiRect* r = o->getComponent<UiRect>();
        if (!r) continue;
        if (ScrollRect* s = r->scrollRect(); s && s->isActiveAndEnabled()) {
            const UiRect* content = s->content.get();
            // Climbs from the button towards the scroll view's object, looking for the content on
            // the way.
            for (SceneObject* a = b.object().parent(); content && a && a != o; a = a->parent())
                if (a == &content->object()) return s;
        }
        if (r->ownCanvas()) break;
    }
    return nullptr;
}

bool UiSystem::scrollsIntoReach(const Engine& engine, const Button& b, RectF& viewOnScreen) {
    // A row a scroll view clips away counts when a tap on the view's middle reaches the view.
    ScrollRect* s = scrollHolding(b);
    UiRect* vp = s ? s->viewportRect() : nullptr;
    const Canvas* canvas = vp ? vp->canvas() : nullptr;
    // On this return viewOnScreen is left as it was, so callers may read it only after a true
    // result.
    if (!vp || !canvas || !vp->cached().valid) return false;
    const float scale = canvas->scaleFactor();
    const RectF local = cachedLocalRect(*vp);
    const Affine2 toScreen = Affine2::scaling({scale, scale}) * vp->cached().toCanvas;
    viewOnScreen = screenBounds(toScreen, local);
    const Vec2 mid = toScreen.apply({local.x + local.w * 0.5f, local.y + local.h * 0.5f});
    Graphic* g = raycast(engine, mid);
    // False when something that does not belong to this scroll view, such as a dialog on top,
    // answers at the view's middle.
    return g && handlerScroll(*g) == s;
}

void UiSystem::setFocus(Button& b) {
    focus_ = &b;
    // A button in a list is scrolled into view as it gains focus, since tapCentre refuses one
    // whose centre cannot be reached.
    if (ScrollRect* s = scrollHolding(b))
        if (const UiRect* r = b.object().getComponent<UiRect>()) s->scrollIntoView(*r);
}

bool UiSystem::pressFocused(Engine& engine) {
    Button* b = focus_.get();
    return b && tapCentre(engine, *b);
}

bool UiSystem::tapCentre(const Engine& engine, Button& b) {
    Input* input = engine.input();
    Vec2 c;
    // Tested at the moment of the key or wheel event; on false no touch has been queued.
    if (!input || !b.pressable() || !screenCentre(b, c) || buttonAt(engine, c) != &b) return false;
    // Down and up within one frame: the routing presses and releases it as one tap.
    const Vec2 windowPx{c.x, static_cast<float>(input->screenHeight()) - c.y};
    // kFocusFinger lets press() tell this tap from a real finger, so the focus survives it.
    input->queueTouch(kFocusFinger, TouchPhase::Began, windowPx);
    input->queueTouch(kFocusFinger, TouchPhase::Ended, windowPx);
    return true;
}

WheelPager* UiSystem::handlerPager(const Graphic& hit) const {
    for (SceneObject* o = &hit.object(); o; o = o->parent()) {
        if (WheelPager* p = o->getComponent<WheelPager>(); p && p->isActiveAndEnabled()) return p;
        if (UiRect* r = o->getComponent<UiRect>(); r && r->ownCanvas()) break;
    }
    return nullptr;
}

bool UiSystem::focusRing(RectF& out) const {
    const Button* b = focus_.get();
    // Relies on focusShown_ from the last late frame, but checks again that the button is still
    // enabled. On false, out is left untouched.
    const UiRect* r = b && focusShown_ && b->isActiveAndEnabled() ? b->object().getComponent<UiRect>() : nullptr;
    const Canvas* canvas = r ? r->canvas() : nullptr;
    if (!r || !canvas || !r->cached().valid) return false;
    const float scale = canvas->scaleFactor();
    const RectF box = screenBounds(Affine2::scaling({scale, scale}) * r->cached().toCanvas, cachedLocalRect(*r));
    // The gap grows with the canvas scale but stays at 3 pixels or more: scale 1 gives 10, scale
    // 0.2 would give 2 and is raised to 3.
    const float pad = std::max(3.f, 10.f * scale);
    out = {box.x - pad, box.y - pad, box.w + 2.f * pad, box.h + 2.f * pad};
    return true;
}

// ------------------------------------------------------------------------------------ fades, ring

float UiSystem::TopOverlay::overlayOrder() const {
    // Over every canvas (whose orders lie within 1e6 ± 1e5).
    return 2.0e6f;
}

float UiSystem::fadeAlpha() const {
    // The second test also guards the division below. The result runs from 1 just after a scene
    // load to 0, quickly at first: with half the time left, the quadratic ease gives 1 - 0.75 =
    // 0.25.
    if (fadeLeft_ <= 0.f || fadeSeconds <= 0.f) return 0.f;
    return 1.f - applyEase(Ease::OutQuad, 1.f - fadeLeft_ / fadeSeconds);
}

void UiSystem::settleTransitions(Engine& engine) {
    // Ends the fade at once and brings each EaseIn found to its settled state, instead of letting
    // them run out.
    fadeLeft_ = 0.f;
    for (EaseIn* e : engine.findComponents<EaseIn>()) e->settle();
}

void UiSystem::drawTop(RenderSystem& system) {
    UiPainter painter(system);
    RectF ring;
    if (focusRing(ring)) {
        // A dark band outside a bright one: it shows on light foam and dark backdrops alike.
        const float t = std::clamp(std::round(std::min(ring.w, ring.h) * 0.05f), 3.f, 10.f);
        const Color outer{0.10f, 0.03f, 0.16f, 0.9f}, inner{1.f, 0.84f, 0.37f, 1.f};
        // The top and bottom bands span the full width and the side bands fit between them. No
        // corner is painted twice, which would show as a darker spot with the see-through outer
        // colour.
        auto frame = [&](const RectF& r, float w, Color c) {
            const RectF sides[4] = {{r.x, r.y, r.w, w}, {r.x, r.yMax() - w, r.w, w}, {r.x, r.y + w, w, r.h - 2.f * w},
                                    {r.xMax() - w, r.y + w, w, r.h - 2.f * w}};
            for (const RectF& s : sides) painter.drawQuad(Affine2{}, s, nullptr, 0.f, 0.f, 1.f, 1.f, c);
        };
        // The bright band lies one pixel inside the dark one on both sides: with t = 4 the dark
        // covers pixels 0 to 6 from the edge and the bright 1 to 5. The dark one must be drawn
        // first.
        frame(ring, t + 2.f, outer);
        frame({ring.x + 1.f, ring.y + 1.f, ring.w - 2.f, ring.h - 2.f}, t, inner);
    }
    // Drawn after the ring, so the fade covers it as well.
    if (const float a = fadeAlpha(); a > 0.f && engine_) {
        const Vec2 screen = Canvas::screenSize(*engine_);
        painter.drawQuad(Affine2{}, {0.f, 0.f, screen.x, screen.y}, nullptr, 0.f, 0.f, 1.f, 1.f, {0.06f, 0.02f, 0.12f, a});
    }
    if (!system.recording()) quadsThisFrame_ += painter.quads();
}

// ------------------------------------------------------------------------------------ by name

Button* UiSystem::findButton(const Engine& engine, std::string_view name) const {
    // An interactable match wins at once; otherwise the first match of any kind is returned, so
    // the name still resolves while its button is switched off.
    Button* fallback = nullptr;
    for (Button* b : engine.findComponents<Button>()) {
        if (!b->object().pathEndsWith(name)) continue;
        if (b->interactable()) return b;
        if (!fallback) fallback = b;
    }
    return fallback;
}

// The middle of the box, not the pivot, where the last layout put it. Easing is left out, as in
// hitTree, so the point fits the raycasts it is used for. On false, out is untouched.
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
    // A named tap takes two calls: press = true puts a finger down and holds it, press = false
    // lifts it. The lift goes to the place of the press, even if the button has moved since.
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
    // Nothing is queued or remembered when the button is covered or not placed, so a later lift
    // under that name finds no finger from this call.
    if (!screenCentre(*b, centre) || buttonAt(engine, centre) != b) return TapResult::NotReachable;
    // Fingers of their own, apart from the ones a scenario puts down at points.
    int finger = kNamedTapFinger;
    // Takes the lowest free id from kNamedTapFinger upwards, so several names can be held down at
    // once without sharing a finger.
    while (std::any_of(namedTaps_.begin(), namedTaps_.end(), [&](const NamedTap& t) { return t.finger == finger; }))
        ++finger;
    // Layout counts y from the bottom, queued touches from the top: on a 1920 pixel high screen, a
    // centre at y = 500 becomes 1420.
    const Vec2 windowPx{centre.x, static_cast<float>(input->screenHeight()) - centre.y};
    input->queueTouch(finger, TouchPhase::Began, windowPx);
    // Pressing the same name twice leaves two entries; lifts then take the older one first.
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
    // Unlike activeButtons, this adds no filter of its own: each Text that findComponents returns
    // is listed.
    for (Text* t : engine.findComponents<Text>()) out.push_back({t->object().path(), t->text});
    return out;
}

}  // namespace eng
