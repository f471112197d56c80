// The rectangle of a UI element: anchors in its parent, pivot, size and position, with the scene
// object's local rotation and scale about the pivot.
#pragma once

#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/ui_geometry.h"

namespace eng {

class Canvas;
class Graphic;
class LayoutGroup;
class ContentSizeFitter;
class AspectRatioFitter;
class ScrollRect;
class EaseIn;
class SceneObject;
class Engine;

/// A UI element's rectangle. UI units are the canvas's reference units (y up). The rect lives in
/// its parent rect: its anchors mark a box there (0..1 of the parent's size), its size is the
/// anchor box's size plus sizeDelta, and its pivot sits at anchoredPosition from the point of the
/// anchor box that the pivot picks. The scene object's localRotation (degrees, counter-clockwise)
/// and localScale turn and scale it about the pivot. The object's localPosition mirrors the pivot's
/// place in the parent (relative to the parent's pivot) and is rewritten by layout: move a rect
/// through anchoredPosition or setLocalX/setLocalY, never through the object's position.
/// Where a rect sits in its parent: one anchor point (or a stretched box), a pivot, a position
/// from the anchor and a size, in the canvas's reference units.
struct UiPlace {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.f, 0.f};
    Vec2 size{100.f, 100.f};
};

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// (0,0) is the lower-left corner, (1,1) the upper-right.
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f, 0.f};
    Vec2 sizeDelta{100.f, 100.f};
    /// Descendants draw, and take pointers, only inside this rect's screen bounds (scroll viewports).
    bool clipChildren = false;
    /// Layout groups leave this rect where it is and do not count it.
    bool ignoreLayout = false;

    /// Creates an active scene object with a UiRect under parent (nullptr: a scene root).
    static UiRect* create(Engine& engine, std::string name, SceneObject* parent = nullptr);
    static UiRect* create(Engine& engine, std::string name, UiRect* parent);
    /// The same, placed in its parent.
    static UiRect* create(Engine& engine, std::string name, SceneObject* parent, const UiPlace& place);

    /// The rect's size in UI units.
    Vec2 size() const;
    float width() const { return size().x; }
    float height() const { return size().y; }
    /// Sets sizeDelta so that the rect gets this size with its current anchors.
    void setSize(Vec2 s);
    void setWidth(float w);
    void setHeight(float h);
    /// Stretches over the whole parent (anchors 0..1, no offsets).
    void stretchToParent();
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    /// The pivot's place in the parent rect's space (origin at the parent's pivot).
    Vec2 localPosition() const;
    float localX() const { return localPosition().x; }
    float localY() const { return localPosition().y; }
    /// Moves the rect so that localX() becomes x (through anchoredPosition).
    void setLocalX(float x);
    void setLocalY(float y);

    /// The rect in its own space (origin at the pivot): lower-left corner and size.
    RectF localRect() const;
    /// Own space to canvas space (reference units, origin at the canvas's lower-left corner).
    Affine2 canvasTransform() const;
    /// Own space to screen pixels (origin bottom-left, y up, as Input reports pointers).
    Affine2 screenTransform() const;
    /// Corners in screen pixels (y up): lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> screenCorners() const;
    std::array<Vec2, 4> canvasCorners() const;
    /// Whether a screen point (pixels, y up) falls inside the rect, rotation and scale included.
    bool containsScreenPoint(Vec2 px) const;

    /// The nearest rect above this one (nullptr at a canvas root or outside any UI tree).
    UiRect* parentRect() const;
    /// The canvas whose tree holds this rect (the nearest one at or above it).
    Canvas* canvas() const;
    /// The canvas on this very object, if this rect is a canvas root.
    Canvas* ownCanvas() const;
    /// The one graphic (Image, RawImage or Text) on this object, if any.
    Graphic* graphic() const;

    // Drawing and layout companions register themselves here so the UI walk finds them without a lookup.
    void attachGraphic(Graphic* g);
    void attachCanvas(Canvas* c);
    void attachLayoutGroup(LayoutGroup* g);
    void attachSizeFitter(ContentSizeFitter* f);
    void attachAspectFitter(AspectRatioFitter* f);
    void attachScrollRect(ScrollRect* s);
    void attachEaseIn(EaseIn* e);
    LayoutGroup* layoutGroup() const;
    ContentSizeFitter* sizeFitter() const;
    AspectRatioFitter* aspectFitter() const;
    ScrollRect* scrollRect() const;
    EaseIn* easeIn() const;

    /// The parent's size and pivot as this rect is placed in them (the screen for a canvas root).
    struct ParentFrame {
        Vec2 size;
        Vec2 pivot;
    };
    ParentFrame parentFrame() const;
    /// Size and pivot position of this rect for a given parent frame.
    Vec2 sizeIn(const ParentFrame& p) const;
    Vec2 localPositionIn(const ParentFrame& p) const;
    /// Own space to parent space for a given parent frame.
    Affine2 localTransformIn(const ParentFrame& p) const;

    // What the UI walk computed for this frame (canvas space); read by drawing and hit testing.
    struct Cached {
        Affine2 toCanvas;
        Vec2 size;
        bool valid = false;
    };
    const Cached& cached() const { return cached_; }
    void setCached(const Affine2& toCanvas, Vec2 size) { cached_ = {toCanvas, size, true}; }

protected:
    void onCreated() override;

private:
    Ref<Graphic> graphic_;
    Ref<Canvas> ownCanvas_;
    Ref<LayoutGroup> layoutGroup_;
    Ref<ContentSizeFitter> sizeFitter_;
    Ref<AspectRatioFitter> aspectFitter_;
    Ref<ScrollRect> scrollRect_;
    Ref<EaseIn> easeIn_;
    Cached cached_;
};

/// The UiRect on an object, adding one when there is none (UI components call this when created).
UiRect* ensureUiRect(SceneObject& obj);

}  // namespace eng
