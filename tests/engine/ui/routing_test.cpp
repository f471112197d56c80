// Pointer routing: the topmost element takes the pointer, clicks need press and release on the
// same button, blocked and throwing buttons, pointer capture, touches, and presses by name.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/ui_fixture.h"

namespace {

using eng::Vec2;

class Routing : public uitest::UiTest {};

TEST_F(Routing, TopmostElementTakesThePointer) {
    int under = 0, over = 0, modal = 0;
    eng::Button* a = button("Under", {0.f, 0.f}, {400.f, 400.f}, &under);
    eng::Button* b = button("Over", {100.f, 0.f}, {400.f, 400.f}, &over);  // a later sibling: on top
    // A modal canvas above, created before the button under it would otherwise win by order.
    eng::Canvas* top = eng::Canvas::create(engine, "Modal", eng::CanvasLayer::Modal);
    eng::Button* m = button("Ok", {300.f, 0.f}, {200.f, 200.f}, &modal, &top->object());
    step();

    EXPECT_EQ(ui->buttonAt(engine, fromCentre({-150.f, 0.f})), a);
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({50.f, 0.f})), b);
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({300.f, 0.f})), m);

    click(fromCentre({50.f, 0.f}));
    click(fromCentre({300.f, 0.f}));
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(modal, 1);

    // Moving the lower one last among its siblings brings it on top.
    a->object().setAsLastSibling();
    step();
    click(fromCentre({50.f, 0.f}));
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 1);
}

TEST_F(Routing, ClickNeedsPressAndReleaseOnTheSameButton) {
    int left = 0, right = 0;
    std::vector<std::string> events;
    eng::Button* l = button("Left", {-200.f, 0.f}, {300.f, 300.f}, &left);
    button("Right", {200.f, 0.f}, {300.f, 300.f}, &right);
    l->onPointerDown.addListener([&] { events.push_back("down"); });
    l->onPointerUp.addListener([&] { events.push_back("up"); });
    l->onClick.addListener([&] { events.push_back("click"); });
    step();

    mouse(true, fromCentre({-200.f, 0.f}));
    step();
    EXPECT_TRUE(l->isHeld());
    // Held: the pressed colour is multiplied into its image.
    EXPECT_EQ(l->targetGraphic()->tint(), l->pressedColor);
    mouseMove(fromCentre({200.f, 0.f}));
    step();
    EXPECT_EQ(l->targetGraphic()->tint(), l->normalColor) << "the pointer left it";
    mouse(false, fromCentre({200.f, 0.f}));
    step();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"})) << "pointer up still goes to the pressed button";

    // Back onto it before the release: a click after all.
    events.clear();
    mouse(true, fromCentre({-200.f, 0.f}));
    step();
    mouseMove(fromCentre({200.f, 0.f}));
    step();
    mouseMove(fromCentre({-150.f, 50.f}));
    step();
    mouse(false, fromCentre({-150.f, 50.f}));
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(left, 1);
}

TEST_F(Routing, NonInteractableButtonBlocksButDoesNotClick) {
    int under = 0, blocked = 0;
    button("Under", {0.f, 0.f}, {500.f, 500.f}, &under);
    eng::Button* b = button("Blocked", {0.f, 0.f}, {300.f, 300.f}, &blocked);
    int downs = 0;
    b->onPointerDown.addListener([&] { ++downs; });
    b->setInteractable(false);
    step();
    EXPECT_EQ(b->targetGraphic()->tint(), b->disabledColor);

    click(fromCentre({0.f, 0.f}));
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(under, 0) << "the pointer stops at the blocked button";

    EXPECT_TRUE(ui->tapButton(engine, "Blocked", true));
    step();
    EXPECT_TRUE(ui->tapButton(engine, "Blocked", false));
    step();
    EXPECT_EQ(blocked, 0) << "a tap by name does what a pointer would: nothing";
    EXPECT_EQ(under, 0);

    b->setInteractable(true);
    EXPECT_EQ(b->targetGraphic()->tint(), b->normalColor);
    click(fromCentre({0.f, 0.f}));
    EXPECT_EQ(blocked, 1);

    // Its label below it in the hierarchy is part of it; a label is no pointer target of its own.
    auto* label = rect("Label", {0.f, 0.f}, {300.f, 80.f}, &b->object())->object().addComponent<eng::Text>("Ok");
    EXPECT_FALSE(label->raycastTarget);
    label->raycastTarget = true;
    step();
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({0.f, 0.f})), b);
}

