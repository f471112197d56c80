// The keyboard's way through the UI: Tab and the arrows move a focus ring over the buttons a tap
// could reach, Return presses the focused one through the pointer routing; the wheel scrolls the
// view under the mouse; ease-ins and the scene fade change drawing only.
#include <map>
#include <string>
#include <vector>

#include "engine/ui/ease_in.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_fixture.h"

namespace {

using eng::Key;
using eng::Vec2;

// Two rows of buttons (the first a little ragged), a button a modal sheet covers, one on the
// sheet, one inactive and one that is not interactable.
class Focus : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        const struct {
            const char* name;
            Vec2 pos;
        } places[] = {{"C", {300.f, 590.f}}, {"A", {-300.f, 600.f}}, {"B", {0.f, 615.f}},
                      {"E", {200.f, 200.f}}, {"D", {-200.f, 200.f}}, {"Covered", {0.f, -500.f}}};
        for (const auto& p : places) named[p.name] = button(p.name, p.pos, {200.f, 120.f}, &clicks[p.name]);
        button("Hidden", {0.f, -100.f}, {200.f, 120.f}, nullptr)->object().setActive(false);
        button("Dimmed", {300.f, -100.f}, {200.f, 120.f}, nullptr)->setInteractable(false);
        eng::Canvas* modal = eng::Canvas::create(engine, "Modal", eng::CanvasLayer::Modal);
        solid("Sheet", {0.f, -500.f}, {1080.f, 400.f}, {0.2f, 0.2f, 0.2f, 1.f}, &modal->object());
        named["Ok"] = button("Ok", {300.f, -500.f}, {200.f, 120.f}, &clicks["Ok"], &modal->object());
        step();
    }

    void key(Key k, bool shift = false) {
        if (shift) input->queueKey(Key::Shift, true);
        input->queueKey(k, true);
        step();
        input->queueKey(k, false);
        if (shift) input->queueKey(Key::Shift, false);
        step();
    }
    std::string focused() const {
        eng::Button* b = ui->focusedButton();
        return b ? b->object().name() : "none";
    }

    std::map<std::string, eng::Button*> named;
    std::map<std::string, int> clicks;
};

TEST_F(Focus, TabWalksTheReachableButtonsInReadingOrder) {
    std::vector<std::string> order;
    for (eng::Button* b : ui->focusableButtons(engine)) order.push_back(b->object().name());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D", "E", "Ok"}))
        << "rows top to bottom, each left to right; the covered, hidden and dimmed ones left out";
    EXPECT_EQ(focused(), "none") << "no ring until a key asks for one";

    std::vector<std::string> walked;
    for (int i = 0; i < 7; ++i) {
        key(Key::Tab);
        walked.push_back(focused());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"A", "B", "C", "D", "E", "Ok", "A"}));
    key(Key::Tab, true);
    EXPECT_EQ(focused(), "Ok") << "Shift+Tab goes back, round the start";

    // A button that becomes unreachable drops out of the walk.
    named["D"]->object().setActive(false);
    step();
    key(Key::Tab, true);
    key(Key::Tab, true);
    EXPECT_EQ(focused(), "C");
}

TEST_F(Focus, ArrowsGoToTheNearestButtonThatWay) {
    key(Key::Down);
    EXPECT_EQ(focused(), "A") << "the first arrow puts the ring on the first button";
    const struct {
        Key k;
        const char* to;
    } moves[] = {{Key::Right, "B"}, {Key::Right, "C"}, {Key::Right, "C"} /* nothing further */,
                 {Key::Down, "E"},  {Key::Left, "D"},  {Key::Up, "A"},
                 {Key::Down, "D"},  {Key::Down, "Ok"}, {Key::Down, "Ok"}};
    for (const auto& m : moves) {
        key(m.k);
        EXPECT_EQ(focused(), m.to) << "after key " << static_cast<int>(m.k);
    }

    // Left to the game (the tilt), the arrows leave the ring alone; Tab still moves it.
    bool toGame = true;
    ui->setArrowKeysToGame([&toGame] { return toGame; });
    step();
    EXPECT_FALSE(input->arrowKeysTaken());
    key(Key::Up);
    EXPECT_EQ(focused(), "Ok");
    key(Key::Tab);
    EXPECT_EQ(focused(), "A");
    toGame = false;  // a panel opened
    step();
    EXPECT_TRUE(input->arrowKeysTaken());
    key(Key::Right);
    EXPECT_EQ(focused(), "B");
}

