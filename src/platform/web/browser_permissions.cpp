#include "platform/web/browser_permissions.h"

#include "engine/core/log.h"

extern "C" {
void quaffora_web_camera_permission_watch(int* state);
void quaffora_web_camera_permission_ask(int* answer, int* state);
}

namespace plat::web {

BrowserPermissions::BrowserPermissions() { quaffora_web_camera_permission_watch(&state_); }

bool BrowserPermissions::check(std::string_view permission) {
    return permission == kCameraPermission && state_ > 0;
}

void BrowserPermissions::request(std::string_view permission, std::function<void()> onGranted,
                                 std::function<void()> onDenied) {
    if (permission != kCameraPermission) {
        // The browser grants nothing else a phone app asks for: refused at the next frame.
        eng::logLine("permissions: the browser has no permission " + std::string(permission));
        waiting_.push_back({nullptr, std::move(onDenied)});
        answer_ = -1;
        return;
    }
    waiting_.push_back({std::move(onGranted), std::move(onDenied)});
    if (pending_) return;  // joins the open question
    pending_ = true;
    answer_ = 0;
    quaffora_web_camera_permission_ask(&answer_, &state_);
}

void BrowserPermissions::onFrameBegin(eng::Engine& /*engine*/) {
    if (answer_ == 0) return;
    const bool granted = answer_ > 0;
    answer_ = 0;
    pending_ = false;
    // The next request asks again after a refusal (the browser may then remember it and refuse
    // at once, which comes back here as the same refusal).
    std::vector<Waiting> now;
    now.swap(waiting_);
    for (Waiting& w : now) {
        if (granted && w.onGranted) w.onGranted();
        if (!granted && w.onDenied) w.onDenied();
    }
}

void BrowserPermissions::onSceneUnloading(eng::Engine& /*engine*/) {
    // The requesters go with their screen; the prompt's answer still updates check().
    if (!waiting_.empty()) eng::logLine("permissions: the camera question's screen closed before the answer");
    waiting_.clear();
}

}  // namespace plat::web
