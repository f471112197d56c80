#include "game/drink/vessel_walls.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "game/drink/drink.h"
#include "game/drink/drink_math.h"
#include "game/shop/pop_glass_handler.h"

const VesselWalls::Outline& VesselWalls::bareView() {
    static const Outline view{{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}};
    return view;
}

void VesselWalls::onFixedStep() {
    // The picture is looked for once: the scene builds it before the drink exists.
    if (!searched_) {
        if (eng::Image* p = PopGlassHandler::pictureOf(engine())) picture_ = &p->object();
        searched_ = true;
    }
    eng::SceneObject* pictureObject = picture_.get();
    const std::string& now =
        PopGlassHandler::shownGlass(pictureObject ? pictureObject->getComponent<eng::Image>() : nullptr);
    const int layouts = drink ? drink->layouts() : 0;
    if (now == shown_ && layouts == builtFor_) return;
    shown_ = now;
    builtFor_ = layouts;
    const Outline* outline = &bareView();
    if (now != PopGlassHandler::shownGlass(nullptr)) {
        const Outline* known = nullptr;
        if (outlines)
            if (auto it = outlines->find(now); it != outlines->end()) known = &it->second;
        if (known)
            outline = known;
        else
            engine().recorder().log("drink: no inside wall is known for " + now + "; the walls follow the view's edges");
    }
    build(*outline);
}

void VesselWalls::build(const Outline& outline) {
    if (!chain || !drink || !drink->cam || outline.size() < 2) return;
    // The picture frames the vessel, which the drink laid out around its camera's view: centred
    // on x = 0 at the camera's height, in the drink root's frame (the walls' object sits at its
    // origin, unturned).
    const eng::Camera& cam = *drink->cam;
    const float halfHeight = cam.orthographicSize + drink_math::kVesselMargin;
    const float halfWidth = cam.orthographicSize * cam.aspect() + drink_math::kVesselMargin;
    const float cy = cam.object().localPosition().y;
    auto toView = [&](eng::Vec2 uv) {
        return eng::Vec2{(uv.x - 0.5f) * 2.f * halfWidth, cy + (0.5f - uv.y) * 2.f * halfHeight};
    };
    // The walls end at the vessel's rim, where the pour begins; laid from the right rim corner
    // round to the left one, the chain's inside faces the drink.
    const float rimY = cy + halfHeight;
    std::vector<eng::Vec2>& pts = chain->points;
    pts.clear();
    // A wall that ends below the rim is carried on up to it (a wall whose ends are on the rim
    // already needs no second point there: points that close make the chain degenerate).
    auto toRim = [&](eng::Vec2 end) {
        const eng::Vec2 p = toView(end);
        if (rimY - p.y > 0.01f) pts.push_back({p.x, rimY});
    };
    toRim(outline.back());
    for (auto it = outline.rbegin(); it != outline.rend(); ++it) pts.push_back(toView(*it));
    toRim(outline.front());
    // The template leaves the chain off until its first points are known.
    if (chain->enabled())
        chain->rebuild();
    else
        chain->setEnabled(true);
}
