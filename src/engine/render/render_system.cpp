#include "engine/render/render_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/internal/render_registry.h"
#include "engine/render/renderer.h"

namespace eng {

struct RenderSystem::SdlBuffers {
    std::vector<SDL_Vertex> vertices;
    // Smoothly scaled pictures, scaled once: the software renderer scales a texture smoothly only
    // through a temporary picture of the drawn size (allocated, filled and freed on every copy),
    // then copies that with the blending asked for. A copy of the same part of the same texture
    // at the same size is the same picture, so it is made once and then copied as it is.
    struct Scaled {
        std::uint64_t serial;  // the source texture and its pixels
        float u0, v0, u1, v1;  // the part of it, at the quad's top-left and bottom-right corners
        int w, h;
        std::shared_ptr<Texture> picture;
        std::uint64_t lastUsed;
        std::uint32_t tint;  // the colour drawn into it (white: none, the copy modulates)
        // A turned quad: its corners' positions in the picture and their texture positions.
        bool turned = false;
        SDL_FPoint at[4]{}, uv[4]{};
        float view[4]{};  // a turned one: the limits it was cut to (left, top, right, bottom)
    };
    std::vector<Uint32> readPixels;  // scratch for reading a made picture back
    std::vector<Scaled> scaled;
    // Pictures drawn as they come, by shape, until they have stayed long enough to be made once
    // (a turned one that moves would need a new picture every frame, and one that bobs stands
    // still for a frame now and then).
    struct Seen {
        std::uint64_t serial;
        int w, h;
        std::uint32_t tint;
        bool turned;
        SDL_FPoint at[4], uv[4];
        float view[4];
        std::uint64_t frame;
        int frames;  // drawn the same way in this many frames running
    };
    std::vector<Seen> seen;
    // Turned by hand: the pictures' pixels read back, and the picture they are turned into.
    struct Pixels {
        std::uint64_t serial;
        int w, h;
        std::vector<Uint32> argb;
        std::uint64_t lastUsed;
    };
    std::vector<Pixels> readBack;
    std::shared_ptr<Texture> canvas;
    int canvasW = 0, canvasH = 0;
    long madePixels = 0;  // of pictures made in this frame
    std::uint64_t frame = 0;
};

namespace {

constexpr std::uint32_t kWhite = 0xffffffffu;

std::uint32_t packColor(SDL_Color c) {
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
}

// The smallest upright box holding a quad's corners.
struct QuadBox {
    float x0, y0, x1, y1;
};
QuadBox boxOf(const SDL_Vertex q[4]) {
    QuadBox b{q[0].position.x, q[0].position.y, q[0].position.x, q[0].position.y};
    for (int i = 1; i < 4; ++i) {
        b.x0 = std::min(b.x0, q[i].position.x);
        b.y0 = std::min(b.y0, q[i].position.y);
        b.x1 = std::max(b.x1, q[i].position.x);
        b.y1 = std::max(b.y1, q[i].position.y);
    }
    return b;
}

Uint8 to8(float v) { return static_cast<Uint8>(v <= 0.f ? 0 : v >= 1.f ? 255 : std::lround(v * 255.f)); }

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
        case BlendMode::Normal: break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    auto mix8 = [t](Uint8 x, Uint8 y) {
        return static_cast<Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
            {mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g), mix8(a.color.b, b.color.b), mix8(a.color.a, b.color.a)},
            {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
}

// Cuts a convex polygon to the part on the near side of one edge of the screen (axis 0: x,
// 1: y; keep the side >= limit when `above`); returns the new vertex count.
int clipEdge(const SDL_Vertex* in, int n, SDL_Vertex* out, int axis, float limit, bool above) {
    auto inside = [&](const SDL_Vertex& v) {
        const float c = axis == 0 ? v.position.x : v.position.y;
        return above ? c >= limit : c <= limit;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_Vertex& a = in[i];
        const SDL_Vertex& b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            const float ca = axis == 0 ? a.position.x : a.position.y, cb = axis == 0 ? b.position.x : b.position.y;
            // The cut lands exactly on the limit: a point a rounding off it falls on the other
            // side of a pixel's centre in one of the two pieces that share the edge, and that
            // column is then drawn twice (a seam) or not at all.
            SDL_Vertex& cut = out[m++] = lerp(a, b, (limit - ca) / (cb - ca));
            (axis == 0 ? cut.position.x : cut.position.y) = limit;
        }
    }
    return m;
}

}  // namespace

RenderSystem::RenderSystem(Display* display) : display_(display), sdl_(std::make_unique<SdlBuffers>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::onAdded(Engine& engine) {
    engine_ = &engine;
    if (display_ && !engine.display()) engine.setDisplay(display_);
}

Display* RenderSystem::display() const {
    Display* d = display_ ? display_ : engine_ ? engine_->display() : nullptr;
    return d && d->isOpen() ? d : nullptr;
}

void RenderSystem::addOverlay(RenderOverlay* overlay) {
    if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end())
        overlays_.push_back(overlay);
}

void RenderSystem::removeOverlay(RenderOverlay* overlay) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), overlay), overlays_.end());
    // An overlay may leave while a frame is being drawn.
    for (Pass& p : passes_)
        if (p.overlay == overlay) p.overlay = nullptr;
}

void RenderSystem::onDraw(Engine& engine) { drawFrame(engine); }

void RenderSystem::remember(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) frameHash_ = (frameHash_ ^ p[i]) * 1099511628211ull;  // FNV-1a
}

void RenderSystem::drawFrame(Engine& engine) {
    stats_ = {};
    skipped_ = false;
    target_ = display();
    if (!target_) return;
    if (skipUnchanged && !plainDrawing) {
        // The frame gone through once without drawing: what it would draw, summed up.
        recording_ = true;
        hiddenLine_ = static_cast<float>(target_->height());
        frameHash_ = 14695981039346656037ull;
        const int size[2] = {target_->width(), target_->height()};
        remember(size, sizeof size);
        remember(&clearColor, sizeof clearColor);
        collectPasses(engine);
        drawPasses();
        recording_ = false;
        stats_ = {};
        if (haveDrawn_ && frameHash_ == drawnHash_ && framesSinceDrawn_ + 1 < kRedrawEvery) {
            ++framesSinceDrawn_;
            skipped_ = true;
            stats_ = drawnStats_;
            target_ = nullptr;
            return;
        }
        haveDrawn_ = true;
        drawnHash_ = frameHash_;
        framesSinceDrawn_ = 0;
    } else {
        haveDrawn_ = false;
    }
    SDL_Renderer* r = target_->sdlRenderer();
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    clearClip();
    hiddenLine_ = static_cast<float>(target_->height());
    target_->clear(clearColor);
    dropUnusedScaled();

    collectPasses(engine);
    drawPasses();
    for (const SdlBuffers::Scaled& s : sdl_->scaled) stats_.scaledPixels += static_cast<long>(s.w) * s.h;
    drawnStats_ = stats_;
    target_ = nullptr;
}

