/*
 * Redraws a captured frame from its own calls, and turns it into trimmed pictures plus the pieces
 * of them that still show. bake renders the screen commands one by one through drawCommand, reads
 * each back, then walks them from last to first with a mask of covered pixels; drawBaked later
 * copies the surviving pieces in drawing order. The renderer's scale, viewport and clip are shared
 * state: drawCommand changes them and screenState puts them back before work in plain screen
 * pixels. The capture's SDL textures must exist before baking, and its command list must stay
 * unchanged afterwards, since some pieces hold indexes into it. readScreen and compare then
 * measure how far two renderings differ.
 */
#include "baked.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace floorcap {
namespace {

constexpr uint32_t kAlpha = 0xff000000u;

// Looks up with find, so an unknown id adds no entry to the map; it gives null, as does a texture
// whose SDL handle is unset.
SDL_Texture* textureOf(Capture& cap, uint64_t id) {
    auto found = cap.textures.find(id);
    return found == cap.textures.end() ? nullptr : found->second.sdl;
}

// A blend that lays a picture over what is under it (and so can be made a straight-alpha picture).
bool over(int blend) { return blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_NONE; }

// Scale goes first because SDL2 multiplies a viewport or clip by the scale in force when it is
// set.
void screenState(SDL_Renderer* r) {
    SDL_RenderSetScale(r, 1.f, 1.f);
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
}

// What one command drew alone onto a clear picture of the screen's size.
struct Drawn {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> pixels;  // straight alpha, trimmed to what it touched
    int command = -1;              // drawn as called instead (no picture)
};

// Draws a command alone into the cleared target and reads back what it made, as a straight-alpha
// picture: drawn with blending onto clear pixels, the colours come out multiplied by their alpha
// (triangles of one call laid over each other as they are on the screen); unblended, every pixel it
// touched replaces the screen's, so it counts as opaque.
bool drawAlone(SDL_Renderer* r, SDL_Texture* target, Capture& cap, const Command& cmd, std::vector<uint32_t>& screen,
               Drawn& out) {
    const int W = cap.width, H = cap.height;
    // A clear fills the whole target whatever the viewport or clip, so its picture is built
    // without drawing: colour 16, 32, 48 gives 0xff102030 everywhere.
    if (cmd.c.kind == kCaptureClear) {
        out = {0, 0, W, H, std::vector<uint32_t>(static_cast<size_t>(W) * static_cast<size_t>(H),
                                                 kAlpha | (uint32_t{cmd.c.r} << 16) | (uint32_t{cmd.c.g} << 8) | cmd.c.b)};
        return true;
    }
    if (SDL_SetRenderTarget(r, target) != 0) return false;
    screenState(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    // The target is reused for every command; without this clear, the previous command's pixels
    // would be read as part of this one.
    SDL_RenderClear(r);
    drawCommand(r, cap, cmd);
    // Reading with a null rectangle covers only the current viewport, so the command's own
    // viewport must be undone first.
    screenState(r);
    screen.resize(static_cast<size_t>(W) * static_cast<size_t>(H));
    const bool read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, screen.data(), W * 4) == 0;
    // The screen becomes the target again before the read is checked, so a failed read does not
    // leave later drawing going into the texture.
    SDL_SetRenderTarget(r, nullptr);
    if (!read) return false;
    const bool unblended = cmd.c.blend == SDL_BLENDMODE_NONE;
    // The box starts inside out and grows with each touched pixel; x1 and y1 are exclusive.
    // Touched columns 3 to 5 give x0 = 3, x1 = 6 and a width of 3.
    int x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (int y = 0; y < H; ++y) {
        const uint32_t* row = &screen[static_cast<size_t>(y) * static_cast<size_t>(W)];
        for (int x = 0; x < W; ++x)
            if (row[x] & kAlpha) x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    out = {};
    // Success with no pixels; bake counts such a command as empty.
    if (x1 <= x0) return true;  // it touched nothing
    out.x = x0, out.y = y0, out.w = x1 - x0, out.h = y1 - y0;
    out.pixels.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            uint32_t p = screen[static_cast<size_t>(y + y0) * static_cast<size_t>(W) + static_cast<size_t>(x + x0)];
            const uint32_t a = p >> 24;
            if (a == 0) p = 0;
            else if (unblended) p |= kAlpha;
            else if (a < 255) {
                // Undoes the multiplication by alpha, rounding to nearest: 100 at alpha 128
                // becomes (25500 + 64) / 128 = 199. The cap is for rounded channels slightly above
                // their alpha: 129 at alpha 128 would give 257. Alpha 0 was handled above, so
                // nothing divides by zero.
                auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                p = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
            }
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.w) + static_cast<size_t>(x)] = p;
        }
    return true;
}

}  // namespace

