// Layout groups with padding and spacing, content fitters, aspect fitters, and scroll views that
// clip: an item scrolled out of view neither draws nor takes the pointer, yet a press by name
// still reaches it.
#include <functional>
#include <vector>

#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_fixture.h"

namespace {

using eng::Vec2;

void expectNear(Vec2 got, Vec2 want, float tol = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
}

class Layout : public uitest::UiTest {};

// A steady frame lays the UI out once; a frame that starts after the tree changed lays it out
// first as well, so what was made, shown or moved since is where a press finds it.
TEST_F(Layout, OnePassPerSteadyFrameAndAnotherOnlyAfterAChange) {
    int clicks = 0;
    eng::UiRect* list = rect("List", {0.f, 0.f}, {500.f, 1000.f});
    list->object().addComponent<eng::VerticalLayoutGroup>();
    for (int i = 0; i < 3; ++i) button("Row" + std::to_string(i), {0.f, 0.f}, {400.f, 100.f}, nullptr, &list->object());
    step(2);
    long before = ui->layoutPasses();
    step(10);
    EXPECT_EQ(ui->layoutPasses() - before, 10);

    struct Change {
        const char* what;
        std::function<eng::Button*()> apply;  // the button that should now be under the pointer
    };
    eng::Button* hidden = button("Hidden", {300.f, -700.f}, {200.f, 200.f}, &clicks);
    hidden->object().setActive(false);
    step();
    const std::vector<Change> changes = {
        {"a new button", [&] { return button("New", {-300.f, -700.f}, {200.f, 200.f}, &clicks); }},
        {"a button shown", [&] {
             hidden->object().setActive(true);
             return hidden;
         }},
        {"a button moved", [&] {
             eng::UiRect* r = hidden->object().getComponent<eng::UiRect>();
             r->setLocalX(r->localX() - 600.f);
             return hidden;
         }},
    };
    const Vec2 at[] = {fromCentre({-300.f, -700.f}), fromCentre({300.f, -700.f}), fromCentre({-300.f, -700.f})};
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].what);
        if (i == 2) engine.destroy(&engine.findObject("New")->getComponent<eng::Button>()->object());
        step();
        eng::Button* want = changes[i].apply();
        before = ui->layoutPasses();
        const int clicksBefore = clicks;
        mouse(true, at[i]);
        step();
        EXPECT_EQ(ui->layoutPasses() - before, 2) << "the changed frame lays out at its start too";
        EXPECT_TRUE(want->isHeld());
        mouse(false, at[i]);
        step();
        EXPECT_EQ(clicks, clicksBefore + 1);
        before = ui->layoutPasses();
        step(3);
        EXPECT_EQ(ui->layoutPasses() - before, 3);
    }
}

TEST_F(Layout, VerticalGroupStacksActiveChildrenWithPaddingAndSpacing) {
    eng::UiRect* list = rect("List", {0.f, 0.f}, {500.f, 1000.f});
    auto* group = list->object().addComponent<eng::VerticalLayoutGroup>();
    group->padding = {10, 20, 30, 40};  // left, right, top, bottom
    group->spacing = 5.f;
    group->controlChildWidth = true;
    auto* fitter = list->object().addComponent<eng::ContentSizeFitter>();
    fitter->verticalFit = eng::FitMode::PreferredSize;
    std::vector<eng::UiRect*> rows;
    for (int i = 0; i < 4; ++i) {
        eng::UiRect* r = rect("Row" + std::to_string(i), {123.f, 456.f}, {50.f, 80.f + 10.f * i}, &list->object());
        r->pivot = {0.5f, 0.5f};
        rows.push_back(r);
    }
    rows[2]->object().setActive(false);  // inactive children take no room
    step();

    // 30 + 80 + 5 + 90 + 5 + 110 + 40
    EXPECT_NEAR(list->height(), 360.f, 1e-3f);
    EXPECT_NEAR(group->padding.top + group->padding.bottom, 70, 0);
    const float top = 180.f;  // the list's upper edge in its own (pivot-centred) space
    const float tops[] = {top - 30.f, top - 30.f - 85.f, 0.f, top - 30.f - 85.f - 95.f};
    for (int i : {0, 1, 3}) {
        SCOPED_TRACE(i);
        const eng::UiRect* r = rows[static_cast<size_t>(i)];
        EXPECT_NEAR(r->width(), 470.f, 1e-3f) << "the inner width";
        const eng::RectF lr = r->localRect();
        const Vec2 lp = r->localPosition();
        EXPECT_NEAR(lp.y + lr.yMax(), tops[i], 1e-3f) << "upper edge";
        EXPECT_NEAR(lp.x + lr.x, -250.f + 10.f, 1e-3f) << "left edge at the padding";
    }

    // Centred children that keep their width.
    group->controlChildWidth = false;
    group->childAlignment = eng::ChildAlignment::UpperCenter;
    rows[0]->setWidth(100.f);
    step();
    EXPECT_NEAR(rows[0]->localPosition().x, -250.f + 10.f + 235.f, 1e-3f);
}

