// Sprites by name from the asset folder, generated sprites, and textures that outlive their renderer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/render/sprite.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Shared by SetUp and the reopen test, so both openings ask for the same display.
eng::Display::Config headless() {
    eng::Display::Config cfg;
    cfg.width = 64;
    cfg.height = 64;
    cfg.headless = true;
    cfg.resizable = false;
    return cfg;
}

// The library is built with the address of a display that SetUp opens only later, so it has to
// accept a display that is still closed. Tests write PNG files into a fresh asset folder, then ask
// the library for them by bare name.
class SpriteLibraryTest : public ::testing::Test {
protected:
    // The asset root is set before the test asks for a sprite, and the log is cleared last, so
    // logCount sees only lines the test itself caused.
    void SetUp() override {
        root = test_support::makeTempDir("sprites");
        fs::create_directories(root / "sprites");
        eng::setAssetRoot(root.string());
        std::string error;
        ASSERT_TRUE(display.open(headless(), error)) << error;
        library.clear();
        eng::clearLog();
    }
    // Cached textures go while their renderer is still open. The asset root is process-wide, so it
    // is pointed back at the built assets before the temporary folder is deleted.
    void TearDown() override {
        library.clear();
        display.close();
        eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
        fs::remove_all(root);
    }

    /// Writes sprites/<name>.png of w×h pixels.
    void writePng(const std::string& name, int w, int h) {
        // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order. The assertions
        // here return only from this helper, so a failed write marks the test as failed but does
        // not stop it.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
        ASSERT_EQ(IMG_SavePNG(s, (root / "sprites" / (name + ".png")).c_str()), 0);
        SDL_FreeSurface(s);
    }

    // Counts lines, not occurrences: the comparison adds 0 or 1 for a line, even if the text
    // appears in it twice.
    static int logCount(const std::string& text) {
        int n = 0;
        for (const auto& l : eng::logHistory()) n += l.find(text) != std::string::npos;
        return n;
    }

    fs::path root;
    // Declared before library so that it is destroyed after it, since library holds a pointer to
    // it.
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
    // 30 pixels at the default 100 pixels per unit make 0.3 units.
    EXPECT_FLOAT_EQ(s.worldSize().x, 0.3f);
    EXPECT_EQ(lib.get("glass_a").texture(), s.texture());
    // The name is already cached with the default scale, yet the scale asked for here counts: 30 /
    // 10 = 3.
    EXPECT_FLOAT_EQ(lib.get("glass_a", 10.f).worldSize().x, 3.f);

    // Removing the file later changes nothing: the picture is held.
    fs::remove(root / "sprites" / "glass_a.png");
    EXPECT_EQ(lib.get("glass_a").texture(), s.texture());
}

TEST_F(SpriteLibraryTest, MissingOrBrokenFileGivesAnEmptySpriteAndOneLogLine) {
    eng::SpriteLibrary& lib = library;
    {
        // This file exists but has no PNG header, so it fails at another point than the missing
        // one.
        std::FILE* f = std::fopen((root / "sprites" / "broken.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a png", f);
        std::fclose(f);
    }
    // Three rounds ask for both names, and the counts of 1 below hold only if a failure is
    // remembered instead of being tried and logged again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(lib.get("no_such_sprite").valid());
        EXPECT_FALSE(lib.get("broken").valid());
    }
    EXPECT_EQ(logCount("no_such_sprite"), 1);
    EXPECT_EQ(logCount("broken"), 1);
    EXPECT_FALSE(lib.has("../sprites/no_such_sprite"));

    // Generated sprites can stand in under a name.
    const std::uint8_t px[4] = {255, 0, 0, 255};
    // The name has already failed above, so adding pixels must replace the remembered failure. One
    // pixel takes four bytes, in R, G, B, A order.
    EXPECT_TRUE(lib.addFromPixels("no_such_sprite", 1, 1, px).valid());
    EXPECT_TRUE(lib.get("no_such_sprite").valid());
    EXPECT_TRUE(lib.white().valid());
    EXPECT_EQ(lib.white().texture(), lib.white().texture());
}