// Sets scale, viewport and clip for each command and leaves them set, so a caller that goes on in
// screen pixels must call screenState.
void drawCommand(SDL_Renderer* r, Capture& cap, const Command& cmd) {
    const CaptureCommand& c = cmd.c;
    SDL_RenderSetScale(r, c.scaleX > 0 ? c.scaleX : 1.f, c.scaleY > 0 ? c.scaleY : 1.f);
    SDL_RenderSetViewport(r, &c.viewport);
    SDL_RenderSetClipRect(r, c.clipEnabled ? &c.clip : nullptr);
    SDL_Texture* t = nullptr;
    // Id 0 means no texture. An id that cannot be resolved drops the command, rather than letting
    // geometry draw untextured.
    if (c.texture) {
        t = textureOf(cap, c.texture);
        if (!t) return;
        // Blend, tint, alpha and scale mode live on the texture, which several commands may share,
        // so they are set again each time; otherwise an earlier command's tint would carry over.
        SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(c.blend));
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        SDL_SetTextureScaleMode(t, static_cast<SDL_ScaleMode>(c.scaleMode));
    }
    switch (c.kind) {
        case kCaptureClear:
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderClear(r);
            break;
        case kCaptureCopy:
            if (!t) break;
            // Null stands for SDL's defaults: the whole texture, the whole target, and the middle
            // of the destination as the turning point.
            SDL_RenderCopyExF(r, t, c.hasSrc ? &c.src : nullptr, c.hasDst ? &c.dst : nullptr, c.angle,
                              c.hasCenter ? &c.center : nullptr, static_cast<SDL_RendererFlip>(c.flip));
            break;
        case kCaptureGeometry:
            // Without indices SDL takes the vertices in order, three to a triangle.
            SDL_RenderGeometry(r, t, cmd.vertices.data(), static_cast<int>(cmd.vertices.size()),
                               cmd.indices.empty() ? nullptr : cmd.indices.data(), static_cast<int>(cmd.indices.size()));
            break;
        case kCaptureFillRects:
            SDL_SetRenderDrawBlendMode(r, static_cast<SDL_BlendMode>(c.blend));
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectsF(r, cmd.rects.data(), static_cast<int>(cmd.rects.size()));
            break;
        default: break;
    }
}

// Draws into the current target and neither presents nor clears beyond the captured clears.
void replayGame(SDL_Renderer* r, Capture& cap) {
    for (const Command& cmd : cap.commands)
        if (!cmd.c.toTarget) drawCommand(r, cap, cmd);
    screenState(r);
}

// The frame owns its textures, so it must be destroyed before the renderer, which frees its
// textures too, and be passed by reference, since a copy would free them twice.
BakedFrame::~BakedFrame() {
    for (Picture& p : pictures)
        if (p.texture) SDL_DestroyTexture(p.texture);
}