void RenderSystem::collectPasses(Engine& engine) {
    // Sort once for the frame; each camera then keeps the order while filtering by layer.
    items_.clear();
    for (Renderer* rd : engine.renderRegistry().renderers) {
        if (!rd->isActiveAndEnabled()) continue;
        const SceneObject& obj = rd->object();
        items_.push_back({rd, rd->sortingOrder, obj.position().z, rd->creationSequence(), obj.layer});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.z != b.z) return a.z > b.z;  // further first
        return a.sequence < b.sequence;
    });

    passes_.clear();
    for (Camera* c : engine.renderRegistry().cameras)
        if (c->isActiveAndEnabled())
            passes_.push_back({c, nullptr, c->depth, c->creationSequence()});
    for (size_t i = 0; i < overlays_.size(); ++i)
        passes_.push_back({nullptr, overlays_[i], overlays_[i]->overlayOrder(), i});
    std::sort(passes_.begin(), passes_.end(), [](const Pass& a, const Pass& b) {
        if (a.order != b.order) return a.order < b.order;
        const bool aCam = a.camera != nullptr, bCam = b.camera != nullptr;
        if (aCam != bCam) return aCam;  // cameras of equal depth before overlays
        return a.sequence < b.sequence;
    });
}

void RenderSystem::drawPasses() {
    for (size_t i = 0; i < passes_.size(); ++i) {
        const Pass p = passes_[i];
        if (p.camera) {
            drawCamera(*p.camera);
            ++stats_.cameras;
        } else if (p.overlay) {
            p.overlay->drawOverlay(*this);
            ++stats_.overlays;
            clearClip();
        }
    }
}

void RenderSystem::drawCamera(const Camera& camera) {
    if (camera.clearMode == Camera::ClearMode::SolidColor) {
        clearClip();
        if (recording_) remember(&camera.backgroundColor, sizeof camera.backgroundColor);
        else target_->clear(camera.backgroundColor);
    }
    const ViewTransform view = camera.view();
    const float h = static_cast<float>(target_->height());
    // What a later opaque layer hides need not be drawn: from the last renderer back, the highest
    // line below which one of the renderers after it hides everything.
    hiddenBelow_.resize(items_.size());
    float line = 0.f;
    for (size_t i = items_.size(); i-- > 0;) {
        hiddenBelow_[i] = line;
        float y = 0.f;
        const Item& it = items_[i];
        if (!plainDrawing && camera.seesLayer(it.layer) && it.renderer->hidesBelow(view, y)) line = std::max(line, y);
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (!camera.seesLayer(it.layer)) continue;
        // A pixel of overlap, so that rounding leaves no gap at the line.
        hiddenLine_ = hiddenBelow_[i] > 0.f ? std::max(0.f, h - hiddenBelow_[i] + 1.f) : h;
        if (hiddenLine_ > 0.f) it.renderer->draw(*this, view);
        ++stats_.renderers;
    }
    hiddenLine_ = h;
}

