// The bare SDL programs the game's figures are measured against.
//
//   sdl_floor start [--frames N]
//       window + renderer + one present, as the game opens them headless; prints "first-frame"
//       when the first frame is presented, then presents N-1 more and exits.
//   sdl_floor replay FILE [--frames N] [--warmup N] [--shot FILE.bmp] [--profile] [--tolerance N]
//       draws the frame captured by the frame probe (capture_format.h) again and again with bare
//       SDL, with the least work for the same pixels (baked.h): before timing, each picture is
//       made once as it appears on the screen (scaled, turned, tinted, triangles included); each
//       frame copies only what shows of each, unblended where opaque. Prints how its frame
//       matches the game's own calls drawn again, and the median time from the first draw call to
//       the end of the present.
//   sdl_floor replay FILE --old ...
//       the floor as it was before (the game's own pictures cut to the view, opaque ones
//       unblended, covered ones left out, tints, turns and textured triangles as called).
//
// Everything it decides, it decides from the captured frame itself, so it stays a floor whatever
// the game draws and however it submits it.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "baked.h"
#include "capture.h"

namespace {

// Reads the steady clock, which never steps back, so the difference of two calls is a true
// duration; one value alone says nothing about the time of day.
long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Owns the window and the renderer for one run. SDL frees a renderer's textures together with it,
// which is why the Texture entries below hold plain SDL pointers and nothing destroys them one by
// one.
struct Bare {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Stops at the first step that fails and returns false. Handles already made stay set, so the
    // destructor still releases a half-opened display.
    bool open(int w, int h) {
        // The game's headless display: dummy video, the software renderer, no framebuffer
        // acceleration, a hidden window.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Both hints are set before the window and the renderer exist, because SDL consults them
        // while it creates these.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init");
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
        if (!window) return fail("SDL_CreateWindow");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return fail("SDL_CreateRenderer");
        return true;
    }
    // Returns false so that open() can report and leave in one statement. SDL_GetError is read at
    // once, before another SDL call can replace the text.
    static bool fail(const char* what) {
        std::fprintf(stderr, "sdl_floor: %s: %s\n", what, SDL_GetError());
        return false;
    }
    // The renderer goes before the window it draws into, and the null checks cover an open() that
    // stopped halfway.
    ~Bare() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Returns 2 when the display cannot be opened, otherwise 0. A frame count below 1 is raised to 1,
// so the "first-frame" line is printed on every successful run.
int runStart(int frames) {
    Bare bare;
    if (!bare.open(540, 960)) return 2;
    for (int i = 0; i < std::max(frames, 1); ++i) {
        SDL_SetRenderDrawColor(bare.renderer, 0, 0, 0, 255);
        SDL_RenderClear(bare.renderer);
        SDL_RenderPresent(bare.renderer);
        if (i == 0) {
            std::puts("first-frame");
            // Standard output is block buffered when it is a pipe. Without the flush the line
            // would wait until the program ends, and a reader that times its arrival would measure
            // the whole run.
            std::fflush(stdout);
        }
    }
    return 0;
}

// ------------------------------------------------------------------ the captured frame

using floorcap::Capture;
using floorcap::Command;
using floorcap::Texture;
using floorcap::load;

// ------------------------------------------------------------------ the least work

struct Box {
    // Holds edges, not sizes; (x1, y1) is the far corner.
    float x0, y0, x1, y1;
    // Written as a negated "greater than" so that a box with a NaN edge counts as empty too.
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    // Boxes that do not meet give crossed edges, which empty() recognises: 0 to 10 cut by 20 to 30
    // gives x0 = 20 and x1 = 10.
    Box cut(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
};

// The order matters: profile() uses these values as indexes into its table of names.
enum class Kind { Clear, Copy, Geometry, Fill };

// One picture as the floor draws it, with the state it is drawn in.
struct Item {
    Kind kind = Kind::Copy;
    uint64_t texture = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // The texture's colour and alpha modulation, or the drawing colour itself when there is no
    // texture.
    SDL_Color mod{255, 255, 255, 255};
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    // When false, draw() switches clipping off for this picture and `clip` is ignored.
    bool clipped = false;
    SDL_Rect clip{};
    SDL_Rect viewport{};
    float scaleX = 1.f, scaleY = 1.f;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    bool hasCenter = false;
    SDL_FPoint center{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    std::vector<SDL_Vertex> vertices;  // Geometry: a triangle list
    // True when the picture replaces what lies under it. It allows drawing without blending and,
    // together with `solid`, lets dropCovered leave out pictures beneath.
    bool opaque = false;
    Box footprint{};                   // the pixels it may touch
    Box solid{};                       // the pixels it surely covers with opaque colour (Copy/Fill/Clear)
};

// Turns the captured commands into the list of pictures to draw. plan() is the entry: for each
// command it sets `view`, lets the add functions append to `items`, and at the end removes what is
// covered. It is meant to run once per Planner, since `items` is only added to.
struct Planner {
    explicit Planner(const Capture& c) : cap(c) {}
    // A reference, so the capture must outlive the planner.
    const Capture& cap;
    // What can be seen of the current command, in that command's own drawing units. The add
    // functions cut against it, so it has to be set before they are called.
    Box view{};
    std::vector<Item> items;
    // Counts only the pictures dropCovered removes, not those that fell outside the view and were
    // never added.
    int dropped = 0;

