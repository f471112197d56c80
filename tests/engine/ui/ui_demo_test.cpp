// A demo screen, drawn headless and saved as a PNG in the test's own temporary folder: a turned sprite seen
// through a turned camera under the UI, a turned button with a label, a nine-sliced panel with a
// clipped scroll list, the hint text "Потряси!" and a toast.
#include <SDL.h>

#include <filesystem>

#include "engine/core/assets.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_fixture.h"
#include "support/temp_dir.h"

namespace {

class Demo : public uitest::UiTest {};

TEST_F(Demo, BuildsDrawsAndSavesTheDemoScreen) {
    eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
    eng::SpriteLibrary& lib = engine.sprites();

    // The world: a camera turned 20° looking at a drink picture turned 35°.
    eng::SceneObject* camObj = engine.createObject("Main Camera");
    camObj->setLocalPosition({0.f, 0.f, -10.f});
    camObj->setLocalRotation(20.f);
    auto* cam = camObj->addComponent<eng::Camera>();
    cam->orthographicSize = 5.f;
    cam->backgroundColor = eng::Color::rgba8(30, 50, 90);
    eng::SceneObject* drink = engine.createObject("Drink");
    drink->setLocalPosition({0.f, 0.5f, 0.f});
    drink->setLocalRotation(35.f);
    auto* sr = drink->addComponent<eng::SpriteRenderer>(lib.get("drinkicon_03"));
    sr->drawMode = eng::SpriteRenderer::DrawMode::Sized;
    sr->size = {3.2f, 3.2f};

    // The hint across the top.
    eng::UiRect* hintRect = rect("shakeText", {0.f, 700.f}, {1000.f, 220.f});
    auto* hint = hintRect->object().addComponent<eng::Text>("Потряси!", 130.f);
    hint->bold = true;

    // A turned button with a label.
    eng::UiRect* br = rect("Play", {-250.f, -420.f}, {480.f, 180.f});
    br->object().setLocalRotation(8.f);
    auto* plate = br->object().addComponent<eng::Image>(lib.get("ui_button_green"));
    auto* play = br->object().addComponent<eng::Button>();
    int clicks = 0;
    play->onClick.addListener([&] { ++clicks; });
    eng::UiRect* lr = rect("Label", {0.f, 6.f}, {440.f, 120.f}, &br->object());
    auto* label = lr->object().addComponent<eng::Text>("Играть", 64.f);
    label->bold = true;

    // A panel with a scroll list of drinks, scrolled so one row is cut by the viewport.
    eng::UiRect* panelRect = rect("Shop", {250.f, -100.f}, {520.f, 720.f});
    auto* panel = panelRect->object().addComponent<eng::Image>(lib.get("ui_panel"));
    panel->border = {48.f, 48.f, 48.f, 48.f};
    auto* scroll = panelRect->object().addComponent<eng::ScrollRect>();
    eng::UiRect* viewport = rect("Viewport", {0.f, 0.f}, {0.f, 0.f}, &panelRect->object());
    viewport->stretchToParent();
    viewport->sizeDelta = {-60.f, -60.f};
    viewport->object().addComponent<eng::Image>()->color = {0.f, 0.f, 0.f, 0.25f};
    eng::UiRect* content = rect("Content", {0.f, 0.f}, {0.f, 0.f}, &viewport->object());
    content->setAnchors({0.f, 1.f}, {1.f, 1.f});
    content->pivot = {0.5f, 1.f};
    auto* group = content->object().addComponent<eng::VerticalLayoutGroup>();
    group->padding = {10, 10, 10, 10};
    group->spacing = 12.f;
    group->controlChildWidth = true;
    content->object().addComponent<eng::ContentSizeFitter>();
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "drinkicon_%02d", i);
        eng::UiRect* row = rect(std::string("Row") + std::to_string(i), {0.f, 0.f}, {0.f, 150.f}, &content->object());
        row->object().addComponent<eng::Image>(lib.get("ui_item_frame"))->border = {40.f, 40.f, 40.f, 40.f};
        row->object().addComponent<eng::Button>();
        eng::UiRect* icon = rect("Icon", {80.f, 0.f}, {130.f, 130.f}, &row->object());
        icon->setAnchors({0.f, 0.5f}, {0.f, 0.5f});
        auto* ic = icon->object().addComponent<eng::Image>(lib.get(name));
        ic->preserveAspect = true;
        ic->raycastTarget = false;
        eng::UiRect* tr = rect("Name", {70.f, 0.f}, {260.f, 100.f}, &row->object());
        auto* t = tr->object().addComponent<eng::Text>("Напиток " + std::to_string(i + 1), 44.f);
        t->horizontalAlign = eng::HorizontalAlign::Left;
        t->color = eng::Color::rgba8(60, 25, 110);
        t->bold = true;
    }
    scroll->viewport = viewport;
    scroll->content = content;

    eng::Toast* toast = eng::Toast::create(engine);
    step();
    scroll->scrollBy({0.f, 240.f});
    toast->show("Реклама сейчас недоступна", eng::Toast::kLongSeconds);
    play->onPointerDown.invoke("test");  // no listeners: nothing happens
    ASSERT_TRUE(ui->tapButton(engine, "Play", true));
    step(30);

    EXPECT_TRUE(toast->showing());
    EXPECT_TRUE(play->isHeld());
    EXPECT_EQ(plate->tint(), play->pressedColor);
    readBack();
    // Under the panel's lower edge the clipped rows leave nothing: the world's backdrop shows.
    const eng::Vec2 belowPanel = fromCentre({250.f, -520.f});
    EXPECT_EQ(at(belowPanel), (uitest::Rgb{30, 50, 90}));
    const test_support::TempDir out("ui-demo");
    ASSERT_TRUE(display.savePng((out / "ui_demo.png").string()));
    EXPECT_GT(std::filesystem::file_size(out / "ui_demo.png"), 0u);

    ASSERT_TRUE(ui->tapButton(engine, "Play", false));
    step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