// The software renderer reads two triangles that form an upright rectangle as one texture copy, and
// in SDL 2.26 it gets that copy right only when the second triangle holds the top-left and
// bottom-right corners and the texture is not turned a quarter. So on it, upright unturned quads go
// with that diagonal in one call, and every other triangle in a call of its own.
void RenderSystem::drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                                 const Texture* texture, BlendMode blend) {
    if (!target_ || !vertices || vertexCount <= 0) return;
    const int n = indices ? indexCount - indexCount % 3 : vertexCount - vertexCount % 3;
    if (n < 3) return;
    if (recording_) {
        const std::uint64_t what[3] = {texture ? texture->serial() : 0, static_cast<std::uint64_t>(blend),
                                       static_cast<std::uint64_t>(n)};
        remember(what, sizeof what);
        remember(vertices, sizeof(Vertex) * static_cast<size_t>(vertexCount));
        if (indices) remember(indices, sizeof(int) * static_cast<size_t>(n));
        return;
    }
    SDL_Texture* tex = texture ? (texture->madeFor(*target_) ? texture->sdlTexture() : nullptr) : whiteTexture();
    if (!tex) return;

    toSdl(vertices, vertexCount, texture == nullptr);
    auto& out = sdl_->vertices;
    SDL_Renderer* r = target_->sdlRenderer();
    bool opaque = !plainDrawing && blend == BlendMode::Normal && (texture ? texture->opaque() : true);
    for (int i = 0; opaque && i < vertexCount; ++i) opaque = out[static_cast<size_t>(i)].color.a == 255;
    prepareTexture(tex, opaque ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    if (!software_) {
        SDL_RenderGeometry(r, tex, out.data(), vertexCount, indices, indices ? n : 0);
    } else {
        for (int t = 0; t < n; t += 3) {
            SDL_Vertex tri[3];
            bool ok = true;
            for (int k = 0; k < 3; ++k) {
                const int i = indices ? indices[t + k] : t + k;
                if (i < 0 || i >= vertexCount) ok = false;
                else tri[k] = out[static_cast<size_t>(i)];
            }
            if (ok) SDL_RenderGeometry(r, tex, tri, 3, nullptr, 0);
        }
    }
    stats_.triangles += n / 3;
}

void RenderSystem::drawQuad(const Vertex v[4], const Texture* texture, BlendMode blend) {
    if (!target_) return;
    if (recording_) {
        const std::uint64_t what[2] = {texture ? texture->serial() : 0, static_cast<std::uint64_t>(blend)};
        remember(what, sizeof what);
        remember(v, sizeof(Vertex) * 4);
        return;
    }
    SDL_Texture* tex = texture ? (texture->madeFor(*target_) ? texture->sdlTexture() : nullptr) : whiteTexture();
    if (!tex) return;
    toSdl(v, 4, texture == nullptr);
    SDL_Vertex q[4];
    std::copy(sdl_->vertices.begin(), sdl_->vertices.begin() + 4, q);
    SDL_Renderer* r = target_->sdlRenderer();

    // A quad turned by so little that no corner moves a twentieth of a pixel is drawn upright
    // (a camera turned with the picture leaves such rounding); the plain path takes it as it comes.
    const float slack = plainDrawing ? 0.f : 0.05f;
    auto same = [slack](float a, float b) { return std::fabs(a - b) <= slack; };
    // Corners go bottom-left, bottom-right, top-right, top-left of the picture.
    const bool upright = same(q[0].position.y, q[1].position.y) && same(q[2].position.y, q[3].position.y) &&
                         same(q[1].position.x, q[2].position.x) && same(q[3].position.x, q[0].position.x);
    if (upright && slack > 0.f) {
        const float yb = (q[0].position.y + q[1].position.y) * 0.5f, yt = (q[2].position.y + q[3].position.y) * 0.5f;
        const float xl = (q[0].position.x + q[3].position.x) * 0.5f, xr = (q[1].position.x + q[2].position.x) * 0.5f;
        q[0].position = {xl, yb};
        q[1].position = {xr, yb};
        q[2].position = {xr, yt};
        q[3].position = {xl, yt};
    }
    if (!texture && upright && !plainDrawing && blend == BlendMode::Normal) {
        const SDL_Color c = q[0].color;
        auto same = [&c](const SDL_Vertex& o) {
            return o.color.r == c.r && o.color.g == c.g && o.color.b == c.b && o.color.a == c.a;
        };
        if (std::all_of(q + 1, q + 4, same)) {
            fillUpright(q);
            return;
        }
    }
    if (!texture) texture = white_.get();
    bool opaque = texture->opaque();
    if (upright && !plainDrawing) {
        // A picture no larger than the screen is scaled once whole and then cut, so that moving
        // across the edge costs nothing; a larger one is cut first, then scaled.
        const float area = std::fabs(q[1].position.x - q[0].position.x) * std::fabs(q[3].position.y - q[0].position.y);
        const bool small = area <= static_cast<float>(target_->width()) * static_cast<float>(target_->height());
        SDL_Vertex cut[4];
        std::copy(q, q + 4, cut);
        if (!cutToView(cut)) return;  // nothing of it shows
        // The size SDL gives the copy (it drops the fractions).
        auto sizeOf = [](const SDL_Vertex* v, int& w, int& h) {
            const QuadBox b = boxOf(v);
            w = static_cast<int>(b.x1 - b.x0);
            h = static_cast<int>(b.y1 - b.y0);
        };
        bool tinted = false;
        int w = 0, h = 0;
        sizeOf(q, w, h);
        SDL_Texture* scaled = software_ && small ? cachedPicture(tex, *texture, q, false, w, h, 0.f, 0.f, tinted) : nullptr;
        if (!scaled) {
            std::copy(cut, cut + 4, q);
            sizeOf(q, w, h);
            if (software_) scaled = cachedPicture(tex, *texture, q, false, w, h, 0.f, 0.f, tinted);
        }
        if (scaled) {
            const QuadBox at = boxOf(q);
            copyScaled(scaled, static_cast<int>(at.x0), static_cast<int>(at.y0),
                       tinted ? SDL_Color{255, 255, 255, 255} : q[0].color, blend, opaque && q[0].color.a == 255);
            return;
        }
        if (software_ && copyUnscaledInTiles(tex, *texture, q, blend)) return;
        keepOneTexel(tex, q);
    }
    for (const SDL_Vertex& c : q) opaque = opaque && c.color.a == 255;
    // A picture that lets nothing through covers what is under it the same with or without blending.
    const bool unblended = !plainDrawing && blend == BlendMode::Normal && opaque;
    prepareTexture(tex, unblended ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    stats_.triangles += 2;
    if (unblended) ++stats_.unblended;

    if (!software_ || upright) {
        // Start the diagonal at the corner nearest the screen's top-left.
        int a = 0;
        for (int i = 1; i < 4; ++i)
            if (q[i].position.x + q[i].position.y < q[a].position.x + q[a].position.y) a = i;
        const int idx[6] = {(a + 1) % 4, (a + 2) % 4, a, a, (a + 2) % 4, (a + 3) % 4};
        SDL_RenderGeometry(r, tex, q, 4, idx, 6);
        return;
    }
    if (software_ && !plainDrawing && !upright) {
        // A turned picture of one colour: what shows of it made once into a picture of that box
        // (per angle and place within a pixel) and copied from there.
        const SDL_Color c = q[0].color;
        auto same = [&c](const SDL_Vertex& o) { return std::memcmp(&o.color, &c, sizeof c) == 0; };
        const auto [bx0, by0, bx1, by1] = boxOf(q);
        ScreenLimits view{};
        viewLimits(view.left, view.top, view.right, view.bottom);
        const float sx0 = std::max(bx0, view.left), sy0 = std::max(by0, view.top);
        const float sx1 = std::min(bx1, view.right), sy1 = std::min(by1, view.bottom);
        if (!(sx0 < sx1) || !(sy0 < sy1)) return;  // nothing of it shows
        const float ox = std::floor(sx0), oy = std::floor(sy0);
        const int w = static_cast<int>(std::ceil(sx1) - ox), h = static_cast<int>(std::ceil(sy1) - oy);
        if (std::all_of(q + 1, q + 4, same)) {
            bool tinted = false;
            turnedView_ = view;
            // Wholly inside the view, the picture does not depend on where the view's edges are.
            turnedWhole_ = bx0 >= view.left && by0 >= view.top && bx1 <= view.right && by1 <= view.bottom;
            if (SDL_Texture* pic = cachedPicture(tex, *texture, q, true, w, h, ox, oy, tinted)) {
                copyScaled(pic, static_cast<int>(ox), static_cast<int>(oy), tinted ? SDL_Color{255, 255, 255, 255} : c,
                           blend, false);
                return;
            }
        }
    }
    float left = 0.f, top = 0.f;
    float w = static_cast<float>(target_->width()), h = static_cast<float>(target_->height());
    // Only what shows: the clip, and above what a later opaque layer hides.
    if (!plainDrawing) viewLimits(left, top, w, h);
    if (software_ && !plainDrawing && turnByHand(tex, *texture, q, {left, top, w, h}, blend)) return;
    drawTurnedInTiles(r, tex, q, {left, top, w, h}, 0.f, 0.f);
}

namespace {
// n / d (d > 0) rounded down, kept as it moves by a fixed step: quotient q, remainder 0 <= r < d.
struct Step {
    std::int64_t q, r, dq, dr;
    static std::int64_t floorDiv(std::int64_t n, std::int64_t d) { return n / d - ((n % d) < 0 ? 1 : 0); }
    static Step start(std::int64_t n, std::int64_t step, std::int64_t d) {
        const std::int64_t q = floorDiv(n, d), dq = floorDiv(step, d);
        return {q, n - q * d, dq, step - dq * d};
    }
    void next(std::int64_t d) {
        q += dq;
        r += dr;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};
}  // namespace

// A turned picture that moves (a thing afloat bobs and turns a little every frame, so no picture
// made of it comes back): the software renderer fills a textured triangle pixel by pixel through
// its general blender, several times slower than a copy. So the quad's two triangles are filled
// here, into a kept streaming picture of their box, the way SDL's triangle filler picks its
// texels (corners on whole pixels, texture positions on whole texels, each pixel's centre tested
// and its texel interpolated between them), with the colour multiplied in; that picture is then
// copied 1:1 through SDL's plain blended copy. The texture's pixels are read back once and kept
// while it is drawn so. False when the quad is not of one colour or its pixels cannot be had.
bool RenderSystem::turnByHand(SDL_Texture* tex, const Texture& texture, const SDL_Vertex q[4], const ScreenLimits& at,
                              BlendMode blend) {
    if (texture.streaming()) return false;
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&q[i].color, &q[0].color, sizeof q[0].color) != 0) return false;
    const Uint32* src = nullptr;
    int sw = 0, sh = 0;
    if (!readBack(tex, texture, src, sw, sh)) return false;
    // The box of what shows, in whole pixels.
    const auto [qx0, qy0, qx1, qy1] = boxOf(q);
    const int px0 = static_cast<int>(std::max(std::floor(qx0), std::ceil(at.left)));
    const int py0 = static_cast<int>(std::max(std::floor(qy0), std::ceil(at.top)));
    const int px1 = static_cast<int>(std::min(std::floor(qx1) + 1.f, std::floor(at.right)));
    const int py1 = static_cast<int>(std::min(std::floor(qy1) + 1.f, std::floor(at.bottom)));
    if (px0 >= px1 || py0 >= py1) return true;  // nothing of it shows
    const int w = px1 - px0, h = py1 - py0;
    struct Corner {
        std::int64_t x, y, u, v;
    };

    auto& canvas = sdl_->canvas;
    if (!canvas || !canvas->madeFor(*target_) || sdl_->canvasW < w || sdl_->canvasH < h) {
        const bool keep = canvas && canvas->madeFor(*target_);
        const int cw = std::max(w, keep ? sdl_->canvasW : 0), ch = std::max(h, keep ? sdl_->canvasH : 0);
        canvas = Texture::adopt(
            SDL_CreateTexture(target_->sdlRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, cw, ch), target_);
        if (!canvas) return false;
        sdl_->canvasW = cw;
        sdl_->canvasH = ch;
    }
    SDL_Texture* out = canvas->sdlTexture();
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect area{0, 0, w, h};
    if (SDL_LockTexture(out, &area, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < h; ++y) std::memset(static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, 0, static_cast<size_t>(w) * 4);
    const SDL_Color c = q[0].color;
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;

    // One triangle as SDL's filler takes it: in half pixels, a pixel's centre at 2x+1; a pixel is
    // in when every edge function (negated for a counter-clockwise triangle) reaches 0, or 1 on
    // an edge that is not a top or left one; its texel is the corners' texels weighted by the
    // edge functions and divided by the area, truncated, the largest texel position of the
    // triangle taken one back first.
    auto fill = [&](Corner k0, Corner k1, Corner k2) {
        const std::int64_t maxU = std::max({k0.u, k1.u, k2.u}), minU = std::min({k0.u, k1.u, k2.u});
        const std::int64_t maxV = std::max({k0.v, k1.v, k2.v}), minV = std::min({k0.v, k1.v, k2.v});
        for (Corner* k : {&k0, &k1, &k2}) {
            if (maxU > minU && k->u == maxU) --k->u;
            if (maxV > minV && k->v == maxV) --k->v;
        }
        const std::int64_t x0 = 2 * k0.x, y0 = 2 * k0.y, x1 = 2 * k1.x, y1 = 2 * k1.y, x2 = 2 * k2.x, y2 = 2 * k2.y;
        auto cross = [](std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t px, std::int64_t py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        std::int64_t area2 = cross(x0, y0, x1, y1, x2, y2);
        if (area2 == 0) return;
        const bool clockwise = area2 > 0;
        const std::int64_t sign = clockwise ? 1 : -1;
        area2 *= sign;
        auto topLeft = [clockwise](std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
            if (clockwise) return (ay == by && ax < bx) || by < ay;
            return (ay == by && bx < ax) || ay < by;
        };
        const std::int64_t need0 = topLeft(x1, y1, x2, y2) ? 0 : 1, need1 = topLeft(x2, y2, x0, y0) ? 0 : 1,
                           need2 = topLeft(x0, y0, x1, y1) ? 0 : 1;
        const int tx0 = std::max<int>(px0, static_cast<int>(std::min({k0.x, k1.x, k2.x})));
        const int tx1 = std::min<int>(px1, static_cast<int>(std::max({k0.x, k1.x, k2.x})) + 1);
        const int ty0 = std::max<int>(py0, static_cast<int>(std::min({k0.y, k1.y, k2.y})));
        const int ty1 = std::min<int>(py1, static_cast<int>(std::max({k0.y, k1.y, k2.y})) + 1);
        if (tx0 >= tx1 || ty0 >= ty1) return;
        // Steps of the edge functions for one pixel to the right (two half pixels).
        const std::int64_t d0 = sign * -(y2 - y1) * 2, d1 = sign * -(y0 - y2) * 2, d2 = sign * -(y1 - y0) * 2;
        const std::int64_t su0 = k0.u - k2.u, su1 = k1.u - k2.u, sv0 = k0.v - k2.v, sv1 = k1.v - k2.v;
        const std::int64_t baseU = k2.u * area2, baseV = k2.v * area2;
        for (int y = ty0; y < ty1; ++y) {
            const std::int64_t py = 2 * y + 1, px = 2 * tx0 + 1;
            std::int64_t w0 = sign * cross(x1, y1, x2, y2, px, py), w1 = sign * cross(x2, y2, x0, y0, px, py),
                         w2 = sign * cross(x0, y0, x1, y1, px, py);
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y - py0) * pitch) - px0;
            // The texel position as a quotient and remainder of the area, stepped along the row
            // (SDL divides at every pixel; inside the triangle the numerator is not negative, so
            // its truncation is this floor).
            Step su = Step::start(w0 * su0 + w1 * su1 + baseU, d0 * su0 + d1 * su1, area2);
            Step sv = Step::start(w0 * sv0 + w1 * sv1 + baseV, d0 * sv0 + d1 * sv1, area2);
            for (int x = tx0; x < tx1; ++x, w0 += d0, w1 += d1, w2 += d2, su.next(area2), sv.next(area2)) {
                if (w0 < need0 || w1 < need1 || w2 < need2) continue;
                const int u = std::clamp(static_cast<int>(su.q), 0, sw - 1);
                const int v = std::clamp(static_cast<int>(sv.q), 0, sh - 1);
                Uint32 texel = src[static_cast<size_t>(v) * static_cast<size_t>(sw) + static_cast<size_t>(u)];
                if (!plain) {
                    auto mul = [](Uint32 ch, Uint8 m) { return ch * m / 255u; };
                    texel = (mul(texel >> 24, c.a) << 24) | (mul((texel >> 16) & 255u, c.r) << 16) |
                            (mul((texel >> 8) & 255u, c.g) << 8) | mul(texel & 255u, c.b);
                }
                row[x] = texel;
            }
        }
    };
    // The same triangles, cut in the same tiles, as drawTurnedInTiles gives SDL; taken as SDL
    // takes them: corners truncated to whole pixels, texture positions to whole texels.
    forTurnedTriangles(q, at, 0.f, 0.f, sw, sh, [&](const SDL_Vertex t[3]) {
        Corner k[3];
        for (int i = 0; i < 3; ++i)
            k[i] = {static_cast<int>(t[i].position.x), static_cast<int>(t[i].position.y),
                    static_cast<int>(t[i].tex_coord.x * static_cast<float>(sw)),
                    static_cast<int>(t[i].tex_coord.y * static_cast<float>(sh))};
        fill(k[0], k[1], k[2]);
    });
    SDL_UnlockTexture(out);
    SDL_SetTextureBlendMode(out, sdlBlend(blend));
    SDL_SetTextureColorMod(out, 255, 255, 255);
    SDL_SetTextureAlphaMod(out, 255);
    const SDL_Rect dst{px0, py0, w, h};
    SDL_RenderCopy(target_->sdlRenderer(), out, &area, &dst);
    stats_.triangles += 2;
    return true;
}

// A texture's pixels (ARGB, row by row), read back from the renderer the first time a turned copy
// of it is made by hand, and kept while it is drawn so.
bool RenderSystem::readBack(SDL_Texture* tex, const Texture& texture, const Uint32*& pixels, int& w, int& h) {
    auto& kept = sdl_->readBack;
    for (SdlBuffers::Pixels& k : kept)
        if (k.serial == texture.serial()) {
            k.lastUsed = sdl_->frame;
            pixels = k.argb.data();
            w = k.w;
            h = k.h;
            return true;
        }
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
    SDL_Renderer* r = target_->sdlRenderer();
    SDL_Texture* board = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!board) return false;
    SdlBuffers::Pixels k{texture.serial(), tw, th, std::vector<Uint32>(static_cast<size_t>(tw) * static_cast<size_t>(th)),
                         sdl_->frame};
    bool ok = SDL_SetRenderTarget(r, board) == 0;
    if (ok) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        prepareTexture(tex, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, k.argb.data(), tw * 4) == 0;
        SDL_SetRenderTarget(r, nullptr);
        if (clip_.w >= 0) {
            const SDL_Rect c{clip_.x, clip_.y, clip_.w, clip_.h};
            SDL_RenderSetClipRect(r, &c);
        }
    }
    SDL_DestroyTexture(board);
    if (!ok) return false;
    kept.push_back(std::move(k));
    pixels = kept.back().argb.data();
    w = tw;
    h = th;
    return true;
}

