/*
 * Shows a device camera on a screen overlay for as long as the component is enabled. Enabling
 * reaches start() either at once or later through the permission grant; start() chooses a device,
 * starts its texture and hands it to the Changer routine. Changer keeps correcting rotation,
 * proportion and mirroring until the view is disabled or the camera is given up as silent.
 */
#include "game/camera/back_camera_view.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_texture.h"
#include "engine/ui/ui_rect.h"
#include "game/camera/camera_background.h"
#include "platform/camera/camera.h"

void CamTranslater::onEnabled() {
    const eng::Ref<CamTranslater> self(this);
    const bool held = cameraPermissionHeld(
        engine(),
        [self] {
            // The answer may come after the view was hidden again; starting then would run a
            // camera that nobody sees.
            if (CamTranslater* v = self.get(); v && v->isActiveAndEnabled()) v->start();
        },
        [self] {
            if (CamTranslater* v = self.get()) v->object().setActive(false);
        });
    if (held) start();
}

void CamTranslater::start() {
    stopAllRoutines();  // one camera at a time, should a grant come after a start
    engine().recorder().log("Initialize");
    auto* overlay = object().getComponent<eng::ScreenTexture>();
    plat::Cameras* cameras = plat::Cameras::of(engine());
    std::string chosen;
    if (cameras) {
        for (const plat::CameraDevice& d : cameras->devices()) {
            engine().recorder().log("Device:" + d.name + "IS FRONT FACING:" + (d.isFrontFacing ? "True" : "False"));
            // There is no break, so the last device not facing front wins: with back cameras A and
            // then B, B is chosen. With none, the name stays empty.
            if (!d.isFrontFacing) chosen = d.name;
        }
    }
    const eng::Vec2 screen = eng::Canvas::screenSize(engine());
    std::shared_ptr<plat::CameraTexture> text =
        cameras ? cameras->createTexture(chosen, static_cast<int>(screen.x), static_cast<int>(screen.y), 60)
                : std::make_shared<plat::BlankCameraTexture>(chosen);
    text->start();
    if (overlay) overlay->texture = text->texture();
    // The move leaves the routine holding this function's reference, so start() keeps no camera
    // alive itself.
    startRoutine(Changer(std::move(text)));
}

void CamTranslater::onDisabled() {
    // Ending the routine lets go of the camera texture, which stops the camera.
    stopAllRoutines();
}

eng::Routine CamTranslater::Changer(std::shared_ptr<plat::CameraTexture> text) {
    const double startedAt = engine().time().time;
    while (true) {
        if (giveUpOnSilentCamera(*this, *text, startedAt, noCamera)) co_return;
        const int cwNeeded = text->videoRotationAngle();
        // The rotation is undone by turning the other way, plus a half turn when mirrored: an
        // angle of 90 gives -90, or 90 if mirrored.
        int ccwNeeded = -cwNeeded;
        if (text->videoVerticallyMirrored()) ccwNeeded += 180;
        if (eng::UiRect* r = object().getComponent<eng::UiRect>())
            r->object().setLocalRotation(static_cast<float>(ccwNeeded));
        const float videoRatio = static_cast<float>(text->width()) / static_cast<float>(text->height());
        if (auto* fitter = object().getComponent<eng::AspectRatioFitter>()) fitter->aspectRatio = videoRatio;
        // The mirrored rectangle starts at x = 1 with width -1, so the picture is read from right
        // to left.
        if (auto* overlay = object().getComponent<eng::ScreenTexture>())
            overlay->pixelInset =
                text->videoVerticallyMirrored() ? eng::RectF{1.f, 0.f, -1.f, 1.f} : eng::RectF{0.f, 0.f, 1.f, 1.f};
        // Values are read again on each pass because a camera may report its real size and angle
        // only once it runs.
        co_await eng::seconds(0.001f);
    }
}
