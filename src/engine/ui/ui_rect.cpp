/*
 * Turns the anchors, pivot, offset and size of UI rects into positions, transforms and corners.
 * Nothing derived is stored: each query asks parentFrame for the parent's size and pivot, which
 * asks the next rect up in turn. The walk ends at a rect that carries a canvas, which takes its
 * size and origin from that canvas, or at the topmost rect. The rect also holds references to the
 * canvas, graphic, layout and scroll components attached to it.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/ease_in.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"

namespace eng {

UiRect* UiRect::create(Engine& engine, std::string name, SceneObject* parent) {
    SceneObject* obj = engine.createObject(std::move(name), parent);
    return obj->addComponent<UiRect>();
}

UiRect* UiRect::create(Engine& engine, std::string name, SceneObject* parent, const UiPlace& place) {
    UiRect* r = create(engine, std::move(name), parent);
    r->anchorMin = place.anchorMin;
    r->anchorMax = place.anchorMax;
    r->pivot = place.pivot;
    r->anchoredPosition = place.position;
    r->sizeDelta = place.size;
    return r;
}

UiRect* UiRect::create(Engine& engine, std::string name, UiRect* parent) {
    return create(engine, std::move(name), parent ? &parent->object() : nullptr);
}

UiRect* ensureUiRect(SceneObject& obj) {
    if (UiRect* r = obj.getComponent<UiRect>()) return r;
    return obj.addComponent<UiRect>();
}

Canvas* UiRect::ownCanvas() const { return ownCanvas_.get(); }
Graphic* UiRect::graphic() const { return graphic_.get(); }
void UiRect::attachGraphic(Graphic* g) { graphic_ = g; }
void UiRect::attachCanvas(Canvas* c) { ownCanvas_ = c; }
void UiRect::attachLayoutGroup(LayoutGroup* g) { layoutGroup_ = g; }
void UiRect::attachSizeFitter(ContentSizeFitter* f) { sizeFitter_ = f; }
void UiRect::attachAspectFitter(AspectRatioFitter* f) { aspectFitter_ = f; }
void UiRect::attachScrollRect(ScrollRect* s) { scrollRect_ = s; }
LayoutGroup* UiRect::layoutGroup() const { return layoutGroup_.get(); }
ContentSizeFitter* UiRect::sizeFitter() const { return sizeFitter_.get(); }
AspectRatioFitter* UiRect::aspectFitter() const { return aspectFitter_.get(); }
ScrollRect* UiRect::scrollRect() const { return scrollRect_.get(); }

void UiRect::attachEaseIn(EaseIn* e) { easeIn_ = e; }

EaseIn* UiRect::easeIn() const { return easeIn_.get(); }

void UiRect::onCreated() {
    // Only components ahead of this one are checked, so the first rect passes and a later one
    // returns before it can take the graphic.
    for (size_t i = 0; i < object().componentCount(); ++i) {
        Component* c = object().componentAt(i);
        if (c == this) break;
        if (c->typeIndex() == typeid(UiRect)) {
            engine().recorder().log("ui: " + object().path() + " has a second UiRect; only the first is used");
            return;
        }
    }
    // A graphic added before this rect registered nowhere; find it once now.
    if (!graphic_)
        for (size_t i = 0; i < object().componentCount(); ++i)
            if (auto* g = dynamic_cast<Graphic*>(object().componentAt(i))) {
                graphic_ = g;
                break;
            }
}

UiRect* UiRect::parentRect() const {
    // A canvas starts a layout of its own, even when its object sits below other rects.
    if (ownCanvas_.get()) return nullptr;
    // Objects without a rect are skipped, so their rotation and scale do not enter the UI
    // transforms.
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (UiRect* r = p->getComponent<UiRect>()) return r;
    return nullptr;
}

Canvas* UiRect::canvas() const {
    for (const UiRect* r = this; r; r = r->parentRect())
        if (Canvas* c = r->ownCanvas()) return c;
    return nullptr;
}

UiRect::ParentFrame UiRect::parentFrame() const {
    if (Canvas* c = ownCanvas()) return {c->size(), {0.f, 0.f}};
    if (UiRect* p = parentRect()) return {p->size(), p->pivot};
    // With an empty frame the anchors contribute nothing: size is sizeDelta and position is
    // anchoredPosition.
    return {{0.f, 0.f}, {0.f, 0.f}};
}

Vec2 UiRect::sizeIn(const ParentFrame& p) const {
    if (ownCanvas_.get()) return p.size;
    // In a parent 400 wide, anchors 0 and 1 with sizeDelta -40 give 360; equal anchors give
    // sizeDelta itself.
    return {(anchorMax.x - anchorMin.x) * p.size.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.size.y + sizeDelta.y};
}

Vec2 UiRect::localPositionIn(const ParentFrame& p) const {
    // A canvas's rect is placed by the canvas alone; its anchors and anchoredPosition are not
    // read.
    if (Canvas* c = ownCanvas_.get()) {
        const Vec2 o = c->origin();
        return {o.x + pivot.x * p.size.x, o.y + pivot.y * p.size.y};
    }
    // The anchor box in the parent's space (origin at the parent's pivot).
    const Vec2 origin{-p.pivot.x * p.size.x, -p.pivot.y * p.size.y};
    // For a parent 400 wide with pivot 0.5, origin is -200 and anchors 0.25 and 0.75 land at -100
    // and 100. Pivot 0 and an offset of 10 then give x = -90.
    const Vec2 amin{origin.x + anchorMin.x * p.size.x, origin.y + anchorMin.y * p.size.y};
    const Vec2 amax{origin.x + anchorMax.x * p.size.x, origin.y + anchorMax.y * p.size.y};
    return {amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
            amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y};
}

Affine2 UiRect::localTransformIn(const ParentFrame& p) const {
    const Vec2 pos = localPositionIn(p);
    if (ownCanvas_.get()) return Affine2::translation(pos);
    return Affine2::trs(pos, object().localRotation(), object().localScale());
}

Vec2 UiRect::size() const { return sizeIn(parentFrame()); }

void UiRect::setSize(Vec2 s) {
    const Vec2 ps = parentFrame().size;
    // Solves sizeIn for sizeDelta: 360 wanted across a 400 wide stretch stores -40. The position
    // does not depend on sizeDelta, so the rect grows about its pivot.
    sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * ps.x, s.y - (anchorMax.y - anchorMin.y) * ps.y};
    engine().noteStructureChange();
}

void UiRect::setWidth(float w) { setSize({w, height()}); }

void UiRect::setHeight(float h) { setSize({width(), h}); }

// The pivot can stay as it is: with no offset and no extra size, the rect fills the parent's box
// for any pivot.
void UiRect::stretchToParent() {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    sizeDelta = {0.f, 0.f};
    anchoredPosition = {0.f, 0.f};
}

Vec2 UiRect::localPosition() const { return localPositionIn(parentFrame()); }

void UiRect::setLocalX(float x) {
    // Position follows anchoredPosition one to one, so adding the difference is enough: from 30 to
    // 50 adds 20, whatever the anchors.
    anchoredPosition.x += x - localX();
    engine().noteStructureChange();
}

void UiRect::setLocalY(float y) {
    anchoredPosition.y += y - localY();
    engine().noteStructureChange();
}

RectF UiRect::localRect() const {
    const Vec2 s = size();
    // The pivot is the origin of the rect's own space: width 100 with pivot 0.25 runs from -25 to
    // 75.
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Affine2 UiRect::canvasTransform() const {
    const Affine2 local = localTransformIn(parentFrame());
    if (ownCanvas_.get()) return local;
    // The right-hand map applies first: out of this rect into the parent's pivot-centred space,
    // then on up the chain.
    if (UiRect* p = parentRect()) return p->canvasTransform() * local;
    return local;
}

Affine2 UiRect::screenTransform() const {
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1.f;
    // Scaling comes last so that it also turns the translation from canvas units into pixels.
    return Affine2::scaling({s, s}) * canvasTransform();
}

static std::array<Vec2, 4> cornersOf(const RectF& r, const Affine2& m) {
    // Lower-left, upper-left, upper-right, lower-right in the rect's own space; a turned or
    // flipped rect keeps this order, whatever it looks like on screen.
    return {m.apply({r.x, r.y}), m.apply({r.x, r.yMax()}), m.apply({r.xMax(), r.yMax()}), m.apply({r.xMax(), r.y})};
}

std::array<Vec2, 4> UiRect::screenCorners() const { return cornersOf(localRect(), screenTransform()); }

std::array<Vec2, 4> UiRect::canvasCorners() const { return cornersOf(localRect(), canvasTransform()); }

bool UiRect::containsScreenPoint(Vec2 px) const {
    Affine2 inv;
    // The point is taken back into the rect's own space, so turned rects are tested exactly. A
    // rect scaled to zero has no inverse and contains nothing.
    if (!screenTransform().inverse(inv)) return false;
    return localRect().contains(inv.apply(px));
}

}  // namespace eng