// The software renderer's triangle filler maps a turned triangle that reaches past the screen
// wrongly, and overflows (reading far past its texture) on large ones; it also fills each
// triangle's whole bounding box. So the quad is cut into screen tiles within the limits (left, top,
// right, bottom), and each piece is drawn as a fan, one call a triangle, with texture coordinates
// kept half a texel inside the edges, moved by (-dx, -dy) (into a picture whose top-left that is).
void RenderSystem::drawTurnedInTiles(SDL_Renderer* r, SDL_Texture* tex, const SDL_Vertex q[4], const ScreenLimits& at,
                                     float dx, float dy) {
    int tw = 1, th = 1;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    forTurnedTriangles(q, at, dx, dy, tw, th, [r, tex](const SDL_Vertex t[3]) { SDL_RenderGeometry(r, tex, t, 3, nullptr, 0); });
}

template <typename Draw>
void RenderSystem::forTurnedTriangles(const SDL_Vertex q[4], const ScreenLimits& at, float dx, float dy, int tw, int th,
                                      Draw&& draw) {
    const float du = 0.5f / static_cast<float>(std::max(tw, 1)), dv = 0.5f / static_cast<float>(std::max(th, 1));
    const auto [minX, minY, maxX, maxY] = boxOf(q);
    constexpr float kTile = 256.f;
    const float w = at.right, h = at.bottom;
    const float x0 = std::max(at.left, std::floor(minX / kTile) * kTile), y0 = std::max(at.top, std::floor(minY / kTile) * kTile);
    const float x1 = std::min(w, maxX), y1 = std::min(h, maxY);
    for (float ty = y0; ty < y1; ty += kTile) {
        for (float tx = x0; tx < x1; tx += kTile) {
            SDL_Vertex a[12], b[12];
            std::copy(q, q + 4, a);
            int n = clipEdge(a, 4, b, 0, tx, true);
            n = clipEdge(b, n, a, 0, std::min(tx + kTile, w), false);
            n = clipEdge(a, n, b, 1, ty, true);
            n = clipEdge(b, n, a, 1, std::min(ty + kTile, h), false);
            for (int i = 0; i < n; ++i) {
                a[i].tex_coord.x = std::clamp(a[i].tex_coord.x, du, 1.f - du);
                a[i].tex_coord.y = std::clamp(a[i].tex_coord.y, dv, 1.f - dv);
                a[i].position.x -= dx;
                a[i].position.y -= dy;
            }
            for (int i = 1; i + 1 < n; ++i) {
                const SDL_Vertex t[3] = {a[0], a[i], a[i + 1]};
                draw(t);
            }
        }
    }
}

