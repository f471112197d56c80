#include "scenes/camera_scene.h"

#include "engine/core/engine.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/screen_texture.h"
#include "game/camera/back_camera_view.h"
#include "game/camera/cam_view_switch.h"
#include "game/camera/camera_switch.h"
#include "game/camera/camera_background.h"
#include "game/ads/native_featues.h"
#include "game/localisation/localization.h"
#include "scenes/ui_build.h"

namespace scenes {
namespace {

using namespace ui;

// Over the painted background the drink is drawn as it always was; over the camera image its
// liquid body and glass sheen let half of the picture through, while the foam or surface band
// and the bubbles stay opaque, so the level still reads.
eng::Material notCamMat() { return {"NotCamMat", eng::BlendMode::Normal, 1.f}; }
eng::Material camMat() { return {"CamMat", eng::BlendMode::Normal, 0.5f}; }

// A view that covers the whole screen at the camera image's proportions, spilling over the
// edges that do not fit.
eng::SceneObject* coveringView(eng::Engine& e, const char* name, eng::SceneObject* canvas) {
    eng::UiRect* r = rect(e, name, canvas, fill());
    auto* fitter = r->object().addComponent<eng::AspectRatioFitter>();
    fitter->aspectMode = eng::AspectMode::EnvelopeParent;
    return &r->object();
}

// Said through the native toast, in the device's language.
void tellNoCamera(eng::Engine& e) {
    if (NativeFeatues* native = NativeFeatues::inst(e).get()) native->ShowLongToast(Localization::inst->GetString("NoCamera"));
}

}  // namespace

CameraViews addCameraViews(eng::Engine& e, eng::SceneObject* backgroundCanvas) {
    CameraViews v;
    eng::SceneObject* bg = coveringView(e, "CamBackground", backgroundCanvas);
    bg->addComponent<eng::RawImage>()->raycastTarget = false;
    v.background = bg->addComponent<rawBtn>();
    v.background->noCamera = [&e] { tellNoCamera(e); };
    bg->setActive(false);

    eng::SceneObject* view = coveringView(e, "CamTranslater", backgroundCanvas);
    view->addComponent<eng::ScreenTexture>()->raycastTarget = false;
    view->addComponent<CamTranslater>()->noCamera = [&e] { tellNoCamera(e); };
    view->setActive(false);
    v.view = view;
    return v;
}

void addCameraSwitches(eng::Engine& e, eng::SceneObject* hudCanvas, const CameraViews& views) {
    eng::SpriteLibrary& lib = e.sprites();
    eng::Button* sw = iconButton(e, "CamSwitch", hudCanvas, at({0.f, 1.f}, {40.f, -210.f}, {170.f, 170.f}, {0.f, 1.f}),
                                 "ui_icon_cam_on");
    auto* stat = sw->object().addComponent<camstat>();
    stat->img = sw->object().find("Icon")->getComponent<eng::Image>();
    stat->On = lib.get("ui_icon_cam_on");
    stat->Off = lib.get("ui_icon_cam_off");
    stat->rb = views.background;
    stat->CamMat = camMat();
    stat->NotCamMat = notCamMat();

    eng::Button* viewButton = iconButton(e, "CamView", hudCanvas,
                                         at({0.f, 1.f}, {40.f, -400.f}, {170.f, 170.f}, {0.f, 1.f}), "ui_icon_cam_back");
    auto* viewSwitch = viewButton->object().addComponent<CamViewSwitch>();
    viewSwitch->view = views.view;
    viewSwitch->rb = views.background;
    viewSwitch->camSwitch = sw;
    viewSwitch->img = viewButton->object().find("Icon")->getComponent<eng::Image>();
}

}  // namespace scenes