    // Copies the state that every kind of picture shares. A scale of zero or less becomes 1, the
    // same rule plan() uses when it divides by the scale.
    Item base(const Command& cmd) const {
        Item it;
        it.texture = cmd.c.texture;
        it.blend = static_cast<SDL_BlendMode>(cmd.c.blend);
        it.mod = {cmd.c.r, cmd.c.g, cmd.c.b, cmd.c.a};
        it.scale = static_cast<SDL_ScaleMode>(cmd.c.scaleMode);
        it.viewport = cmd.c.viewport;
        it.scaleX = cmd.c.scaleX > 0 ? cmd.c.scaleX : 1.f;
        it.scaleY = cmd.c.scaleY > 0 ? cmd.c.scaleY : 1.f;
        return it;
    }
    // Null for an id the capture does not hold; callers must check.
    const Texture* texture(uint64_t id) const {
        auto it = cap.textures.find(id);
        return it == cap.textures.end() ? nullptr : &it->second;
    }
    // With these two modes a source pixel of alpha 255 fully replaces the one below, so blending
    // can be switched off without a visible change. Adding or multiplying modes mix with the
    // picture below even at full alpha.
    bool blendIsOver(SDL_BlendMode b) const { return b == SDL_BLENDMODE_BLEND || b == SDL_BLENDMODE_NONE; }

