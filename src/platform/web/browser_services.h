// The browser's forms of the phone services (the web build only): the accelerometer from the
// page's devicemotion events, the settings folder kept in IndexedDB.
#pragma once

#include "engine/core/engine.h"
#include "engine/input/accelerometer_source.h"
#include "engine/input/virtual_accelerometer.h"

namespace eng {
class Input;
}

namespace plat::web {

// devicemotion's accelerationIncludingGravity turned into the game's reading (g, upright is
// (0, -1, 0)); until the page has had one reading (a desktop browser, a refused sensor) the
// desktop controls of VirtualAccelerometer tilt the glass.
class BrowserAccelerometer : public eng::AccelerometerSource {
public:
    BrowserAccelerometer();
    eng::Vec3 update(const eng::Input& input, float dt) override;
    bool hasSensor() const { return seen_ != 0; }

private:
    float reading_[3] = {0.f, 9.80665f, 0.f};  // written by the page's devicemotion listener
    int seen_ = 0;
    eng::VirtualAccelerometer fallback_;
};

// Installs the browser accelerometer on input, and after each frame in which the settings store
// committed something has the page copy its folder to IndexedDB.
class BrowserServices : public eng::EngineSystem {
public:
    explicit BrowserServices(eng::Input& input);
    ~BrowserServices() override;
    void onLateFrame(eng::Engine& engine, float dt) override;

private:
    eng::Input& input_;
    BrowserAccelerometer accelerometer_;
    uint64_t statements_ = 0;
};

}  // namespace plat::web
