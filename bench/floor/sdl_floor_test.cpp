// The drawing floor decides its least work from the captured frame alone: a small frame written
// here, replayed by the real sdl_floor, and what it kept read back from its --profile listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include "../probe/capture_format.h"
}

namespace {

struct Frame {
    struct Tex {
        uint64_t id;
        uint32_t w, h;
        uint32_t argb;  // every pixel
    };
    std::vector<Tex> textures;
    std::vector<CaptureCommand> commands;

    static CaptureCommand base(uint32_t kind, uint64_t texture, SDL_BlendMode blend) {
        CaptureCommand c{};
        c.kind = kind;
        c.texture = texture;
        c.blend = blend;
        c.r = c.g = c.b = c.a = 255;
        c.viewport = {0, 0, 540, 960};
        c.scaleX = c.scaleY = 1.f;
        return c;
    }
    void copy(uint64_t texture, SDL_FRect dst, SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
        CaptureCommand c = base(kCaptureCopy, texture, blend);
        c.hasDst = 1;
        c.dst = dst;
        commands.push_back(c);
    }
    // The layout has no separators: magic, view size, texture count, the textures, command count,
    // the commands. Each count must precede its items, and the fields must keep this order.
    void write(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        // Copies the raw bytes of its argument, so the type's exact width matters. That is why the
        // counts are cast from size_t to 32 bits before they are written.
        auto put = [&](const auto& v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); };
        out.write(QFRAME_MAGIC, 8);
        put(std::array<uint32_t, 2>{540, 960});
        put(static_cast<uint32_t>(textures.size()));
        for (const Tex& t : textures) {
            put(t.id);
            put(std::array<uint32_t, 3>{t.w, t.h, 1});
            for (uint32_t i = 0; i < t.w * t.h; ++i) put(t.argb);
        }
        put(static_cast<uint32_t>(commands.size()));
        for (const CaptureCommand& c : commands) put(c);
    }
};

std::string replay(const Frame& frame, const std::string& options = "") {
    char dir[] = "/tmp/quaffora-floor-test-XXXXXX";
    if (!mkdtemp(dir)) return {};
    const std::string file = std::string(dir) + "/frame";
    frame.write(file);
    const std::string cmd = "SDL_VIDEODRIVER=dummy " QUAFFORA_SDL_FLOOR " replay " + file + " --frames 1 --warmup 0 --profile " + options + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    std::remove(file.c_str());
    rmdir(dir);
    return out;
}

// The floor as it was (the game's own pictures replayed with less work), kept for its old figure.
TEST(DrawingFloor, OldFloorCutsToTheViewUnblendsOpaquePicturesAndLeavesOutCoveredOnes) {
    Frame f;
    f.textures = {{1, 64, 64, 0xff336699u},   // opaque
                  {2, 32, 32, 0x80ffffffu},   // half see-through
                  {3, 16, 16, 0xff000000u}};  // opaque
    f.commands.push_back(Frame::base(kCaptureClear, 0, SDL_BLENDMODE_NONE));
    // An opaque background stretched to three times the view each way: only its middle shows.
    f.copy(1, {-540.f, -960.f, 1620.f, 2880.f});
    f.copy(2, {100.f, 100.f, 50.f, 50.f});   // under the next one
    f.copy(3, {90.f, 90.f, 80.f, 80.f});
    f.copy(2, {300.f, 300.f, 64.f, 64.f});   // shows, blended
    f.copy(2, {600.f, 100.f, 64.f, 64.f});   // outside the view
    const std::string out = replay(f, "--old");
    ASSERT_NE(out.find("draw_ns_median"), std::string::npos) << out;
    EXPECT_NE(out.find("submissions 6 pictures 3 opaque 2 covered 2"), std::string::npos)
        << "the clear and the covered picture left out, the one outside the view never planned:\n" << out;

    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> profile;
    while (std::getline(lines, line))
        if (line.find(" us  ") != std::string::npos) profile.push_back(line);
    ASSERT_EQ(profile.size(), 3u) << out;
    EXPECT_NE(profile[0].find("opaque blend=0 tex=64x64 src=22x22 at 0,0 540x960"), std::string::npos)
        << "the background's middle third, whole texels, unblended: " << profile[0];
    EXPECT_NE(profile[1].find("opaque blend=0 tex=16x16 src=16x16"), std::string::npos) << profile[1];
    EXPECT_NE(profile[2].find("       blend=1 tex=32x32 src=32x32 at 300,300 64x64"), std::string::npos)
        << "a see-through picture stays blended: " << profile[2];
}

// The least-work floor makes each picture as it shows and copies only what shows of it, in tiles
// of 32 pixels merged into boxes: the background only around the opaque square, the square
// unblended, the see-through picture blended; the covered one and the clear left out; and its frame
// is the frame the calls themselves draw.
TEST(DrawingFloor, CopiesWhatShowsOfEachPictureAsItAppears) {
    Frame f;
    f.textures = {{1, 64, 64, 0xff336699u}, {2, 32, 32, 0x80ffffffu}, {3, 16, 16, 0xff000000u}};
    f.commands.push_back(Frame::base(kCaptureClear, 0, SDL_BLENDMODE_NONE));
    f.copy(1, {-540.f, -960.f, 1620.f, 2880.f});
    f.copy(2, {96.f, 96.f, 64.f, 64.f});   // under the next one
    f.copy(3, {96.f, 96.f, 64.f, 64.f});
    CaptureCommand tinted = Frame::base(kCaptureCopy, 2, SDL_BLENDMODE_BLEND);
    tinted.hasDst = 1;
    tinted.dst = {320.f, 320.f, 64.f, 64.f};
    tinted.r = 255, tinted.g = 128, tinted.b = 0;  // tinted as well as see-through
    f.commands.push_back(tinted);
    const std::string out = replay(f);
    ASSERT_NE(out.find("draw_ns_median"), std::string::npos) << out;
    EXPECT_NE(out.find("submissions 5 screen 5 pictures 3 pieces"), std::string::npos)
        << "the clear and the covered picture make no picture:\n" << out;
    EXPECT_NE(out.find("empty 2"), std::string::npos) << out;
    const size_t at = out.find("match max ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LE(std::atoi(out.c_str() + at + 10), 2) << "the floor's frame is the calls' frame, but for rounding:\n" << out;
    std::istringstream lines(out);
    std::string line;
    long opaque = 0, blended = 0;
    while (std::getline(lines, line)) {
        int picture = 0, x = 0, y = 0, w = 0, h = 0;
        char kind[16] = {};
        if (std::sscanf(line.c_str(), "piece %15s picture %d at %d,%d %dx%d", kind, &picture, &x, &y, &w, &h) == 6)
            (std::string(kind) == "opaque" ? opaque : blended) += static_cast<long>(w) * h;
    }
    EXPECT_EQ(opaque, 540L * 960L) << "the background around the square and the square itself, unblended:\n" << out;
    EXPECT_EQ(blended, 64L * 64L) << "only the see-through picture is blended:\n" << out;
}

}  // namespace