    // An upright texture copy, cut to the view: the source shrinks to the texels that show
    // (rounded outwards to whole texels, the destination moved with them, the view clip kept).
    void addUprightCopy(Item it, const SDL_Rect& src, const SDL_FRect& dst) {
        const Box d{dst.x, dst.y, dst.x + dst.w, dst.y + dst.h};
        const Box shown = d.cut(view);
        // Leaves before the divisions below, which need positive sizes.
        if (shown.empty() || dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
        const bool fx = it.flip & SDL_FLIP_HORIZONTAL, fy = it.flip & SDL_FLIP_VERTICAL;
        // Source texels per drawing unit; dividing by them turns texels back into drawing units.
        const float kx = static_cast<float>(src.w) / dst.w, ky = static_cast<float>(src.h) / dst.h;
        // The shown span in texels. A 50-texel source drawn from x = -20 to 80 in a view starting
        // at 0 has kx = 0.5, so texels 10 to 50 show. Flipped, the hidden left part holds the last
        // texels instead, so 0 to 40 show.
        float u0 = fx ? (d.x1 - shown.x1) * kx : (shown.x0 - d.x0) * kx;
        float u1 = fx ? (d.x1 - shown.x0) * kx : (shown.x1 - d.x0) * kx;
        float v0 = fy ? (d.y1 - shown.y1) * ky : (shown.y0 - d.y0) * ky;
        float v1 = fy ? (d.y1 - shown.y0) * ky : (shown.y1 - d.y0) * ky;
        // The small slack absorbs float error: 9.99995 counts as texel 10, so rounding outwards
        // does not take in an extra column or row that does not show.
        const int su0 = std::max(0, static_cast<int>(std::floor(u0 + 1e-4f)));
        const int su1 = std::min(src.w, static_cast<int>(std::ceil(u1 - 1e-4f)));
        const int sv0 = std::max(0, static_cast<int>(std::floor(v0 + 1e-4f)));
        const int sv1 = std::min(src.h, static_cast<int>(std::ceil(v1 - 1e-4f)));
        if (su1 <= su0 || sv1 <= sv0) return;
        it.kind = Kind::Copy;
        it.src = {src.x + su0, src.y + sv0, su1 - su0, sv1 - sv0};
        // The destination is worked out again from the whole texels, so each texel keeps its place
        // and size. In the example above, texel 10 lands at -20 + 10 / 0.5 = 0. It may stick out
        // of the view by part of a texel, which the clip then cuts off. When flipped, the left
        // edge belongs to the last texel kept, hence su1.
        const float nx0 = fx ? d.x1 - static_cast<float>(su1) / kx : d.x0 + static_cast<float>(su0) / kx;
        const float ny0 = fy ? d.y1 - static_cast<float>(sv1) / ky : d.y0 + static_cast<float>(sv0) / ky;
        it.dst = {nx0, ny0, static_cast<float>(su1 - su0) / kx, static_cast<float>(sv1 - sv0) / ky};
        it.footprint = Box{it.dst.x, it.dst.y, it.dst.x + it.dst.w, it.dst.y + it.dst.h}.cut(view);
        const Texture* t = texture(it.texture);
        // Only the texels that show are tested, so a picture with transparent edges still counts
        // as opaque when those edges lie outside the view.
        it.opaque = t && it.mod.a == 255 && blendIsOver(it.blend) &&
                    t->opaque(it.src.x, it.src.y, it.src.x + it.src.w, it.src.y + it.src.h);
        it.solid = it.footprint;
        if (it.opaque) it.blend = SDL_BLENDMODE_NONE;
        items.push_back(std::move(it));
    }

    void addCopy(const Command& cmd) {
        Item it = base(cmd);
        const Texture* t = texture(cmd.c.texture);
        // Without the texture's entry there is neither a size nor pixels to draw, so the command
        // is passed over.
        if (!t) return;
        const SDL_Rect src = cmd.c.hasSrc ? cmd.c.src : SDL_Rect{0, 0, t->w, t->h};
        const SDL_FRect dst = cmd.c.hasDst ? cmd.c.dst : SDL_FRect{view.x0, view.y0, view.x1 - view.x0, view.y1 - view.y0};
        it.flip = static_cast<SDL_RendererFlip>(cmd.c.flip);
        // Whole turns are upright as well: 360 and -720 leave 0 and take the cheaper path, while
        // 450 leaves 90 and is drawn turned.
        const double turns = std::fmod(cmd.c.angle, 360.0);
        if (std::fabs(turns) < 1e-9) {
            addUprightCopy(std::move(it), src, dst);
            return;
        }
        // Turned: drawn as it is when any of it shows (SDL turns the whole source picture).
        const SDL_FPoint c = cmd.c.hasCenter ? cmd.c.center : SDL_FPoint{dst.w / 2, dst.h / 2};
        // The four corners are turned about the pivot to find the box they span. A 40 by 20
        // picture at (100, 100), turned 90 degrees about its middle (120, 110), spans x 110 to 130
        // and y 90 to 130.
        const double rad = cmd.c.angle * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
        // Starts inside out, so the first corner sets all four edges.
        Box b{1e30f, 1e30f, -1e30f, -1e30f};
        const float xs[2] = {0, dst.w}, ys[2] = {0, dst.h};
        for (float x : xs)
            for (float y : ys) {
                const double px = dst.x + c.x + (x - c.x) * cs - (y - c.y) * sn;
                const double py = dst.y + c.y + (x - c.x) * sn + (y - c.y) * cs;
                b = {std::min(b.x0, static_cast<float>(px)), std::min(b.y0, static_cast<float>(py)),
                     std::max(b.x1, static_cast<float>(px)), std::max(b.y1, static_cast<float>(py))};
            }
        it.footprint = b.cut(view);
        if (it.footprint.empty()) return;
        // `opaque` stays false here: the box around a turned picture has corners the picture does
        // not fill, so it must not hide what is below.
        it.kind = Kind::Copy;
        it.src = src;
        it.dst = dst;
        it.angle = cmd.c.angle;
        it.hasCenter = cmd.c.hasCenter;
        it.center = cmd.c.center;
        it.clipped = true;
        items.push_back(std::move(it));
    }

    // Two triangles that make an upright rectangle with a straight texture mapping and one
    // colour: the same picture as a texture copy (or a filled rectangle without a texture).
    bool asUprightQuad(const Command& cmd, const SDL_Vertex* tri) {
        float xs[2] = {tri[0].position.x, tri[0].position.x}, ys[2] = {tri[0].position.y, tri[0].position.y};
        for (int i = 0; i < 6; ++i) {
            xs[0] = std::min(xs[0], tri[i].position.x), xs[1] = std::max(xs[1], tri[i].position.x);
            ys[0] = std::min(ys[0], tri[i].position.y), ys[1] = std::max(ys[1], tri[i].position.y);
            if (std::memcmp(&tri[i].color, &tri[0].color, sizeof(SDL_Color)) != 0) return false;
        }
        // A rectangle without width or height is refused, so the area test below has a positive
        // area to compare with.
        if (!(xs[1] > xs[0] && ys[1] > ys[0])) return false;
        // Every corner on the rectangle's corners, all four present, the two triangles' areas
        // adding up to the rectangle's.
        int seen = 0;
        float uAt[2][2] = {}, vAt[2][2] = {};
        for (int i = 0; i < 6; ++i) {
            // Exact comparison works because the edges are copies of these same coordinates: 0 is
            // left or top, 1 right or bottom, -1 neither.
            const int cx = tri[i].position.x == xs[0] ? 0 : tri[i].position.x == xs[1] ? 1 : -1;
            const int cy = tri[i].position.y == ys[0] ? 0 : tri[i].position.y == ys[1] ? 1 : -1;
            if (cx < 0 || cy < 0) return false;
            // Top left is 1, top right 2, bottom left 4 and bottom right 8, so all four corners
            // together make 15.
            const int bit = 1 << (cy * 2 + cx);
            // Two triangles share corners. If they disagree on the texture position there, the
            // picture breaks along the diagonal and no single copy can show it.
            if (seen & bit) {
                if (uAt[cy][cx] != tri[i].tex_coord.x || vAt[cy][cx] != tri[i].tex_coord.y) return false;
            }
            seen |= bit;
            uAt[cy][cx] = tri[i].tex_coord.x;
            vAt[cy][cx] = tri[i].tex_coord.y;
        }
        if (seen != 15) return false;
        // Half the cross product of two sides, made positive so that either winding works. In a
        // 100 by 50 rectangle each half gives 2500, together 5000; a triangle with a repeated
        // corner gives 0 and the sum falls short.
        auto area = [](const SDL_Vertex* t) {
            return std::fabs((t[1].position.x - t[0].position.x) * (t[2].position.y - t[0].position.y) -
                             (t[2].position.x - t[0].position.x) * (t[1].position.y - t[0].position.y)) / 2;
        };
        const float rect = (xs[1] - xs[0]) * (ys[1] - ys[0]);
        // The tolerance grows with the rectangle: 5000 may be off by 5.
        if (std::fabs(area(tri) + area(tri + 3) - rect) > 1e-3f * rect) return false;
        Item it = base(cmd);
        const SDL_FRect dst{xs[0], ys[0], xs[1] - xs[0], ys[1] - ys[0]};
        // Vertex colour modulates like the texture's own colour and alpha modulation.
        const SDL_Color vc = tri[0].color;
        // Without a texture the vertex colour is the fill colour, and draw() takes it from `mod`.
        if (!cmd.c.texture) {
            it.kind = Kind::Fill;
            it.mod = vc;
            it.dst = dst;
            it.footprint = Box{dst.x, dst.y, dst.x + dst.w, dst.y + dst.h}.cut(view);
            if (it.footprint.empty()) return true;
            it.opaque = vc.a == 255 && blendIsOver(it.blend);
            if (it.opaque) it.blend = SDL_BLENDMODE_NONE;
            it.solid = it.footprint;
            items.push_back(std::move(it));
            return true;
        }
        const Texture* t = texture(cmd.c.texture);
        if (!t) return false;
        // The mapping must be straight: u along x only, v along y only.
        if (uAt[0][0] != uAt[1][0] || uAt[0][1] != uAt[1][1] || vAt[0][0] != vAt[0][1] || vAt[1][0] != vAt[1][1])
            return false;
        // Texture coordinates run from 0 to 1 across the picture, so the size turns them into
        // texels: 0.25 of 64 is 16.
        float u0 = uAt[0][0] * static_cast<float>(t->w), u1 = uAt[0][1] * static_cast<float>(t->w);
        float v0 = vAt[0][0] * static_cast<float>(t->h), v1 = vAt[1][0] * static_cast<float>(t->h);
        int flip = 0;
        // A mapping that runs backwards is a mirrored picture. The ends are swapped so that the
        // source rectangle has a positive size, and the flip restores the direction.
        if (u1 < u0) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
        if (v1 < v0) std::swap(v0, v1), flip |= SDL_FLIP_VERTICAL;
        // A copy takes its source in whole texels, so a mapping more than 0.01 texel off stays as
        // triangles. So does one that samples a single point, such as 0.5 in a one-texel texture;
        // premakeGradients handles that case.
        const float ru0 = std::round(u0), ru1 = std::round(u1), rv0 = std::round(v0), rv1 = std::round(v1);
        if (std::fabs(ru0 - u0) > 0.01f || std::fabs(ru1 - u1) > 0.01f || std::fabs(rv0 - v0) > 0.01f ||
            std::fabs(rv1 - v1) > 0.01f || ru1 <= ru0 || rv1 <= rv0)
            return false;
        it.mod = SDL_Color{static_cast<Uint8>(vc.r * it.mod.r / 255), static_cast<Uint8>(vc.g * it.mod.g / 255),
                           static_cast<Uint8>(vc.b * it.mod.b / 255), static_cast<Uint8>(vc.a * it.mod.a / 255)};
        it.flip = static_cast<SDL_RendererFlip>(flip);
        const SDL_Rect src{static_cast<int>(ru0), static_cast<int>(rv0), static_cast<int>(ru1 - ru0),
                           static_cast<int>(rv1 - rv0)};
        addUprightCopy(std::move(it), src, dst);
        return true;
    }

    // Sutherland-Hodgman against the view, the vertices' colour and texture position carried along.
    static SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
        auto mix = [t](float x, float y) { return x + (y - x) * t; };
        // Rounds to the nearest step: halfway from 0 to 255 is 127.5 and becomes 128. With t
        // between 0 and 1 the result stays in the range of a Uint8.
        auto mixc = [&](Uint8 x, Uint8 y) { return static_cast<Uint8>(std::lround(mix(x, y))); };
        return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
                {mixc(a.color.r, b.color.r), mixc(a.color.g, b.color.g), mixc(a.color.b, b.color.b), mixc(a.color.a, b.color.a)},
                {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
    }
    // Cuts the triangle by the left, right, top and bottom edge in turn, each working on what the
    // last one left. Returns a triangle list, empty when nothing shows.
    std::vector<SDL_Vertex> clipTriangle(const SDL_Vertex* tri) const {
        std::vector<SDL_Vertex> poly(tri, tri + 3), next;
        for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
            auto inside = [&](const SDL_Vertex& v) {
                switch (edge) {
                    case 0: return v.position.x >= view.x0;
                    case 1: return v.position.x <= view.x1;
                    case 2: return v.position.y >= view.y0;
                    default: return v.position.y <= view.y1;
                }
            };
            // How far from a to b the edge is crossed, as a fraction. It is called only when one
            // end is inside and the other is not, so the two coordinates differ and the divisor is
            // not zero.
            auto where = [&](const SDL_Vertex& a, const SDL_Vertex& b) {
                switch (edge) {
                    case 0: return (view.x0 - a.position.x) / (b.position.x - a.position.x);
                    case 1: return (view.x1 - a.position.x) / (b.position.x - a.position.x);
                    case 2: return (view.y0 - a.position.y) / (b.position.y - a.position.y);
                    default: return (view.y1 - a.position.y) / (b.position.y - a.position.y);
                }
            };
            next.clear();
            // Goes round the outline, the last corner joining the first. A corner inside is kept
            // and each crossing is added in its place, so the outline stays in order. One corner
            // cut off leaves two corners and two crossings, four in all.
            for (size_t i = 0; i < poly.size(); ++i) {
                const SDL_Vertex& a = poly[i];
                const SDL_Vertex& b = poly[(i + 1) % poly.size()];
                const bool ia = inside(a), ib = inside(b);
                if (ia) next.push_back(a);
                if (ia != ib) next.push_back(lerp(a, b, where(a, b)));
            }
            poly.swap(next);
        }
        std::vector<SDL_Vertex> out;
        // A cut triangle stays convex, so a fan from its first corner fills it: four corners give
        // two triangles, and fewer than three give none. Adding to i instead of subtracting from
        // the size avoids wrapping below zero on an empty outline.
        for (size_t i = 1; i + 1 < poly.size(); ++i) out.insert(out.end(), {poly[0], poly[i], poly[i + 1]});
        return out;
    }

