/*
 * Turns a string into one white glyph texture and draws it as a quad tinted with the element's
 * colour. ensureRendered does the rendering for both drawing and measuring, and returns early
 * while the key of its last run still matches. Measurements are kept in pixels beside the scale
 * they were made at, and dividing by that scale gives UI units. Without an open display the text
 * is still measured, just without a texture.
 */
#include "engine/ui/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/display.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/internal/font_library.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {
std::uint64_t g_totalRenders = 0;

// Centred, right-aligned and wrapped runs come back as wide as the wrap width; the widest line
// is where the glyphs' pixels are.
float inkWidth(SDL_Surface* s) {
    // The scan below reads pixels as 32-bit words, so other formats fall back to the full surface
    // width.
    if (!s || s->format->BytesPerPixel != 4 || s->w <= 0) return s ? static_cast<float>(s->w) : 0.f;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return static_cast<float>(s->w);
    const Uint32 amask = s->format->Amask;
    // These start crossed, so a run without ink ends with right < left and measures 0. Ink in
    // columns 10 to 19 gives 19 - 10 + 3 = 12.
    int left = s->w, right = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        // Each row looks only outside the bounds found so far, since only those columns can widen
        // them.
        for (int x = 0; x < left; ++x)
            if (row[x] & amask) {
                left = x;
                break;
            }
        for (int x = s->w - 1; x > right; --x)
            if (row[x] & amask) {
                right = x;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // A pixel's worth either side keeps the glyphs' soft edges.
    return right < left ? 0.f : static_cast<float>(std::min(s->w, right - left + 3));
}

// The widest advance, in pixels, of the pieces of `text` between any of `separators`.
float widestPiece(TTF_Font* font, const std::string& text, const char* separators) {
    float widest = 0.f;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) end = text.size();
        int w = 0, h = 0;
        // Empty pieces, as between two separators in a row, are skipped. Cutting by bytes is fine
        // for UTF-8 because the separators are ASCII and never occur inside a longer sequence.
        if (end > start && TTF_SizeUTF8(font, text.substr(start, end - start).c_str(), &w, &h) == 0)
            widest = std::max(widest, static_cast<float>(w));
        start = end + 1;
    }
    return widest;
}

int ttfAlign(HorizontalAlign a) {
    switch (a) {
        case HorizontalAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
        case HorizontalAlign::Center: return TTF_WRAPPED_ALIGN_CENTER;
        case HorizontalAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}
}  // namespace

Text::Text() { raycastTarget = false; }

Text::Text(std::string s, float size) : text(std::move(s)), fontSize(size) { raycastTarget = false; }

Text::~Text() = default;

std::uint64_t Text::totalRenderCount() { return g_totalRenders; }

float Text::drawnFontSize() const {
    const UiSystem* ui = engine().ui();
    return ui ? std::max(fontSize, ui->minTextSize) : fontSize;
}

