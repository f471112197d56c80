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
                       tinted ? SDL_Color{255, 255, 255, q[0].color.a} : q[0].color, blend, opaque && q[0].color.a == 255);
            return;
        }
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
            if (SDL_Texture* pic = cachedPicture(tex, *texture, q, true, w, h, ox, oy, tinted)) {
                copyScaled(pic, static_cast<int>(ox), static_cast<int>(oy), tinted ? SDL_Color{255, 255, 255, c.a} : c,
                           blend, false);
                return;
            }
        }
    }
    float left = 0.f, top = 0.f;
    float w = static_cast<float>(target_->width()), h = static_cast<float>(target_->height());
    // Only what shows: the clip, and above what a later opaque layer hides.
    if (!plainDrawing) viewLimits(left, top, w, h);
    drawTurnedInTiles(r, tex, q, {left, top, w, h}, 0.f, 0.f);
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
                SDL_RenderGeometry(r, tex, t, 3, nullptr, 0);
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
void RenderSystem::copyScaled(SDL_Texture* picture, int dx, int dy, SDL_Color c, BlendMode blend, bool opaque) {
    int pw = 0, ph = 0;
    SDL_QueryTexture(picture, nullptr, nullptr, &pw, &ph);
    SDL_Rect dst{dx, dy, pw, ph};
    float fl, ft, fr, fb;
    viewLimits(fl, ft, fr, fb);
    const int left = static_cast<int>(std::floor(fl)), top = static_cast<int>(std::floor(ft));
    const int right = static_cast<int>(std::ceil(fr)), bottom = static_cast<int>(std::ceil(fb));
    const int cx0 = std::max(dst.x, left), cy0 = std::max(dst.y, top);
    const int cx1 = std::min(dst.x + dst.w, right), cy1 = std::min(dst.y + dst.h, bottom);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const SDL_Rect src{cx0 - dst.x, cy0 - dst.y, cx1 - cx0, cy1 - cy0};
    dst = {cx0, cy0, cx1 - cx0, cy1 - cy0};
    const bool unblended = blend == BlendMode::Normal && opaque;
    SDL_SetTextureBlendMode(picture, unblended ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    SDL_SetTextureColorMod(picture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(picture, c.a);
    SDL_RenderCopy(target_->sdlRenderer(), picture, &src, &dst);
    stats_.triangles += 2;
    if (unblended) ++stats_.unblended;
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
    if (turned) view[0] = turnedView_.left, view[1] = turnedView_.top, view[2] = turnedView_.right, view[3] = turnedView_.bottom;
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
        // An unblended draw keeps the texture's own alpha, so a see-through colour's alpha stays
        // with the copy.
        const SDL_Color colour{static_cast<Uint8>(tint >> 24), static_cast<Uint8>(tint >> 16),
                               static_cast<Uint8>(tint >> 8), 255};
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
            SDL_SetTextureAlphaMod(white, 255);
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
        SDL_SetRenderTarget(r, nullptr);
        if (clip_.w >= 0) {
            const SDL_Rect c{clip_.x, clip_.y, clip_.w, clip_.h};
            SDL_RenderSetClipRect(r, &c);
        }
        SdlBuffers::Scaled made_{texture.serial(), a.x, a.y, b.x, b.y, w, h, std::move(picture), 0, tint, turned, {}, {}};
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
