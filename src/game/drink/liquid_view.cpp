#include "game/drink/liquid_view.h"

#include <cmath>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/drink/surface_wave.h"

namespace {

// Bubbles live within this band below the surface; deeper ones would be out of sight anyway.
constexpr float kBubbleDepth = 11.f;
constexpr int kBubbleCount = 36;
// The band the foam texture's bumps occupy at its top (fraction of its height): the head's top
// edge, not the texture's, sits on the surface.
constexpr float kFoamTopMargin = 10.f / 128.f;

// The shade runs from the top colour at the surface to the bottom colour this far down.
constexpr float kShade = 9.f;
// Rows of the body's picture: a few screen pixels each, finer than one step of 8-bit colour.
constexpr int kBodyRows = 512;

std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

/// The liquid's body as one picture made when the drink is: a column of the shade, top colour
/// to bottom colour, stretched over the body and placed under the surface line. It draws the same
/// as the body's triangles (kept as the polygon, for the plain drawing path), at a fraction of the
/// cost: a copy instead of four triangles filled over boxes far larger than the screen.
class LiquidBody : public eng::PolygonRenderer {
public:
    std::shared_ptr<eng::Texture> picture;

    /// The column of pixels between the two colours, as the triangles interpolate them.
    static std::vector<std::uint8_t> column(eng::Color top, eng::Color bottom) {
        std::vector<std::uint8_t> px(static_cast<size_t>(kBodyRows) * 4);
        const float a[4] = {top.r, top.g, top.b, top.a}, b[4] = {bottom.r, bottom.g, bottom.b, bottom.a};
        for (int row = 0; row < kBodyRows; ++row) {
            const float depth = (static_cast<float>(row) + 0.5f) * LiquidView::kDepth / kBodyRows;
            const float t = std::min(depth / kShade, 1.f);
            for (int k = 0; k < 4; ++k) {
                const float from = to8(a[k]), to = to8(b[k]);
                px[static_cast<size_t>(row) * 4 + k] = static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
            }
        }
        return px;
    }

    /// Upright and opaque, over the whole width of the view: nothing under it below its top shows.
    bool hidesBelow(const eng::ViewTransform& view, float& screenY) const override {
        if (!picture || !picture->opaque() || material.blend != eng::BlendMode::Normal ||
            color.a * material.alpha < 1.f || !isActiveAndEnabled())
            return false;
        eng::Vec2 c[4];
        corners(view, c);
        if (c[2].y != c[3].y || c[0].y > 0.f || c[3].x > 0.f || c[2].x < view.wholeScreen.x) return false;
        screenY = c[3].y;
        return true;
    }

protected:
    void corners(const eng::ViewTransform& view, eng::Vec2 out[4]) const {
        const eng::SceneObject& obj = object();
        const eng::Vec2 origin = obj.transformPoint({0.f, 0.f});
        const eng::Vec2 ax = obj.transformPoint({1.f, 0.f}) - origin, ay = obj.transformPoint({0.f, 1.f}) - origin;
        auto at = [&](float x, float y) { return view.worldToScreen(origin + ax * x + ay * y); };
        const float hw = LiquidView::kHalfWidth, depth = LiquidView::kDepth;
        out[0] = at(-hw, -depth);
        out[1] = at(hw, -depth);
        out[2] = at(hw, 0.f);
        out[3] = at(-hw, 0.f);
    }

