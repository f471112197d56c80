// Layout groups: stack a rect's active children from the top (vertical) or the left (horizontal),
// with padding and spacing, in late work every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class UiRect;

/// Margins inside a rect, in UI units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    constexpr int horizontal() const { return left + right; }
    constexpr int vertical() const { return top + bottom; }
};

/// Where children sit when they do not fill the group.
enum class ChildAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// Places the active children (with a UiRect that does not ignore layout) of its rect one after
/// another, in sibling order. It sets each child's anchors to its rect's upper-left corner, its
/// size and its position; rotation and scale of children are not counted.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0.f;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;
    /// Vertical group: children get the inner width. Horizontal group: their preferred width.
    bool controlChildWidth = false;
    /// Horizontal group: children get the inner height. Vertical group: their preferred height.
    bool controlChildHeight = false;

    /// The size that holds every child with padding and spacing (children's current sizes).
    virtual Vec2 preferredSize() const = 0;
    /// Places the children now (the UI system calls this in late work).
    virtual void layoutChildren() = 0;

    UiRect* rect() const;

protected:
    void onCreated() override;
    /// Calls fn(child rect) for every child the group places, in order.
    template <class F>
    void forEachChild(F&& fn) const;
    /// The preferred size of a child: its own group's or text's when it has one, else its size.
    static Vec2 preferredSizeOf(UiRect& child);
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    Vec2 preferredSize() const override;
    void layoutChildren() override;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    Vec2 preferredSize() const override;
    void layoutChildren() override;
};

}  // namespace eng
