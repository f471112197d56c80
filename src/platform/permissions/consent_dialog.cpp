/*
 * Puts a permission question to the player inside the game's own UI and remembers a grant in the
 * settings store. A request joins a waiting list and the first one opens the dialog; a button or
 * the back key then leads to one shared answer step, which closes the dialog, stores a grant and
 * runs the waiting callbacks. Requests refused without a question are parked and get their
 * callbacks at a frame begin. The engine pointer must be set first, since both the dialog and the
 * stored grants are reached through it.
 */
#include "platform/permissions/consent_dialog.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ease_in.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_scope.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace plat {
namespace {

// Over the banner and full-screen ads, as the system's own question would be; under toasts.
constexpr int kDialogLayer = 350;

// Both anchors are the same point, so size is the rectangle's full size and pos places its centre
// relative to that point.
eng::UiRect* placeRect(eng::Engine& e, const char* name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pos,
                       eng::Vec2 size) {
    return eng::UiRect::create(e, name, parent, {anchor, anchor, {0.5f, 0.5f}, pos, size});
}

eng::Text* label(eng::Engine& e, const char* name, eng::SceneObject* parent, eng::Vec2 pos, eng::Vec2 size,
                 const std::string& s, float fontSize, eng::Color color) {
    auto* t = placeRect(e, name, parent, {0.5f, 0.5f}, pos, size)->object().addComponent<eng::Text>(s, fontSize);
    t->color = color;
    t->bold = true;
    t->raycastTarget = false;
    return t;
}

// The plate takes the pointer and the label lets it through, so a press on the caption still
// reaches the button.
eng::Button* answerButton(eng::Engine& e, const char* name, eng::SceneObject* parent, eng::Vec2 pos,
                          const char* plate, const std::string& caption) {
    eng::UiRect* r = placeRect(e, name, parent, {0.5f, 0.f}, pos, {390.f, 150.f});
    auto* img = r->object().addComponent<eng::Image>(e.sprites().get(plate));
    img->raycastTarget = true;
    auto* b = r->object().addComponent<eng::Button>();
    b->setTargetGraphic(img);
    label(e, "Label", &r->object(), {0.f, 6.f}, {370.f, 120.f}, caption, 50.f, eng::Color::white());
    return b;
}

}  // namespace

ConsentDialogPermissions::ConsentDialogPermissions(Mode mode, TextSource texts)
    : mode_(mode), texts_(std::move(texts)) {}

// Reading and storing share this key: "x" becomes "granted_x". Changing the prefix would lose the
// grants players have already given.
std::string ConsentDialogPermissions::grantKey(std::string_view permission) {
    return "granted_" + std::string(permission);
}

// The two fixed modes ignore what is stored. Otherwise only a stored 1 counts, and without an
// engine the result is false.
bool ConsentDialogPermissions::check(std::string_view permission) {
    if (mode_ == Mode::Granted) return true;
    if (mode_ == Mode::Denied) return false;
    return engine_ && engine_->settings().getInt(grantKey(permission), 0) == 1;
}

bool ConsentDialogPermissions::asking() const { return !waiting_.empty() && dialog_; }

// Once a text source is set its result is used as it is, even when empty; the fallback serves only
// when there is no source.
std::string ConsentDialogPermissions::textFor(std::string_view key, std::string_view fallback) const {
    return texts_ ? texts_(key) : std::string(fallback);
}

void ConsentDialogPermissions::request(std::string_view permission, std::function<void()> onGranted,
                                       std::function<void()> onDenied) {
    if (mode_ == Mode::Denied) {
        refusedNow_.push_back({std::move(onGranted), std::move(onDenied)});
        return;
    }
    // permission_ keeps its value after an answer, so it means something only while waiting_ is
    // not empty.
    if (!waiting_.empty() && permission != permission_) {
        // One question at a time, as on a phone: a different permission asked meanwhile is refused.
        eng::logLine("permission: " + std::string(permission) + " refused while " + permission_ + " is being asked");
        refusedNow_.push_back({std::move(onGranted), std::move(onDenied)});
        return;
    }
    waiting_.push_back({std::move(onGranted), std::move(onDenied)});
    // Later requests for the same permission share the open question: three requests give one
    // dialog, and its answer runs one callback for each.
    if (waiting_.size() > 1) return;
    permission_ = permission;
    if (engine_) showDialog(*engine_);
}

