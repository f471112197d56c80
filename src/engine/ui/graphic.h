// The base of UI elements that draw into their rectangle (images, raw images, texts).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/ui_geometry.h"

namespace eng {

class UiRect;
class UiPainter;

/// Where and how big one graphic is drawn this frame.
struct UiDrawItem {
    Affine2 toScreen;   // the rect's own space to screen pixels (origin bottom-left, y up)
    RectF rect;         // the rect in its own space (origin at the pivot), UI units
    float canvasScale;  // pixels per UI unit of the canvas
};

/// Something drawn in a UiRect: a colour, a tint set by a button, and whether it takes pointers.
/// One graphic per scene object.
class Graphic : public Component {
public:
    Color color = Color::white();
    /// Takes pointers (and so hides what lies below it from them). Transparent parts count too.
    bool raycastTarget = true;

    /// The rect on this object (added with the graphic when missing).
    UiRect* rect() const;
    /// Multiplied into color when drawing; buttons set it (pressed, dimmed).
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    /// color × tint, as drawn.
    Color drawnColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }

    /// Draws the graphic (UI system only).
    virtual void draw(UiPainter& painter, const UiDrawItem& item) = 0;

protected:
    void onCreated() override;

private:
    Color tint_ = Color::white();
    mutable Ref<UiRect> rect_;
};

}  // namespace eng
