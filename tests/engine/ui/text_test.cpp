// Texts: DejaVu Sans through fontconfig with Cyrillic glyphs, and the glyph run kept as one
// texture until what it shows changes.
#include <SDL_ttf.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ui/content_size_fitter.h"
#include "engine/internal/font_library.h"
#include "engine/ui/ui_fixture.h"

namespace {

class TextTest : public uitest::UiTest {};

TEST_F(TextTest, DejaVuSansIsFoundAndHasCyrillic) {
    eng::FontLibrary& fonts = engine.fonts();
    ASSERT_TRUE(fonts.load());
    EXPECT_EQ(fonts.family(), "DejaVu Sans");
    EXPECT_NE(fonts.regularFile().find("DejaVuSans.ttf"), std::string::npos) << fonts.regularFile();
    EXPECT_NE(fonts.boldFile().find("DejaVuSans-Bold.ttf"), std::string::npos) << fonts.boldFile();
    TTF_Font* f = fonts.font(32, false);
    ASSERT_NE(f, nullptr);
    for (Uint32 ch : {0x41Fu /* П */, 0x44Fu /* я */, 0x401u /* Ё */}) EXPECT_TRUE(TTF_GlyphIsProvided32(f, ch)) << ch;
}

// A font file is mapped whole, bytes as on disk, and follows its owner when moved; what is not a
// readable, non-empty file maps to nothing.
TEST(FontFile, MapsWholeFilesAndNothingElse) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quaffora_font_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string bytes = std::string("\0\1\0\0", 4) + std::string(10000, 'g');
    std::ofstream(dir / "face.ttf", std::ios::binary) << bytes;
    std::ofstream(dir / "empty.ttf", std::ios::binary).flush();

    eng::FontLibrary::MappedFile face((dir / "face.ttf").string());
    ASSERT_EQ(face.size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(face.data()), face.size()), bytes);
    eng::FontLibrary::MappedFile moved(std::move(face));
    EXPECT_TRUE(face.empty());
    ASSERT_EQ(moved.size(), bytes.size());
    EXPECT_EQ(moved.data()[10], 'g');
    moved = eng::FontLibrary::MappedFile();
    EXPECT_TRUE(moved.empty());

    for (const char* bad : {"missing.ttf", "empty.ttf", ""}) {
        eng::FontLibrary::MappedFile m((dir / bad).string());  // "" is the folder itself
        EXPECT_TRUE(m.empty()) << bad;
        EXPECT_EQ(m.data(), nullptr) << bad;
    }
    fs::remove_all(dir);
}

TEST_F(TextTest, GlyphRunIsRenderedOnceUntilItChanges) {
    auto* t = rect("Hint", {0.f, 0.f}, {900.f, 200.f})->object().addComponent<eng::Text>("Потряси!", 100.f);
    step();
    ASSERT_EQ(t->renderCount(), 1u);
    ASSERT_TRUE(t->texture());
    // 100 units at half scale: a 50-pixel font; eight glyphs make a run wider than tall.
    EXPECT_GT(t->texture()->width(), 150);
    EXPECT_GT(t->texture()->height(), 40);
    const std::uint64_t total = eng::Text::totalRenderCount();

    // Frames, a recolour, an equal string assigned anew: the same texture.
    step(3);
    t->color = {1.f, 1.f, 1.f, 0.3f};
    t->text = std::string("Потря") + "си!";
    step(2);
    EXPECT_EQ(t->renderCount(), 1u);
    EXPECT_EQ(eng::Text::totalRenderCount(), total);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"text", [&] { t->text = "Shake!"; }},
        {"size", [&] { t->fontSize = 60.f; }},
        {"bold", [&] { t->bold = true; }},
        {"alignment", [&] { t->horizontalAlign = eng::HorizontalAlign::Left; }},
        {"wrap width", [&] { t->rect()->setWidth(300.f); }},
        {"canvas scale", [&] {
             canvas->scaleMode = eng::CanvasScaleMode::ConstantPixelSize;
             canvas->constantScale = 1.f;
         }},
    };
    std::uint64_t expected = 1;
    for (const Change& c : changes) {
        c.apply();
        step(2);
        ++expected;
        EXPECT_EQ(t->renderCount(), expected) << c.what;
    }

    // An empty text has no texture and costs nothing.
    t->text.clear();
    step();
    EXPECT_FALSE(t->texture());
}

TEST_F(TextTest, WrapsIntoItsRectAndAligns) {
    auto* t = rect("Body", {0.f, 0.f}, {400.f, 600.f})->object().addComponent<eng::Text>(
        "Недостаточно монет. Посмотрите видео, чтобы получить ещё", 40.f);
    step();
    const eng::Vec2 pref = t->preferredSize();
    EXPECT_LE(pref.x, 400.f + 0.5f) << "wrapped at the rect's width";
    EXPECT_GT(pref.y, 3.f * 40.f) << "several lines";
    t->wrap = false;
    EXPECT_GT(t->preferredSize().x, 400.f);

    // A short centred line is as wide as its glyphs, not as its rect.
    t->wrap = true;
    t->text = "Да";
    EXPECT_LT(t->preferredSize().x, 100.f);
    EXPECT_GT(t->preferredSize().x, 30.f);

    // A fitted label takes its line's width and height and keeps it on one line, frame after frame.
    t->text = "Политика конфиденциальности";
    auto* fit = t->object().addComponent<eng::ContentSizeFitter>();
    fit->horizontalFit = eng::FitMode::PreferredSize;
    step(3);
    const eng::Vec2 fitted = t->rect()->size();
    EXPECT_GT(fitted.x, 400.f);
    EXPECT_LT(fitted.y, 2.f * 40.f) << "one line";
    const std::uint64_t renders = t->renderCount();
    step(3);
    EXPECT_EQ(t->rect()->size(), fitted);
    EXPECT_EQ(t->renderCount(), renders);
}

}  // namespace