// Expects a fresh BakedFrame, because counts and lists are added to, and a tile size above zero,
// because it divides by it. On false, pictures already made stay in out for its destructor and
// out.pieces is not filled.
bool bake(SDL_Renderer* r, Capture& cap, BakedFrame& out, int tile) {
    const int W = cap.width, H = cap.height;
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
    if (!target) return false;
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    std::vector<Drawn> drawn;
    std::vector<uint32_t> screen;
    for (size_t i = 0; i < cap.commands.size(); ++i) {
        const Command& cmd = cap.commands[i];
        if (cmd.c.toTarget) continue;  // drawn into a cached picture, not onto the screen
        ++out.commands;
        Drawn d;
        if (cmd.c.kind != kCaptureClear && !over(cmd.c.blend)) {
            d.command = static_cast<int>(i);  // adds or multiplies: no picture laid over the screen
            ++out.asCalled;
        } else if (!drawAlone(r, target, cap, cmd, screen, d)) {
            SDL_DestroyTexture(target);
            return false;
        }
        drawn.push_back(std::move(d));
    }
    SDL_DestroyTexture(target);

    // Back to front: what later opaque pixels cover is left out; each picture's rest is cut into
    // tiles, each tile into the box of what shows of it, copied unblended when every pixel of that
    // box is opaque or covered anyway; boxes of a row that meet are merged, then those of rows
    // that meet.
    std::vector<uint8_t> covered(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    // Kept per drawn command because the walk runs backwards while the pieces must end up in
    // drawing order.
    std::vector<std::vector<BakedFrame::Piece>> perPicture(drawn.size());
    for (size_t k = drawn.size(); k-- > 0;) {
        Drawn& d = drawn[k];
        auto& pieces = perPicture[k];
        // Marks nothing as covered: its result depends on the pixels beneath, so those must still
        // be drawn.
        if (d.command >= 0) {
            BakedFrame::Piece p;
            p.command = d.command;
            pieces.push_back(p);
            continue;
        }
        if (d.pixels.empty()) {
            ++out.empty;
            continue;
        }
        // Takes screen coordinates, which must lie inside this picture, and shifts them to its own
        // origin.
        auto px = [&](int x, int y) { return d.pixels[static_cast<size_t>(y - d.y) * static_cast<size_t>(d.w) + static_cast<size_t>(x - d.x)]; };
        auto cov = [&](int x, int y) { return covered[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)] != 0; };
        std::vector<SDL_Rect> open;  // the previous row's merged boxes, still growing downwards
        std::vector<bool> openOpaque;
        std::vector<SDL_Rect> done;
        std::vector<bool> doneOpaque;
        // Tiles sit on a grid fixed to the screen, not to the picture. With tile 32 and d.y = 40,
        // the first row starts at 32 and is trimmed to 40..64.
        for (int ty = d.y / tile * tile; ty < d.y + d.h; ty += tile) {
            std::vector<SDL_Rect> row;
            std::vector<bool> rowOpaque;
            const int y0 = std::max(ty, d.y), y1 = std::min(ty + tile, d.y + d.h);
            for (int tx = d.x / tile * tile; tx < d.x + d.w; tx += tile) {
                const int x0 = std::max(tx, d.x), x1 = std::min(tx + tile, d.x + d.w);
                int bx0 = x1, by0 = y1, bx1 = x0, by1 = y0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        if ((px(x, y) & kAlpha) && !cov(x, y))
                            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x + 1), by0 = std::min(by0, y), by1 = std::max(by1, y + 1);
                if (bx1 <= bx0) continue;
                // Covered pixels may hold anything, since a later opaque picture overwrites them.
                // A clear pixel that is not covered forces blending, because an unblended copy
                // would wipe what lies beneath it.
                bool opaque = true;
                for (int y = by0; y < by1 && opaque; ++y)
                    for (int x = bx0; x < bx1 && opaque; ++x) opaque = (px(x, y) >> 24) == 255 || cov(x, y);
                const SDL_Rect box{bx0, by0, bx1 - bx0, by1 - by0};
                // Joins only boxes that touch exactly: x 32..64 and 64..96 become 32..96, but a
                // box ending at 60 stays apart from one starting at 64.
                if (!row.empty() && rowOpaque.back() == opaque && row.back().y == box.y && row.back().h == box.h &&
                    row.back().x + row.back().w == box.x) {
                    row.back().w += box.w;
                } else {
                    row.push_back(box);
                    rowOpaque.push_back(opaque);
                }
            }
            std::vector<SDL_Rect> nextOpen;
            std::vector<bool> nextOpenOpaque;
            // Lets an open box be continued by one box of the new row at most.
            std::vector<bool> used(open.size(), false);
            for (size_t i = 0; i < row.size(); ++i) {
                SDL_Rect box = row[i];
                for (size_t j = 0; j < open.size(); ++j)
                    if (!used[j] && openOpaque[j] == rowOpaque[i] && open[j].x == box.x && open[j].w == box.w &&
                        open[j].y + open[j].h == box.y) {
                        used[j] = true;
                        // Same columns and touching edges: y 0..32 followed by 32..64 becomes one
                        // box of height 64.
                        box = {open[j].x, open[j].y, open[j].w, open[j].h + box.h};
                        break;
                    }
                nextOpen.push_back(box);
                nextOpenOpaque.push_back(rowOpaque[i]);
            }
            // A box not continued by this row cannot touch a later one, so it is finished.
            for (size_t j = 0; j < open.size(); ++j)
                if (!used[j]) done.push_back(open[j]), doneOpaque.push_back(openOpaque[j]);
            open.swap(nextOpen);
            openOpaque.swap(nextOpenOpaque);
        }
        // The last row has no successor to close its boxes.
        for (size_t j = 0; j < open.size(); ++j) done.push_back(open[j]), doneOpaque.push_back(openOpaque[j]);
        // Marked only after this picture's own boxes are found, or it would hide itself. Partly
        // clear pixels do not count, as what is under them shows through.
        for (int y = d.y; y < d.y + d.h; ++y)
            for (int x = d.x; x < d.x + d.w; ++x)
                if ((px(x, y) >> 24) == 255) covered[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)] = 1;
        if (done.empty()) {
            ++out.empty;
            continue;
        }
        BakedFrame::Picture pic;
        pic.x = d.x, pic.y = d.y, pic.w = d.w, pic.h = d.h;
        pic.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, d.w, d.h);
        if (!pic.texture) return false;
        SDL_UpdateTexture(pic.texture, nullptr, d.pixels.data(), d.w * 4);
        const int index = static_cast<int>(out.pictures.size());
        // Stored before its pieces are made, so that index is valid and the destructor owns the
        // texture.
        out.pictures.push_back(pic);
        for (size_t j = 0; j < done.size(); ++j) {
            BakedFrame::Piece p;
            p.picture = index;
            // Relative to the picture: a box at 70,50 in a picture at 64,40 starts at 6,10.
            // drawBaked adds the origin back.
            p.src = {done[j].x - d.x, done[j].y - d.y, done[j].w, done[j].h};
            p.opaque = doneOpaque[j];
            (p.opaque ? out.opaquePixels : out.blendedPixels) += static_cast<long>(done[j].w) * done[j].h;
            pieces.push_back(p);
        }
        // Swapping with an empty vector releases the memory at once, where clear would keep the
        // capacity.
        std::vector<uint32_t>().swap(d.pixels);
    }
    for (auto& pieces : perPicture) out.pieces.insert(out.pieces.end(), pieces.begin(), pieces.end());
    return true;
}

