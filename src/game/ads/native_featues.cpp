/*
 * Looks up one native class when the component is created and forwards each public method to a
 * static method of that class by name. The lookup runs once, so nativeClassName must be set before
 * onCreated.
 */
#include "game/ads/native_featues.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

using plat::native::NativeArgs;
using plat::native::NativeValue;

void NativeFeatues::onCreated() {
    // Registered before the lookup, so inst() finds this component even when the native class is
    // missing and its calls do nothing.
    inst(engine()) = this;
    engine().dontDestroyOnLoad(&object());

    plat::native::NativeBridge* bridge = plat::native::nativeBridge(engine());
    nativeJavaClass = bridge ? bridge->findClass(nativeClassName) : nullptr;
    // Covers a missing bridge as well as an unknown class, so bridge is not null below this block.
    if (!nativeJavaClass) {
        engine().recorder().log("native: no class answers to '" + nativeClassName + "'; toasts and native features are off");
        return;
    }
    std::shared_ptr<const plat::native::NativeClassHandle> player = bridge->findClass(plat::native::kPlayerClassName);
    // When the player class is not found, SetContext is still called, with an empty value as the
    // activity.
    const NativeValue activity = player ? player->getStatic(plat::native::kCurrentActivityField) : NativeValue{};
    nativeJavaClass->callStatic("SetContext", {activity});
}

void NativeFeatues::call(std::string_view method, NativeArgs args) const {
    if (nativeJavaClass) nativeJavaClass->callStatic(method, std::move(args));
}

void NativeFeatues::ShowLongToast(const std::string& mes) { call("ShowToast", {mes, true}); }

void NativeFeatues::ShowAlertDialog() {
    call("ShowAlertDialog", {std::string("This is alert dialog title."), std::string("Sample message"),
                             std::string("Dismiss"), true});
}

void NativeFeatues::Share() { call("Share", {std::string("This is shared text."), std::string("Example share intent")}); }

void NativeFeatues::OpenCamera() { call("OpenCamera", {}); }

void NativeFeatues::SendNotification() {
    call("SendNotification", {std::string("Notification title"), std::string("Notification content")});
}
