/*
 * Carries out native static calls with the engine's own UI toolkit, the SDL clipboard and the log.
 * A call arrives in callStatic, which picks a branch by method name and exact argument types and
 * returns null whatever the branch. Toast and notice are made on first use and kept in their slots
 * for later calls, while the alert is built anew each time and destroyed on dismissal. The engine
 * pointer is shared by all of this and becomes null once the bridge closes, after which callStatic
 * does nothing.
 */
#include "platform/native/desktop_native.h"

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_rect.h"

namespace plat::native {
namespace {

// Toasts keep their own canvas above everything; the alert sits over ads, under toasts.
constexpr int kAlertOrder = eng::CanvasLayer::Ads + 50;
constexpr float kNoticeSeconds = 4.f;

// Compares the count first, so the indexing below stays in range, then each value's variant index.
// A branch guarded by this can use std::get without a throw; a null argument has index 0 and so
// fails a kString check.
bool argsAre(const NativeArgs& args, std::initializer_list<size_t> kinds) {
    if (args.size() != kinds.size()) return false;
    size_t i = 0;
    for (size_t k : kinds)
        if (args[i++].index() != k) return false;
    return true;
}

// Positions of the alternatives in NativeValue: null 0, bool 1, int32_t 2, double 3, string 4,
// NativeObject 5. Reordering that variant means changing these too.
constexpr size_t kBool = 1, kString = 4, kObject = 5;

// Throws std::bad_variant_access on any other type, so argsAre must have accepted the arguments
// first.
const std::string& str(const NativeValue& v) { return std::get<std::string>(v); }

// Lists the types, not the values: a string and a bool give "String, boolean", and no arguments
// give an empty string.
std::string describe(const NativeArgs& args) {
    std::string s;
    for (const auto& a : args) s += std::string(s.empty() ? "" : ", ") + nativeTypeName(a);
    return s;
}

// Both anchors are the same point and the pivot is the centre, so pos places the middle of the box
// relative to that point.
eng::UiRect* box(eng::Engine& e, const std::string& name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                 eng::Vec2 size) {
    return eng::UiRect::create(e, name, parent, {anchor, anchor, {0.5f, 0.5f}, pos, size});
}

eng::Text* words(eng::Engine& e, const std::string& name, eng::SceneObject* parent, eng::Vec2 pos, eng::Vec2 size,
                 const std::string& text, float fontSize, bool bold) {
    auto* t = box(e, name, parent, {0.5f, 0.5f}, pos, size)->object().addComponent<eng::Text>(text, fontSize);
    t->bold = bold;
    // A label must not take the pointer from the button it sits on.
    t->raycastTarget = false;
    return t;
}

}  // namespace

DesktopNativeFeatures::DesktopNativeFeatures(eng::Engine& engine, std::string className)
    : engine_(&engine), name_(std::move(className)) {}

DesktopNativeFeatures::~DesktopNativeFeatures() = default;

NativeValue DesktopNativeFeatures::getStatic(std::string_view) { return {}; }

NativeValue DesktopNativeFeatures::callStatic(std::string_view method, const NativeArgs& args) {
    // bridgeClosed has cleared the pointer: a handle kept past the engine gets null back, with
    // nothing stored or logged.
    if (!engine_) return {};
    if (method == "SetContext" && argsAre(args, {kObject})) {
        context_ = args[0];
    } else if (method == "ShowToast" && argsAre(args, {kString, kBool})) {
        const bool longToast = std::get<bool>(args[1]);
        if (eng::Toast* t = ensureToast(toast_, "NativeToast", false))
            t->show(str(args[0]), longToast ? eng::Toast::kLongSeconds : eng::Toast::kShortSeconds);
    } else if (method == "ShowAlertDialog" && argsAre(args, {kString, kString, kString, kBool})) {
        showAlert(str(args[0]), str(args[1]), str(args[2]), std::get<bool>(args[3]));
    } else if (method == "Share" && argsAre(args, {kString, kString})) {
        if (SDL_SetClipboardText(str(args[0]).c_str()) != 0)
            eng::logLine(std::string("native: Share could not reach the clipboard: ") + SDL_GetError());
        if (eng::Toast* t = ensureToast(toast_, "NativeToast", false)) t->show(str(args[1]), eng::Toast::kShortSeconds);
    } else if (method == "OpenCamera" && args.empty()) {
        eng::logLine("native: OpenCamera: the desktop has no camera app to open");
    } else if (method == "SendNotification" && argsAre(args, {kString, kString})) {
        if (eng::Toast* t = ensureToast(notice_, "NativeNotice", true)) t->show(str(args[0]) + "\n" + str(args[1]), kNoticeSeconds);
    } else {
        // Reached for an unknown method and also for a known one with the wrong arguments, which
        // is why the types are logged with the name.
        eng::logLine("native: " + name_ + " has no static method " + std::string(method) + "(" + describe(args) + ")");
    }
    return {};
}

eng::Toast* DesktopNativeFeatures::ensureToast(eng::Ref<eng::Toast>& slot, const char* name, bool top) {
    // Reuses the toast the slot already holds, so top only matters when a new one is created.
    if (eng::Toast* t = slot.get()) return t;
    eng::Toast* t = eng::Toast::create(*engine_, name);
    engine_->dontDestroyOnLoad(&t->object());
    if (top)
        if (eng::Image* panel = t->panel.get()) {
            // A notice hangs from the top edge; the toast places its panel's edge at bottomOffset.
            eng::UiRect* r = panel->rect();
            r->anchorMin = r->anchorMax = {0.5f, 1.f};
            r->pivot = {0.5f, 1.f};
            // With anchor and pivot both on the top edge, -170 puts the panel's top 170 units
            // below the canvas top.
            t->bottomOffset = -170.f;
            t->panelColor = {0.12f, 0.07f, 0.22f, 0.92f};
        }
    slot = t;
    return t;
}

void DesktopNativeFeatures::showAlert(const std::string& title, const std::string& message, const std::string& button,
                                      bool cancelable) {
    // alert_ tracks a single canvas, so an earlier dialog has to go before its reference is
    // overwritten below.
    dismissAlert();
    eng::Engine& e = *engine_;
    eng::Engine::BuildScope scope(e);
    eng::Canvas* canvas = eng::Canvas::create(e, "NativeAlert", kAlertOrder);
    e.dontDestroyOnLoad(&canvas->object());
    eng::SceneObject* root = &canvas->object();

    eng::UiRect* veil = eng::UiRect::create(e, "AlertVeil", root);
    veil->stretchToParent();
    auto* veilImage = veil->object().addComponent<eng::Image>();
    veilImage->color = {0.f, 0.f, 0.f, 0.55f};
    veilImage->raycastTarget = true;  // nothing beneath a modal dialog takes a pointer
    if (cancelable) veil->object().addComponent<eng::Button>()->onClick.addListener([this] { dismissAlert(); });

    // Heights measured from the panel's centre, which reaches 320 either way: the title spans 155
    // to 265, the message -60 to 140 and the button -265 to -135. Changing one size or position
    // can make them overlap.
    eng::UiRect* panel = box(e, "AlertPanel", root, {0.5f, 0.5f}, {}, {900.f, 640.f});
    auto* panelImage = panel->object().addComponent<eng::Image>(e.sprites().get("ad_card"));
    // The panel takes taps on itself, so they don't reach the veil and dismiss a cancelable
    // dialog.
    panelImage->raycastTarget = true;
    eng::SceneObject* p = &panel->object();
    words(e, "AlertTitle", p, {0.f, 210.f}, {800.f, 110.f}, title, 56.f, true)->color = {1.f, 0.843f, 0.369f, 1.f};
    words(e, "AlertMessage", p, {0.f, 40.f}, {800.f, 200.f}, message, 42.f, false);

    eng::UiRect* b = box(e, "AlertButton", p, {0.5f, 0.5f}, {0.f, -200.f}, {420.f, 130.f});
    auto* bImage = b->object().addComponent<eng::Image>(e.sprites().get("ad_pill"));
    bImage->color = {1.f, 0.843f, 0.369f, 1.f};
    bImage->border = {48.f, 0.f, 48.f, 0.f};  // the pill's round caps
    // 48 divided by 96/130 is 65, half the button's height of 130, so this factor has to follow
    // any change of that height.
    bImage->pixelsPerUnitMultiplier = 96.f / 130.f;
    auto* btn = b->object().addComponent<eng::Button>();
    btn->setTargetGraphic(bImage);
    btn->onClick.addListener([this] { dismissAlert(); });
    words(e, "Label", &b->object(), {0.f, 2.f}, {400.f, 110.f}, button, 46.f, true)->color = {0.235f, 0.09f, 0.02f, 1.f};
    alert_ = canvas;
}

// Shared by the button, the cancelable veil and showAlert. With no alert up it does nothing, and
// after the bridge has closed it only drops the reference.
void DesktopNativeFeatures::dismissAlert() {
    if (eng::Canvas* c = alert_.get(); c && engine_) engine_->destroy(&c->object());
    alert_.reset();
}

bool DesktopNativeFeatures::alertShowing() const { return static_cast<bool>(alert_); }

std::optional<std::string> DesktopNativeFeatures::toastOnScreen() const {
    const eng::Toast* t = toast_.get();
    // Null until the first toast is asked for; afterwards the object stays between messages, so
    // showing() has to be checked as well.
    if (!t || !t->showing()) return std::nullopt;
    return t->message();
}

std::optional<std::string> DesktopNativeFeatures::noticeOnScreen() const {
    const eng::Toast* t = notice_.get();
    if (!t || !t->showing()) return std::nullopt;
    return t->message();
}

DesktopPlayerClass::DesktopPlayerClass() : name_(kPlayerClassName) {}

NativeValue DesktopPlayerClass::callStatic(std::string_view method, const NativeArgs& args) {
    eng::logLine("native: " + name_ + " has no static method " + std::string(method) + "(" + describe(args) + ")");
    return {};
}

NativeValue DesktopPlayerClass::getStatic(std::string_view field) {
    // Each read builds a new object, yet two reads compare equal because class name and id are the
    // same.
    if (field == kCurrentActivityField) return NativeObject{"org.quaffora.engine.PlayerActivity", 1};
    return {};
}

// The two classes answer to different names, so registering the second doesn't replace the first.
NativeBridge& addDesktopNativeBridge(eng::Engine& engine) {
    auto& bridge = engine.addSystem<NativeBridge>();
    bridge.registerClass(std::make_shared<DesktopPlayerClass>());
    bridge.registerClass(std::make_shared<DesktopNativeFeatures>(engine, kDesktopFeatureClassName));
    return bridge;
}

}  // namespace plat::native