TEST_F(Layout, AspectFitterFitsOrCoversItsParent) {
    eng::UiRect* frame = rect("Frame", {0.f, 0.f}, {800.f, 400.f});
    eng::UiRect* pic = rect("Pic", {0.f, 0.f}, {10.f, 10.f}, &frame->object());
    auto* fit = pic->object().addComponent<eng::AspectRatioFitter>();
    fit->aspectRatio = 1.f;
    struct Case {
        eng::AspectMode mode;
        Vec2 size;
    };
    for (const Case& c : {Case{eng::AspectMode::FitInParent, {400.f, 400.f}},
                          Case{eng::AspectMode::EnvelopeParent, {800.f, 800.f}}}) {
        fit->aspectMode = c.mode;
        step();
        expectNear(pic->size(), c.size);
        expectNear(pic->localPosition(), {0.f, 0.f});
    }
    fit->aspectMode = eng::AspectMode::WidthControlsHeight;
    fit->aspectRatio = 1280.f / 720.f;
    pic->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    pic->sizeDelta = {320.f, 10.f};
    step();
    expectNear(pic->size(), {320.f, 180.f});
    fit->aspectRatio = 0.f;  // no shape to keep: left alone
    step();
    expectNear(pic->size(), {320.f, 180.f});
}

// A 400×300 viewport at the canvas centre holding ten 100-unit rows (1000 units of content).
class Scroll : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        solid("Backdrop", {0.f, 0.f}, {1080.f, 1920.f}, {0.f, 0.f, 0.f, 1.f})->raycastTarget = false;
        view = rect("View", {0.f, 0.f}, {400.f, 300.f});
        scroll = view->object().addComponent<eng::ScrollRect>();
        solid("Viewport", {0.f, 0.f}, {0.f, 0.f}, {0.2f, 0.2f, 0.2f, 1.f}, &view->object())->rect()->stretchToParent();
        viewport = view->object().find("Viewport")->getComponent<eng::UiRect>();
        content = rect("Content", {0.f, 0.f}, {0.f, 0.f}, &viewport->object());
        content->anchorMin = {0.f, 1.f};
        content->anchorMax = {1.f, 1.f};
        content->pivot = {0.5f, 1.f};
        content->object().addComponent<eng::VerticalLayoutGroup>()->controlChildWidth = true;
        content->object().addComponent<eng::ContentSizeFitter>()->verticalFit = eng::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i) {
            const eng::Color c = i % 2 ? eng::Color{1.f, 0.f, 0.f, 1.f} : eng::Color{0.f, 1.f, 0.f, 1.f};
            items.push_back(button("Item" + std::to_string(i), {0.f, 0.f}, {400.f, 100.f}, &clicks[i], &content->object(), c));
        }
        scroll->viewport = viewport;
        scroll->content = content;
        step();
    }

    eng::UiRect* view = nullptr;
    eng::UiRect* viewport = nullptr;
    eng::UiRect* content = nullptr;
    eng::ScrollRect* scroll = nullptr;
    std::vector<eng::Button*> items;
    int clicks[10] = {};
};