// Needs the same capture that was baked. It does no clearing of its own; captured clears come back
// as opaque pieces.
void drawBaked(SDL_Renderer* r, Capture& cap, const BakedFrame& baked) {
    screenState(r);
    for (const BakedFrame::Piece& p : baked.pieces) {
        if (p.command >= 0) {
            drawCommand(r, cap, cap.commands[static_cast<size_t>(p.command)]);
            screenState(r);
            continue;
        }
        const BakedFrame::Picture& pic = baked.pictures[static_cast<size_t>(p.picture)];
        // Set for each piece, because one picture can have both opaque and blended pieces.
        SDL_SetTextureBlendMode(pic.texture, p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const SDL_Rect dst{pic.x + p.src.x, pic.y + p.src.y, p.src.w, p.src.h};
        SDL_RenderCopy(r, pic.texture, &p.src, &dst);
    }
}

// Reads the current target, so call it before presenting, when the back buffer is still defined.
// SDL fills the whole viewport, so w and h must match it.
std::vector<uint32_t> readScreen(SDL_Renderer* r, int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    return px;
}

// Compares only the common length. With two pixels, one equal and one off by 3, 0 and 9, maxDiff
// is 9 and meanDiff is 12 / 6 = 2; a tolerance of 8 counts one pixel as off.
Match compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    Match m;
    const size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int s = 0; s < 24; s += 8) {
            const int d = std::abs(static_cast<int>((a[i] >> s) & 0xff) - static_cast<int>((b[i] >> s) & 0xff));
            worst = std::max(worst, d);
            sum += d;
        }
        m.maxDiff = std::max(m.maxDiff, worst);
        m.offPixels += worst > tolerance;
    }
    m.pixels = static_cast<long>(n);
    // Three channels per pixel; empty input gives 0 instead of dividing by zero.
    m.meanDiff = n ? sum / (3.0 * static_cast<double>(n)) : 0;
    return m;
}

}  // namespace floorcap
