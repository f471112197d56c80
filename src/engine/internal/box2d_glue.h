// Box2D glue for the physics sources (src/engine/physics/*.cpp) only: no header includes it, and
// no layer above the engine can (src/engine/internal/ is the engine's own include root).
#pragma once

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/math.h"

namespace eng::physics_detail {

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

inline bool finite(float v) { return std::isfinite(v); }
inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// The shape a collider asks for, in body coordinates; `shape` points at one of them.
struct ShapeDef {
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2ChainShape chain;
    const b2Shape* shape = nullptr;
};

}  // namespace eng::physics_detail
