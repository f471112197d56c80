/*
 * Runs the camera behind the drink and holds two helpers, for permission and for silent cameras,
 * that the other camera view shares. Enabling asks for permission and then starts the Wt routine,
 * which replaces the camera texture and waits for its first frame. Meanwhile onFrame keeps the
 * picture upright and in proportion, and disabling stops the camera but keeps its texture for the
 * next start to replace.
 */
#include "game/camera/camera_background.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_rect.h"
#include "platform/camera/camera.h"
#include "platform/permissions/permissions.h"

void rawBtn::onEnabled() { StartCamAndroid(); }

void rawBtn::StartCamAndroid() {
    // When permission is not held yet, nothing starts here; a later grant calls this method again,
    // and the check then passes.
    if (PermisionRequest()) startRoutine(Wt());
}

bool cameraPermissionHeld(eng::Engine& engine, std::function<void()> granted, std::function<void()> refused) {
    plat::Permissions* permissions = plat::Permissions::of(engine);
    // Without a permission service there is nobody to ask: the platform has no such permission.
    if (!permissions || permissions->check(plat::kCameraPermission)) return true;
    // Neither callback runs on the path that returns true, so a caller must start its camera
    // itself in that case.
    permissions->request(plat::kCameraPermission, std::move(granted), std::move(refused));
    return false;
}

bool giveUpOnSilentCamera(eng::Component& view, const plat::CameraTexture& texture, double startedAt,
                          const std::function<void()>& noCamera) {
    eng::Engine& e = view.engine();
    // A single delivered frame ends the watch for good. Without one, a camera started at 10.0 is
    // still given time at 11.9 and is given up at 12.0.
    if (texture.framesDelivered() > 0 || e.time().time - startedAt < kFirstFrameSeconds) return false;
    const std::string who = texture.deviceName().empty() ? "the default camera" : "'" + texture.deviceName() + "'";
    e.recorder().log("camera: no frame from " + who + " " +
                     std::to_string(static_cast<int>(kFirstFrameSeconds)) + " s after its start; " +
                     view.object().name() + " goes off");
    // Called before the switch-off, while the view is still active.
    if (noCamera) noCamera();
    view.object().setActive(false);
    return true;
}

bool rawBtn::PermisionRequest() {
    // The answer comes later; this component may be gone or switched off by then.
    const eng::Ref<rawBtn> self(this);
    return cameraPermissionHeld(
        engine(),
        [self] {
            if (rawBtn* b = self.get(); b && b->isActiveAndEnabled()) b->StartCamAndroid();
        },
        [self] {
            // Unlike a grant, a refusal needs no check for being active: switching off an object
            // that is already off changes nothing.
            if (rawBtn* b = self.get()) b->object().setActive(false);
        });
}

eng::Routine rawBtn::Wt() {
    co_await eng::nextFrame();
    eng::RawImage* image = object().getComponent<eng::RawImage>();
    // The image lets go of the old picture before its camera is stopped and released, so it never
    // shows a texture that is being replaced.
    if (image && image->texture) image->texture = nullptr;
    if (CameraTexture && CameraTexture->isPlaying()) CameraTexture->stop();
    if (CameraTexture) CameraTexture.reset();
    plat::Cameras* cameras = plat::Cameras::of(engine());
    CameraTexture = cameras ? cameras->createTexture() : std::make_shared<plat::BlankCameraTexture>("");
    CameraTexture->start();
    if (image) image->texture = CameraTexture->texture();
    // Set before any frame has arrived, so code reading isEnable treats a camera that is still
    // warming up as on.
    isEnable = true;

    // No camera, or one that opens and sends nothing: say so rather than leave the drink
    // see-through over the painted bar, and switch back off.
    const double startedAt = engine().time().time;
    // Looks once per frame and ends at the first delivered picture; a camera that falls silent
    // after that is not noticed here.
    while (CameraTexture->framesDelivered() == 0) {
        if (giveUpOnSilentCamera(*this, *CameraTexture, startedAt, noCamera)) co_return;
        co_await eng::nextFrame();
    }
}

void rawBtn::onFrame() {
    // The texture is empty until the first start has run, and the update below uses it unchecked.
    if (CameraTexture) UpdateCameraBackground();
}

void rawBtn::UpdateCameraBackground() {
    const int a = CameraTexture->videoRotationAngle();
    const bool m = CameraTexture->videoVerticallyMirrored();
    // The same correction as in the other camera view: an angle of 90 gives -90, or 90 when
    // mirrored.
    const int z = (m ? 180 : 0) - a;
    if (eng::UiRect* r = object().getComponent<eng::UiRect>()) r->object().setLocalRotation(static_cast<float>(z));
    if (auto* fitter = object().getComponent<eng::AspectRatioFitter>())
        fitter->aspectRatio = static_cast<float>(CameraTexture->width()) / static_cast<float>(CameraTexture->height());
    if (auto* image = object().getComponent<eng::RawImage>())
        image->uvRect = CameraTexture->videoVerticallyMirrored() ? eng::RectF{1.f, 0.f, -1.f, 1.f}
                                                                  : eng::RectF{0.f, 0.f, 1.f, 1.f};
}

void rawBtn::onDisabled() {
    // A disable can come before any camera was started, for instance while the permission question
    // is open.
    if (CameraTexture) CameraTexture->stop();
    isEnable = false;
}
