// Engine-free arithmetic of the drink: vessel layout, level surface, tilt smoothing and shake filter.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace drink_math {

/// How far the vessel reaches beyond the drink camera's view on every side, in world units.
inline constexpr float kVesselMargin = 0.6f;

/// The four corner marks of a freshly laid-out vessel and its measures.
struct VesselLayout {
    eng::Vec3 leftBottom, rightBottom, rightTop, leftTop;
    float width = 0.f;
    float height = 0.f;
    float maxSpace = 0.f;

    /// The corners in ring order: lower left, lower right, upper right, upper left.
    std::array<eng::Vec3, 4> ring() const { return {leftBottom, rightBottom, rightTop, leftTop}; }
};

/// Lays the vessel around a drink camera of orthographic size `orthoSize`, aspect `aspect` (width over
/// height) and world y `cameraY`; every corner gets the waterline's z `z`.
VesselLayout layoutVessel(float orthoSize, float aspect, float cameraY, float z);

/// How the drink's camera is fitted to the part of the screen the banner leaves (the game view),
/// so that the vessel laid out around its view, kVesselMargin beyond it on every side, is exactly
/// that part: its floor on the banner's top, its rim on the screen's top edge, its walls on the
/// screen's sides. The scale stays the main camera's.
struct ViewFit {
    /// The camera's viewport in fractions of the screen (lower-left corner, y up; width, height).
    float x = 0.f, y = 0.f, w = 1.f, h = 1.f;
    float orthographicSize = 5.f;
    /// The camera's height in the drink root's frame: the main camera's.
    float cameraY = 0.f;
};

/// The fit for a screen of `screen` pixels with a banner `bannerPx` tall along its bottom (0: none),
/// a main camera of orthographic size `mainOrtho` standing at height `mainY`.
ViewFit fitGameView(eng::Vec2 screen, float bannerPx, float mainOrtho, float mainY);

/// Ring indices P0..P3 for the corners' world positions given in ring order: lowest corner, its lower
/// neighbour, its higher neighbour, the opposite corner.
std::array<int, 4> cornerOrder(const std::array<eng::Vec3, 4>& ring);

/// The ring positions picked out in the order `cornerOrder` gives.
std::array<eng::Vec3, 4> orderedCorners(const std::array<eng::Vec3, 4>& ring);

/// World position of the level surface enclosing the area `space` inside the vessel whose corners are
/// `pointSeq` (P0..P3); `maxSpace` is the vessel's area.
eng::Vec3 surfacePosition(const std::array<eng::Vec3, 4>& pointSeq, float space, float maxSpace);

/// How far a surface at `waterlineY` stands above the rim corners at `rightTopY` and `leftTopY`, 0..1.
float bandwidth(float waterlineY, float rightTopY, float leftTopY);

/// The turn in degrees that brings the drink's down direction onto the measured gravity; only the
/// reading's x and y count.
float tiltTarget(eng::Vec3 reading);

/// Smoothing time of the drink's turning, in seconds.
inline constexpr float kTurnSmoothTime = 0.1f;

/// One step of the critically damped turn from `current` towards `target` (degrees, shorter way round)
/// over `dt` seconds; `velocity` (degrees per second) carries the spring's state between steps.
float smoothAngle(float current, float target, float& velocity, float dt);

/// Nominal interval between accelerometer readings, seconds.
inline constexpr float kAccelerometerUpdateInterval = 1.0f / 60.0f;
/// Nominal width of the shake filter, seconds.
inline constexpr float kLowPassKernelWidthInSeconds = 1.0f;
/// Departure from the filtered reading, in g, that counts as a shake.
inline constexpr float kShakeDetectionThreshold = 2.0f;

/// Weight of a new reading in the shake filter, applied once per frame.
inline constexpr float lowPassFilterFactor(float updateInterval = kAccelerometerUpdateInterval,
                                           float kernelWidth = kLowPassKernelWidthInSeconds) {
    return updateInterval / kernelWidth;
}

/// The threshold as compared with a squared length; squared once when the drink starts.
inline constexpr float squaredShakeThreshold(float threshold = kShakeDetectionThreshold) {
    return threshold * threshold;
}

/// Result of one frame of the shake filter.
struct ShakeSample {
    eng::Vec3 lowPassValue;
    eng::Vec3 deltaAcceleration;
    bool isShaked = false;
};

/// Feeds the reading `acceleration` into the filter state `lowPassValue` with weight `filterFactor`
/// (clamped to 0..1) and tests the departure against `squaredThreshold`.
ShakeSample shakeStep(eng::Vec3 acceleration, eng::Vec3 lowPassValue, float filterFactor,
                      float squaredThreshold);

}  // namespace drink_math