TEST_F(Routing, ThrowingListenerIsLoggedAndTheGameGoesOn) {
    int before = 0, after = 0, presses = 0;
    eng::Button* b = button("Shop", {0.f, 0.f}, {300.f, 300.f}, nullptr);
    b->onClick.addListener([&] { ++before; });
    b->onClick.addListener([&] {
        ++presses;
        if (presses == 1) throw std::out_of_range("coastType");
    });
    b->onClick.addListener([&] { ++after; });
    step();

    click(fromCentre({0.f, 0.f}));
    EXPECT_TRUE(eng::logContains("click listener of Canvas/Shop threw: coastType"));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1) << "the other listeners still run";
    EXPECT_FALSE(b->isHeld());

    click(fromCentre({0.f, 0.f}));
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(after, 2);

    // Listeners can be taken off again, all at once or one by one.
    const int id = b->onClick.addListener([&] { ++after; });
    EXPECT_TRUE(b->onClick.removeListener(id));
    b->onClick.removeAllListeners();
    click(fromCentre({0.f, 0.f}));
    EXPECT_EQ(presses, 2);
}

TEST_F(Routing, ListenerThatReplacesTheListenersTakesEffectNextPress) {
    int locked = 0, start = 0;
    eng::Button* b = button("Drink", {0.f, 0.f}, {300.f, 300.f}, nullptr);
    b->onClick.addListener([&] {
        ++locked;
        b->onClick.removeAllListeners();
        b->onClick.addListener([&] { ++start; });
    });
    step();
    click(fromCentre({0.f, 0.f}));
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(start, 0);
    click(fromCentre({0.f, 0.f}));
    EXPECT_EQ(start, 1);
}

TEST_F(Routing, PointerOnTheUiIsCapturedElseLeftToTheWorld) {
    eng::Image* panel = solid("Panel", {0.f, 0.f}, {400.f, 400.f}, {0.f, 0.f, 1.f, 1.f});
    solid("Decor", {0.f, 600.f}, {400.f, 200.f}, {0.f, 1.f, 0.f, 1.f})->raycastTarget = false;
    step();

    mouse(true, fromCentre({0.f, 0.f}));
    step();
    EXPECT_TRUE(input->pointerCaptured(-1)) << "a panel takes the pointer even without a button";
    EXPECT_TRUE(ui->pointerTaken());
    mouse(false, fromCentre({0.f, 0.f}));
    step();
    EXPECT_FALSE(ui->pointerTaken());

    mouse(true, fromCentre({0.f, 600.f}));
    step();
    EXPECT_FALSE(input->pointerCaptured(-1)) << "a decoration takes no pointer";
    mouse(false, fromCentre({0.f, 600.f}));
    step();

    // Touches: the first new finger; one that goes down and up within a frame still clicks.
    int clicks = 0;
    auto* b = panel->object().addComponent<eng::Button>();
    b->onClick.addListener([&] { ++clicks; });
    touch(7, eng::TouchPhase::Began, fromCentre({0.f, 600.f}));  // on nothing: the world's swipe
    step();
    touch(8, eng::TouchPhase::Began, fromCentre({10.f, 10.f}));
    touch(8, eng::TouchPhase::Ended, fromCentre({10.f, 10.f}));
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(input->pointerCaptured(8));
    EXPECT_FALSE(input->pointerCaptured(7));
    touch(7, eng::TouchPhase::Ended, fromCentre({0.f, 600.f}));
    step();
}