    void draw(eng::RenderSystem& system, const eng::ViewTransform& view) override {
        eng::Display* d = system.display();
        if (system.plainDrawing || !picture || !d || !picture->madeFor(*d)) {
            eng::PolygonRenderer::draw(system, view);
            return;
        }
        eng::Vec2 c[4];
        corners(view, c);
        eng::Color tint = color;
        tint.a *= material.alpha;
        system.drawTexture(c, *picture, 0.f, 0.f, 1.f, 1.f, tint, material.blend);
    }
};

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
    auto* body = addChild("Body")->addComponent<LiquidBody>();
    body->localSpace = true;
    body->topology = eng::PolygonRenderer::Topology::Triangles;
    const float shade = kShade;
    body->points = {{-kHalfWidth, 0.f},     {kHalfWidth, 0.f},     {kHalfWidth, -shade},
                    {-kHalfWidth, -shade},  {kHalfWidth, -kDepth}, {-kHalfWidth, -kDepth}};
    body->colors = {top, top, bottom, bottom, bottom, bottom};
    body->indices = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5};
    body->sortingOrder = sortingOrder;
    const std::vector<std::uint8_t> column = LiquidBody::column(top, bottom);
    body->picture = eng::Texture::fromPixels(e.display(), 1, kBodyRows, column.data());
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

    // The surface band is the waterline's own renderer, with more tiles beside it for foam.
    const bool foam = surface == Surface::Foam;
    eng::Sprite band = engine().sprites().get(foam ? "liquid_foam" : "liquid_meniscus");
    band.setPivot({0.5f, foam ? 1.f - kFoamTopMargin : 0.5f});
    const float tileH = foam ? surfaceHeight / (1.f - kFoamTopMargin - 0.25f) : surfaceHeight;
    // The foam's bumps keep their shape in tiles, which overlap a little so that smooth sampling at
    // their edges leaves no seam. The meniscus is the same all along, so it is one band across the
    // whole width: overlapping pieces of a see-through band showed a brighter square where they met.
    const float tileW = foam ? tileH * 4.f : kHalfWidth * 2.f;
    const int n = foam ? static_cast<int>(std::ceil(kHalfWidth / tileW)) : 0;
    for (int k = -n; k <= n; ++k) {
        eng::SpriteRenderer* r = k == 0 ? surfaceRenderer_ : nullptr;
        if (!r) {
            eng::SceneObject* o = addChild("Surface");
            o->setLocalPosition({static_cast<float>(k) * tileW * 0.97f, 0.f, 0.f});
            r = o->addComponent<eng::SpriteRenderer>();
            parts_.push_back(r);
        }
        r->sprite = band;
        r->drawMode = eng::SpriteRenderer::DrawMode::Sized;
        r->size = {tileW, tileH};
        r->color = surfaceColor;
        r->sortingOrder = sortingOrder + 3;
        bands_.push_back({r, static_cast<float>(k) * tileW * 0.97f});
    }
    if (surfaceRenderer_) {
        centrePivot_ = surfaceRenderer_->sprite.pivot();
        levelBandSize_ = surfaceRenderer_->size;
    }
    makeWaveParts();
    setShown(surfaceRenderer_ ? surfaceRenderer_->enabled() : true);
}

/// A strip along the surface, column by column (the body's edges, then the wave's columns), in
/// rows each at a height of its own plus a number of screen pixels: so a soft edge or an overlap
/// keeps its size in pixels at every window size and every tilt.
class SurfaceStrip : public eng::PolygonRenderer {
public:
    static constexpr int kMaxRows = 3;
    int rows = 2;
    std::array<float, LiquidView::kWaveXs> xs{};
    std::array<std::array<float, LiquidView::kWaveXs>, kMaxRows> heights{};  // a row's world height at each x
    std::array<float, kMaxRows> pixels{};                                     // and what it adds, in pixels

protected:
    void draw(eng::RenderSystem& system, const eng::ViewTransform& view) override {
        // The waterline's frame is level and unscaled: a pixel upward is one over the view's scale.
        const float perPixel = view.pixelsPerUnit.y > 0.f ? 1.f / view.pixelsPerUnit.y : 0.f;
        for (int i = 0; i < LiquidView::kWaveXs; ++i)
            for (int r = 0; r < rows; ++r)
                points[static_cast<size_t>(i * rows + r)] = {xs[static_cast<size_t>(i)],
                                                             heights[static_cast<size_t>(r)][static_cast<size_t>(i)] +
                                                                 pixels[static_cast<size_t>(r)] * perPixel};
        eng::PolygonRenderer::draw(system, view);
    }
};

static_assert(LiquidView::kWaveXs == SurfaceWave::kColumns + 3);

