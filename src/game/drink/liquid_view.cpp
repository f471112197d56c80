#include "game/drink/liquid_view.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace {

// Bubbles live within this band below the surface; deeper ones would be out of sight anyway.
constexpr float kBubbleDepth = 11.f;
constexpr int kBubbleCount = 36;
// The band the foam texture's bumps occupy at its top (fraction of its height): the head's top
// edge, not the texture's, sits on the surface.
constexpr float kFoamTopMargin = 10.f / 128.f;

}  // namespace

void LiquidView::onStart() {
    eng::Engine& e = engine();
    eng::SceneObject& self = object();
    surfaceRenderer_ = self.getComponent<eng::SpriteRenderer>();
    if (eng::SceneObject* root = self.parent()) picture_ = root->getComponent<eng::SpriteRenderer>();
    auto addChild = [&](const char* name) {
        eng::SceneObject* o = e.createObject(name, &self);
        o->layer = drawLayer;
        return o;
    };

    // The body: shaded over the top part, then the bottom colour all the way down.
    auto* body = addChild("Body")->addComponent<eng::PolygonRenderer>();
    body->localSpace = true;
    body->topology = eng::PolygonRenderer::Topology::Triangles;
    const float shade = 9.f;
    body->points = {{-kHalfWidth, 0.f},     {kHalfWidth, 0.f},     {kHalfWidth, -shade},
                    {-kHalfWidth, -shade},  {kHalfWidth, -kDepth}, {-kHalfWidth, -kDepth}};
    body->colors = {top, top, bottom, bottom, bottom, bottom};
    body->indices = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5};
    body->sortingOrder = sortingOrder;
    parts_.push_back(body);
    body_ = body;

    // Soft streaks and a little darkening with depth from the body texture.
    auto* grain = addChild("Grain")->addComponent<eng::SpriteRenderer>(engine().sprites().get("liquid_body"));
    grain->drawMode = eng::SpriteRenderer::DrawMode::Sized;
    grain->size = {kHalfWidth * 2.f, 12.f};
    grain->sprite.setPivot({0.5f, 1.f});
    // Darker streaks in the body's own colour; plain blending, which every renderer supports.
    grain->color = {bottom.r * 0.8f, bottom.g * 0.8f, bottom.b * 0.8f, 0.22f * bottom.a};
    grain->sortingOrder = sortingOrder + 1;
    parts_.push_back(grain);
    grain_ = grain;

    if (fizzy) {
        eng::Sprite bubble = engine().sprites().get("liquid_bubble");
        for (int i = 0; i < kBubbleCount; ++i) {
            auto* r = addChild("Bubble")->addComponent<eng::SpriteRenderer>(bubble);
            r->drawMode = eng::SpriteRenderer::DrawMode::Sized;
            const float s = e.random().range(0.07f, 0.2f);
            r->size = {s, s};
            r->color = bubbleColor;
            r->sortingOrder = sortingOrder + 2;
            Bubble b{r, e.random().range(0.6f, 1.6f), e.random().range(0.f, 6.28f), 0.f};
            respawn(b, true);
            bubbles_.push_back(b);
            parts_.push_back(r);
        }
    }

    // The surface band is the waterline's own renderer, drawn as a row of tiles so the foam's
    // bumps keep their shape; the first tile is the waterline's renderer itself.
    const bool foam = surface == Surface::Foam;
    eng::Sprite band = engine().sprites().get(foam ? "liquid_foam" : "liquid_meniscus");
    band.setPivot({0.5f, foam ? 1.f - kFoamTopMargin : 0.5f});
    const float tileH = foam ? surfaceHeight / (1.f - kFoamTopMargin - 0.25f) : surfaceHeight;
    const float tileW = foam ? tileH * 4.f : 4.f;
    const int n = static_cast<int>(std::ceil(kHalfWidth / tileW));
    for (int k = -n; k <= n; ++k) {
        eng::SpriteRenderer* r = k == 0 ? surfaceRenderer_ : nullptr;
        if (!r) {
            eng::SceneObject* o = addChild("Surface");
            // Tiles overlap a little so that smooth sampling at their edges leaves no seam.
            o->setLocalPosition({static_cast<float>(k) * tileW * 0.97f, 0.f, 0.f});
            r = o->addComponent<eng::SpriteRenderer>();
            parts_.push_back(r);
        }
        r->sprite = band;
        r->drawMode = eng::SpriteRenderer::DrawMode::Sized;
        r->size = {tileW, tileH};
        r->color = surfaceColor;
        r->sortingOrder = sortingOrder + 3;
    }
    setShown(surfaceRenderer_ ? surfaceRenderer_->enabled() : true);
}

void LiquidView::setShown(bool on) {
    if (on == shown_) return;
    shown_ = on;
    for (eng::Component* c : parts_) c->setEnabled(on);
}

void LiquidView::respawn(Bubble& b, bool anywhere) {
    eng::Random& rnd = engine().random();
    b.baseX = rnd.range(-5.f, 5.f);
    const float y = anywhere ? rnd.range(-kBubbleDepth, -0.3f) : -kBubbleDepth;
    b.renderer->object().setLocalPosition({b.baseX, y, 0.f});
}

void LiquidView::onFrame() {
    // Nothing shows before the drink has placed its first surface.
    setShown(!surfaceRenderer_ || surfaceRenderer_->enabled());
    if (!shown_) return;
    if (picture_ && !(picture_->material == body_->material)) {
        body_->material = picture_->material;
        grain_->material = picture_->material;
    }
    const float dt = engine().time().deltaTime;
    const float t = static_cast<float>(engine().time().time);
    for (Bubble& b : bubbles_) {
        eng::SceneObject& o = b.renderer->object();
        eng::Vec3 p = o.localPosition();
        p.y += b.speed * dt;
        p.x = b.baseX + 0.06f * std::sin(t * 3.f + b.phase);
        if (p.y > -b.renderer->size.y) {
            respawn(b, false);
            continue;
        }
        o.setLocalPosition(p);
    }
}
