#include "app/device_services.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/localisation/localization.h"
#include "platform/camera/camera.h"
#include "platform/permissions/consent_dialog.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser_permissions.h"
#endif

namespace app {

void addDeviceServices(eng::Engine& engine, const Options& o) {
    // The options were checked when they were parsed; a failure here is a fault of ours.
    plat::CameraConfig config;
    std::string error;
    if (!plat::parseCameraMode(o.camera.empty() ? (o.headless ? "test" : "auto") : o.camera, config, error) ||
        (!o.cameraDevices.empty() && !plat::parseCameraDevices(o.cameraDevices, config, error)))
        eng::logLine("camera: " + error);
    engine.addSystem<plat::Cameras>(plat::makeCameraBackend(config));

#ifdef __EMSCRIPTEN__
    // In a page the browser's own prompt asks (--camera-permission granted/denied still answer
    // without a question, as on the desktop).
    if (o.cameraPermission.empty() || o.cameraPermission == "ask") {
        engine.addSystem<plat::web::BrowserPermissions>();
        return;
    }
#endif
    using Mode = plat::ConsentDialogPermissions::Mode;
    const Mode mode = o.cameraPermission == "granted"  ? Mode::Granted
                      : o.cameraPermission == "denied" ? Mode::Denied
                                                       : Mode::Ask;
    engine.addSystem<plat::ConsentDialogPermissions>(
        mode, [](std::string_view key) { return Localization::inst->GetString(key); });
}

}  // namespace app
