/*
 * Stacks a rect's children in a column or a row and measures the room they want. Measuring and
 * placing walk the same children through forEachChild(). Measuring can recurse into nested groups
 * by way of preferredSizeOf(), while layoutChildren() places direct children only.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace eng {
namespace {

// 0, 0.5 or 1: where along each axis an alignment puts spare room's share before the children.
float alignX(ChildAlignment a) {
    // The alignment's value is read as a cell of a 3×3 grid, row by row: 5 is row 1, column 2, so
    // alignX() gives 1 and alignYFromTop() gives 0.5.
    const int col = static_cast<int>(a) % 3;
    return static_cast<float>(col) * 0.5f;
}
float alignYFromTop(ChildAlignment a) {
    const int row = static_cast<int>(a) / 3;
    return static_cast<float>(row) * 0.5f;
}

// Puts a child's upper-left corner at (x, yDown) from the parent's upper-left corner.
void place(UiRect& c, float x, float yDown, Vec2 size) {
    // With both anchors on one point, sizeDelta is the size itself. The offset runs to the pivot
    // and y points up, hence the minus: a 100×40 child with a centred pivot at (10, 20) gets (60,
    // -40).
    c.anchorMin = {0.f, 1.f};
    c.anchorMax = {0.f, 1.f};
    c.sizeDelta = size;
    c.anchoredPosition = {x + c.pivot.x * size.x, -(yDown + (1.f - c.pivot.y) * size.y)};
}

}  // namespace

UiRect* LayoutGroup::rect() const { return object().getComponent<UiRect>(); }

void LayoutGroup::onCreated() { ensureUiRect(object())->attachLayoutGroup(this); }

// Children that are inactive, being destroyed, without a UiRect or marked ignoreLayout are passed
// over, so they take neither room nor spacing.
template <class F>
void LayoutGroup::forEachChild(F&& fn) const {
    const SceneObject& o = object();
    for (size_t i = 0; i < o.childCount(); ++i) {
        SceneObject* ch = o.child(i);
        if (!ch->activeSelf() || ch->isDestroying()) continue;
        UiRect* r = ch->getComponent<UiRect>();
        if (!r || r->ignoreLayout) continue;
        fn(*r);
    }
}

Vec2 LayoutGroup::preferredSizeOf(UiRect& child) {
    if (LayoutGroup* g = child.layoutGroup(); g && g->isActiveAndEnabled()) return g->preferredSize();
    if (auto* t = dynamic_cast<Text*>(child.graphic()); t && t->isActiveAndEnabled()) {
        const Vec2 p = t->preferredSize();
        // A text keeps its present width, and only its height is taken from the measurement.
        return {child.width(), p.y};
    }
    return child.size();
}

Vec2 VerticalLayoutGroup::preferredSize() const {
    float h = 0.f, w = 0.f;
    int n = 0;
    forEachChild([&](UiRect& c) {
        const Vec2 s = controlChildHeight ? Vec2{c.width(), preferredSizeOf(c).y} : c.size();
        h += s.y;
        w = std::max(w, s.x);
        ++n;
    });
    // Gaps lie between children only: heights 40 and 60 with spacing 10 and vertical padding 20
    // make 130. An empty group wants just its padding.
    if (n > 1) h += spacing * static_cast<float>(n - 1);
    return {w + static_cast<float>(padding.horizontal()), h + static_cast<float>(padding.vertical())};
}

void VerticalLayoutGroup::layoutChildren() {
    UiRect* r = rect();
    if (!r) return;
    const Vec2 size = r->size();
    const float innerW = size.x - static_cast<float>(padding.horizontal());
    const float innerH = size.y - static_cast<float>(padding.vertical());
    const float total = preferredSize().y - static_cast<float>(padding.vertical());
    // Spare height shifts the whole column: 200 inside and 110 wanted, aligned to the middle,
    // start it 45 lower. When the children do not fit, the maximum holds the start at the top
    // padding and they run past the bottom.
    float y = static_cast<float>(padding.top) + std::max(0.f, innerH - total) * alignYFromTop(childAlignment);
    forEachChild([&](UiRect& c) {
        Vec2 s = c.size();
        if (controlChildWidth) s.x = innerW;
        if (controlChildHeight) s.y = preferredSizeOf(c).y;
        // Not held at zero, so a centred child wider than the inner width sticks out equally on
        // both sides.
        const float x = static_cast<float>(padding.left) + (innerW - s.x) * alignX(childAlignment);
        place(c, x, y, s);
        y += s.y + spacing;
    });
}

Vec2 HorizontalLayoutGroup::preferredSize() const {
    float w = 0.f, h = 0.f;
    int n = 0;
    forEachChild([&](UiRect& c) {
        const Vec2 s = controlChildWidth ? Vec2{preferredSizeOf(c).x, c.height()} : c.size();
        w += s.x;
        h = std::max(h, s.y);
        ++n;
    });
    if (n > 1) w += spacing * static_cast<float>(n - 1);
    return {w + static_cast<float>(padding.horizontal()), h + static_cast<float>(padding.vertical())};
}

// The vertical pass with its axes swapped: the alignment's column shifts the whole row of
// children, and its row places each child across the height.
void HorizontalLayoutGroup::layoutChildren() {
    UiRect* r = rect();
    if (!r) return;
    const Vec2 size = r->size();
    const float innerW = size.x - static_cast<float>(padding.horizontal());
    const float innerH = size.y - static_cast<float>(padding.vertical());
    const float total = preferredSize().x - static_cast<float>(padding.horizontal());
    float x = static_cast<float>(padding.left) + std::max(0.f, innerW - total) * alignX(childAlignment);
    forEachChild([&](UiRect& c) {
        Vec2 s = c.size();
        if (controlChildHeight) s.y = innerH;
        // A text or a plain child answers with its current width, so this changes only children
        // that have an active layout group.
        if (controlChildWidth) s.x = preferredSizeOf(c).x;
        const float y = static_cast<float>(padding.top) + (innerH - s.y) * alignYFromTop(childAlignment);
        place(c, x, y, s);
        x += s.x + spacing;
    });
}

}  // namespace eng
