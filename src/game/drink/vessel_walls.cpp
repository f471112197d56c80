#include "game/drink/vessel_walls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "game/drink/drink.h"
#include "game/drink/drink_hud.h"
#include "game/drink/drink_math.h"
#include "game/drink/glass_choice.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"

const VesselWalls::Outline& VesselWalls::bareView() {
    static const Outline view{{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}};
    return view;
}

void VesselWalls::onFixedStep() {
    // The choice is listened to from the first step on; the walls follow it at the next step.
    if (!listening_) {
        GlassChoice& choice = GlassChoice::of(engine());
        chosen_ = choice.name();
        choice.listen(*this, [this](const GlassChoice& c) { chosen_ = c.name(); });
        listening_ = true;
    }
    const std::string& now = chosen_;
    updateCeiling();
    const int layouts = drink ? drink->layouts() : 0;
    if (now == shown_ && layouts == builtFor_) return;
    shown_ = now;
    builtFor_ = layouts;
    const Outline* outline = &bareView();
    if (now != "none") {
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

namespace {

// How many points the ceiling has across the vessel: a button's edge is found to within 1/32 of
// the width, and the ceiling slopes between neighbours, so a thing slides along it.
constexpr int kCeilingSamples = 32;
// World units per second at which what floats above the ceiling is sent down through it.
constexpr float kSinkSpeed = 2.f;

}  // namespace

bool VesselWalls::ceilingProfile(std::vector<eng::Vec2>& out) {
    out.clear();
    const eng::SceneObject* hud = DrinkHud::of(engine()).canvas();
    if (!drink || !drink->cam || !hud) return false;
    const eng::Camera& cam = *drink->cam;
    const eng::ViewTransform view = cam.view();
    const float ppu = view.pixelsPerUnit.y;
    if (ppu <= 0.f || view.wholeScreen.y <= 0.f) return false;
    // The buttons of the HUD's own rows (on its canvas, or one group down, as the shop's tabs are),
    // not those of a panel or a list it opens; only those in the upper half count.
    const eng::SceneObject& canvas = *hud;
    buttons_.clear();
    for (size_t i = 0; i < canvas.childCount(); ++i) {
        const eng::SceneObject* child = canvas.child(i);
        if (!child->activeInHierarchy()) continue;
        if (auto* b = child->getComponent<eng::Button>()) buttons_.push_back(b);
        for (size_t k = 0; k < child->childCount(); ++k)
            if (child->child(k)->activeInHierarchy())
                if (auto* b = child->child(k)->getComponent<eng::Button>()) buttons_.push_back(b);
    }
    // Screen pixels (y up) to the drink's own frame, as the vessel was laid out: centred on x = 0
    // at the camera's height.
    const float cx = view.screenOrigin.x + view.screenSize.x * 0.5f, cy = view.screenOrigin.y + view.screenSize.y * 0.5f;
    const float camY = cam.object().localPosition().y;
    const float halfWidth = cam.orthographicSize * cam.aspect() + drink_math::kVesselMargin;
    const float rimY = camY + cam.orthographicSize + drink_math::kVesselMargin;
    // A sample a step beside a button counts too, so the ceiling rises only clear of its edge.
    const float reach = ceilingMargin + 2.f * halfWidth * ppu / kCeilingSamples;
    for (int i = 0; i <= kCeilingSamples; ++i) {
        const float x = -halfWidth + 2.f * halfWidth * static_cast<float>(i) / kCeilingSamples;
        const float px = cx + x * ppu;
        float y = rimY;
        for (eng::Component* c : buttons_) {
            const auto* rect = c->object().getComponent<eng::UiRect>();
            if (!rect) continue;
            const auto corners = rect->screenCorners();
            float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
            for (const eng::Vec2& p : corners) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            if ((y0 + y1) * 0.5f < view.wholeScreen.y * 0.5f) continue;
            if (px < x0 - reach || px > x1 + reach) continue;
            y = std::min(y, camY + (y0 - ceilingMargin - cy) / ppu);
        }
        out.push_back({x, y});
    }
    return true;
}

void VesselWalls::updateCeiling() {
    if (!ceiling || !drink) return;
    if (ceilingProfile(profile_) && profile_ != ceiling->points) {
        ceiling->points = profile_;
        if (ceiling->enabled()) ceiling->rebuild();
    }
    // Gone while the drink pours, so what floats in it leaves with it over the rim, and while the
    // rim is lower than the floor, so what lies in an empty glass falls out.
    float turn = drink->object().rotation();
    if (turn > 180.f) turn -= 360.f;
    const bool on = drink->bandwidth <= 0.f && std::fabs(turn) < 90.f && ceiling->points.size() >= 2;
    if (ceiling->enabled() != on) ceiling->setEnabled(on);
    if (on) sinkWhatFloatsAboveTheCeiling();
}

void VesselWalls::sinkWhatFloatsAboveTheCeiling() {
    // A thing that came in above the ceiling (dropped in beside a button, or thrown up past its
    // edge) would float there on a high surface: it is sent down through the ceiling, which lets
    // it pass that way, at a steady speed along the drink's own down.
    DrinkHud& hud = DrinkHud::of(engine());
    const std::vector<eng::Vec2>& c = ceiling->points;
    if (!hud.canvas() || c.size() < 2) return;
    const eng::SceneObject& root = drink->object();
    const eng::Vec2 down = eng::rotateDeg({0.f, -1.f}, root.rotation());
    for (const eng::Ref<eng::SceneObject>& ref : hud.things()) {
        eng::SceneObject* thing = ref.get();
        auto* body = thing ? thing->getComponent<eng::RigidBody2D>() : nullptr;
        if (!body) continue;
        const eng::Vec2 p = root.inverseTransformPoint(thing->position().xy());
        if (p.x < c.front().x || p.x > c.back().x) continue;
        size_t i = 1;
        while (i + 1 < c.size() && c[i].x < p.x) ++i;
        const float t = (p.x - c[i - 1].x) / std::max(c[i].x - c[i - 1].x, 1e-6f);
        const float ceilingY = c[i - 1].y + (c[i].y - c[i - 1].y) * t;
        if (p.y <= ceilingY) continue;
        const eng::Vec2 v = body->velocity();
        const float along = v.x * down.x + v.y * down.y;
        if (along < kSinkSpeed) body->setVelocity(v + down * (kSinkSpeed - along));
    }
}
