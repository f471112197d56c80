// A steady frame of a busy screen (texts recoloured every frame, a held button under a moving
// pointer, a gliding scroll list with a layout, a running tween) makes no heap allocation.

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_fixture.h"
#include "support/count_allocations.h"


namespace {

// Builds a screen with changing texts, a held button, a scroll list and a tween, then counts heap
// allocations over ten frames. Setup and first frames run before the count starts, so one-time
// work such as the first text rendering stays out of it.
class SteadyUi : public uitest::UiTest {};

TEST_F(SteadyUi, FramesMakeNoHeapAllocation) {
    auto* hint = rect("Hint", {0.f, 700.f}, {900.f, 200.f})->object().addComponent<eng::Text>("Потряси!", 120.f);
    auto* coins = rect("Coins", {0.f, 500.f}, {400.f, 100.f})->object().addComponent<eng::Text>("35", 60.f);
    int clicks = 0;
    eng::Button* held = button("Held", {-300.f, -600.f}, {300.f, 200.f}, &clicks);

    eng::UiRect* view = rect("View", {200.f, 0.f}, {400.f, 500.f});
    auto* scroll = view->object().addComponent<eng::ScrollRect>();
    eng::UiRect* content = rect("Content", {0.f, 0.f}, {0.f, 0.f}, &view->object());
    content->setAnchors({0.f, 1.f}, {1.f, 1.f});
    content->pivot = {0.5f, 1.f};
    // Twelve 120-unit rows and eleven gaps of 8 make 1528 units against a 500-unit view, which
    // leaves room for the 300-unit scroll below.
    content->object().addComponent<eng::VerticalLayoutGroup>()->spacing = 8.f;
    content->object().addComponent<eng::ContentSizeFitter>();
    for (int i = 0; i < 12; ++i) {
        eng::Button* b = button("Row" + std::to_string(i), {0.f, 0.f}, {400.f, 120.f}, nullptr, &content->object());
        rect("Label", {0.f, 0.f}, {300.f, 80.f}, &b->object())->object().addComponent<eng::Text>("Строка " + std::to_string(i));
    }
    scroll->content = content;
    eng::UiRect* slider = rect("Slider", {0.f, -300.f}, {100.f, 100.f});

    step(3);
    scroll->scrollBy({0.f, 300.f});
    mouse(true, fromCentre({-300.f, -600.f}));
    // Five seconds is about 300 frames at 60 a second, so the tween outlasts the 3 + 10 frames
    // that follow.
    eng::tween::moveLocalX(*slider, 400.f, 5.f);
    step(3);
    ASSERT_TRUE(held->isHeld());

    alloc_count::allocations = 0;
    alloc_count::counting = true;
    for (int i = 0; i < 10; ++i) {
        hint->color.a = 0.2f + 0.08f * static_cast<float>(i);
        coins->text = "35";
        // The button spans x -450 to -150: even frames point at its centre, odd ones at -100, just
        // outside.
        mouseMove(fromCentre({-300.f + (i % 2 ? 200.f : 0.f), -600.f}));  // on and off the button
        step();
    }
    // Counting ends before the checks, so their own allocations cannot add to the total.
    alloc_count::counting = false;
    EXPECT_EQ(alloc_count::allocations.load(), 0);
    EXPECT_TRUE(eng::tween::isTweening(*slider));
    EXPECT_EQ(coins->renderCount(), 1u);
}

}  // namespace
