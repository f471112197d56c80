// The root of a UI tree: scales the reference resolution to the screen and orders the trees.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_system.h"

namespace eng {

class Engine;
class SceneObject;
class UiRect;

/// Sort orders of the standard layers; a larger order draws later and takes pointers first.
namespace CanvasLayer {
inline constexpr int Background = -100;  // the painted backdrop
inline constexpr int Hud = 0;            // screens, HUD, shop panels
inline constexpr int Modal = 100;        // the offer dialog and other modal panels
inline constexpr int Ads = 300;          // the banner and full-screen ads
inline constexpr int Toast = 400;        // toasts stay readable over everything
}  // namespace CanvasLayer

/// Pixels of the screen's edges that a notch, a camera cut-out or the system's bars may cover.
struct ScreenInsets {
    float top = 0.f, right = 0.f, bottom = 0.f, left = 0.f;
    bool operator==(const ScreenInsets&) const = default;
};

/// How the reference resolution is fitted to the screen.
enum class CanvasScaleMode {
    /// scale = min(w / refW, h / refH): the whole reference area is always on screen and the spare
    /// room goes to the longer axis (the default: a portrait layout never loses its edges).
    Expand,
    /// scale = max(w / refW, h / refH): the reference area covers the screen, edges may fall off.
    Shrink,
    /// scale = 2^lerp(log2(w / refW), log2(h / refH), match): 0 keeps the width, 1 the height.
    MatchWidthOrHeight,
    /// scale = constantScale, whatever the screen.
    ConstantPixelSize,
};

/// A UI tree's root. Its rect always covers the screen; its children are laid out in reference
/// units (1080×1920 unless set), scaled to pixels by scaleFactor(). Trees draw in sort order, and
/// inside a tree in hierarchy order (a later sibling on top). A canvas with a negative sort order
/// draws beneath the world's cameras (a painted backdrop), the others over them. The canvas
/// object's own position, rotation and scale are not used. A canvas nested in another canvas's
/// tree is a root of its own. Drawing goes through the render system, as one of its overlays.
class Canvas : public Component, public RenderOverlay {
public:
    int sortOrder = CanvasLayer::Hud;
    Vec2 referenceResolution{1080.f, 1920.f};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    /// Used by MatchWidthOrHeight: 0 matches the width, 1 the height, between blends logarithmically.
    float matchWidthOrHeight = 0.f;
    /// Used by ConstantPixelSize.
    float constantScale = 1.f;
    /// The root rect covers only the safe area (the screen less its insets) instead of the whole
    /// screen, so what anchors to its edges stays clear of a notch; the scale stays the screen's.
    bool keepToSafeArea = false;

    /// Creates a scene object with a UiRect and a Canvas (a scene root when parent is nullptr).
    static Canvas* create(Engine& engine, std::string name, int sortOrder = CanvasLayer::Hud,
                          SceneObject* parent = nullptr);

    /// Pixels per reference unit for a screen size, under a rule.
    static float scaleFor(Vec2 screenPx, Vec2 reference, CanvasScaleMode mode, float match, float constant = 1.f);
    /// Pixels per reference unit on the current screen.
    float scaleFactor() const;
    /// The canvas's size in reference units (the screen, or its safe area, divided by the scale).
    Vec2 size() const;
    /// Where the root rect's lower-left corner lies, in reference units from the screen's.
    Vec2 origin() const;

    /// The engine's screen insets, in screen pixels (none unless set: a desktop window has none).
    static ScreenInsets safeInsets(const Engine& engine);
    static void setSafeInsets(Engine& engine, ScreenInsets insets);
    /// The rect of the canvas root.
    UiRect* rect() const;

    /// The screen in pixels: the engine's display's drawable size, else its Input's screen size,
    /// else 1080×1920.
    static Vec2 screenSize(const Engine& engine);
    /// Every enabled canvas of an engine, in sort order (ties: the earlier enabled first).
    static void sortedCanvases(const Engine& engine, std::vector<Canvas*>& out);

    /// Beneath the cameras for a negative sort order, over them otherwise, ordered by sortOrder.
    float overlayOrder() const override;
    /// Draws the tree (the render system calls this in its frame).
    void drawOverlay(RenderSystem& system) override;
    /// Makes sure the engine's render system draws this canvas (the UI system calls this).
    void registerOverlay();

protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    RenderSystem* overlayHost_ = nullptr;
};

}  // namespace eng