void ConsentDialogPermissions::showDialog(eng::Engine& e) {
    eng::Engine::BuildScope scope(e);
    eng::Canvas* canvas = eng::Canvas::create(e, "PermissionDialog", kDialogLayer);
    eng::SceneObject* root = &canvas->object();
    dialog_ = root;

    // The veil takes every pointer: nothing behind the question reacts until it is answered.
    eng::UiRect* veil = eng::UiRect::create(e, "Veil", root);
    veil->anchorMin = {0.f, 0.f};
    veil->anchorMax = {1.f, 1.f};
    veil->sizeDelta = {0.f, 0.f};
    veil->object().addComponent<eng::Image>()->color = {0.03f, 0.01f, 0.08f, 0.72f};

    eng::UiRect* panel = placeRect(e, "Panel", &veil->object(), {0.5f, 0.5f}, {0.f, 40.f}, {920.f, 720.f});
    panel->object().addComponent<eng::Image>(e.sprites().get("ui_permission_dialog"))->raycastTarget =
        true;
    panel->object().addComponent<eng::EaseIn>();  // like the game's own dialogs
    // Only the camera has a worded question; another permission shows its own identifier.
    const bool camera = permission_ == kCameraPermission;
    label(e, "Question", &panel->object(), {0.f, -20.f}, {800.f, 220.f},
          camera ? textFor("camera_ask", "Allow Quaffora to use the camera?") : permission_, 58.f,
          {1.f, 0.953f, 0.839f, 1.f});
    // Centres at 205 and -205 with a width of 390 leave a gap of 20 between the buttons.
    eng::Button* allow = answerButton(e, "Allow", &panel->object(), {205.f, 60.f}, "ui_button_green",
                                      textFor("camera_allow", "Allow"));
    eng::Button* deny =
        answerButton(e, "Deny", &panel->object(), {-205.f, 60.f}, "ui_button_red", textFor("camera_deny", "Deny"));
    // Both listeners hold a bare this, so this object must outlive the buttons.
    allow->onClick.addListener([this] { answer(true); });
    deny->onClick.addListener([this] { answer(false); });
    // The keyboard answers the question: the focus is on Allow while it is asked, and back
    // where it was once it is answered.
    root->addComponent<eng::FocusScope>()->defaultButton = allow;
}

// A second answer to the same question finds the list empty and does nothing.
void ConsentDialogPermissions::answer(bool granted) {
    if (waiting_.empty()) return;
    if (eng::SceneObject* d = dialog_.get()) d->engine().destroy(d);
    dialog_.reset();
    // A refusal is not stored, so a later request asks again.
    if (granted && engine_) engine_->settings().setInt(grantKey(permission_), 1);
    eng::logLine(std::string("permission: ") + permission_ + (granted ? " granted" : " refused"));
    // A callback may ask again: the answered question is finished before any of them runs.
    std::vector<Waiting> answered;
    // With waiting_ emptied, a request made by a callback counts as a first one and opens a new
    // dialog, and the loop's own list does not change under it.
    answered.swap(waiting_);
    for (Waiting& w : answered) {
        const std::function<void()>& f = granted ? w.onGranted : w.onDenied;
        if (f) f();
    }
}

void ConsentDialogPermissions::onAdded(eng::Engine& engine) { engine_ = &engine; }

void ConsentDialogPermissions::onFrameBegin(eng::Engine& engine) {
    // The back key dismisses the question as a phone's does: a refusal, and the screen behind
    // does not see that press.
    if (!waiting_.empty())
        if (eng::Input* in = engine.system<eng::Input>(); in && in->backKeyDown()) {
            answer(false);
            in->suspendGameInput();
        }
    if (refusedNow_.empty()) return;
    std::vector<Waiting> refused;
    // An onDenied that asks again and is refused lands in the emptied refusedNow_ and waits for
    // the next frame, so this loop always ends.
    refused.swap(refusedNow_);
    for (Waiting& w : refused)
        if (w.onDenied) w.onDenied();
}

// Neither callback runs for the dropped question and nothing is stored. Refusals already parked
// stay in refusedNow_ for the next frame begin.
void ConsentDialogPermissions::onSceneUnloading(eng::Engine&) {
    if (waiting_.empty()) return;
    eng::logLine("permission: the question about " + permission_ + " went away with its screen, unanswered");
    waiting_.clear();
    dialog_.reset();
}

}  // namespace plat
