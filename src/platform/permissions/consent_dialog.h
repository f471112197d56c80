// The desktop form of the runtime-permission service: an in-game consent dialog.
//
// Implemented features:
//  [x] check(): held when a grant is stored in the settings store ("granted_" and the
//      permission's name, integer 1), or always with --camera-permission granted.
//  [x] request(): shows a modal dialog of our own art over every screen and ad ("Allow Quaffora
//      to use the camera?" and Allow / Deny, in the device language through the text source
//      the game gives); Allow stores the grant and calls the grant callbacks, Deny calls the
//      refusal callbacks and stores nothing, so the next request asks again. With
//      --camera-permission denied every request is refused without a question.
//  [x] Answers arrive at a frame start (a button press, or the refusal of a denied run), never
//      inside request(); requests made while the dialog is open share its answer.
// Limitations:
//  [ ] A question whose screen is unloaded before it is answered is dropped with a log line:
//      neither callback runs (their requester has gone with the screen).
//  [ ] The camera is the only permission with texts of its own; another one is asked with the
//      same dialog and its Android name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "platform/permissions/permissions.h"

namespace eng {
class SceneObject;
}

namespace plat {

class ConsentDialogPermissions : public Permissions {
public:
    using Interfaces = eng::Provides<Permissions>;
    enum class Mode { Ask, Granted, Denied };
    /// Looks up a keyed text in the device language ("camera_ask", "camera_allow", "camera_deny").
    using TextSource = std::function<std::string(std::string_view key)>;

    explicit ConsentDialogPermissions(Mode mode = Mode::Ask, TextSource texts = {});

    bool check(std::string_view permission) override;
    void request(std::string_view permission, std::function<void()> onGranted,
                 std::function<void()> onDenied) override;
    bool asking() const override;

    /// The settings key under which a grant is kept.
    static std::string grantKey(std::string_view permission);

    void onAdded(eng::Engine& engine) override;
    void onFrameBegin(eng::Engine& engine) override;
    void onSceneUnloading(eng::Engine& engine) override;

private:
    struct Waiting {
        std::function<void()> onGranted, onDenied;
    };
    void showDialog(eng::Engine& engine);
    void answer(bool granted);
    std::string textFor(std::string_view key, std::string_view fallback) const;

    Mode mode_;
    TextSource texts_;
    std::string permission_;              // the one being asked
    std::vector<Waiting> waiting_;        // callbacks of the open question
    std::vector<Waiting> refusedNow_;     // refusals of a denied run, delivered at the next frame
    eng::Ref<eng::SceneObject> dialog_;
    eng::Engine* engine_ = nullptr;
};

}  // namespace plat