    // Makes one flat triangle list and walks along it: each pair that forms an upright rectangle
    // becomes a copy or a fill, and the other triangles are gathered in `rest` until a rectangle
    // or the end makes them one Geometry picture.
    void addGeometry(const Command& cmd) {
        std::vector<SDL_Vertex> tris;
        if (cmd.indices.empty()) {
            tris = cmd.vertices;
        } else {
            for (int i : cmd.indices)
                if (i >= 0 && static_cast<size_t>(i) < cmd.vertices.size()) tris.push_back(cmd.vertices[static_cast<size_t>(i)]);
        }
        // Drops an unfinished last triangle: 8 vertices become 6, so every step of the loop below
        // can read three.
        tris.resize(tris.size() / 3 * 3);
        Item rest = base(cmd);
        rest.kind = Kind::Geometry;
        // Adds the gathered triangles as one picture and empties the list; with nothing gathered
        // it does nothing.
        auto flush = [&] {
            if (rest.vertices.empty()) return;
            Box b{1e30f, 1e30f, -1e30f, -1e30f};
            bool allOpaqueColour = true;
            for (const SDL_Vertex& v : rest.vertices) {
                b = {std::min(b.x0, v.position.x), std::min(b.y0, v.position.y), std::max(b.x1, v.position.x),
                     std::max(b.y1, v.position.y)};
                allOpaqueColour = allOpaqueColour && v.color.a == 255;
            }
            rest.footprint = b.cut(view);
            const Texture* t = texture(rest.texture);
            // The whole texture has to be opaque, since the part these triangles sample is not
            // worked out here.
            rest.opaque = allOpaqueColour && rest.mod.a == 255 && blendIsOver(rest.blend) &&
                          (!rest.texture || (t && t->opaque(0, 0, t->w, t->h)));
            if (rest.opaque) rest.blend = SDL_BLENDMODE_NONE;
            rest.solid = Box{0, 0, 0, 0};  // a triangle's cover is not a box
            items.push_back(rest);
            rest.vertices.clear();
        };
        for (size_t i = 0; i < tris.size(); i += 3) {
            // asUprightQuad appends straight to `items`. The mark tells which entries it added, so
            // they can be lifted off, the gathered triangles put in first, and the rectangle put
            // back after them.
            const size_t mark = items.size();
            if (i + 6 <= tris.size() && asUprightQuad(cmd, &tris[i])) {
                // Keep the order: the triangles gathered before this quad are drawn before it.
                std::vector<Item> quad(std::make_move_iterator(items.begin() + static_cast<long>(mark)),
                                       std::make_move_iterator(items.end()));
                items.resize(mark);
                flush();
                for (Item& q : quad) items.push_back(std::move(q));
                // With the loop's own step this moves on by six vertices, the two triangles of the
                // rectangle.
                i += 3;
                continue;
            }
            std::vector<SDL_Vertex> cut = clipTriangle(&tris[i]);
            rest.vertices.insert(rest.vertices.end(), cut.begin(), cut.end());
        }
        flush();
    }

