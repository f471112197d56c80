// The UI system: routes the pointer to the topmost UI element under it, lays out the UI trees,
// runs the tweens and draws the canvases. The frame runs it right after Input and before any other
// system at the frame start, and first in late work, whatever order systems were added in.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/tween.h"

namespace eng {

class Button;
class Canvas;
class FocusScope;
class Graphic;
class Input;
class RenderSystem;
class ScrollRect;
class SceneObject;
class UiRect;
class UiPainter;
class WheelPager;

/// Each frame:
/// - onFrameBegin (after Input): lays the trees out, then routes the pointer — the first new touch, else the left mouse button. A press that lands
///   on a raycast-target graphic (the topmost one: canvases by sort order, then hierarchy order,
///   inside scroll clipping, rotation and scale counted) belongs to the UI for the whole gesture:
///   Input::capturePointer is called on it (the mouse is id -1), so it never becomes a swipe. The
///   nearest Button at or above the hit graphic gets pointer down/up and the click, the nearest
///   ScrollRect the drag. A press on nothing is left to the world. A click that closes what its
///   button is on (an ad, a dialog, a panel: the button's own tree is no longer active after it)
///   uses the touch up: a press within usedUpSeconds after it, within usedUpRadius() of where it
///   was let go, belongs to the UI and reaches nothing (a double tap on a close cross does not
///   land on what lay under it).
/// - onLateFrame: advances the tweens, then sizes (content fitters, bottom up) and places
///   (aspect fitters, scroll views, layout groups, top down) every canvas's tree.
///   Then the wheel scrolls the scroll view under the mouse (or turns the pages of a WheelPager
///   there), and the keys move the focus ring:
///   Tab / Shift+Tab through the focusable buttons in reading order, the arrow keys to the nearest
///   one that way (unless the arrows are left to the game, see setArrowKeysToGame), Return presses
///   the focused one with a tap on its centre, routed like any other. A pointer press hides the ring.
/// - drawing: the render system draws each canvas as one of its overlays (see Canvas); a subtree
///   with an EaseIn is drawn scaled about its centre and faded by it. Over every canvas, one more
///   overlay draws the focus ring and, after a scene load, a veil over the whole screen that fades
///   out in fadeSeconds (the scene fades in). Neither takes pointers: a tap during them works.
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
    void onSceneLoaded(Engine& engine, const std::string& name) override;

    /// The smallest glyph size any text is drawn at, in UI units (so it scales with the canvas as
    /// the texts do); 0: no floor. A text set smaller is drawn at this size.
    float minTextSize = 0.f;
    /// Pixels a pointer must travel before it drags a scroll view (and its button no longer clicks).
    float dragThreshold = 10.f;
    /// How long after a click that closed its overlay a press at the same spot is used up.
    float usedUpSeconds = 0.3f;
    /// How near the closing click's release a press must be to be used up: a tenth of the
    /// screen's shorter side (at least 24 px), about a fingertip's wobble.
    float usedUpRadius(const Engine& engine) const;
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