// An upright quad (SDL's pixels, y down) cut to the view and the clip rectangle, its texture
// coordinates moved with its edges: SDL then copies only what shows, and never builds a stretched
// picture larger than the screen. False when none of it is left.
// SDL copies an upright quad from a whole-texel source rectangle and skips one less than a texel
// wide, which a cut can leave of a narrow texture stretched wide: such a side is widened to the
// one texel it shows.
void RenderSystem::keepOneTexel(SDL_Texture* tex, SDL_Vertex q[4]) const {
    int tw = 1, th = 1;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    auto widen = [](float& a, float& b, int size) {
        const float n = static_cast<float>(size);
        if (std::fabs(b - a) * n >= 1.f) return;
        const float texel = std::floor(std::clamp((a + b) * 0.5f * n, 0.f, n - 1.f));
        const bool forward = a <= b;
        a = (forward ? texel : texel + 1.f) / n;
        b = (forward ? texel + 1.f : texel) / n;
    };
    // Corners 0 and 3 share u, 0 and 1 share v (see cutToView).
    float ua = q[0].tex_coord.x, ub = q[1].tex_coord.x, va = q[0].tex_coord.y, vb = q[3].tex_coord.y;
    widen(ua, ub, tw);
    widen(va, vb, th);
    q[0].tex_coord = {ua, va};
    q[1].tex_coord = {ub, va};
    q[2].tex_coord = {ub, vb};
    q[3].tex_coord = {ua, vb};
}

