// A scroll view: a viewport that clips a larger content rect, dragged by the pointer, kept
// inside the viewport, gliding on after a release.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class UiRect;

/// Drags `content` inside `viewport` (its own rect when none is set), which clips what lies
/// below it in drawing and pointer routing (only the viewport's upright screen bounds are used:
/// a turned viewport clips to its bounding box). Content is clamped: along a scrolling axis it
/// never leaves a gap at the viewport's edges, and content smaller than the viewport sits at its
/// top (vertical) or left (horizontal). A pointer that goes down anywhere in the view and moves
/// past the drag threshold scrolls it, and a button it went down on does not click.
class ScrollRect : public Component {
public:
    Ref<UiRect> content;
    Ref<UiRect> viewport;
    bool horizontal = false;
    bool vertical = true;
    /// Keeps moving after a release, slowing down by decelerationRate per second.
    bool inertia = true;
    float decelerationRate = 0.135f;

    /// The viewport in use (the set one, else this object's rect).
    UiRect* viewportRect() const;
    /// 0: the content's bottom at the viewport's bottom; 1: its top at the viewport's top.
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);
    /// 0: the content's left edge at the viewport's left; 1: its right edge at the viewport's right.
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float v);
    /// The glide speed after a release, UI units per second in the viewport's space.
    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // --- the UI system's side
    void beginDrag();
    /// Moves the content by a pointer movement in screen pixels (y up) over a frame of dt seconds.
    void dragBy(Vec2 screenDelta, float dt);
    void endDrag();
    /// Late work: glides, then clamps the content into the viewport.
    void lateUpdate(float dt);
    /// Moves the content by a distance in the viewport's space (UI units), then clamps it.
    void scrollBy(Vec2 viewportDelta);
    /// Scrolls the least that brings `item` (a rect inside the content) wholly into the viewport,
    /// or its top-left part when it is larger (the keyboard focus moving onto a clipped row).
    void scrollIntoView(const UiRect& item);

protected:
    void onCreated() override;
    void onDisabled() override;

private:
    struct Bounds {
        float xMin, yMin, xMax, yMax;  // in the viewport's own space
    };
    bool bounds(Bounds& view, Bounds& content) const;
    // Moves the content by a distance in the viewport's space without clamping.
    void move(Vec2 viewportDelta);
    // Brings the content inside; returns which axes had to be corrected.
    Vec2 clamp();

    Vec2 velocity_{};
    bool dragging_ = false;
};

}  // namespace eng