void LiquidView::makeWaveParts() {
    auto strip = [&](const char* name, int rows, int order) {
        eng::SceneObject* o = engine().createObject(name, &object());
        o->layer = drawLayer;
        auto* p = o->addComponent<SurfaceStrip>();
        p->rows = rows;
        p->localSpace = true;
        p->topology = eng::PolygonRenderer::Topology::Triangles;
        p->points.assign(static_cast<size_t>(kWaveXs * rows), eng::Vec2{});
        for (int i = 0; i + 1 < kWaveXs; ++i)
            for (int r = 0; r + 1 < rows; ++r) {
                const int a = i * rows + r, b = a + rows;
                p->indices.insert(p->indices.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        for (int i = 0; i < kWaveXs; ++i)
            p->xs[static_cast<size_t>(i)] = -kHalfWidth + 2.f * kHalfWidth * static_cast<float>(i) / (kWaveXs - 1);
        p->sortingOrder = order;
        p->setEnabled(false);
        return p;
    };
    // The crest reaches a pixel into the body under it, so no seam opens between the two.
    crest_ = strip("Crest", 2, sortingOrder);
    crest_->colors.assign(crest_->points.size(), top);
    crest_->pixels = {-1.f, 0.f, 0.f};
    // The soft edge: the top colour fading out over the pixels just above the surface, over the
    // stepped edge of the body (or the crest) below it, at every tilt. It starts a pixel inside
    // the liquid: the body's picture and a strip round an edge between them differently.
    edge_ = strip("SoftEdge", 3, sortingOrder + 1);
    eng::Color fade = top;
    fade.a = 0.f;
    for (int i = 0; i < kWaveXs; ++i) edge_->colors.insert(edge_->colors.end(), {top, top, fade});
    edge_->pixels = {-1.f, 0.f, kSoftEdgePixels};
    edge_->setEnabled(true);
    parts_.push_back(edge_);
    if (surface == Surface::Meniscus) {
        waveBand_ = strip("WaveBand", 3, sortingOrder + 3);
        eng::Color clear = surfaceColor;
        clear.a = 0.f;
        for (int i = 0; i < kWaveXs; ++i) waveBand_->colors.insert(waveBand_->colors.end(), {clear, surfaceColor, clear});
    }
}

void LiquidView::followWave() {
    if (!wave_) wave_ = object().getComponent<SurfaceWave>();
    const bool waving = wave_ && !wave_->still();
    if (!waving && !waving_) return;  // level: drawn exactly as without waves
    waving_ = waving;
    crest_->setEnabled(waving);
    if (waveBand_) {
        // The level band stays on (it says whether the liquid shows at all), unseen while it waves.
        waveBand_->setEnabled(waving);
        // Sized to nothing rather than made see-through: a new tint would be a new picture.
        if (surfaceRenderer_) surfaceRenderer_->size = waving ? eng::Vec2{} : levelBandSize_;
    }
    // The body's top goes down to the deepest trough; the crest fills up to the wave.
    float trough = 0.f;
    float xs[kWaveXs];
    const float l = waving ? wave_->left() : 0.f, r = waving ? wave_->right() : 0.f;
    xs[0] = std::min(-kHalfWidth, l);
    xs[kWaveXs - 1] = std::max(kHalfWidth, r);
    for (int j = 0; j <= SurfaceWave::kColumns; ++j) xs[j + 1] = waving ? wave_->column(j) : 0.f;
    // The foam's pieces ride the wave, each turned with its slope where it sits (the waterline's
    // own piece is only lifted).
    for (Band& b : bands_) {
        const float dx = 0.05f;
        b.h = waving ? wave_->height(b.x) : 0.f;
        b.slope = waving && b.renderer != surfaceRenderer_
                      ? (wave_->height(b.x + dx) - wave_->height(b.x - dx)) / (2.f * dx)
                      : 0.f;
    }
    float hs[kWaveXs];
    for (int i = 0; i < kWaveXs; ++i) {
        hs[i] = waving ? wave_->height(xs[i]) : 0.f;
        if (!waveBand_ && !bands_.empty()) {
            // Under a head of foam the liquid reaches no higher than the foam's piece over it: a
            // piece is straight, the wave under it is not, and liquid above the foam would show.
            const Band* near = &bands_.front();
            for (const Band& b : bands_)
                if (std::fabs(b.x - xs[i]) < std::fabs(near->x - xs[i])) near = &b;
            hs[i] = std::min(hs[i], near->h + near->slope * (xs[i] - near->x));
        }
        trough = std::min(trough, hs[i]);
    }
    body_->object().setLocalPosition({0.f, trough, 0.f});
    const float half = surfaceHeight * 0.5f;
    for (int i = 0; i < kWaveXs; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Level again: the edge lies straight across the body's width.
        const float x = waving ? xs[i] : -kHalfWidth + 2.f * kHalfWidth * static_cast<float>(i) / (kWaveXs - 1);
        for (SurfaceStrip* s : {crest_, edge_, waveBand_}) {
            if (!s) continue;
            s->xs[k] = x;
            for (int r = 0; r < s->rows; ++r) s->heights[static_cast<size_t>(r)][k] = hs[i];
        }
        crest_->heights[0][k] = trough;
        if (waveBand_) {
            waveBand_->heights[0][k] = hs[i] - half;
            waveBand_->heights[2][k] = hs[i] + half;
        }
    }
    if (waveBand_) return;
    for (Band& b : bands_) {
        if (b.renderer == surfaceRenderer_) {
            const float tileH = b.renderer->size.y;
            b.renderer->sprite.setPivot({centrePivot_.x, centrePivot_.y - (tileH > 0.f ? b.h / tileH : 0.f)});
            continue;
        }
        b.renderer->object().setLocalPosition({b.x, b.h, 0.f});
        b.renderer->object().setLocalRotation(waving ? std::atan(b.slope) * 57.29578f : 0.f);
    }
}

void LiquidView::setShown(bool on) {
    if (on == shown_) return;
    shown_ = on;
    for (eng::Component* c : parts_) c->setEnabled(on);
    if (crest_) crest_->setEnabled(on && waving_);
    if (waveBand_) waveBand_->setEnabled(on && waving_);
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
        crest_->material = picture_->material;
        edge_->material = picture_->material;
    }
    followWave();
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