// One colour over an upright rectangle, filled row by row: the software renderer otherwise tests
// every pixel of both triangles' boxes, or stretches its one-texel texture into a temporary
// picture the size of the rectangle. A pixel is filled when its centre lies inside, as a triangle's would be.
void RenderSystem::fillUpright(const SDL_Vertex q[4]) {
    float left, top, right, bottom;
    viewLimits(left, top, right, bottom);
    auto [x0, y0, x1, y1] = boxOf(q);
    auto edge = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
    const int px0 = edge(std::max(x0, left)), px1 = edge(std::min(x1, right));
    const int py0 = edge(std::max(y0, top)), py1 = edge(std::min(y1, bottom));
    if (px0 >= px1 || py0 >= py1) return;
    const SDL_Color c = q[0].color;
    SDL_Renderer* r = target_->sdlRenderer();
    SDL_SetRenderDrawBlendMode(r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    const SDL_Rect rect{px0, py0, px1 - px0, py1 - py0};
    SDL_RenderFillRect(r, &rect);
    stats_.triangles += 2;
    if (c.a == 255) ++stats_.unblended;
}

void RenderSystem::viewLimits(float& left, float& top, float& right, float& bottom) const {
    left = 0.f;
    top = 0.f;
    right = static_cast<float>(target_->width());
    bottom = std::min(static_cast<float>(target_->height()), hiddenLine_);
    if (clip_.w >= 0) {
        left = std::max(left, static_cast<float>(clip_.x));
        top = std::max(top, static_cast<float>(clip_.y));
        right = std::min(right, static_cast<float>(clip_.x + clip_.w));
        bottom = std::min(bottom, static_cast<float>(clip_.y + clip_.h));
    }
}

bool RenderSystem::cutToView(SDL_Vertex q[4]) const {
    float left, top, right, bottom;
    viewLimits(left, top, right, bottom);
    // Corners 0 and 3 share one x, 1 and 2 the other; 0 and 1 share one y, 2 and 3 the other.
    const float xa = q[0].position.x, xb = q[1].position.x, ya = q[0].position.y, yb = q[3].position.y;
    const float ua = q[0].tex_coord.x, ub = q[1].tex_coord.x, va = q[0].tex_coord.y, vb = q[3].tex_coord.y;
    const float x0 = std::max(std::min(xa, xb), left), x1 = std::min(std::max(xa, xb), right);
    const float y0 = std::max(std::min(ya, yb), top), y1 = std::min(std::max(ya, yb), bottom);
    if (!(x0 < x1) || !(y0 < y1)) return false;
    auto moveX = [&](float x) { return xa == xb ? ua : ua + (ub - ua) * ((x - xa) / (xb - xa)); };
    auto moveY = [&](float y) { return ya == yb ? va : va + (vb - va) * ((y - ya) / (yb - ya)); };
    const float nxa = std::clamp(xa, x0, x1), nxb = std::clamp(xb, x0, x1);
    const float nya = std::clamp(ya, y0, y1), nyb = std::clamp(yb, y0, y1);
    const float nua = moveX(nxa), nub = moveX(nxb), nva = moveY(nya), nvb = moveY(nyb);
    q[0].position = {nxa, nya};
    q[1].position = {nxb, nya};
    q[2].position = {nxb, nyb};
    q[3].position = {nxa, nyb};
    q[0].tex_coord = {nua, nva};
    q[1].tex_coord = {nub, nva};
    q[2].tex_coord = {nub, nvb};
    q[3].tex_coord = {nua, nvb};
    return true;
}

// Copies a picture made as it shows pixel for pixel, its top-left at (dx, dy), cut to the view and
// the clip in whole pixels, so that SDL neither scales nor makes a temporary picture. c modulates
// it (white when its colour is drawn into it).
void RenderSystem::copyScaled(SDL_Texture* picture, int dx, int dy, SDL_Color c, BlendMode blend, bool opaque,
                              const SDL_Rect* part) {
    int pw = 0, ph = 0;
    SDL_QueryTexture(picture, nullptr, nullptr, &pw, &ph);
    SDL_Rect dst{dx, dy, pw, ph};
    if (part) dst = {dx + part->x, dy + part->y, part->w, part->h};  // only that part of it, where it lies
    float fl, ft, fr, fb;
    viewLimits(fl, ft, fr, fb);
    const int left = static_cast<int>(std::floor(fl)), top = static_cast<int>(std::floor(ft));
    const int right = static_cast<int>(std::ceil(fr)), bottom = static_cast<int>(std::ceil(fb));
    const int cx0 = std::max(dst.x, left), cy0 = std::max(dst.y, top);
    const int cx1 = std::min(dst.x + dst.w, right), cy1 = std::min(dst.y + dst.h, bottom);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const SDL_Rect src{cx0 - dst.x + (part ? part->x : 0), cy0 - dst.y + (part ? part->y : 0), cx1 - cx0, cy1 - cy0};
    dst = {cx0, cy0, cx1 - cx0, cy1 - cy0};
    const bool unblended = blend == BlendMode::Normal && opaque;
    SDL_SetTextureColorMod(picture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(picture, c.a);
    const Texture* known = givenPicture_ && givenPicture_->sdlTexture() == picture ? givenPicture_ : nullptr;
    givenPicture_ = nullptr;
    if (known && !known->tiles().empty() && !unblended && blend != BlendMode::Multiply) {
        copyInTiles(picture, *known, src, dst, c, blend);
        return;
    }
    SDL_SetTextureBlendMode(picture, unblended ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    SDL_RenderCopy(target_->sdlRenderer(), picture, &src, &dst);
    stats_.triangles += 2;
    if (unblended) ++stats_.unblended;
}

// An upright quad that shows its texture 1:1 in one colour (SDL would copy it whole, blended) is
// copied square by square where its texture's squares are known, from the same texels to the
// same pixels SDL's copy would take (its corners truncated to whole pixels). False otherwise.
bool RenderSystem::copyUnscaledInTiles(SDL_Texture* tex, const Texture& texture, const SDL_Vertex q[4], BlendMode blend) {
    if (texture.tiles().empty() || texture.streaming() || blend == BlendMode::Multiply) return false;
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&q[i].color, &q[0].color, sizeof q[0].color) != 0) return false;
    const QuadBox box = boxOf(q);
    int tl = 0, br = 0;
    for (int i = 0; i < 4; ++i) {
        if (q[i].position.x == box.x0 && q[i].position.y == box.y0) tl = i;
        if (q[i].position.x == box.x1 && q[i].position.y == box.y1) br = i;
    }
    const SDL_FPoint a = q[tl].tex_coord, b = q[br].tex_coord;
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    const int w = static_cast<int>(box.x1 - box.x0), h = static_cast<int>(box.y1 - box.y0);
    if (w <= 0 || h <= 0 || a.x > b.x || a.y > b.y) return false;
    const int sx = static_cast<int>(std::lround(a.x * tw)), sy = static_cast<int>(std::lround(a.y * th));
    if (std::fabs(b.x * tw - a.x * tw - static_cast<float>(w)) > 0.01f || std::fabs(b.y * th - a.y * th - static_cast<float>(h)) > 0.01f)
        return false;
    if (std::fabs(a.x * tw - static_cast<float>(sx)) > 0.01f || std::fabs(a.y * th - static_cast<float>(sy)) > 0.01f) return false;
    if (sx < 0 || sy < 0 || sx + w > texture.width() || sy + h > texture.height()) return false;
    givenPicture_ = &texture;
    const SDL_Rect part{sx, sy, w, h};
    copyScaled(tex, static_cast<int>(box.x0) - sx, static_cast<int>(box.y0) - sy, q[0].color, blend, false, &part);
    return true;
}

// A picture's part src copied to dst (the same size) by what its squares hold: unblended when
// every square of the part is opaque (at full alpha, drawn normally); otherwise, when a good share
// of them is clear, only the runs of squares in a row where something shows, blended; else whole.
// Its blending is never switched within a frame for opaque squares alone: SDL works its copy out
// again (and allocates) at every change of a picture's blending.
void RenderSystem::copyInTiles(SDL_Texture* picture, const Texture& known, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color c,
                               BlendMode blend) {
    constexpr int T = Texture::kTile;
    SDL_Renderer* r = target_->sdlRenderer();
    SDL_SetTextureColorMod(picture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(picture, c.a);
    const int tx0 = src.x / T, tx1 = (src.x + src.w - 1) / T, ty0 = src.y / T, ty1 = (src.y + src.h - 1) / T;
    const auto& tiles = known.tiles();
    auto kindAt = [&](int tx, int ty) {
        return tiles[static_cast<size_t>(ty) * static_cast<size_t>(known.tilesX()) + static_cast<size_t>(tx)];
    };
    int counts[3] = {0, 0, 0};
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) ++counts[kindAt(tx, ty)];
    const int all = counts[0] + counts[1] + counts[2];
    stats_.triangles += 2;
    if (counts[Texture::kClear] == all) return;  // nothing of it shows
    if (counts[Texture::kOpaque] == all && blend == BlendMode::Normal && c.a == 255) {
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, picture, &src, &dst);
        ++stats_.unblended;
        return;
    }
    SDL_SetTextureBlendMode(picture, sdlBlend(blend));
    if (counts[Texture::kClear] * 4 < all) {
        SDL_RenderCopy(r, picture, &src, &dst);
        return;
    }
    for (int ty = ty0; ty <= ty1; ++ty) {
        const int sy0 = std::max(src.y, ty * T), sy1 = std::min(src.y + src.h, (ty + 1) * T);
        for (int run = tx0; run <= tx1;) {
            const bool clear = kindAt(run, ty) == Texture::kClear;
            int end = run + 1;
            while (end <= tx1 && (kindAt(end, ty) == Texture::kClear) == clear) ++end;
            if (!clear) {
                const int sx0 = std::max(src.x, run * T), sx1 = std::min(src.x + src.w, end * T);
                const SDL_Rect s{sx0, sy0, sx1 - sx0, sy1 - sy0};
                const SDL_Rect d{dst.x + (sx0 - src.x), dst.y + (sy0 - src.y), s.w, s.h};
                SDL_RenderCopy(r, picture, &s, &d);
            }
            run = end;
        }
    }
}

