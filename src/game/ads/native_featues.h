// The bridge to the small native class packaged with the app: toasts and a few other native services.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "platform/native/native_bridge.h"

/// Calls the native class's static methods. When created it looks the class up, hands it the
/// current activity and survives scene loads. Without the class every call does nothing.
/// Design name, kept as the design spells it (docs/names.md).
class NativeFeatues : public eng::Component {
public:
    /// The one NativeFeatues of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<NativeFeatues>& inst(const eng::Engine& engine) { return engine.one<NativeFeatues>(); }

    /// The native class's fully qualified name, a build setting; set with the scene.
    std::string nativeClassName;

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
    bool hasNativeClass() const { return nativeJavaClass != nullptr; }

protected:
    void onCreated() override;

private:
    void call(std::string_view method, plat::native::NativeArgs args) const;

    /// The native class; empty until this bridge is created, and for good when unreachable.
    std::shared_ptr<const plat::native::NativeClassHandle> nativeJavaClass;
};