TEST_F(Focus, ReturnTapsTheFocusedButtonAndTheRingShowsWhereItIs) {
    key(Key::Return);
    EXPECT_EQ(clicks["A"] + clicks["B"], 0) << "nothing focused, nothing pressed";
    key(Key::Tab);
    key(Key::Tab);
    key(Key::Return);
    step();
    EXPECT_EQ(clicks["B"], 1);
    EXPECT_EQ(focused(), "B") << "its own tap keeps the ring";

    // The ring is drawn round the button: a bright band just outside its edge.
    eng::RectF ring;
    ASSERT_TRUE(ui->focusRing(ring));
    const Vec2 bottomLeft = fromCentre({-100.f, 615.f - 60.f});
    EXPECT_LT(ring.x, bottomLeft.x);
    EXPECT_LT(ring.y, bottomLeft.y);
    readBack();
    const uitest::Rgb band = at({ring.x + ring.w * 0.5f, ring.y + 2.5f});
    EXPECT_GT(band.r, 200);
    EXPECT_GT(band.g, 170);
    EXPECT_LT(band.b, 140) << "gold: " << band;

    // A press of the pointer elsewhere ends keyboard use: no ring, Return presses nothing.
    click(fromCentre({0.f, -800.f}));
    EXPECT_EQ(focused(), "none");
    EXPECT_FALSE(ui->focusRing(ring));
    key(Key::Return);
    step();
    EXPECT_EQ(clicks["B"], 1);

    // A focused button that something now covers is not pressed through it.
    key(Key::Tab);
    ASSERT_EQ(focused(), "A");
    eng::Canvas* over = eng::Canvas::create(engine, "Over", eng::CanvasLayer::Modal + 1);
    solid("Veil", {0.f, 0.f}, {1080.f, 1920.f}, {0.f, 0.f, 0.f, 0.5f}, &over->object());
    step();
    EXPECT_FALSE(ui->focusRing(ring)) << "no ring over what covers it";
    EXPECT_FALSE(ui->pressFocused(engine));
    step(2);
    EXPECT_EQ(clicks["A"], 0);
}

// The wheel over a 400×300 view holding ten 100-unit rows.
class Wheel : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = rect("View", {0.f, 0.f}, {400.f, 300.f});
        view->object().addComponent<eng::Image>()->color = {0.2f, 0.2f, 0.2f, 1.f};
        view->clipChildren = true;
        scroll = view->object().addComponent<eng::ScrollRect>();
        content = rect("Content", {0.f, 0.f}, {400.f, 0.f}, &view->object());
        content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1.f};
        content->object().addComponent<eng::VerticalLayoutGroup>();
        content->object().addComponent<eng::ContentSizeFitter>()->verticalFit = eng::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i) button("Row" + std::to_string(i), {}, {400.f, 100.f}, &clicks[i], &content->object());
        scroll->content = content;
        step();
    }
    void turn(Vec2 at, Vec2 notches) {
        mouseMove(at);
        input->queueWheel(notches);
        step();
    }
    eng::UiRect* view = nullptr;
    eng::UiRect* content = nullptr;
    eng::ScrollRect* scroll = nullptr;
    int clicks[10] = {};
};

TEST_F(Wheel, TurnsScrollTheViewUnderTheMouseWithinItsEnds) {
    ui->wheelStep = 100.f;
    const float top = content->localY();
    const struct {
        Vec2 at;
        Vec2 notches;
        float moved;  // content's rise from the top, in UI units, after the turn
        const char* why;
    } cases[] = {
        {fromCentre({0.f, 0.f}), {0.f, -2.f}, 200.f, "towards the player: the rows below come up"},
        {fromCentre({0.f, 100.f}), {0.f, -0.5f}, 250.f, "a touchpad's half notch"},
        {fromCentre({0.f, 600.f}), {0.f, -3.f}, 250.f, "over nothing scrollable: no change"},
        {fromCentre({0.f, 0.f}), {0.f, 1.f}, 150.f, "away: back up"},
        {fromCentre({0.f, 0.f}), {0.f, -20.f}, 700.f, "held at the bottom end"},
        {fromCentre({0.f, 0.f}), {0.f, 20.f}, 0.f, "held at the top end"},
    };
    for (const auto& c : cases) {
        turn(c.at, c.notches);
        EXPECT_NEAR(content->localY() - top, c.moved, 0.01f) << c.why;
    }
    // Scrolled down, the last row is under the mouse and takes a press.
    turn(fromCentre({0.f, 0.f}), {0.f, -20.f});
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({0.f, -100.f})), content->object().find("Row9")->getComponent<eng::Button>());
}

class Motion : public uitest::UiTest {};