// The quad's picture made once as it is copied to the screen, then copied pixel for pixel: an
// upright quad scaled to its size (which the software renderer would otherwise scale on every copy,
// through a temporary picture of the drawn size), or a turned one drawn into a picture of its box
// (instead of a few triangles, each filled over its whole bounding box, every frame). Its colour is
// drawn into it, unless the colour changes from frame to frame (a fade): then the picture stays
// white and the copy modulates it. Null when the picture cannot be made (or, upright, needs no scaling).
SDL_Texture* RenderSystem::cachedPicture(SDL_Texture* tex, const Texture& texture, const SDL_Vertex q[4], bool turned,
                                         int w, int h, float ox, float oy, bool& tinted) {
    tinted = false;
    if (texture.streaming() || w <= 0 || h <= 0) return nullptr;  // its pixels change all the time
    // One colour over the whole quad (a gradient between its corners is drawn as it comes).
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&q[i].color, &q[0].color, sizeof q[0].color) != 0) return nullptr;
    auto [x0, y0, x1, y1] = boxOf(q);
    SDL_FPoint a{}, b{}, at[4]{}, uv[4]{};
    float view[4]{};
    if (turned && !turnedWhole_)
        view[0] = turnedView_.left, view[1] = turnedView_.top, view[2] = turnedView_.right, view[3] = turnedView_.bottom;
    if (!turned) {
        int tl = 0, br = 0;
        for (int i = 0; i < 4; ++i) {
            if (q[i].position.x == x0 && q[i].position.y == y0) tl = i;
            if (q[i].position.x == x1 && q[i].position.y == y1) br = i;
        }
        a = q[tl].tex_coord, b = q[br].tex_coord;
        const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
        const bool unscaled = std::fabs(std::fabs(b.x - a.x) * tw - static_cast<float>(w)) < 0.5f &&
                              std::fabs(std::fabs(b.y - a.y) * th - static_cast<float>(h)) < 0.5f && a.x <= b.x &&
                              a.y <= b.y;
        if (unscaled) return nullptr;
    } else {
        for (int i = 0; i < 4; ++i) {
            at[i] = {q[i].position.x - ox, q[i].position.y - oy};
            uv[i] = q[i].tex_coord;
        }
    }
    auto& cache = sdl_->scaled;
    const std::uint64_t frame = sdl_->frame;
    auto sameShape = [&](const SdlBuffers::Scaled& s) {
        if (s.serial != texture.serial() || s.w != w || s.h != h || s.turned != turned) return false;
        if (!turned) return s.u0 == a.x && s.v0 == a.y && s.u1 == b.x && s.v1 == b.y;
        for (int i = 0; i < 4; ++i)
            if (s.at[i].x != at[i].x || s.at[i].y != at[i].y || s.uv[i].x != uv[i].x || s.uv[i].y != uv[i].y) return false;
        return std::memcmp(s.view, view, sizeof view) == 0;
    };
    auto find = [&](std::uint32_t tint) -> SdlBuffers::Scaled* {
        for (SdlBuffers::Scaled& s : cache)
            if (s.tint == tint && sameShape(s)) return &s;
        return nullptr;
    };
    std::uint32_t tint = packColor(q[0].color);
    SdlBuffers::Scaled* hit = find(tint);
    if (!hit && tint != kWhite) {
        // Drawn last frame in another colour: a colour on the move, modulated at the copy instead.
        for (const SdlBuffers::Scaled& s : cache)
            if (s.tint != tint && s.lastUsed + 1 == frame && sameShape(s)) {
                tint = kWhite;
                hit = find(tint);
                break;
            }
    }
    if (!hit) {
        // Made only once it stays: an upright picture drawn at the same size in the frame before
        // (one that grows or shrinks, as a menu eases in, is copied scaled as it comes), a turned
        // one with the same corners for kStillTurned frames running; and no more than a screen of
        // new pictures in one frame (a new scene's pictures are made over its first frames).
        constexpr int kStillUpright = 2, kStillTurned = 10;
        SDL_FPoint keyUv[4]{};
        if (turned) std::copy(uv, uv + 4, keyUv);
        else keyUv[0] = a, keyUv[1] = b;
        auto& seen = sdl_->seen;
        auto same = [&](const SdlBuffers::Seen& o) {
            if (o.serial != texture.serial() || o.w != w || o.h != h || o.tint != tint || o.turned != turned) return false;
            for (int i = 0; i < 4; ++i)
                if (o.at[i].x != at[i].x || o.at[i].y != at[i].y || o.uv[i].x != keyUv[i].x || o.uv[i].y != keyUv[i].y)
                    return false;
            return std::memcmp(o.view, view, sizeof view) == 0;
        };
        auto it = std::find_if(seen.begin(), seen.end(), same);
        if (it == seen.end()) {
            SdlBuffers::Seen one{texture.serial(), w, h, tint, turned, {}, {}, {}, frame, 1};
            std::copy(at, at + 4, one.at);
            std::copy(keyUv, keyUv + 4, one.uv);
            std::copy(view, view + 4, one.view);
            seen.push_back(one);
            return nullptr;  // new, or moving: drawn as it comes this time
        }
        if (it->frame != frame) it->frames = it->frame + 1 == frame ? it->frames + 1 : 1;
        it->frame = frame;
        if (it->frames < (turned ? kStillTurned : kStillUpright)) return nullptr;
        const long screen = static_cast<long>(target_->width()) * target_->height();
        if (sdl_->madePixels > 0 && sdl_->madePixels + static_cast<long>(w) * h > screen) return nullptr;
    }
    if (!hit && !turned) {
        // A picture that grows or shrinks is made again at every size it passes through: its
        // copies at sizes not drawn this frame will not be asked for again, so they go now rather
        // than fill the budget with one screen each until they age out.
        cache.erase(std::remove_if(cache.begin(), cache.end(),
                                   [&](const SdlBuffers::Scaled& s) {
                                       return s.serial == texture.serial() && s.lastUsed != frame && !s.turned;
                                   }),
                    cache.end());
    }
    if (!hit) {
        // Together they hold at most a few screens of pixels, the least recently drawn going first,
        // but never one drawn in this frame or the last: what one frame draws always fits.
        const long budget = 4L * target_->width() * target_->height();
        long held = static_cast<long>(w) * h;
        for (const SdlBuffers::Scaled& s : cache) held += static_cast<long>(s.w) * s.h;
        while (held > budget) {
            auto oldest = cache.end();
            for (auto it = cache.begin(); it != cache.end(); ++it)
                if (it->lastUsed + 1 < frame && (oldest == cache.end() || it->lastUsed < oldest->lastUsed)) oldest = it;
            if (oldest == cache.end()) break;
            held -= static_cast<long>(oldest->w) * oldest->h;
            cache.erase(oldest);
        }
        // An upright one in a colour is its white picture copied in that colour: the software
        // renderer's rectangle copy takes no colour from the corners into a picture.
        SDL_Texture* white = nullptr;
        if (!turned && tint != kWhite) {
            SDL_Vertex plain[4];
            std::copy(q, q + 4, plain);
            for (SDL_Vertex& c : plain) c.color = {255, 255, 255, 255};
            bool unused = false;
            white = cachedPicture(tex, texture, plain, false, w, h, 0.f, 0.f, unused);
            if (!white) return nullptr;
        }
        SDL_Renderer* r = target_->sdlRenderer();
        SDL_Texture* made = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        auto picture = Texture::adopt(made, target_);
        if (!picture) return nullptr;
        picture->setSmooth(false);
        if (SDL_SetRenderTarget(r, made) != 0) return nullptr;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        // The picture alone, unblended, in its colour (or white): the copy to the screen blends it.
        // An unblended draw multiplies the texture's own alpha by the colour's, so a see-through
        // colour is in the picture too, and the copy needs no modulation (SDL's fast blend).
        const SDL_Color colour{static_cast<Uint8>(tint >> 24), static_cast<Uint8>(tint >> 16),
                               static_cast<Uint8>(tint >> 8), static_cast<Uint8>(tint)};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = q[i];
            v[i].position = turned ? at[i]
                                   : SDL_FPoint{q[i].position.x == x0 ? 0.f : static_cast<float>(w),
                                                q[i].position.y == y0 ? 0.f : static_cast<float>(h)};
            v[i].color = colour;
        }
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        if (white) {
            SDL_SetTextureBlendMode(white, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(white, colour.r, colour.g, colour.b);
            SDL_SetTextureAlphaMod(white, colour.a);
            SDL_RenderCopy(r, white, nullptr, nullptr);
        } else if (!turned) {
            keepOneTexel(tex, v);  // a narrow texture stretched wide (a gradient) shows its one texel
            int d = 0;
            for (int i = 1; i < 4; ++i)
                if (v[i].position.x + v[i].position.y < v[d].position.x + v[d].position.y) d = i;
            const int idx[6] = {(d + 1) % 4, (d + 2) % 4, d, d, (d + 2) % 4, (d + 3) % 4};
            SDL_RenderGeometry(r, tex, v, 4, idx, 6);
        } else {
            // Drawn as it would be on the screen, in the same tiles, moved into the picture.
            SDL_Vertex onScreen[4];
            for (int i = 0; i < 4; ++i) {
                onScreen[i] = q[i];
                onScreen[i].color = colour;
            }
            drawTurnedInTiles(r, tex, onScreen, turnedView_, ox, oy);
        }
        SdlBuffers::Scaled made_{texture.serial(), a.x, a.y, b.x, b.y, w, h, std::move(picture), 0, tint, turned, {}, {}};
        // Which of its squares are clear, opaque or both, from its pixels.
        auto& px = sdl_->readPixels;
        px.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) == 0 && SDL_BYTEORDER == SDL_LIL_ENDIAN)
            made_.picture->findTiles(reinterpret_cast<const std::uint8_t*>(px.data()), w * 4, 3);
        std::vector<Uint32>().swap(px);  // up to a screen of pixels: not kept between pictures
        SDL_SetRenderTarget(r, nullptr);
        if (clip_.w >= 0) {
            const SDL_Rect c{clip_.x, clip_.y, clip_.w, clip_.h};
            SDL_RenderSetClipRect(r, &c);
        }
        std::copy(at, at + 4, made_.at);
        std::copy(uv, uv + 4, made_.uv);
        std::copy(view, view + 4, made_.view);
        cache.push_back(std::move(made_));
        hit = &cache.back();
        ++stats_.picturesMade;
        sdl_->madePixels += static_cast<long>(w) * h;  // counted once made (a coloured one's white one first)
    }
    hit->lastUsed = frame;
    tinted = tint != kWhite;
    givenPicture_ = hit->picture.get();
    return hit->picture->sdlTexture();
}

