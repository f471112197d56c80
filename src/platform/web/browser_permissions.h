// The browser's form of the runtime-permission service (the web build only): the browser's own
// prompt is the question. check() is what the Permissions API last said ("granted"); request()
// asks for the camera through getUserMedia, which prompts where the page holds no answer yet,
// and hands the stream straight back. A refusal (the player's, the browser's policy, or no camera
// API at all) calls the refusal callbacks, as a denied question does on a phone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/permissions/permissions.h"

namespace plat::web {

class BrowserPermissions : public Permissions {
public:
    using Interfaces = eng::Provides<Permissions>;

    BrowserPermissions();
    bool check(std::string_view permission) override;
    void request(std::string_view permission, std::function<void()> onGranted,
                 std::function<void()> onDenied) override;
    bool asking() const override { return !waiting_.empty(); }
    void onFrameBegin(eng::Engine& engine) override;
    void onSceneUnloading(eng::Engine& engine) override;

private:
    struct Waiting {
        std::function<void()> onGranted, onDenied;
    };
    std::vector<Waiting> waiting_;
    // Written by the page: 1 granted, 0 unknown (prompt), -1 denied; the answer of the open
    // request (0 while none has come).
    int state_ = 0;
    int answer_ = 0;
    bool pending_ = false;
};

}  // namespace plat::web
