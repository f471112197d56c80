// The desktop's native classes: the feature class that shows toasts and the other native
// services, and the engine's player class that holds the current activity.
//
// Implemented features (static methods of the feature class, argument types in order):
//  [x] SetContext(Object): keeps the activity it is given.
//  [x] ShowToast(String, boolean): an on-screen toast through the UI toolkit's toast, 2 s short,
//      3.5 s long; toasts shown meanwhile wait their turn.
//  [x] ShowAlertDialog(String title, String message, String button, boolean cancelable): a
//      modal panel with the title, the message and one button that dismisses it; when cancelable,
//      a tap beside the panel dismisses it too.
//  [x] Share(String text, String caption): the text goes on the clipboard, the caption shows as a
//      short toast.
//  [x] SendNotification(String title, String content): an on-screen notice near the top for 4 s.
//  [x] The player class's static field currentActivity: the desktop's one activity.
// Limitations:
//  [ ] OpenCamera(): the desktop has no camera app to hand over to; the call is logged only.
//  [ ] Nothing reaches the desktop's own notification centre or share sheet.
//  [ ] A call with arguments of the wrong types is logged and does nothing, where a phone would
//      raise an error on the native side.
#pragma once

#include <optional>
#include <string>

#include "engine/core/ref.h"
#include "platform/native/native_bridge.h"

namespace eng {
class Button;
class Canvas;
class Engine;
class Text;
class Toast;
}  // namespace eng

namespace plat::native {

/// The name the desktop's feature class answers to, as the packaged class does on a phone.
inline constexpr const char* kDesktopFeatureClassName = "org.quaffora.features.NativeFeatures";

/// The feature class, answering to the name it is given.
class DesktopNativeFeatures : public NativeClass {
public:
    DesktopNativeFeatures(eng::Engine& engine, std::string className);
    ~DesktopNativeFeatures() override;

    const std::string& name() const override { return name_; }
    NativeValue callStatic(std::string_view method, const NativeArgs& args) override;
    NativeValue getStatic(std::string_view field) override;
    void bridgeClosed() override { engine_ = nullptr; }

    /// The toast text on screen, nullopt when none is showing.
    std::optional<std::string> toastOnScreen() const;
    /// The notice text on screen, nullopt when none is showing.
    std::optional<std::string> noticeOnScreen() const;
    /// Whether the alert dialog is up.
    bool alertShowing() const;
    /// The activity SetContext gave (null until then).
    const NativeValue& context() const { return context_; }

private:
    eng::Toast* ensureToast(eng::Ref<eng::Toast>& slot, const char* name, bool top);
    void showAlert(const std::string& title, const std::string& message, const std::string& button, bool cancelable);
    void dismissAlert();

    eng::Engine* engine_;
    std::string name_;
    NativeValue context_;
    eng::Ref<eng::Toast> toast_;
    eng::Ref<eng::Toast> notice_;
    eng::Ref<eng::Canvas> alert_;
};

/// The engine's player class (kPlayerClassName) with its currentActivity field.
class DesktopPlayerClass : public NativeClass {
public:
    DesktopPlayerClass();
    const std::string& name() const override { return name_; }
    NativeValue callStatic(std::string_view method, const NativeArgs& args) override;
    NativeValue getStatic(std::string_view field) override;

private:
    std::string name_;
};

/// Adds a bridge to the engine with the desktop's player class and its feature class
/// (kDesktopFeatureClassName).
NativeBridge& addDesktopNativeBridge(eng::Engine& engine);

}  // namespace plat::native
