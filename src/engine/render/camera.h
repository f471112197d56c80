// An orthographic camera: what part of the world it shows, which layers, and in what order.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
namespace render_detail {
struct Registry;
}

/// World to screen for one camera: screen pixels have their origin at the bottom-left, y up.
struct ViewTransform {
    Vec2 cameraPosition{};
    float cosRot = 1.f, sinRot = 0.f;  // of the camera's world rotation
    Vec2 pixelsPerUnit{1.f, 1.f};
    /// The size in pixels of the part of the screen the camera draws to (its viewport).
    Vec2 screenSize{};
    /// The viewport's lower-left corner in screen pixels.
    Vec2 screenOrigin{};
    /// The whole screen's size in pixels (the viewport's, unless the camera has one of its own).
    Vec2 wholeScreen{};

    Vec2 worldToScreen(Vec2 world) const {
        const Vec2 d = world - cameraPosition;
        // The camera turned by +θ shows the world turned by −θ.
        const Vec2 r{d.x * cosRot + d.y * sinRot, -d.x * sinRot + d.y * cosRot};
        return {screenOrigin.x + screenSize.x * 0.5f + r.x * pixelsPerUnit.x,
                screenOrigin.y + screenSize.y * 0.5f + r.y * pixelsPerUnit.y};
    }
    Vec2 screenToWorld(Vec2 screen) const {
        const Vec2 r{(screen.x - screenOrigin.x - screenSize.x * 0.5f) / pixelsPerUnit.x,
                     (screen.y - screenOrigin.y - screenSize.y * 0.5f) / pixelsPerUnit.y};
        return cameraPosition + Vec2{r.x * cosRot - r.y * sinRot, r.x * sinRot + r.y * cosRot};
    }
};

/// An orthographic camera drawing the whole screen, or the part of it its viewport names. Its
/// position and rotation come from its scene object; cameras draw in ascending depth, each over
/// the ones before. The view is centred on the viewport; what lies outside the viewport is drawn
/// all the same (nothing is clipped), at the same scale.
class Camera : public Component {
public:
    enum class ClearMode {
        SolidColor,  // fills the screen with backgroundColor before drawing
        Nothing,     // draws over what the cameras before it drew
    };

    Camera();
    ~Camera() override;

    /// Half the height of the view in world units.
    float orthographicSize = 5.f;
    /// Draw order among cameras: lower first.
    float depth = 0.f;
    /// Bit i set: objects on layer i are drawn.
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    ClearMode clearMode = ClearMode::SolidColor;
    Color backgroundColor = Color::rgba8(49, 77, 121);
    /// Counts as the main camera even when its object is not named "Main Camera".
    bool isMain = false;
    /// The part of the screen the view is fitted to, in fractions of the screen: the lower-left
    /// corner from the screen's lower-left (y up), then the width and height. The whole screen
    /// unless set.
    struct Viewport {
        float x = 0.f, y = 0.f, w = 1.f, h = 1.f;
        bool operator==(const Viewport&) const = default;
    };
    Viewport viewport{};

    /// Width over height of the viewport.
    float aspect() const;
    /// The screen size in pixels it draws to (the current display's, unless overridden).
    Vec2 screenSize() const;
    /// The viewport's size in pixels.
    Vec2 viewportSize() const;
    /// Tests without a display (or with another shape) set the screen size the camera assumes.
    void setScreenSizeOverride(std::optional<Vec2> pixels) { screenOverride_ = pixels; }
    /// Forces the aspect ratio; the view then stretches to fill the screen.
    void setAspectOverride(std::optional<float> aspect) { aspectOverride_ = aspect; }

    /// Whether objects on this layer are drawn by this camera.
    bool seesLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0; }

    /// The current projection (from the object's world position and rotation).
    ViewTransform view() const;
    /// World point to screen pixels (origin bottom-left, y up).
    Vec2 worldToScreenPoint(Vec3 world) const;
    /// Screen pixels (origin bottom-left, y up) to the world point at depth worldZ.
    Vec3 screenToWorldPoint(Vec2 screen, float worldZ = 0.f) const;

    /// The first active, enabled camera (in creation order) of an engine whose object is named
    /// "Main Camera" or that has isMain set; nullptr if there is none.
    static Camera* main(Engine& engine);

    std::uint64_t creationSequence() const { return sequence_; }

protected:
    void onEnabled() final;
    void onDisabled() final;

private:
    std::optional<Vec2> screenOverride_;
    std::optional<float> aspectOverride_;
    std::uint64_t sequence_;
    render_detail::Registry* registry_ = nullptr;  // the engine's, once enabled
    bool registered_ = false;
};

}  // namespace eng