TEST_F(Scroll, ItemOutOfViewNeitherDrawsNorTakesThePointer) {
    EXPECT_NEAR(content->height(), 1000.f, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-4f) << "starts at the top";
    // Rows 0..2 fill the viewport; row 5 lies below it, over the bare backdrop.
    const Vec2 row0 = fromCentre({0.f, 100.f}), row5Place = fromCentre({0.f, -400.f});
    readBack();
    EXPECT_EQ(at(row0), (uitest::Rgb{0, 255, 0}));
    EXPECT_EQ(at(row5Place), (uitest::Rgb{0, 0, 0})) << "clipped away";
    EXPECT_EQ(ui->buttonAt(engine, row0), items[0]);
    EXPECT_EQ(ui->buttonAt(engine, row5Place), nullptr) << "row 5 is there, but clipped";
    click(row5Place);
    EXPECT_EQ(clicks[5], 0);

    // Drawn quads: backdrop, viewport and only the rows that touch the viewport (0, 1, 2).
    step();
    EXPECT_EQ(ui->quadsThisFrame(), 5);

    // A tap by name cannot reach the row the view clips away either, until it is scrolled in.
    EXPECT_EQ(ui->tap(engine, "Item5", true), eng::UiSystem::TapResult::NotReachable);
    step();
    EXPECT_EQ(clicks[5], 0);
    scroll->scrollBy({0.f, 500.f});
    step();
    EXPECT_TRUE(ui->tapButton(engine, "Item5", true));
    step();
    EXPECT_TRUE(ui->tapButton(engine, "Item5", false));
    step();
    EXPECT_EQ(clicks[5], 1);
}

TEST_F(Scroll, DragScrollsClampsAndCallsOffTheClick) {
    // Drag up by 450 units (225 px): row 0 goes out at the top, rows 4.5.. come in.
    const Vec2 start = fromCentre({0.f, 100.f});
    mouse(true, start);
    step();
    EXPECT_TRUE(items[0]->isHeld());
    for (int i = 1; i <= 9; ++i) {
        mouseMove(start + Vec2{0.f, 25.f * i});
        step();
    }
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(content->localY() - 150.f, 450.f, 0.5f);
    mouse(false, start + Vec2{0.f, 225.f});
    step();
    EXPECT_EQ(clicks[0], 0) << "a drag is no click";
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({0.f, 80.f})), items[5]);

    // It glides on, then stops at the bottom end without leaving a gap.
    EXPECT_GT(scroll->velocity().y, 1000.f);
    for (int i = 0; i < 120 && scroll->velocity().y != 0.f; ++i) step();
    EXPECT_EQ(scroll->velocity(), (Vec2{0.f, 0.f}));
    EXPECT_GE(scroll->verticalNormalizedPosition(), 0.f);
    scroll->setVerticalNormalizedPosition(0.f);
    step();
    EXPECT_NEAR(content->localY() - 150.f, 700.f, 0.01f) << "content bottom at the viewport bottom";
    scroll->scrollBy({0.f, 500.f});
    EXPECT_NEAR(content->localY() - 150.f, 700.f, 0.01f) << "clamped";
    scroll->scrollBy({0.f, -2000.f});
    EXPECT_NEAR(content->localY() - 150.f, 0.f, 0.01f) << "clamped at the top";

    // A short wobble under the threshold is still a click.
    mouse(true, fromCentre({0.f, 100.f}));
    step();
    mouseMove(fromCentre({6.f, 104.f}));
    step();
    mouse(false, fromCentre({6.f, 104.f}));
    step();
    EXPECT_EQ(clicks[0], 1);
}

}  // namespace