void RenderSystem::dropUnusedScaled() {
    auto& cache = sdl_->scaled;
    ++sdl_->frame;
    sdl_->madePixels = 0;
    // Kept while drawn, and a little after (a picture that blinks or a scene that comes back).
    constexpr std::uint64_t kKeepFrames = 120;
    cache.erase(std::remove_if(cache.begin(), cache.end(),
                               [&](const SdlBuffers::Scaled& s) {
                                   return !s.picture->madeFor(*target_) || s.lastUsed + kKeepFrames < sdl_->frame;
                               }),
                cache.end());
    auto& kept = sdl_->readBack;
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const SdlBuffers::Pixels& k) { return k.lastUsed + kKeepFrames < sdl_->frame; }),
               kept.end());
    auto& seen = sdl_->seen;
    seen.erase(std::remove_if(seen.begin(), seen.end(), [&](const SdlBuffers::Seen& o) { return o.frame + 1 < sdl_->frame; }),
               seen.end());
}

void RenderSystem::toSdl(const Vertex* vertices, int count, bool solid) {
    const float h = static_cast<float>(target_->height());
    auto& out = sdl_->vertices;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        out[static_cast<size_t>(i)] = SDL_Vertex{
            {v.position.x, h - v.position.y}, {to8(v.color.r), to8(v.color.g), to8(v.color.b), to8(v.color.a)},
            {v.uv.x, v.uv.y}};
    }
    if (!solid || count == 0) return;
    // Solid shapes sample the white texture; spreading the uvs over the shape's box keeps an upright
    // rectangle a whole-texture copy on the software renderer (an empty source would be skipped).
    float x0 = out[0].position.x, x1 = x0, y0 = out[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : out) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    const float w = x1 > x0 ? x1 - x0 : 1.f, hh = y1 > y0 ? y1 - y0 : 1.f;
    for (SDL_Vertex& v : out) v.tex_coord = {(v.position.x - x0) / w, (v.position.y - y0) / hh};
}

void RenderSystem::prepareTexture(SDL_Texture* tex, int sdlBlendMode) {
    // The software renderer's rectangle copy leaves its colour modulation on the texture.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(sdlBlendMode));
}

SDL_Texture* RenderSystem::whiteTexture() {
    if (!white_ || !white_->madeFor(*target_)) {
        const std::uint8_t px[4] = {255, 255, 255, 255};
        white_ = Texture::fromPixels(target_, 1, 1, px);
        if (!white_ || !white_->madeFor(*target_)) return nullptr;
    }
    return white_->sdlTexture();
}

void RenderSystem::drawSprite(const Vec2 corners[4], const Sprite& sprite, Color color, BlendMode blend, bool flipX,
                              bool flipY) {
    const Texture* tex = sprite.texture().get();
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const PixelRect rc = sprite.rect();
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    float u0 = static_cast<float>(rc.x) / tw, u1 = static_cast<float>(rc.x + rc.w) / tw;
    float v0 = static_cast<float>(rc.y) / th, v1 = static_cast<float>(rc.y + rc.h) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    drawTexture(corners, *tex, u0, v0, u1, v1, color, blend);
}

void RenderSystem::drawTexture(const Vec2 corners[4], const Texture& texture, float u0, float v0, float u1, float v1,
                               Color color, BlendMode blend) {
    const Vertex v[4] = {{corners[0], color, {u0, v1}},
                         {corners[1], color, {u1, v1}},
                         {corners[2], color, {u1, v0}},
                         {corners[3], color, {u0, v0}}};
    drawQuad(v, &texture, blend);
}

void RenderSystem::fillRect(const ScreenRect& rect, Color color, BlendMode blend) {
    const Vertex v[4] = {{{rect.x, rect.y}, color, {}},
                         {{rect.x + rect.w, rect.y}, color, {}},
                         {{rect.x + rect.w, rect.y + rect.h}, color, {}},
                         {{rect.x, rect.y + rect.h}, color, {}}};
    drawQuad(v, nullptr, blend);
}

void RenderSystem::setClip(const ScreenRect& rect) {
    if (!target_) return;
    const float h = static_cast<float>(target_->height());
    const int x0 = static_cast<int>(std::floor(rect.x)), x1 = static_cast<int>(std::ceil(rect.x + rect.w));
    const int top = static_cast<int>(std::floor(h - (rect.y + rect.h))), bottom = static_cast<int>(std::ceil(h - rect.y));
    const SDL_Rect r{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
    clip_ = {r.x, r.y, r.w, r.h};
    if (recording_) {
        remember(&r, sizeof r);
        return;
    }
    SDL_RenderSetClipRect(target_->sdlRenderer(), &r);
}

void RenderSystem::clearClip() {
    clip_ = {0, 0, -1, -1};
    if (recording_) {
        remember(&clip_, sizeof clip_);
        return;
    }
    if (target_) SDL_RenderSetClipRect(target_->sdlRenderer(), nullptr);
}

}  // namespace eng