    void plan() {
        for (const Command& cmd : cap.commands) {
            if (cmd.c.toTarget) continue;  // drawn into a cached picture, not onto the screen
            const float sx = cmd.c.scaleX > 0 ? cmd.c.scaleX : 1.f, sy = cmd.c.scaleY > 0 ? cmd.c.scaleY : 1.f;
            // The viewport's size in drawing units: 1080 wide at a scale of 2 gives a view of 540.
            view = {0, 0, static_cast<float>(cmd.c.viewport.w) / sx, static_cast<float>(cmd.c.viewport.h) / sy};
            if (cmd.c.clipEnabled)
                view = view.cut({static_cast<float>(cmd.c.clip.x), static_cast<float>(cmd.c.clip.y),
                                 static_cast<float>(cmd.c.clip.x + cmd.c.clip.w), static_cast<float>(cmd.c.clip.y + cmd.c.clip.h)});
            // Remembers where this command's pictures start, so the clip below is set on them
            // alone.
            const size_t before = items.size();
            switch (cmd.c.kind) {
                case kCaptureClear: {
                    Item it = base(cmd);
                    it.kind = Kind::Clear;
                    it.opaque = true;
                    // SDL's clear ignores viewport and clip, so it covers the whole output, and
                    // everything drawn before it can be left out.
                    it.footprint = it.solid = {0, 0, static_cast<float>(cap.width), static_cast<float>(cap.height)};
                    items.push_back(std::move(it));
                    break;
                }
                case kCaptureCopy: addCopy(cmd); break;
                case kCaptureGeometry: addGeometry(cmd); break;
                case kCaptureFillRects:
                    for (const SDL_FRect& r : cmd.rects) {
                        Item it = base(cmd);
                        it.kind = Kind::Fill;
                        it.dst = r;
                        it.footprint = it.solid = Box{r.x, r.y, r.x + r.w, r.y + r.h}.cut(view);
                        if (it.footprint.empty()) continue;
                        it.opaque = it.mod.a == 255 && blendIsOver(it.blend);
                        if (it.opaque) it.blend = SDL_BLENDMODE_NONE;
                        items.push_back(std::move(it));
                    }
                    break;
                default: break;
            }
            for (size_t i = before; i < items.size(); ++i) {
                // A copy is always clipped, because addUprightCopy rounds outwards to whole texels
                // and may reach past the view.
                items[i].clipped = items[i].clipped || cmd.c.clipEnabled || items[i].kind == Kind::Copy;
                if (items[i].kind == Kind::Clear) items[i].clipped = false;
                const Box& v = view;
                // The clip is in whole units and rounds outwards so that no visible edge is lost:
                // a view from 0.5 to 10.2 gives x = 0 and a width of 11.
                items[i].clip = {static_cast<int>(std::floor(v.x0)), static_cast<int>(std::floor(v.y0)),
                                 static_cast<int>(std::ceil(v.x1) - std::floor(v.x0)),
                                 static_cast<int>(std::ceil(v.y1) - std::floor(v.y0))};
            }
        }
        // Comes last, since what hides a picture is only known once all later pictures are listed.
        dropCovered();
    }