TEST_F(SpriteLibraryTest, PixelsAreDecodedWhenFirstDrawnAndGivenBackAtASceneEnd) {
    writePng("bg", 30, 20);
    writePng("icon", 8, 8);
    eng::SpriteLibrary& lib = library;
    const eng::Sprite bg = lib.get("bg");
    const eng::Sprite icon = lib.get("icon");
    ASSERT_TRUE(bg.valid());
    EXPECT_EQ(bg.rect(), (eng::PixelRect{0, 0, 30, 20})) << "the size comes from the header";
    // Getting a sprite reads its size but leaves the pixels undecoded, which keeps sprites that
    // are not drawn cheap.
    EXPECT_FALSE(bg.texture()->decoded());
    EXPECT_TRUE(lib.decodedNames().empty());

    ASSERT_NE(bg.texture()->sdlTexture(), nullptr);  // as drawing asks for it
    lib.prefetch(icon);
    ASSERT_NE(icon.texture()->sdlTexture(), nullptr);
    // Alphabetical order and decoding order agree here, so the check holds under either one.
    EXPECT_EQ(lib.decodedNames(), (std::vector<std::string>{"bg", "icon"}));
    int w = 0, h = 0;
    // Asks SDL for the real size, to show that the decoded picture matches what the header
    // promised.
    SDL_QueryTexture(bg.texture()->sdlTexture(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);

    // Gives back the pixels but keeps the texture object, so sprites held by the test can decode
    // again from the file.
    lib.releasePictures();
    EXPECT_TRUE(lib.decodedNames().empty());
    EXPECT_TRUE(bg.texture()->valid()) << "a held sprite stays drawable";
    // This call decodes bg a second time, which is why the pixels are given back once more before
    // the prefetch below.
    EXPECT_NE(bg.texture()->sdlTexture(), nullptr);
    EXPECT_EQ(lib.get("bg").texture(), bg.texture());

    // A prefetch that is never drawn, then given back, leaves nothing behind.
    lib.releasePictures();
    lib.prefetch(bg);
    lib.releasePictures();
    EXPECT_FALSE(bg.texture()->decoded());
}

TEST_F(SpriteLibraryTest, ADecodeStartedAheadIsTheOneTheFirstDrawUses) {
    writePng("bg", 30, 20);
    eng::SpriteLibrary& lib = library;
    // Four requests start two decodes: the repeat of bg adds none, and only one of the last two
    // names counts.
    lib.decodeAhead("bg");
    lib.decodeAhead("bg");  // asked twice: decoded once
    lib.decodeAhead("no_such_sprite");
    lib.decodeAhead("");
    EXPECT_EQ(lib.decodesStarted(), 2u);

    const eng::Sprite bg = lib.get("bg");
    ASSERT_TRUE(bg.valid());
    ASSERT_NE(bg.texture()->sdlTexture(), nullptr);
    // Had the draw ignored the decode made ahead, the count would be 3 here.
    EXPECT_EQ(lib.decodesStarted(), 2u) << "the first draw took the decode already under way";
    int w = 0, h = 0;
    SDL_QueryTexture(bg.texture()->sdlTexture(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    EXPECT_FALSE(lib.get("no_such_sprite").valid()) << "a missing file is still reported by get";

    // Once a sprite is known, asking ahead does nothing; given back, it decodes anew when drawn.
    lib.decodeAhead("bg");
    // The counter tells how many decodes were started, not how many are waiting, so dropping them
    // does not lower it.
    lib.dropDecodesAhead();
    EXPECT_EQ(lib.decodesStarted(), 2u);
    lib.releasePictures();
    ASSERT_NE(bg.texture()->sdlTexture(), nullptr);
    EXPECT_EQ(lib.decodesStarted(), 3u);
}

TEST_F(SpriteLibraryTest, APictureThatStopsDecodingDrawsNothingAndSaysSoOnce) {
    // A PNG header over a body that is not a picture, and a file gone once its pixels were given back.
    writePng("cut", 16, 16);
    writePng("gone", 16, 16);
    {
        // Mode r+b overwrites in place. Mode wb would empty the file and lose the header this test
        // needs.
        std::FILE* f = std::fopen((root / "sprites" / "cut.png").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // A PNG signature takes 8 bytes and the header chunk 25, so the size ends at byte 33 and
        // survives a write that starts at 40.
        std::fseek(f, 40, SEEK_SET);
        // The array is longer than its text and the rest is zero, so 64 bytes are overwritten,
        // from 40 to 103.
        const char junk[64] = "this is where the picture's data would be";
        std::fwrite(junk, 1, sizeof junk, f);
        std::fclose(f);
    }
    eng::SpriteLibrary& lib = library;
    const eng::Sprite cut = lib.get("cut");
    const eng::Sprite gone = lib.get("gone");
    ASSERT_TRUE(cut.valid());
    // Decoded once while the file exists, so that the later failure is one of decoding again.
    ASSERT_NE(gone.texture()->sdlTexture(), nullptr);
    lib.releasePictures();
    fs::remove(root / "sprites" / "gone.png");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cut.texture()->sdlTexture(), nullptr);
        EXPECT_EQ(gone.texture()->sdlTexture(), nullptr);
    }
    // Both textures were valid until a decode failed; the failure is what turns them invalid.
    EXPECT_FALSE(cut.texture()->valid());
    EXPECT_FALSE(gone.texture()->valid());
    // The full path is part of the text searched for, so the two failures are counted apart.
    EXPECT_EQ(logCount("sprite broken: " + (root / "sprites" / "cut.png").string()), 1);
    EXPECT_EQ(logCount("sprite broken: " + (root / "sprites" / "gone.png").string()), 1);
}

TEST_F(SpriteLibraryTest, SpritesFollowTheDisplayAcrossAReopen) {
    writePng("bg", 8, 8);
    eng::SpriteLibrary& lib = library;
    const eng::Sprite before = lib.get("bg");
    // This sprite has no file behind it, so the test covers generated textures as well as loaded
    // ones.
    const eng::Sprite generated = eng::makeSprite(&display, 1, 1, std::array<std::uint8_t, 4>{1, 2, 3, 4}.data());
    ASSERT_TRUE(before.texture()->madeFor(display));

    display.close();
    // Held sprites outlive the renderer harmlessly; nothing loads without one.
    EXPECT_FALSE(before.texture()->valid());
    EXPECT_FALSE(generated.texture()->valid());
    // The buffer fits the 8 by 8 picture, 8 * 8 * 4 = 256 bytes, so the refusal comes from the
    // closed display and not from the size.
    EXPECT_FALSE(before.texture()->updatePixels(std::array<std::uint8_t, 256>{}.data()));
    // The name was cached before the close, and still a texture of the old renderer is not handed
    // out.
    EXPECT_FALSE(lib.get("bg").valid());
    EXPECT_FALSE(eng::makeSprite(&display, 1, 1, std::array<std::uint8_t, 4>{}.data()).valid());

    std::string error;
    ASSERT_TRUE(display.open(headless(), error)) << error;
    const eng::Sprite after = lib.get("bg");
    ASSERT_TRUE(after.valid());
    // Reopening does not revive old textures: the library makes a new one, and a sprite held from
    // before must be fetched again.
    EXPECT_NE(after.texture(), before.texture());
    EXPECT_TRUE(after.texture()->madeFor(display));
    // The display object is the same one, so madeFor must tell its openings apart and not just
    // compare addresses.
    EXPECT_FALSE(before.texture()->madeFor(display));
}

// What each 32-px square of a picture holds is found as its pixels arrive, from a file (decoded
// in the renderer's B, G, R, A layout, its colours kept) or from given pixels: a square with no
// pixel showing is clear, one whose every pixel is opaque is opaque, any other both; the last
// squares of a row or column are the part that is left.
TEST_F(SpriteLibraryTest, EachSquareOfAPictureIsKnownClearOpaqueOrBoth) {
    // 40×40: squares of 32 and 8 across and down. Top-left clear, top-right opaque, bottom-left
    // opaque but for one see-through pixel, bottom-right opaque but for one clear pixel.
    const int w = 40, h = 40;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    auto set = [&](int x, int y, std::uint8_t a) {
        std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = 200, p[1] = 100, p[2] = 50, p[3] = a;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x >= 32 || y >= 32) set(x, y, 255);
    set(3, 35, 128);
    rgba[(static_cast<size_t>(38) * w + 38) * 4 + 3] = 0;
    using K = eng::Texture::TileKind;
    const std::vector<std::uint8_t> want{K::kClear, K::kOpaque, K::kMixed, K::kMixed};

    const auto given = eng::Texture::fromPixels(&display, w, h, rgba.data());
    ASSERT_TRUE(given);
    EXPECT_EQ(given->tilesX(), 2);
    EXPECT_EQ(given->tiles(), want);

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IMG_SavePNG(s, (root / "sprites" / "squares.png").c_str()), 0);
    SDL_FreeSurface(s);
    const eng::Sprite file = library.get("squares");
    SDL_Texture* tex = file.texture() ? file.texture()->sdlTexture() : nullptr;  // decodes it
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(file.texture()->tiles(), want);
    // Its colours came through the decode in order: drawn alone, the opaque corner reads back as given.
    SDL_Renderer* r = display.sdlRenderer();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    const SDL_Rect whole{0, 0, w, h};
    SDL_RenderCopy(r, tex, &whole, &whole);
    std::uint8_t px[4] = {};
    const SDL_Rect at{35, 2, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_RGBA32, px, 4), 0);
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[1], 100);
    EXPECT_EQ(px[2], 50);
}

TEST(SpriteValue, CopiesShareTheTextureAndDefaultsHold) {
    // A default sprite has no texture and needs no display, hence no fixture.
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
