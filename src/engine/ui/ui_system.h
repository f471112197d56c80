// The UI system: routes the pointer to the topmost UI element under it, lays out the UI trees,
// runs the tweens and draws the canvases. The frame runs it right after Input and before any other
// system at the frame start, and first in late work, whatever order systems were added in.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/tween.h"

namespace eng {

class Button;
class Canvas;
class Graphic;
class Input;
class RenderSystem;
class ScrollRect;
class SceneObject;
class UiRect;
class UiPainter;

/// Each frame:
/// - onFrameBegin (after Input): lays the trees out, then routes the pointer — the first new touch, else the left mouse button. A press that lands
///   on a raycast-target graphic (the topmost one: canvases by sort order, then hierarchy order,
///   inside scroll clipping, rotation and scale counted) belongs to the UI for the whole gesture:
///   Input::capturePointer is called on it (the mouse is id -1), so it never becomes a swipe. The
///   nearest Button at or above the hit graphic gets pointer down/up and the click, the nearest
///   ScrollRect the drag. A press on nothing is left to the world.
/// - onLateFrame: advances the tweens, then sizes (content fitters, bottom up) and places
///   (aspect fitters, scroll views, layout groups, top down) every canvas's tree.
/// - drawing: the render system draws each canvas as one of its overlays (see Canvas).
class UiSystem : public EngineSystem {
public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void onAdded(Engine& engine) override;
    void onFrameBegin(Engine& engine) override;
    void onLateFrame(Engine& engine, float dt) override;
    void onDraw(Engine& engine) override;
    void onSceneUnloading(Engine& engine) override;

    /// Pixels a pointer must travel before it drags a scroll view (and its button no longer clicks).
    float dragThreshold = 10.f;
    /// The first finger id that taps by name use.
    static constexpr int kNamedTapFinger = 1000;

    // --- tapping by name (scenarios, tests): a finger on the button's centre, through Input
    /// The active button whose path ends with `name` (an interactable one first, then in creation order).
    Button* findButton(const Engine& engine, std::string_view name) const;
    enum class TapResult { Tapped, NoButton, NotReachable };
    /// Press: puts a finger down, through the engine's input, at the centre of the named button
    /// (as laid out now) when a pointer there would reach that button; whatever is on top takes it
    /// at the next frame start, like any touch. NotReachable when something covers the centre or a
    /// scroll view clips it away. Release: lifts the finger of that name's press where it went down
    /// (NoButton when there was none).
    TapResult tap(Engine& engine, const std::string& name, bool press);
    /// tap() == Tapped.
    bool tapButton(Engine& engine, const std::string& name, bool press) {
        return tap(engine, name, press) == TapResult::Tapped;
    }
    /// The centre of a button's rect in screen pixels (origin bottom-left, y up) as last laid
    /// out; false when it has not been laid out.
    bool screenCentre(const Button& button, Vec2& out) const;

    // --- what the trace shows
    struct ButtonInfo {
        std::string path;
        Button* button;
    };
    /// Every active, interactable button, in creation order.
    std::vector<ButtonInfo> activeButtons(const Engine& engine) const;
    struct TextInfo {
        std::string path;
        std::string text;
    };
    /// Every active text, in creation order.
    std::vector<TextInfo> activeTexts(const Engine& engine) const;

    // --- queries and on-demand work (tests, tools)
    /// The topmost raycast-target graphic under a screen point (pixels, origin bottom-left, y up)
    /// as of the last layout; nullptr when the point is over no UI.
    Graphic* raycast(const Engine& engine, Vec2 screenPx);
    /// The button a press at a screen point would go to (nullptr: none).
    Button* buttonAt(const Engine& engine, Vec2 screenPx);
    /// Lays every tree out now (late work does it each frame; dt drives the scroll views' glide).
    void layout(Engine& engine, float dt = 0.f);
    /// Draws one canvas through the render system (its overlay call).
    void drawCanvas(Canvas& canvas, RenderSystem& system);

    /// Whether a pointer gesture currently belongs to the UI, and which.
    bool pointerTaken() const { return pointer_.active; }
    int pointerId() const { return pointer_.id; }
    /// The button the UI's pointer went down on (empty when none or gone).
    Button* pressedButton() const { return pointer_.button.get(); }
    /// Quads the canvases drew since the current (or last) frame began.
    int quadsThisFrame() const { return quadsThisFrame_; }
    /// Layout passes run so far. A frame runs one (in late work), and a second at its start only
    /// when the object tree or the screen changed since the last one.
    long layoutPasses() const { return layoutPasses_; }

    Tweener& tweens() { return tweens_; }

private:
    struct Pointer {
        bool active = false;
        int id = 0;
        Vec2 start, last;
        Ref<Button> button;
        bool buttonDown = false;  // the button took the pointer down
        bool clickEligible = false;
        Ref<ScrollRect> scroll;
        bool dragging = false;
    };
    struct NamedTap {
        std::string name;
        int finger;
        Vec2 windowPx;
    };

    void routePointer(Engine& engine, Input& input);
    void press(const Engine& engine, Input& input, int id, Vec2 pos);
    void move(const Engine& engine, Vec2 pos, float dt);
    void release(const Engine& engine, Vec2 pos);
    Button* handlerButton(const Graphic& hit) const;
    ScrollRect* handlerScroll(const Graphic& hit) const;
    void ensureOverlays(const Engine& engine);

    Tweener tweens_;
    Pointer pointer_;
    std::vector<NamedTap> namedTaps_;  // fingers that taps by name hold down
    std::vector<Canvas*> canvases_;  // scratch, reused every frame
    std::array<int, 16> knownTouches_{};
    int knownTouchCount_ = 0;
    int quadsThisFrame_ = 0;
    long layoutPasses_ = 0;
    uint64_t laidOutAt_ = 0;  // the engine's structure version the last layout saw
    Vec2 laidOutScreen_{};    // and the screen size
    bool warnedNoRenderSystem_ = false;
};

}  // namespace eng
