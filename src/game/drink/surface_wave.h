// Waves on the drink's surface: a few damped standing waves along the surface line, on top of the
// level surface. Every mode has zero mean over the surface and is zero where the surface meets the
// walls, so the liquid under the waving line is exactly the liquid under the level one: the fill,
// the pour and the level stay what the level surface makes them. The wave is turned down as a
// whole (never cut) wherever it would reach the rim or the floor, it dies away with the device
// still, and a drink that never moved has no wave at all (every height exactly 0).
//
// It lives on the drink's `waterline` (its frame level in the world, x along the surface); the
// drink drives it in its fixed step, the liquid view draws it.
#pragma once

#include <array>

#include "engine/core/math.h"
#include "engine/physics/fluid_volume.h"

class SurfaceWave : public eng::SurfaceRelief {
public:
    static constexpr int kModes = 4;
    /// Columns the wave is checked at against the vessel (and drawn with).
    static constexpr int kColumns = 48;
    /// Per second: the amplitude's e-folding rate (a wave loses 95% of its height in 1.5 s).
    static constexpr float kDamping = 2.f;
    /// The highest the wave may stand, world units, wherever the vessel leaves room for more.
    static constexpr float kMaxHeight = 0.6f;
    /// Share of the room to the rim or the floor the wave may use.
    static constexpr float kRoomShare = 0.9f;
    /// World units: a wave whose modes together could swing less than this is gone (a world unit
    /// is about 256 pixels on a 1440 x 2560 screen).
    static constexpr float kGone = 1e-3f;
    /// World units a second: slower than this a thing bobs through the surface without a splash
    /// (no wave, no splash of drops, no fizz where it goes in).
    static constexpr float kSplashSpeed = 1.5f;

    /// One fixed step: the surface at world height `levelY` in the vessel `ring` (world corners in
    /// ring order), the vessel turning at `turnVelocity` degrees a second. The wave lies along the
    /// stretch of the line inside the vessel, in the waterline's frame (origin at `levelX`).
    void step(const std::array<eng::Vec3, 4>& ring, float levelX, float levelY, float turnVelocity, float dt);
    /// A shake: the departure of the device's reading from its filtered one, in g.
    void shake(eng::Vec3 departure);
    /// Something hits the surface at waterline x `x` going down at `speed` world units a second
    /// (a thing bobbing slower than a splash makes no wave).
    void hit(float x, float speed);
    /// No wave at all.
    void reset();

    /// Height of the wave over the level surface at waterline x (0 outside the surface).
    float height(float x) const;
    /// Waterline x of column j of 0..kColumns, from the left end to exactly the right one.
    float column(int j) const {
        return j >= kColumns ? right_ : left_ + (right_ - left_) * static_cast<float>(j) / kColumns;
    }
    /// The surface's ends in waterline x; equal when there is no surface.
    float left() const { return left_; }
    float right() const { return right_; }
    /// Every height exactly 0: the level surface as it is drawn without waves.
    bool still() const;
    /// For the drink's buoyancy: the height at world x, and whether there is none anywhere.
    float reliefAt(float worldX) const override { return height(worldX - levelX_); }
    bool level() const override { return still(); }
    /// The highest |height| over the surface's columns.
    float amplitude() const;
    /// Kinetic and potential energy of the modes (world units squared per second squared).
    float energy() const;
    /// The share of the surface below and above the level line integrated over it, world units
    /// squared: 0 up to rounding.
    float meanArea() const;

private:
    float shape(int mode, float u) const;
    void kickMode(int mode, float velocity);
    void fitInVessel(const std::array<eng::Vec3, 4>& ring, float levelY);

    std::array<float, kModes> a_{};  // amplitudes, world units
    std::array<float, kModes> v_{};  // their rates
    float left_ = 0.f, right_ = 0.f;
    float levelX_ = 0.f;
    float lastTurnVelocity_ = 0.f;
    bool hasTurn_ = false;
};