    // Back to front: a picture whose every pixel a later opaque picture covers is left out.
    void dropCovered() {
        const int w = cap.width, h = cap.height;
        // One byte for each output pixel, set once an opaque picture further forward covers it.
        std::vector<uint8_t> covered(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        std::vector<Item> kept;
        // Runs from the front picture to the back; the test before the decrement stops the
        // unsigned index at zero.
        for (size_t k = items.size(); k-- > 0;) {
            Item& it = items[k];
            // The pixels it may touch are rounded outwards, while those it covers are rounded
            // inwards further down. An opaque picture from 10.3 to 20.7 is tested on pixels 10 to
            // 20 but marks only 11 to 19, so a partly covered edge pixel never hides anything.
            const int x0 = std::clamp(static_cast<int>(std::floor(it.footprint.x0)), 0, w);
            const int x1 = std::clamp(static_cast<int>(std::ceil(it.footprint.x1)), 0, w);
            const int y0 = std::clamp(static_cast<int>(std::floor(it.footprint.y0)), 0, h);
            const int y1 = std::clamp(static_cast<int>(std::ceil(it.footprint.y1)), 0, h);
            // Starts true and falls at the first uncovered pixel, so a picture with no pixel on
            // the output is left out as well.
            bool hidden = true;
            for (int y = y0; y < y1 && hidden; ++y)
                for (int x = x0; x < x1 && hidden; ++x) hidden = covered[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] != 0;
            if (hidden) {
                ++dropped;
                continue;
            }
            if (it.opaque && !it.solid.empty()) {
                // Only the pixels it surely covers whole.
                const int sx0 = std::clamp(static_cast<int>(std::ceil(it.solid.x0)), 0, w);
                const int sx1 = std::clamp(static_cast<int>(std::floor(it.solid.x1)), 0, w);
                const int sy0 = std::clamp(static_cast<int>(std::ceil(it.solid.y0)), 0, h);
                const int sy1 = std::clamp(static_cast<int>(std::floor(it.solid.y1)), 0, h);
                for (int y = sy0; y < sy1; ++y)
                    std::memset(&covered[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(sx0)], 1,
                                static_cast<size_t>(std::max(0, sx1 - sx0)));
            }
            kept.push_back(std::move(it));
        }
        // The pictures were collected front first; drawing needs them back first again.
        std::reverse(kept.begin(), kept.end());
        items.swap(kept);
    }
};

void draw(SDL_Renderer* r, Capture& cap, const std::vector<Item>& items) {
    // Values no picture is expected to have, so the first one sets viewport and scale whatever an
    // earlier call left behind.
    SDL_Rect viewport{-1, -1, -1, -1};
    float sx = -1.f, sy = -1.f;
    for (const Item& it : items) {
        // The game's viewport and scale (a letterbox, a logical size) as it drew with them.
        if (std::memcmp(&viewport, &it.viewport, sizeof viewport) != 0 || sx != it.scaleX || sy != it.scaleY) {
            SDL_RenderSetScale(r, it.scaleX, it.scaleY);
            SDL_RenderSetViewport(r, &it.viewport);
            viewport = it.viewport;
            sx = it.scaleX;
            sy = it.scaleY;
        }
        // Set for each picture, because a clip left from the one before would cut this one.
        SDL_RenderSetClipRect(r, it.clipped ? &it.clip : nullptr);
        SDL_Texture* t = nullptr;
        if (it.texture) {
            auto found = cap.textures.find(it.texture);
            if (found == cap.textures.end()) continue;
            t = found->second.sdl;
            // Blend mode, modulation and scaling belong to the texture, not to the drawing call.
            // Two pictures may share a texture with different values, so they are set before each
            // use.
            SDL_SetTextureBlendMode(t, it.blend);
            SDL_SetTextureColorMod(t, it.mod.r, it.mod.g, it.mod.b);
            SDL_SetTextureAlphaMod(t, it.mod.a);
            SDL_SetTextureScaleMode(t, it.scale);
        } else {
            SDL_SetRenderDrawBlendMode(r, it.blend);
            SDL_SetRenderDrawColor(r, it.mod.r, it.mod.g, it.mod.b, it.mod.a);
        }
        switch (it.kind) {
            case Kind::Clear: SDL_RenderClear(r); break;
            case Kind::Fill: SDL_RenderFillRectF(r, &it.dst); break;
            case Kind::Copy:
                // The plain copy suffices without turn or flip; the extended call is kept for
                // pictures that need it.
                if (it.angle == 0 && it.flip == SDL_FLIP_NONE)
                    SDL_RenderCopyF(r, t, &it.src, &it.dst);
                else
                    SDL_RenderCopyExF(r, t, &it.src, &it.dst, it.angle, it.hasCenter ? &it.center : nullptr, it.flip);
                break;
            case Kind::Geometry:
                // No index list is passed: the planner has already written the vertices out, three
                // to a triangle.
                SDL_RenderGeometry(r, t, it.vertices.data(), static_cast<int>(it.vertices.size()), nullptr, 0);
                break;
        }
    }
}

// The floor's picture, to compare with the game's screenshot by eye.
void saveShot(SDL_Renderer* r, int w, int h, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    // Reads the frame drawn so far, so it has to run before the present, after which SDL no longer
    // promises the contents. If reading fails, no file is written.
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0) SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

// Where the floor's own time goes: each picture drawn and flushed on its own.
void profile(SDL_Renderer* r, Capture& cap, const std::vector<Item>& items) {
    static const char* kinds[] = {"clear", "copy", "geometry", "fill"};
    for (const Item& it : items) {
        const std::vector<Item> one{it};
        long long best = 0;
        // The quickest of five tries is kept, as it is the one least disturbed by other work on
        // the machine.
        for (int k = 0; k < 5; ++k) {
            const long long t0 = nowNs();
            draw(r, cap, one);
            // SDL queues drawing calls; without the flush the time would cover little more than
            // the queueing.
            SDL_RenderFlush(r);
            const long long t = nowNs() - t0;
            best = k == 0 ? t : std::min(best, t);
        }
        const Box& f = it.footprint;
        std::printf("%8.1f us  %-8s %s blend=%d tex=%dx%d src=%dx%d at %.0f,%.0f %.0fx%.0f angle=%.1f verts=%zu\n",
                    static_cast<double>(best) / 1e3, kinds[static_cast<int>(it.kind)], it.opaque ? "opaque" : "      ",
                    static_cast<int>(it.blend), it.texture ? cap.textures[it.texture].w : 0,
                    it.texture ? cap.textures[it.texture].h : 0, it.src.w, it.src.h, f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0,
                    it.angle, it.vertices.size());
    }
}

// Untextured triangles (colour gradients: the liquid's body) become pre-made pictures: drawn once,
// here, into a picture the size of what shows of them, and then copied with their own blend mode,
// which gives the same pixels (the picture holds the colour and alpha the triangles would blend).
void premakeGradients(SDL_Renderer* r, Capture& cap, std::vector<Item>& items) {
    // Starts at 1 because 0 means no texture; ids the capture already uses are skipped below.
    uint64_t nextId = 1;
    for (Item& it : items) {
        // A one-texel texture is only a colour: such triangles are a gradient too.
        SDL_Texture* texel = nullptr;
        if (it.texture) {
            auto found = cap.textures.find(it.texture);
            // A larger texture is a real picture, not a colour, so its triangles stay as they are.
            if (found == cap.textures.end() || found->second.w != 1 || found->second.h != 1) continue;
            texel = found->second.sdl;
        }
        if (it.kind != Kind::Geometry || it.footprint.empty()) continue;
        // The smallest box of whole units around what shows: a footprint from 10.3 to 20.7 starts
        // at 10 and is 11 wide.
        const int x0 = static_cast<int>(std::floor(it.footprint.x0)), y0 = static_cast<int>(std::floor(it.footprint.y0));
        const int w = static_cast<int>(std::ceil(it.footprint.x1)) - x0, h = static_cast<int>(std::ceil(it.footprint.y1)) - y0;
        if (w <= 0 || h <= 0) continue;
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        // If no target picture can be made, the item is left unchanged and is drawn as triangles
        // each time.
        if (!t || SDL_SetRenderTarget(r, t) != 0) {
            if (t) SDL_DestroyTexture(t);
            continue;
        }
        SDL_RenderSetClipRect(r, nullptr);
        // The triangles must write their colour and alpha unmixed into an empty picture. Blended
        // here, their alpha would count twice, once now and once when the picture is copied.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        std::vector<SDL_Vertex> moved = it.vertices;
        // The picture's corner is its own origin, so the vertices move by the box's position;
        // `dst` below puts them back.
        for (SDL_Vertex& v : moved) v.position.x -= static_cast<float>(x0), v.position.y -= static_cast<float>(y0);
        if (texel) {
            SDL_SetTextureBlendMode(texel, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(texel, it.mod.r, it.mod.g, it.mod.b);
            SDL_SetTextureAlphaMod(texel, it.mod.a);
        }
        SDL_RenderGeometry(r, texel, moved.data(), static_cast<int>(moved.size()), nullptr, 0);
        Texture made;
        made.w = w;
        made.h = h;
        made.hasPixels = true;
        made.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Has to happen while the new picture is still the target; the pixels are needed for the
        // opacity test below.
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, made.pixels.data(), w * 4);
        SDL_SetRenderTarget(r, nullptr);
        made.sdl = t;
        while (cap.textures.count(nextId)) ++nextId;
        it.kind = Kind::Copy;
        it.texture = nextId;
        it.src = {0, 0, w, h};
        it.dst = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h)};
        // Only affects what is counted and printed: dropCovered has already run, so this hides
        // nothing further.
        it.opaque = made.opaque(0, 0, w, h) && it.blend == SDL_BLENDMODE_NONE;
        // The colours are in the picture now; any other modulation would apply them a second time.
        it.mod = {255, 255, 255, 255};
        it.vertices.clear();
        cap.textures.emplace(nextId, std::move(made));
    }
}

// Times `draw` (a frame's drawing and its present) over warm-up and timed frames; the median.
template <class Draw>
long long timeFrames(SDL_Renderer* r, int frames, int warmup, std::vector<long long>& times, Draw draw) {
    for (int i = 0; i < warmup + frames; ++i) {
        const long long t0 = nowNs();
        draw();
        SDL_RenderPresent(r);
        const long long t1 = nowNs();
        if (i >= warmup) times.push_back(t1 - t0);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0LL : times[times.size() / 2];
}

bool uploadCaptured(SDL_Renderer* r, Capture& cap) {
    for (auto& [id, t] : cap.textures) {
        t.sdl = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, std::max(t.w, 1), std::max(t.h, 1));
        if (!t.sdl) return false;
        if (t.hasPixels) SDL_UpdateTexture(t.sdl, nullptr, t.pixels.data(), t.w * 4);
    }
    return true;
}

// The floor before the pictures were made as they appear: the game's own pictures, cut to the
// view, gradients pre-made, opaque ones unblended, covered ones left out; tints, turns and
// textured triangles drawn as called.
int runOldReplay(Capture& cap, int frames, int warmup, const std::string& shot, bool wantProfile) {
    Planner planner(cap);
    planner.plan();
    Bare bare;
    if (!bare.open(cap.width, cap.height)) return 2;
    SDL_Renderer* r = bare.renderer;
    if (!uploadCaptured(r, cap)) return 2;
    premakeGradients(r, cap, planner.items);
    int opaque = 0;
    for (const Item& it : planner.items) opaque += it.opaque;
    if (!shot.empty()) {
        draw(r, cap, planner.items);
        saveShot(r, cap.width, cap.height, shot);
        SDL_RenderPresent(r);
    }
    if (wantProfile) profile(r, cap, planner.items);
    std::vector<long long> times;
    const long long med = timeFrames(r, frames, warmup, times, [&] { draw(r, cap, planner.items); });
    std::printf("submissions %zu pictures %zu opaque %d covered %d\n", cap.commands.size(), planner.items.size(), opaque,
                planner.dropped);
    std::printf("draw_ns_median %lld\n", med);
    for (long long t : times) std::printf("draw_ns %lld\n", t);
    return 0;
}

// The least-work floor (baked.h): every picture made once as it appears, then only what shows of
// it copied. Before timing, its frame is compared with the game's own calls drawn again.
int runBakedReplay(Capture& cap, int frames, int warmup, const std::string& shot, bool wantProfile, int tolerance) {
    Bare bare;
    if (!bare.open(cap.width, cap.height)) return 2;
    SDL_Renderer* r = bare.renderer;
    if (!uploadCaptured(r, cap)) return 2;
    floorcap::BakedFrame baked;
    if (!floorcap::bake(r, cap, baked)) {
        std::fprintf(stderr, "sdl_floor: the pictures could not be made: %s\n", SDL_GetError());
        return 2;
    }
    // Only the pictures made here are drawn from now on: the captured ones go (but for the
    // commands that are drawn as they came).
    bool keepCaptured = baked.asCalled > 0;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    floorcap::replayGame(r, cap);
    const std::vector<uint32_t> game = floorcap::readScreen(r, cap.width, cap.height);
    SDL_RenderClear(r);
    floorcap::drawBaked(r, cap, baked);
    const std::vector<uint32_t> floorPixels = floorcap::readScreen(r, cap.width, cap.height);
    if (!shot.empty()) saveShot(r, cap.width, cap.height, shot);
    SDL_RenderPresent(r);
    const floorcap::Match m = floorcap::compare(game, floorPixels, tolerance);
    if (!keepCaptured)
        for (auto& [id, t] : cap.textures)
            if (t.sdl) SDL_DestroyTexture(t.sdl), t.sdl = nullptr;
    if (wantProfile) {
        for (const floorcap::BakedFrame::Piece& p : baked.pieces) {
            if (p.command >= 0) {
                std::printf("piece as called: command %d\n", p.command);
                continue;
            }
            const auto& pic = baked.pictures[static_cast<size_t>(p.picture)];
            std::printf("piece %s picture %d at %d,%d %dx%d\n", p.opaque ? "opaque " : "blended", p.picture,
                        pic.x + p.src.x, pic.y + p.src.y, p.src.w, p.src.h);
        }
    }
    std::vector<long long> times;
    const long long med = timeFrames(r, frames, warmup, times, [&] { floorcap::drawBaked(r, cap, baked); });
    std::printf("submissions %zu screen %d pictures %zu pieces %zu as-called %d empty %d opaque-px %ld blended-px %ld\n",
                cap.commands.size(), baked.commands, baked.pictures.size(), baked.pieces.size(), baked.asCalled,
                baked.empty, baked.opaquePixels, baked.blendedPixels);
    std::printf("match max %d mean %.3f off %ld of %ld (tolerance %d)\n", m.maxDiff, m.meanDiff, m.offPixels, m.pixels,
                tolerance);
    std::printf("draw_ns_median %lld\n", med);
    for (long long t : times) std::printf("draw_ns %lld\n", t);
    return 0;
}

// What the captured frame holds, one line a command (to see what a frame draws and how).
int runList(const std::string& file) {
    Capture cap;
    if (!load(file, cap)) return 2;
    static const char* kinds[] = {"?", "clear", "copy", "geometry", "fill"};
    for (size_t i = 0; i < cap.commands.size(); ++i) {
        const CaptureCommand& c = cap.commands[i].c;
        const auto t = cap.textures.find(c.texture);
        std::printf("%3zu %-8s %s tex=%dx%d blend=%d mod=%d,%d,%d,%d clip=%d dst=%.0f,%.0f %.0fx%.0f angle=%.1f verts=%u idx=%u\n",
                    i, kinds[c.kind <= 4 ? c.kind : 0], c.toTarget ? "target" : "screen",
                    t == cap.textures.end() ? 0 : t->second.w, t == cap.textures.end() ? 0 : t->second.h, c.blend, c.r, c.g,
                    c.b, c.a, c.clipEnabled, c.dst.x, c.dst.y, c.dst.w, c.dst.h, c.angle, c.vertexCount, c.indexCount);
    }
    return 0;
}

int runReplay(const std::string& file, int frames, int warmup, const std::string& shot, bool wantProfile, bool old,
              int tolerance) {
    Capture cap;
    if (!load(file, cap)) {
        std::fprintf(stderr, "sdl_floor: %s is not a captured frame\n", file.c_str());
        return 2;
    }
    return old ? runOldReplay(cap, frames, warmup, shot, wantProfile)
               : runBakedReplay(cap, frames, warmup, shot, wantProfile, tolerance);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sdl_floor start [--frames N] | replay FILE [--old] [--frames N] [--warmup N] [--shot FILE.bmp] [--profile] [--tolerance N]\n");
        return 2;
    }
    const std::string mode = argv[1];
    int frames = mode == "start" ? 1 : 200, warmup = 20;
    std::string file, shot;
    bool wantProfile = false, old = false;
    int tolerance = 4;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (a == "--shot" && i + 1 < argc) shot = argv[++i];
        else if (a == "--profile") wantProfile = true;
        else if (a == "--old") old = true;
        else if (a == "--tolerance" && i + 1 < argc) tolerance = std::atoi(argv[++i]);
        else if (a == "--warmup" && i + 1 < argc) warmup = std::atoi(argv[++i]);
        else if (file.empty()) file = a;
    }
    if (mode == "start") return runStart(frames);
    if (mode == "list" && !file.empty()) return runList(file);
    if (mode == "replay" && !file.empty()) return runReplay(file, frames, warmup, shot, wantProfile, old, tolerance);
    std::fprintf(stderr, "sdl_floor: unknown mode '%s'\n", mode.c_str());
    return 2;
}
