#include "engine/input/virtual_accelerometer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace eng {
namespace {
constexpr float kKeyTurnSpeed = 120.f;     // degrees per second while an arrow key is held
constexpr float kDragDegreesPerPixel = 0.35f;
constexpr float kFollowRate = 10.f;        // how fast the device eases to the asked-for tilt (1/s)
constexpr float kShakeJoltG = 3.f;
}  // namespace

VirtualAccelerometer::VirtualAccelerometer() = default;

VirtualAccelerometer::~VirtualAccelerometer() {
    if (controller_) SDL_GameControllerClose(controller_);
}

void VirtualAccelerometer::pollController() {
    // Probing for controllers costs a little, so look once a second rather than every frame.
    if (clock_ < nextProbe_) return;
    nextProbe_ = clock_ + 1.0;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        logLine("accelerometer: controller detached, back to the keyboard");
    }
    if (controller_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
            SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0) {
            controller_ = c;
            logLine(std::string("accelerometer: using the motion sensor of ") + SDL_GameControllerName(c));
            return;
        }
        SDL_GameControllerClose(c);
    }
}

Vec3 VirtualAccelerometer::update(const Input& input, float dt) {
    clock_ += dt;
    pollController();
    Vec3 reading;
    if (controller_) {
        if (SDL_GameControllerGetSensorData(controller_, SDL_SENSOR_ACCEL, controllerAccel_, 3) == 0) {
            // Controllers report m/s²; the game reads units of standard gravity.
            reading = {controllerAccel_[0] / SDL_STANDARD_GRAVITY, controllerAccel_[1] / SDL_STANDARD_GRAVITY,
                       controllerAccel_[2] / SDL_STANDARD_GRAVITY};
        }
    } else {
        // While a menu or panel has the arrows, they move its focus instead.
        const bool arrows = !input.arrowKeysTaken();
        const bool keysHeld =
            arrows && (input.getKey(Key::Left) || input.getKey(Key::Right) || input.getKey(Key::Down));
        const bool dragStarts = input.getMouseButtonDown(1);
        const bool held = keysHeld || dragging_ || dragStarts;
        // A new hold goes on from where the glass is, also halfway back.
        if (held && !held_) target_ = tilt_;
        if (dragStarts) {
            dragging_ = true;
            dragStartX_ = input.mousePosition().x;
            dragStartTarget_ = target_;
        }
        if (arrows) {
            if (input.getKey(Key::Left)) target_ += kKeyTurnSpeed * dt;
            if (input.getKey(Key::Right)) target_ -= kKeyTurnSpeed * dt;
            if (input.getKey(Key::Down)) target_ = 180.f;
            if (input.getKeyDown(Key::Up)) target_ = 0.f;
        }
        if (dragging_) {
            target_ = dragStartTarget_ - (input.mousePosition().x - dragStartX_) * kDragDegreesPerPixel;
            if (!input.getMouseButton(1)) dragging_ = false;
        }
        target_ = std::clamp(target_, -200.f, 200.f);
        if (held) {
            springT_ = -1.f;
            const float k = 1.f - std::exp(-kFollowRate * dt);
            tilt_ += (target_ - tilt_) * k;
        } else {
            // Let go: back upright along a smooth step, in kSpringBackSeconds.
            if (springT_ < 0.f) {
                springFrom_ = tilt_;
                springT_ = 0.f;
            }
            springT_ += dt;
            const float u = std::min(1.f, springT_ / kSpringBackSeconds);
            tilt_ = springFrom_ * (1.f - u * u * (3.f - 2.f * u));
            target_ = tilt_;
        }
        held_ = held;
        // Gravity, straight down in the world, seen from a device turned by tilt_.
        const Vec2 g = rotateDeg({0.f, -1.f}, -tilt_);
        reading = {g.x, g.y, 0.f};
    }
    if (input.getKeyDown(Key::Space)) reading.z += kShakeJoltG;
    return reading;
}

}  // namespace eng
