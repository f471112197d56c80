// The runtime-permission service: whether the app holds a permission now, and asking the player
// for one. An Android build implements it with the system's permission request; the desktop
// form is an in-game consent dialog (consent_dialog.h).
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/engine.h"

namespace plat {

/// The camera permission, by its Android name.
inline constexpr std::string_view kCameraPermission = "android.permission.CAMERA";

class Permissions : public eng::EngineSystem {
public:
    /// The engine's permission service, or nullptr when it has none.
    static Permissions* of(const eng::Engine& engine) { return engine.system<Permissions>(); }

    /// True when the app holds the permission now.
    virtual bool check(std::string_view permission) = 0;
    /// Asks the player; afterwards calls exactly one of the two callbacks once, on the main thread
    /// at a frame start, never inside this call. A request made while one is open joins it.
    virtual void request(std::string_view permission, std::function<void()> onGranted,
                         std::function<void()> onDenied) = 0;
    /// A question is on screen.
    virtual bool asking() const = 0;
};

}  // namespace plat
