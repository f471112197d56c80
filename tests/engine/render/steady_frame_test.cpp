// A steady frame of drawing makes no heap allocation: counted through the global allocator.
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/polygon_renderer.h"
#include "engine/render/render_fixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class FillOverlay : public eng::RenderOverlay {
public:
    float overlayOrder() const override { return 10.f; }
    void drawOverlay(eng::RenderSystem& system) override {
        system.fillRect({10.f, 10.f, 30.f, 30.f}, {1.f, 1.f, 1.f, 0.5f});
    }
};

using SteadyFrame = rtest::RenderTest;

TEST_F(SteadyFrame, DrawingMakesNoHeapAllocation) {
    for (int i = 0; i < 20; ++i) {
        auto* s = addSprite("s" + std::to_string(i), rtest::solidSprite(rtest::kRed), {0.1f * i, 0.f, 1.f * (i % 3)},
                            7.f * i);
        s->sortingOrder = i % 4;
        s->object().layer = i % 2;
    }
    auto* poly = engine.createObject("poly")->addComponent<eng::PolygonRenderer>();
    const eng::Vec2 pts[] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.5f, 1.5f}, {0.f, 1.f}};
    poly->setPolygon(pts, 5);
    auto* second = engine.createObject("Second")->addComponent<eng::Camera>();
    second->depth = 1.f;
    second->clearMode = eng::Camera::ClearMode::Nothing;
    FillOverlay overlay;
    render->addOverlay(&overlay);

    for (int i = 0; i < 3; ++i) render->drawFrame(engine);  // buffers reach their size
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 5; ++i) render->drawFrame(engine);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(render->lastFrameStats().cameras, 2);
    render->removeOverlay(&overlay);
}

}  // namespace
