/*
 * Supplies the game's tilt from the page's motion readings and, in late frames where a persistent
 * settings store's statement count has changed, has the page sync its folder.
 */
#include "platform/web/browser_services.h"

#include <emscripten.h>

#include "engine/input/input.h"
#include "engine/settings/settings_store.h"

extern "C" {
int quaffora_web_listen_motion(float* at, int* seen);
void quaffora_web_sync_store();
}

namespace plat::web {

namespace {
constexpr float kStandardGravity = 9.80665f;
}

BrowserAccelerometer::BrowserAccelerometer() { quaffora_web_listen_motion(reading_, &seen_); }

eng::Vec3 BrowserAccelerometer::update(const eng::Input& input, float dt) {
    // The fallback advances every update, even once the page's reading is in use.
    const eng::Vec3 desktop = fallback_.update(input, dt);
    // The initial reading (0, 9.80665, 0) would come out as (0, -1, 0).
    if (!seen_) return desktop;
    // The page reports the force against gravity; the game reads gravity itself.
    return {-reading_[0] / kStandardGravity, -reading_[1] / kStandardGravity, -reading_[2] / kStandardGravity};
}

BrowserServices::BrowserServices(eng::Input& input) : input_(input) { input_.setDevice(&accelerometer_); }

// The body runs before accelerometer_ is destroyed, so input is detached while the device still
// exists.
BrowserServices::~BrowserServices() { input_.setDevice(nullptr); }

void BrowserServices::onLateFrame(eng::Engine& engine, float /*dt*/) {
    const eng::SettingsStore& store = engine.settings();
    if (!store.isPersistent()) return;
    if (const uint64_t n = store.sqlStatementCount(); n != statements_) {
        statements_ = n;
        quaffora_web_sync_store();
    }
}

}  // namespace plat::web