void Text::ensureRendered(float canvasScale, float rectWidth) {
    // The minimum size is already included here, so a change of that floor changes the key too.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(drawnFontSize() * canvasScale)));
    // 0 means no wrap width: lines then break at '\n' only. A tiny rect therefore gets at least 1,
    // and rounding down keeps the wrap width inside the rect (150.75 becomes 150).
    const int wrapPx = wrap && rectWidth > 0.f ? std::max(1, static_cast<int>(std::floor(rectWidth * canvasScale))) : 0;
    Display* display = engine().display();
    const bool canTexture = display && display->isOpen();
    // Having no texture counts as up to date, so empty or failed text is not retried every frame.
    // A texture made for another display, or held while none is open, does not.
    const bool textureOk = !texture_ || (canTexture && texture_->madeFor(*display));
    if (haveKey_ && textureOk && key_.text == text && key_.pixelSize == pixelSize && key_.wrapPx == wrapPx &&
        key_.bold == bold && key_.align == horizontalAlign && key_.withTexture == canTexture)
        return;

    // The key is stored and the results are cleared before rendering, so a failure is remembered
    // as an empty run and logged once rather than every frame.
    haveKey_ = true;
    key_.text = text;
    key_.pixelSize = pixelSize;
    key_.wrapPx = wrapPx;
    key_.bold = bold;
    key_.align = horizontalAlign;
    key_.withTexture = canTexture;
    texture_.reset();
    pixelSizeRendered_ = {};
    inkWidth_ = 0.f;
    advanceWidth_ = 0.f;
    wordWidth_ = 0.f;
    lines_ = 0;
    // Measurements are divided by this, so it must never be zero.
    scaleRendered_ = canvasScale > 0.f ? canvasScale : 1.f;
    if (text.empty()) return;

    TTF_Font* font = engine().fonts().font(pixelSize, bold);
    if (!font) return;
    // Alignment is state of the font, not an argument of the render call, so it is set before each
    // render.
    TTF_SetFontWrappedAlign(font, ttfAlign(horizontalAlign));
    // Glyphs are white; the colour is applied when drawing, so recolouring needs no new texture.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                         static_cast<Uint32>(wrapPx));
    if (!surface) {
        engine().recorder().log("ui: text '" + text + "' on " + object().path() + " does not render: " + TTF_GetError());
        return;
    }
    pixelSizeRendered_ = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    inkWidth_ = inkWidth(surface);
    // The surface height gives the line count: 150 pixels at a line skip of 50 is 3 lines.
    // Rounding absorbs a height that is not an exact multiple.
    lines_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(surface->h) /
                                                      static_cast<float>(std::max(1, TTF_FontLineSkip(font))))));
    // Both widths come from the source string, not the wrapped surface, so the rect's current
    // width does not affect them.
    advanceWidth_ = widestPiece(font, text, "\n");
    wordWidth_ = widestPiece(font, text, " \n");
    if (canTexture) {
        texture_ = Texture::adopt(SDL_CreateTextureFromSurface(display->sdlRenderer(), surface), display);
        if (texture_) texture_->setSmooth(true);
        ++renderCount_;
        ++g_totalRenders;
    }
    SDL_FreeSurface(surface);
}

Vec2 Text::preferredSize() {
    UiRect* r = rect();
    Canvas* c = r ? r->canvas() : nullptr;
    const float scale = c ? c->scaleFactor() : 1.f;
    // Uses the rect's own width, as drawing does, so measuring and drawing can share one render. A
    // width of 0 means unwrapped.
    ensureRendered(scale, r ? r->width() : 0.f);
    return Vec2{inkWidth_, pixelSizeRendered_.y} / scaleRendered_;
}

float Text::naturalWidth() {
    preferredSize();
    // An advance of 119 pixels at scale 2 gives 60 units, which turns back into a wrap width of
    // 120, so rounding down cannot break the line.
    return advanceWidth_ > 0.f ? (advanceWidth_ + 1.f) / scaleRendered_ : 0.f;
}

float Text::widestWord() {
    preferredSize();
    return wordWidth_ / scaleRendered_;
}

void Text::draw(UiPainter& painter, const UiDrawItem& item) {
    ensureRendered(item.canvasScale, item.rect.w);
    if (!texture_) return;
    // This is the whole surface's width, not the ink width, because shorter lines are already
    // aligned inside the surface. A run larger than the rect gets a negative offset when centred
    // and spills over both sides equally.
    const float w = pixelSizeRendered_.x / scaleRendered_, h = pixelSizeRendered_.y / scaleRendered_;
    const RectF& r = item.rect;
    float x = r.x, y = r.y;
    switch (horizontalAlign) {
        case HorizontalAlign::Left: x = r.x; break;
        case HorizontalAlign::Center: x = r.x + (r.w - w) * 0.5f; break;
        case HorizontalAlign::Right: x = r.xMax() - w; break;
    }
    switch (verticalAlign) {
        case VerticalAlign::Top: y = r.yMax() - h; break;
        case VerticalAlign::Middle: y = r.y + (r.h - h) * 0.5f; break;
        case VerticalAlign::Bottom: y = r.y; break;
    }
    Affine2 m = item.toScreen;
    // An upright run lands on whole pixels so the glyphs stay as sharp as they were rendered.
    if (m.b == 0.f && m.c == 0.f) {
        // The upper-left corner is snapped by moving the map, leaving its scale alone: (10.4,
        // 20.7) moves by (-0.4, +0.3).
        const Vec2 p = m.apply({x, y + h});
        m.tx += std::round(p.x) - p.x;
        m.ty += std::round(p.y) - p.y;
    }
    painter.drawQuad(m, {x, y, w, h}, texture_.get(), 0.f, 0.f, 1.f, 1.f, drawnColor());
}

}  // namespace eng
