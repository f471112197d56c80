/*
 * Builds one JSON value that describes the camera screen as it stands at the moment of the call.
 * cameraField looks for the background and the view first and gives null when neither is found;
 * otherwise it adds what the drink, the switch and the platform's camera and permission services
 * report. Missing pieces become null, zero or false instead of ending the record, and nothing is
 * kept here between calls.
 */
#include "app/camera_trace.h"

#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/screen_texture.h"
#include "game/camera/back_camera_view.h"
#include "game/camera/cam_view_switch.h"
#include "game/camera/camera_switch.h"
#include "game/camera/camera_background.h"
#include "game/drink/drink.h"
#include "platform/camera/camera.h"
#include "platform/permissions/permissions.h"

namespace app {
namespace {

TraceJson rect(const eng::RectF& r) { return TraceJson::array({r.x, r.y, r.w, r.h}); }

// 0 stands for an object without a fitter.
float ratioOf(const eng::SceneObject& o) {
    const auto* f = o.getComponent<eng::AspectRatioFitter>();
    return f ? f->aspectRatio : 0.f;
}

// The engine registers a component only once its object has been active, so the views, built
// switched off, are reached through their switches first.
template <class T, class Switch>
const T* find(const eng::Engine& e, eng::SceneObject* (*through)(const Switch&)) {
    // The first switch that leads to a T wins; one whose link is null, or whose object has no T,
    // is passed over.
    for (const Switch* s : e.allComponents<Switch>())
        if (eng::SceneObject* o = through(*s))
            if (const T* t = o->getComponent<T>()) return t;
    // No switch led to one: take the first T the engine has registered, or null.
    const std::vector<T*> all = e.allComponents<T>();
    return all.empty() ? nullptr : all.front();
}

eng::SceneObject* backgroundOf(const camstat& s) { return s.rb ? &s.rb->object() : nullptr; }
eng::SceneObject* viewOf(const CamViewSwitch& s) { return s.view.get(); }

}  // namespace

TraceJson cameraField(eng::Engine& e) {
    const rawBtn* background = find<rawBtn, camstat>(e, backgroundOf);
    const CamTranslater* view = find<CamTranslater, CamViewSwitch>(e, viewOf);
    if (!background && !view) return nullptr;

    // The background's keys and "translater" are written only when their component was found, so a
    // reader must expect either group to be absent.
    TraceJson j;
    if (background) {
        const rawBtn& rb = *background;
        const eng::SceneObject& o = rb.object();
        j["active"] = o.activeSelf();
        j["isEnable"] = rb.isEnable;
        // The texture is tested first, so a background without one reads as not playing, with size
        // [0, 0].
        j["playing"] = rb.CameraTexture && rb.CameraTexture->isPlaying();
        j["size"] = rb.CameraTexture ? TraceJson::array({rb.CameraTexture->width(), rb.CameraTexture->height()})
                                     : TraceJson::array({0, 0});
        j["z"] = o.localRotationAsSet();
        const auto* image = o.getComponent<eng::RawImage>();
        j["uv"] = image ? rect(image->uvRect) : TraceJson(nullptr);
        j["ratio"] = ratioOf(o);
    }
    // Null when any link is missing: the drink, or a sprite renderer on its object.
    const Drink* drink = e.findComponent<Drink>();
    const auto* picture = drink ? drink->object().getComponent<eng::SpriteRenderer>() : nullptr;
    j["material"] = picture ? TraceJson(picture->material.name) : TraceJson(nullptr);
    const plat::Cameras* cameras = plat::Cameras::of(e);
    j["textures"] = cameras ? cameras->liveTextures() : 0;
    const plat::Permissions* permissions = plat::Permissions::of(e);
    j["asking"] = permissions && permissions->asking();

    // Which of the switch's two icons it shows.
    const std::vector<camstat*> switches = e.allComponents<camstat>();
    const camstat* sw = switches.empty() ? nullptr : switches.front();
    const eng::Image* icon = sw ? sw->img.get() : nullptr;
    // Only a match with Off is tested, so with a different sprite the icon reads "On"; null means
    // no switch, or a switch without an image.
    j["icon"] = !icon ? TraceJson(nullptr) : icon->sprite == sw->Off ? TraceJson("Off") : TraceJson("On");

    if (view) {
        const eng::SceneObject& o = view->object();
        TraceJson v;
        v["active"] = o.activeSelf();
        v["z"] = o.localRotationAsSet();
        const auto* overlay = o.getComponent<eng::ScreenTexture>();
        v["inset"] = overlay ? rect(overlay->pixelInset) : TraceJson(nullptr);
        v["ratio"] = ratioOf(o);
        // False both without an overlay and with one that has no texture; "inset" tells the two
        // apart, being null only for the first.
        v["shows"] = overlay && overlay->texture != nullptr;
        j["translater"] = v;
    }
    return j;
}

}  // namespace app
