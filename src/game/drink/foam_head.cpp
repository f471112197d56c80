#include "game/drink/foam_head.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/drink/drink.h"
#include "game/drink/liquid_view.h"
#include "game/drink/particle_pool.h"
#include "game/drink/surface_wave.h"

namespace {

// Below this the head has settled (a quarter of a pixel on the largest screen).
constexpr float kSettled = 1e-3f;
// World units of the soft top edge, and of the strip's overlap with the band under it.
constexpr float kSoftTop = 0.07f;
constexpr float kOverlap = 0.04f;
constexpr int kColumns = SurfaceWave::kColumns;
constexpr int kRows = 3;  // on the band, under the soft top, the top

}  // namespace

/// The head as triangles over the surface's columns (its own buffers, made once; no picture).
class FoamStrip : public eng::Renderer {
public:
    FoamHead* head = nullptr;

    void prepare() {
        vertices_.assign(static_cast<size_t>((kColumns + 1) * kRows), eng::Vertex{});
        for (int j = 0; j < kColumns; ++j)
            for (int r = 0; r + 1 < kRows; ++r) {
                const int a = j * kRows + r, b = a + kRows;
                indices_.insert(indices_.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
    }
    eng::Bounds bounds() const override {
        const Drink* d = head ? head->drink_ : nullptr;
        const SurfaceWave* w = d ? d->wave() : nullptr;
        if (!w || !d->waterline) return {object().position(), {}};
        const eng::Vec3 at = d->waterline->position();
        const eng::Vec2 box[2] = {{at.x + w->left(), at.y - SurfaceWave::kMaxHeight - kOverlap},
                                  {at.x + w->right(), at.y + SurfaceWave::kMaxHeight + head->head_}};
        return eng::Bounds::around(box, 2, at.z);
    }

private:
    void draw(eng::RenderSystem& system, const eng::ViewTransform& view) override {
        const Drink* d = head ? head->drink_ : nullptr;
        const SurfaceWave* w = d ? d->wave() : nullptr;
        if (!w || !d->waterline || head->head_ <= 0.f || w->right() <= w->left()) return;
        const eng::Vec3 at = d->waterline->position();
        eng::Color c = head->view_ ? head->view_->surfaceColor : eng::Color::white();
        eng::Color clear = c;
        clear.a = 0.f;
        const float h = head->head_;
        for (int j = 0; j <= kColumns; ++j) {
            const float x = w->column(j);
            const float y = w->height(x);
            // A bumpy top, the same from frame to frame: foam does not boil.
            const float bump = 0.8f + 0.2f * std::sin(static_cast<float>(j) * 2.3f) * std::sin(static_cast<float>(j) * 0.7f + 1.f);
            const float top = y + h * bump;
            const float soft = std::min(kSoftTop, h * bump * 0.5f);
            const float ys[kRows] = {y - kOverlap, top - soft, top};
            for (int r = 0; r < kRows; ++r)
                vertices_[static_cast<size_t>(j * kRows + r)] = {
                    view.worldToScreen({at.x + x, at.y + ys[r]}), r + 1 < kRows ? c : clear, {}};
        }
        system.drawTriangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                             static_cast<int>(indices_.size()), nullptr, eng::BlendMode::Normal);
    }

    std::vector<eng::Vertex> vertices_;
    std::vector<int> indices_;
};

void FoamHead::onStart() {
    eng::SceneObject& self = object();
    if (eng::SceneObject* root = self.parent()) drink_ = root->getComponent<Drink>();
    view_ = self.getComponent<LiquidView>();
    on_ = drink_ && view_ && view_->fizzy && view_->surface == LiquidView::Surface::Foam &&
          view_->surfaceHeight >= kHeadBand;
    if (!on_) return;
    eng::SceneObject* o = engine().createObject("FoamHead", &self);
    o->layer = view_->drawLayer;
    strip_ = o->addComponent<FoamStrip>();
    strip_->head = this;
    strip_->prepare();
    // Over the foam band's pieces (drawn after them at the same order).
    strip_->sortingOrder = view_->sortingOrder + 3;
}

void FoamHead::advance(float dt) {
    if (!on_) return;
    if (!drink_surface::shown(*drink_) || drink_->space <= 0.f) {
        head_ = 0.f;
        return;
    }
    if (drink_->isFilling) {
        const float built = kBuilt * view_->surfaceHeight;
        head_ += (built - head_) * (1.f - std::exp(-dt / kBuildTime));
    } else {
        head_ *= std::exp(-dt / kSettleTime);
        if (head_ < kSettled) head_ = 0.f;
    }
}
