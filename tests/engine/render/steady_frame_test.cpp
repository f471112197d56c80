// A steady frame of drawing makes no heap allocation: counted through the global allocator.

#include "engine/render/polygon_renderer.h"
#include "engine/render/render_fixture.h"
#include "support/count_allocations.h"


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
    // Depth, sorting order and layer repeat with periods 3, 4 and 2, so draw order differs from
    // creation order and sorting has work to do.
    for (int i = 0; i < 20; ++i) {
        auto* s = addSprite("s" + std::to_string(i), rtest::solidSprite(&display, rtest::kRed), {0.1f * i, 0.f, 1.f * (i % 3)},
                            7.f * i);
        s->sortingOrder = i % 4;
        s->object().layer = i % 2;
    }
    auto* poly = engine.createObject("poly")->addComponent<eng::PolygonRenderer>();
    const eng::Vec2 pts[] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.5f, 1.5f}, {0.f, 1.f}};
    poly->setPolygon(pts, 5);
    // A second camera makes the frame go through the scene twice; clearing nothing, it draws over
    // the first one's picture.
    auto* second = engine.createObject("Second")->addComponent<eng::Camera>();
    second->depth = 1.f;
    second->clearMode = eng::Camera::ClearMode::Nothing;
    FillOverlay overlay;
    render->addOverlay(&overlay);

    for (int i = 0; i < 3; ++i) render->drawFrame(engine);  // buffers reach their size
    // Counting stops before the checks, because the test framework may allocate while it compares
    // and reports.
    alloc_count::allocations = 0;
    alloc_count::counting = true;
    for (int i = 0; i < 5; ++i) render->drawFrame(engine);
    alloc_count::counting = false;
    EXPECT_EQ(alloc_count::allocations.load(), 0);
    EXPECT_EQ(render->lastFrameStats().cameras, 2);
    // The overlay lives on this stack frame, so the renderer must let go of its address before the
    // test returns.
    render->removeOverlay(&overlay);
}

}  // namespace