TEST_F(Motion, EaseInChangesDrawingOnlyAndTheFadeFollowsSceneLoads) {
    solid("Backdrop", {0.f, 0.f}, {1080.f, 1920.f}, {0.f, 0.f, 1.f, 1.f})->raycastTarget = false;
    int clicks = 0;
    eng::Button* b = button("Grows", {0.f, 0.f}, {400.f, 400.f}, &clicks, nullptr, {1.f, 0.f, 0.f, 1.f});
    b->object().setActive(false);
    auto* ease = b->object().addComponent<eng::EaseIn>();
    ease->fromScale = 0.5f;
    ease->fromAlpha = 1.f;
    step();
    b->object().setActive(true);
    step();
    ASSERT_TRUE(ease->running());
    // Near its edge: outside the half-size picture drawn now, inside the rect the pointer sees.
    const Vec2 edge = fromCentre({170.f, 0.f});
    readBack();
    EXPECT_EQ(at(edge), (uitest::Rgb{0, 0, 255}));
    EXPECT_EQ(at(fromCentre({0.f, 0.f})), (uitest::Rgb{255, 0, 0}));
    EXPECT_EQ(ui->buttonAt(engine, edge), b);
    click(edge);
    EXPECT_EQ(clicks, 1) << "pressable while it eases in";
    step(20);
    EXPECT_FALSE(ease->running());
    readBack();
    EXPECT_EQ(at(edge), (uitest::Rgb{255, 0, 0}));

    // Shown again, it eases in again; settling ends it at once.
    b->object().setActive(false);
    b->object().setActive(true);
    step();
    EXPECT_TRUE(ease->running());
    ui->settleTransitions(engine);
    EXPECT_FALSE(ease->running());
    EXPECT_FLOAT_EQ(ease->scale(), 1.f);

    // A loaded scene starts under a veil that fades out; a tap goes through it.
    engine.registerScene("Next", [](eng::Engine& e) {
        eng::Canvas* c = eng::Canvas::create(e, "Canvas");
        auto* r = eng::UiRect::create(e, "Lit", &c->object());
        r->stretchToParent();
        r->object().addComponent<eng::Image>()->color = {1.f, 1.f, 1.f, 1.f};
        r->object().addComponent<eng::Button>();
    });
    engine.loadSceneNow("Next");
    EXPECT_FLOAT_EQ(ui->fadeAlpha(), 1.f);
    step();
    readBack();
    EXPECT_LT(at(fromCentre({0.f, 0.f})).r, 128) << "dark at first";
    EXPECT_NE(ui->buttonAt(engine, fromCentre({0.f, 0.f})), nullptr) << "the veil takes no pointer";
    step(static_cast<int>(ui->fadeSeconds * 60.f) + 1);
    EXPECT_FLOAT_EQ(ui->fadeAlpha(), 0.f);
    readBack();
    EXPECT_EQ(at(fromCentre({0.f, 0.f})), (uitest::Rgb{255, 255, 255}));
}

TEST_F(Wheel, TheFocusScrollsClippedRowsIntoViewAndReturnPressesThem) {
    auto key = [&](Key k) {
        input->queueKey(k, true);
        step();
        input->queueKey(k, false);
        step();
    };
    const float top = content->localY();
    std::vector<eng::Button*> rows = ui->focusableButtons(engine);
    ASSERT_EQ(rows.size(), 10u) << "the clipped rows count: the view itself is within reach";
    for (int i = 0; i < 10; ++i) key(Key::Tab);
    ASSERT_NE(ui->focusedButton(), nullptr);
    EXPECT_EQ(ui->focusedButton()->object().name(), "Row9");
    EXPECT_NEAR(content->localY() - top, 700.f, 0.01f) << "scrolled just far enough: the last row at the bottom";
    eng::RectF ring;
    EXPECT_TRUE(ui->focusRing(ring));
    key(Key::Return);
    step();
    EXPECT_EQ(clicks[9], 1);
    key(Key::Up);
    EXPECT_EQ(ui->focusedButton()->object().name(), "Row8");
    EXPECT_NEAR(content->localY() - top, 700.f, 0.01f) << "a row already in view does not scroll";
    key(Key::Tab);
    key(Key::Tab);
    EXPECT_EQ(ui->focusedButton()->object().name(), "Row0") << "round again";
    EXPECT_NEAR(content->localY() - top, 0.f, 0.01f) << "back at the top";

    // Scrolled down by the wheel, the rows above the view read at its top edge: a button above
    // the list still comes first, and the view stays where the wheel left it.
    button("Above", {0.f, 500.f}, {200.f, 100.f}, nullptr);
    click(fromCentre({0.f, -800.f}));  // pointing ends the keyboard's focus
    turn(fromCentre({0.f, 0.f}), {0.f, -20.f});
    key(Key::Tab);
    ASSERT_NE(ui->focusedButton(), nullptr);
    EXPECT_EQ(ui->focusedButton()->object().name(), "Above");
    EXPECT_NEAR(content->localY() - top, 700.f, 0.01f);

    // Covered by a modal sheet, the view and its rows are out of reach.
    eng::Canvas* modal = eng::Canvas::create(engine, "Modal", eng::CanvasLayer::Modal);
    solid("Sheet", {0.f, 0.f}, {1080.f, 1920.f}, {0.f, 0.f, 0.f, 0.5f}, &modal->object());
    step();
    EXPECT_TRUE(ui->focusableButtons(engine).empty());
}

}  // namespace
