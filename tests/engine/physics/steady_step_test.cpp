// A steady physics step makes no heap allocation, counted through the global allocator: bodies
// floating in a vessel that turns every step, so that regions, clips and contacts all change.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "physics_fixture.h"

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
    g_allocations = 0;
    g_counting = true;
    for (int i = 100; i < 200; ++i) {
        sway(i);
        steps(1);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