TEST_F(Routing, PressByNameActsAsAPointerWould) {
    int clicks = 0;
    std::vector<std::string> events;
    eng::Button* b = button("Play", {0.f, 0.f}, {300.f, 300.f}, &clicks);
    b->onPointerDown.addListener([&] { events.push_back("down"); });
    b->onPointerUp.addListener([&] { events.push_back("up"); });
    // Covered by a panel: a pointer cannot reach it, and neither can a tap by name.
    eng::Image* cover = solid("Cover", {0.f, 0.f}, {500.f, 500.f}, {0.f, 0.f, 0.f, 1.f});
    int coverClicks = 0;
    cover->object().addComponent<eng::Button>()->onClick.addListener([&] { ++coverClicks; });
    step();

    EXPECT_EQ(ui->findButton(engine, "Play"), b);
    EXPECT_EQ(ui->findButton(engine, "Canvas/Play"), b);
    EXPECT_EQ(ui->findButton(engine, "Pla"), nullptr);
    EXPECT_EQ(ui->tap(engine, "Play", true), eng::UiSystem::TapResult::NotReachable);
    step();
    EXPECT_FALSE(b->isHeld());
    EXPECT_EQ(ui->tap(engine, "Play", false), eng::UiSystem::TapResult::NoButton) << "nothing went down";
    step();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(coverClicks, 0);

    // Whatever is on top at the centre takes a tap that lands: a panel over part of the button
    // leaves its centre free, so the button gets it, as a finger there would.
    cover->object().setActive(false);
    solid("Corner", {140.f, 140.f}, {100.f, 100.f}, {0.f, 0.f, 0.f, 1.f});
    step();
    EXPECT_TRUE(ui->tapButton(engine, "Play", true));
    EXPECT_TRUE(events.empty()) << "the finger goes down at the next frame start";
    step();
    EXPECT_TRUE(b->isHeld());
    EXPECT_TRUE(ui->pointerTaken()) << "a finger the UI took: never a swipe";
    EXPECT_TRUE(ui->tapButton(engine, "Play", false));
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui->tap(engine, "Missing", true), eng::UiSystem::TapResult::NoButton);

    // The trace's lists: active, interactable buttons and active texts.
    auto* label = rect("Caption", {0.f, 400.f}, {500.f, 100.f})->object().addComponent<eng::Text>("Играть");
    auto* hidden = rect("Hidden", {0.f, -400.f}, {500.f, 100.f})->object().addComponent<eng::Text>("x");
    hidden->object().setActive(false);
    eng::Button* off = button("Off", {0.f, -600.f}, {100.f, 100.f}, nullptr);
    off->setInteractable(false);
    const auto buttons = ui->activeButtons(engine);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].path, "Canvas/Play");
    const auto texts = ui->activeTexts(engine);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].path, "Canvas/Caption");
    EXPECT_EQ(texts[0].text, label->text);
}

TEST_F(Routing, DeactivatingAHeldButtonLetsGoWithoutAClick) {
    int clicks = 0, ups = 0;
    eng::Button* b = button("Go", {0.f, 0.f}, {300.f, 300.f}, &clicks);
    b->onPointerUp.addListener([&] { ++ups; });
    step();
    mouse(true, fromCentre({0.f, 0.f}));
    step();
    b->object().setActive(false);
    mouse(false, fromCentre({0.f, 0.f}));
    step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isHeld());
    b->object().setActive(true);
    click(fromCentre({0.f, 0.f}));
    EXPECT_EQ(clicks, 1);

    // Destroyed while held: the release finds nothing and nothing breaks.
    mouse(true, fromCentre({0.f, 0.f}));
    step();
    engine.destroy(&b->object());
    step();
    mouse(false, fromCentre({0.f, 0.f}));
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui->pointerTaken());
}

}  // namespace
