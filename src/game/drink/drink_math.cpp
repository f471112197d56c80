#include "game/drink/drink_math.h"

#include <algorithm>
#include <cmath>

namespace drink_math {

VesselLayout layoutVessel(float orthoSize, float aspect, float cameraY, float z) {
    VesselLayout v;
    v.leftBottom = {-kVesselMargin - orthoSize * aspect, cameraY - orthoSize - kVesselMargin, z};
    v.rightBottom = {-v.leftBottom.x, v.leftBottom.y, v.leftBottom.z};
    v.rightTop = {v.rightBottom.x, cameraY + orthoSize + kVesselMargin, v.rightBottom.z};
    v.leftTop = {-v.rightTop.x, v.rightTop.y, v.rightTop.z};
    v.width = eng::Vec3::distance(v.leftBottom, v.rightBottom);
    v.height = eng::Vec3::distance(v.leftBottom, v.leftTop);
    v.maxSpace = v.height * v.width;
    return v;
}

ViewFit fitGameView(eng::Vec2 screen, float bannerPx, float mainOrtho, float mainY) {
    ViewFit f;
    if (screen.x <= 0.f || screen.y <= 0.f || mainOrtho <= 0.f) {
        f.orthographicSize = mainOrtho > 0.f ? mainOrtho : 5.f;
        f.cameraY = mainY;
        return f;
    }
    const float ppu = screen.y / (2.f * mainOrtho);
    const float margin = kVesselMargin * ppu;
    // A banner taller than the screen leaves no room; the view keeps a sliver rather than none.
    const float banner = std::clamp(bannerPx, 0.f, screen.y * 0.5f);
    const float viewW = std::max(screen.x - 2.f * margin, 1.f);
    const float viewH = std::max(screen.y - banner - 2.f * margin, 1.f);
    f.x = (screen.x - viewW) * 0.5f / screen.x;
    f.y = (banner + margin) / screen.y;
    f.w = viewW / screen.x;
    f.h = viewH / screen.y;
    f.orthographicSize = viewH / (2.f * ppu);
    // The camera stands where the main one does: the vessel stays centred on the drink root's
    // origin, about which it turns, and the viewport alone moves the view up above the banner.
    f.cameraY = mainY;
    return f;
}

std::array<int, 4> cornerOrder(const std::array<eng::Vec3, 4>& ring) {
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (ring[i].y < ring[k].y) k = i;
    }
    const int left = (k + 3) % 4;
    const int right = (k + 1) % 4;
    if (ring[left].y < ring[right].y) return {k, left, right, (right + 1) % 4};
    // A level pair goes this way too: the right neighbour then counts as the lower one.
    return {k, right, left, (left + 3) % 4};
}

std::array<eng::Vec3, 4> orderedCorners(const std::array<eng::Vec3, 4>& ring) {
    const std::array<int, 4> o = cornerOrder(ring);
    return {ring[o[0]], ring[o[1]], ring[o[2]], ring[o[3]]};
}

eng::Vec3 surfacePosition(const std::array<eng::Vec3, 4>& pointSeq, float space, float maxSpace) {
    const eng::Vec3& p0 = pointSeq[0];
    const eng::Vec3& p1 = pointSeq[1];
    const eng::Vec3& p2 = pointSeq[2];
    const eng::Vec3& p3 = pointSeq[3];

    // Play keeps the fill between empty and a little over 0.8, but a fill outside the vessel's area
    // has no surface at all (the square roots below would turn it into NaN), so it is held to the
    // nearest real one: nothing, or brim-full.
    const float v = std::clamp(space, 0.f, std::max(maxSpace, 0.f));

    const eng::Vec3 mid = (p0 + p3) * 0.5f;
    const float h1 = std::fabs(p1.y - p0.y);
    const float h2 = std::fabs(p2.y - p0.y);
    const float d = h2 - h1;

    // h1 + d is the higher neighbour's height, which only a vessel collapsed to a line makes zero.
    const float heightToP2 = h1 + d;
    const float t = heightToP2 > 0.f ? eng::clamp01(h1 / heightToP2) : 0.f;
    const eng::Vec3 a = p0 + (p2 - p0) * t;
    const float w = std::fabs(p1.x - a.x);
    const float s = h1 * w * 0.5f;

    const float top = h1 + h1 + d;
    float level;
    if (v < s) {
        level = h1 * std::sqrt(v / s);
    } else if (v < d * w + s) {
        level = h1 + d * ((v - s) / (d * w));
    } else if (s > 0.f) {
        level = top - h1 * std::sqrt((maxSpace - v) / s);
    } else {
        // An exactly upright vessel filled to the brim has no top triangle to measure down from
        // (0/0): the surface is then simply at the rim.
        level = top;
    }
    // Only an area that disagrees with the corners (a maxSpace from another layout) can push the
    // surface out of the vessel; keep it between the lowest and the highest corner.
    level = std::clamp(level, 0.f, top);

    return {mid.x, p0.y + level, mid.z};
}

float bandwidth(float waterlineY, float rightTopY, float leftTopY) {
    if (waterlineY > rightTopY) {
        if (waterlineY > leftTopY) return 1.f;
        return (waterlineY - rightTopY) / (leftTopY - rightTopY);
    }
    if (waterlineY > leftTopY) return (waterlineY - leftTopY) / (rightTopY - leftTopY);
    return 0.f;
}

float tiltTarget(eng::Vec3 reading) {
    const eng::Vec2 g{reading.x, reading.y};
    const float len = g.length();
    // A reading with no x/y part (device lying flat) has no direction: it reads as a sideways pull.
    const eng::Vec2 n = len > 0.00001f ? g / len : eng::Vec2{0.f, 0.f};
    const eng::Vec2 down{0.f, -1.f};
    const float dot = std::clamp(down.x * n.x + down.y * n.y, -1.f, 1.f);
    const float angle = std::acos(dot) * 57.29578f;
    const float sign = n.x > 0.f ? -1.f : 1.f;
    return angle * sign;
}

float smoothAngle(float current, float target, float& velocity, float dt) {
    // Aim at the copy of the target that lies the shorter way round.
    const float diff = target - current;
    float delta = std::clamp(diff - std::floor(diff / 360.f) * 360.f, 0.f, 360.f);
    if (delta > 180.f) delta -= 360.f;
    const float goal = current + delta;

    const float smoothTime = std::max(0.0001f, kTurnSmoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - goal;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float next = goal + (change + temp) * e;

    // The approximation can step past the goal; land on it and stop instead of swinging back.
    if ((goal - current > 0.f) == (next > goal)) {
        next = goal;
        velocity = 0.f;
    }
    return next;
}

ShakeSample shakeStep(eng::Vec3 acceleration, eng::Vec3 lowPassValue, float filterFactor,
                      float squaredThreshold) {
    ShakeSample out;
    out.lowPassValue = lowPassValue + (acceleration - lowPassValue) * eng::clamp01(filterFactor);
    out.deltaAcceleration = acceleration - out.lowPassValue;
    out.isShaked = out.deltaAcceleration.sqrMagnitude() >= squaredThreshold;
    return out;
}

}  // namespace drink_math
