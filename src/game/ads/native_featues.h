// The bridge to the small native class packaged with the app: toasts and a few other native services.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "platform/native/native_bridge.h"

/// Calls the native class's static methods. The first instance created looks the class up, hands
/// it the current activity and survives scene loads; a later copy removes its own object before it
/// touches the class. Without the class every call does nothing.
class NativeFeatues : public eng::Component {
public:
    /// The instance in charge.
    static inline eng::Ref<NativeFeatues> inst;

    /// The native class's fully qualified name, a build setting; set with the scene.
    std::string nativeClassName;

    /// "ShowToast"(mes, false).
    void ShowShortToast(const std::string& mes);
    /// "ShowToast"(mes, true).
    void ShowLongToast(const std::string& mes);
    /// "ShowAlertDialog" with the fixed title, message and button label.
    void ShowAlertDialog();
    /// "Share" with the fixed text and caption.
    void Share();
    /// "OpenCamera"().
    void OpenCamera();
    /// "SendNotification" with the fixed title and content.
    void SendNotification();

    /// Whether the native class was reached (tests, traces).
    static bool hasNativeClass() { return nativeJavaClass != nullptr; }

protected:
    void onCreated() override;

private:
    static void call(std::string_view method, plat::native::NativeArgs args);

    /// The native class; empty until the first instance is created, and for good when unreachable.
    static inline std::shared_ptr<const plat::native::NativeClassHandle> nativeJavaClass;
};
