// A steady physics step makes no heap allocation, counted through the global allocator: bodies
// floating in a vessel that turns every step, so that regions, clips and contacts all change.
#include <cmath>

#include "physics_fixture.h"
#include "support/count_allocations.h"


namespace {

using SteadyStep = physics_test::PhysicsFixture;

TEST_F(SteadyStep, FloatingInATurningGlassMakesNoHeapAllocation) {
    Vessel v = markedFluid(0.f);
    for (int i = 0; i < 6; ++i) {
        const float x = -2.f + 0.8f * static_cast<float>(i);
        if (i % 2 == 0)
            circle("lemon", {x, 0.5f}, 0.35f, 0.85f);
        else
            box("ice", {x, 0.5f}, {0.6f, 0.6f}, 0.9f);
    }
    staticBox("shelf", {0.f, -4.f}, {2.f, 0.2f});
    auto sway = [&](int step) { v.root->setRotation(25.f * std::sin(0.05f * static_cast<float>(step))); };
    for (int i = 0; i < 100; ++i) {
        sway(i);
        steps(1);
    }
    alloc_count::allocations = 0;
    alloc_count::counting = true;
    for (int i = 100; i < 200; ++i) {
        sway(i);
        steps(1);
    }
    alloc_count::counting = false;
    EXPECT_EQ(alloc_count::allocations.load(), 0);
}

}  // namespace