    // --- the mouse wheel and the keyboard focus
    /// UI units a scroll view moves per notch of the wheel.
    float wheelStep = 160.f;
    /// The finger id the taps of the Return key and of a WheelPager use.
    static constexpr int kFocusFinger = 2000;
    /// The button the focus ring is on (nullptr: no ring).
    Button* focusedButton() const { return focus_.get(); }
    /// Buttons the focus can go to now, in reading order (rows top to bottom, each left to
    /// right): pressable, laid out, and reached by a tap at their centre, or rows of a scroll view
    /// within reach that it clips away (they read as if at the view's nearest edge, so a list's
    /// rows stay together; moving the focus onto one scrolls it into view). The ones a dialog
    /// covers are left out.
    std::vector<Button*> focusableButtons(const Engine& engine);
    /// Puts the focus (and the ring) on a button, as a key that reached it would.
    void focusOn(Button& b) { setFocus(b); }
    /// A dialog opens: the focus goes to its default button; what had it is remembered.
    void enterFocusScope(FocusScope& scope);
    /// A dialog closes: the focus goes back to what had it when the dialog opened, when the
    /// focus is in the dialog or nowhere (and that button still exists).
    void leaveFocusScope(FocusScope& scope);
    /// Tab (+1) / Shift+Tab (-1): the next or previous focusable button, wrapping round.
    void focusNext(const Engine& engine, int step);
    /// An arrow key: the nearest focusable button whose centre lies that way (dir: a unit screen
    /// direction, y up); the first in reading order when nothing has the focus. Up or Down into a
    /// scrolling list from outside it lands on the list's near end as it shows: its top row shown
    /// for Down, its bottom one for Up.
    void focusToward(const Engine& engine, Vec2 dir);
    /// Return: a tap, through the engine's input, on the focused button's centre (next frame).
    /// False when nothing reachable has the focus.
    bool pressFocused(Engine& engine);
    /// While `toGame` returns true the arrow keys are left to the game (on the desktop they tilt
    /// the glass) and only Tab moves the focus; without one the arrows always move the focus. A
    /// scene sets it as it is built; it is dropped when the scene unloads.
    void setArrowKeysToGame(std::function<bool()> toGame) { arrowKeysToGame_ = std::move(toGame); }
    /// The focus ring's outer edge in screen pixels (origin bottom-left, y up), as of the last late
    /// work; false when nothing has the focus or a tap could not reach it then (no ring is drawn).
    bool focusRing(RectF& out) const;

    // --- scene fades and ease-ins (drawing only)
    float fadeSeconds = 0.3f;
    /// The veil's alpha now: 1 just after a scene loaded, 0 once the scene has faded in.
    float fadeAlpha() const;
    /// Ends every fade and ease-in now.
    void settleTransitions(Engine& engine);
    /// Ends them at this frame's late work, before anything is drawn (the app asks this for a
    /// frame it saves as a picture, so screenshots show the settled screen).
    void settleBeforeDraw() { settlePending_ = true; }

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
    // Where and when a click last closed its own overlay.
    struct UsedUp {
        bool on = false;
        Vec2 pos;
        double at = 0.0;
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
    WheelPager* handlerPager(const Graphic& hit) const;
    // The scroll view whose content holds the button (nullptr: none).
    ScrollRect* scrollHolding(const Button& b) const;
    // Clipped away by a scroll view that is itself within reach: focusing it scrolls it in.
    // viewOnScreen: the view's screen bounds.
    bool scrollsIntoReach(const Engine& engine, const Button& b, RectF& viewOnScreen);
    // Puts the focus on b, scrolling it into its view first.
    void setFocus(Button& b);
    // A tap on the button's centre, through Input, for the next frame; false when it is not reachable.
    bool tapCentre(const Engine& engine, Button& b);
    void ensureOverlays(Engine& engine);
    void handleWheel(const Engine& engine, const Input& input);
    void handleKeys(Engine& engine, const Input& input);
    void drawTop(RenderSystem& system);

    // The focus ring and the fade veil, over every canvas.
    struct TopOverlay : RenderOverlay {
        UiSystem* owner = nullptr;
        float overlayOrder() const override;
        void drawOverlay(RenderSystem& system) override { owner->drawTop(system); }
    };

    Tweener tweens_;
    Engine* engine_ = nullptr;
    TopOverlay top_;
    RenderSystem* topHost_ = nullptr;
    Ref<Button> focus_;
    bool focusShown_ = false;
    struct OpenScope {
        Ref<FocusScope> scope;
        Ref<Button> before;  // what had the focus when it opened
    };
    std::vector<OpenScope> scopes_;
    std::function<bool()> arrowKeysToGame_;
    float fadeLeft_ = 0.f;
    bool settlePending_ = false;
    Pointer pointer_;
    UsedUp usedUp_;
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
