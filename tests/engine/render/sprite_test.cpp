// Sprites by name from the asset folder, generated sprites, and textures that outlive their renderer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/render/sprite.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

eng::Display::Config headless() {
    eng::Display::Config cfg;
    cfg.width = 64;
    cfg.height = 64;
    cfg.headless = true;
    cfg.resizable = false;
    return cfg;
}

class SpriteLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = test_support::makeTempDir("sprites");
        fs::create_directories(root / "sprites");
        eng::setAssetRoot(root.string());
        std::string error;
        ASSERT_TRUE(display.open(headless(), error)) << error;
        library.clear();
        eng::clearLog();
    }
    void TearDown() override {
        library.clear();
        display.close();
        eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
        fs::remove_all(root);
    }

    /// Writes sprites/<name>.png of w×h pixels.
    void writePng(const std::string& name, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
        ASSERT_EQ(IMG_SavePNG(s, (root / "sprites" / (name + ".png")).c_str()), 0);
        SDL_FreeSurface(s);
    }

    static int logCount(const std::string& text) {
        int n = 0;
        for (const auto& l : eng::logHistory()) n += l.find(text) != std::string::npos;
        return n;
    }

    fs::path root;
    eng::Display display;
    eng::SpriteLibrary library{&display};
};

TEST_F(SpriteLibraryTest, LoadsOnceByNameAndKeepsIt) {
    writePng("glass_a", 30, 20);
    eng::SpriteLibrary& lib = library;
    const eng::Sprite s = lib.get("glass_a");
    ASSERT_TRUE(s.valid());
    EXPECT_EQ(s.name(), "glass_a");
    EXPECT_EQ(s.rect(), (eng::PixelRect{0, 0, 30, 20}));
    EXPECT_EQ(s.pivot(), (eng::Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(s.worldSize().x, 0.3f);
    EXPECT_EQ(lib.get("glass_a").texture(), s.texture());
    EXPECT_FLOAT_EQ(lib.get("glass_a", 10.f).worldSize().x, 3.f);

    // Removing the file later changes nothing: the picture is held.
    fs::remove(root / "sprites" / "glass_a.png");
    EXPECT_EQ(lib.get("glass_a").texture(), s.texture());
}

TEST_F(SpriteLibraryTest, MissingOrBrokenFileGivesAnEmptySpriteAndOneLogLine) {
    eng::SpriteLibrary& lib = library;
    {
        std::FILE* f = std::fopen((root / "sprites" / "broken.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a png", f);
        std::fclose(f);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(lib.get("no_such_sprite").valid());
        EXPECT_FALSE(lib.get("broken").valid());
    }
    EXPECT_EQ(logCount("no_such_sprite"), 1);
    EXPECT_EQ(logCount("broken"), 1);
    EXPECT_FALSE(lib.has("../sprites/no_such_sprite"));

    // Generated sprites can stand in under a name.
    const std::uint8_t px[4] = {255, 0, 0, 255};
    EXPECT_TRUE(lib.addFromPixels("no_such_sprite", 1, 1, px).valid());
    EXPECT_TRUE(lib.get("no_such_sprite").valid());
    EXPECT_TRUE(lib.white().valid());
    EXPECT_EQ(lib.white().texture(), lib.white().texture());
}

TEST_F(SpriteLibraryTest, SpritesFollowTheDisplayAcrossAReopen) {
    writePng("bg", 8, 8);
    eng::SpriteLibrary& lib = library;
    const eng::Sprite before = lib.get("bg");
    const eng::Sprite generated = eng::makeSprite(&display, 1, 1, std::array<std::uint8_t, 4>{1, 2, 3, 4}.data());
    ASSERT_TRUE(before.texture()->madeFor(display));

    display.close();
    // Held sprites outlive the renderer harmlessly; nothing loads without one.
    EXPECT_FALSE(before.texture()->valid());
    EXPECT_FALSE(generated.texture()->valid());
    EXPECT_FALSE(before.texture()->updatePixels(std::array<std::uint8_t, 256>{}.data()));
    EXPECT_FALSE(lib.get("bg").valid());
    EXPECT_FALSE(eng::makeSprite(&display, 1, 1, std::array<std::uint8_t, 4>{}.data()).valid());

    std::string error;
    ASSERT_TRUE(display.open(headless(), error)) << error;
    const eng::Sprite after = lib.get("bg");
    ASSERT_TRUE(after.valid());
    EXPECT_NE(after.texture(), before.texture());
    EXPECT_TRUE(after.texture()->madeFor(display));
    EXPECT_FALSE(before.texture()->madeFor(display));
}

TEST(SpriteValue, CopiesShareTheTextureAndDefaultsHold) {
    const eng::Sprite empty;
    EXPECT_FALSE(empty.valid());
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_FLOAT_EQ(empty.pixelsPerUnit(), 100.f);
    eng::Sprite s;
    s.setPixelsPerUnit(-3.f);  // nonsense keeps the default rather than dividing by it
    EXPECT_FLOAT_EQ(s.pixelsPerUnit(), 100.f);
    s = empty;
    EXPECT_EQ(s, empty);
}

}  // namespace
