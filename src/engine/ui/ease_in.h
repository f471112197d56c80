// A UI subtree that eases in whenever it is shown: drawn a little smaller and see-through at
// first, growing to its size and full colour in a fraction of a second.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/tween.h"

namespace eng {

/// Put it on a button or a dialog's panel. Each time the object is enabled it starts one tween
/// (through the UI system's Tweener) that carries the subtree from `fromScale`/`fromAlpha` to 1,
/// out-quad, after `delay` seconds. It changes drawing only: layout, hit testing and taps see the
/// subtree where it stands at full size from the first frame, so a button can be pressed while
/// it eases in.
class EaseIn : public Component {
public:
    float seconds = 0.25f;
    float delay = 0.f;
    float fromScale = 0.9f;
    float fromAlpha = 0.f;

    /// The scale about the rect's centre and the alpha factor to draw the subtree with now.
    float scale() const;
    float alpha() const;
    /// Still easing (or waiting for its delay). A tween stopped from outside leaves it settled.
    bool running() const { return progress_ < 1.f && tween_.running(); }
    /// Jumps to the end (a screenshot shows the settled screen).
    void settle();

protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    float eased() const;
    float progress_ = 1.f;  // 0..1 over delay + seconds
    TweenHandle tween_;
};

}  // namespace eng
