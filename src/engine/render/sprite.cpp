#include "engine/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/display.h"

namespace eng {
namespace {

bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool uploadRgba(SDL_Texture* tex, int w, int h, bool streaming, const std::uint8_t* rgba, int pitch) {
    if (!streaming) return SDL_UpdateTexture(tex, nullptr, rgba, pitch) == 0;
    void* dst = nullptr;
    int dstPitch = 0;
    if (SDL_LockTexture(tex, nullptr, &dst, &dstPitch) != 0) return false;
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < h; ++y)
        std::memcpy(out + static_cast<size_t>(y) * dstPitch, rgba + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(w) * 4);
    SDL_UnlockTexture(tex);
    return true;
}

std::uint64_t nextSerial() {
    static std::uint64_t serials = 0;
    return ++serials;
}

// Whether a decoded picture has no pixel that lets anything behind it show.
bool surfaceOpaque(SDL_Surface* s) {
    if (!s) return false;
    if (!s->format->Amask && !(s->flags & SDL_RLEACCEL)) {
        Uint32 key = 0;
        return SDL_GetColorKey(s, &key) != 0;  // no alpha channel and no transparent colour
    }
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;  // unknown: treated as see-through
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                          static_cast<size_t>(y) * static_cast<size_t>(s->pitch));
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

}  // namespace

bool rgbaOpaque(const std::uint8_t* rgba, int width, int height, int pitch) {
    if (!rgba || width <= 0 || height <= 0) return false;
    if (pitch == 0) pitch = width * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < width; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Texture

Texture::~Texture() {
    // A closed renderer has already freed its textures; touching this one would be a use after free.
    if (texture_ && !rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

bool Texture::valid() const { return texture_ && !rendererAlive_.expired(); }

bool Texture::madeFor(const Display& display) const {
    return valid() && sameOwner(rendererAlive_, display.rendererToken());
}

SDL_Texture* Texture::sdlTexture() const { return valid() ? texture_ : nullptr; }

void Texture::setSmooth(bool smooth) {
    if (valid()) SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

std::shared_ptr<Texture> Texture::adopt(SDL_Texture* texture, const Display* d) {
    if (!texture || !d || !d->isOpen()) {
        if (texture && !d) SDL_DestroyTexture(texture);
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->serial_ = nextSerial();
    t->texture_ = texture;
    t->renderer_ = d->sdlRenderer();
    t->rendererAlive_ = d->rendererToken();
    Uint32 format = 0;
    int access = 0;
    SDL_QueryTexture(texture, &format, &access, &t->width_, &t->height_);
    t->streaming_ = access == SDL_TEXTUREACCESS_STREAMING;
    // Straight alpha throughout: the software renderer accepts no premultiplied blend modes.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return t;
}

static std::shared_ptr<Texture> createRgba(const Display* d, int width, int height, bool streaming,
                                           const std::uint8_t* rgba, int pitch, const char* what) {
    if (!d || !d->isOpen()) {
        logLine(std::string(what) + ": no display is open");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        logLine(std::string(what) + ": bad size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTexture(d->sdlRenderer(), SDL_PIXELFORMAT_RGBA32,
                                         streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width,
                                         height);
    if (!tex) {
        logLine(std::string(what) + ": " + SDL_GetError());
        return nullptr;
    }
    auto t = Texture::adopt(tex, d);
    if (!t) return nullptr;
    t->setSmooth(false);
    if (rgba) {
        t->updatePixels(rgba, pitch);
    } else {
        std::vector<std::uint8_t> clear(static_cast<size_t>(width) * height * 4, 0);
        t->updatePixels(clear.data(), width * 4);
    }
    return t;
}

std::shared_ptr<Texture> Texture::fromPixels(const Display* display, int width, int height, const std::uint8_t* rgba,
                                             int pitch) {
    if (!rgba) return nullptr;
    return createRgba(display, width, height, false, rgba, pitch, "texture");
}

std::shared_ptr<Texture> Texture::createStreaming(const Display* display, int width, int height) {
    return createRgba(display, width, height, true, nullptr, 0, "streaming texture");
}

bool Texture::updatePixels(const std::uint8_t* rgba, int pitch) {
    if (!valid() || !rgba) return false;
    if (pitch == 0) pitch = width_ * 4;
    if (pitch < width_ * 4) return false;
    // A streaming texture changes too often to look at each time: it counts as see-through.
    opaque_ = !streaming_ && rgbaOpaque(rgba, width_, height_, pitch);
    serial_ = nextSerial();  // new pixels: nothing made from the old ones may stand for them
    return uploadRgba(texture_, width_, height_, streaming_, rgba, pitch);
}

bool Texture::resizeStreaming(int width, int height) {
    if (!valid() || !streaming_ || width <= 0 || height <= 0) return false;
    if (width == width_ && height == height_) return true;
    SDL_Texture* next =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!next) {
        logLine(std::string("streaming texture: ") + SDL_GetError());
        return false;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture_, &mode);
    SDL_SetTextureScaleMode(next, mode);
    SDL_SetTextureBlendMode(next, SDL_BLENDMODE_BLEND);
    SDL_DestroyTexture(texture_);
    texture_ = next;
    width_ = width;
    height_ = height;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sprite

Sprite::Sprite(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot, float pixelsPerUnit, std::string name)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), name_(std::move(name)) {
    setPixelsPerUnit(pixelsPerUnit);
    if (texture_ && (rect_.w <= 0 || rect_.h <= 0)) rect_ = {0, 0, texture_->width(), texture_->height()};
}

Sprite makeSprite(const Display* display, int width, int height, const std::uint8_t* rgba, Vec2 pivot,
                  float pixelsPerUnit, std::string name) {
    auto tex = Texture::fromPixels(display, width, height, rgba);
    if (!tex) return {};
    return Sprite(std::move(tex), {}, pivot, pixelsPerUnit, std::move(name));
}

// ---------------------------------------------------------------------------------------------
// SpriteLibrary

void SpriteLibrary::followDisplay() {
    const Display* d = display_;
    std::weak_ptr<const void> token = d ? d->rendererToken() : std::weak_ptr<const void>{};
    if (!sameOwner(token, renderer_) || renderer_.expired()) {
        cache_.clear();
        renderer_ = token;
    }
}

Sprite SpriteLibrary::get(const std::string& name, float pixelsPerUnit) {
    followDisplay();
    auto it = cache_.find(name);
    if (it == cache_.end()) {
        if (missing_.count(name)) return {};
        const Display* d = display_;
        if (!d || !d->isOpen()) return {};  // nothing to load into yet; try again once a display is open
        const std::string path = assetPath("sprites/" + name + ".png");
        SDL_Surface* surface = IMG_Load(path.c_str());
        SDL_Texture* tex = surface ? SDL_CreateTextureFromSurface(d->sdlRenderer(), surface) : nullptr;
        const bool opaque = surfaceOpaque(surface);
        if (surface) SDL_FreeSurface(surface);
        if (!tex) {
            missing_.insert(name);
            logLine("sprite missing: " + name + " (" + path + "): " + SDL_GetError());
            return {};
        }
        auto texture = Texture::adopt(tex, d);
        if (!texture) return {};
        texture->setSmooth(true);
        texture->setOpaque(opaque);
        it = cache_.emplace(name, Sprite(std::move(texture), {}, {0.5f, 0.5f}, 100.f, name)).first;
    }
    Sprite s = it->second;
    if (pixelsPerUnit != s.pixelsPerUnit()) s.setPixelsPerUnit(pixelsPerUnit);
    return s;
}

Sprite SpriteLibrary::addFromPixels(const std::string& name, int width, int height, const std::uint8_t* rgba,
                                    Vec2 pivot, float pixelsPerUnit) {
    followDisplay();
    Sprite s = makeSprite(display_, width, height, rgba, pivot, pixelsPerUnit, name);
    if (s.valid()) {
        cache_[name] = s;
        missing_.erase(name);
    }
    return s;
}

Sprite SpriteLibrary::white() {
    static const std::string kName = "__white";
    followDisplay();
    auto it = cache_.find(kName);
    if (it != cache_.end()) return it->second;
    const std::uint8_t px[4] = {255, 255, 255, 255};
    return addFromPixels(kName, 1, 1, px, {0.5f, 0.5f}, 1.f);
}

void SpriteLibrary::clear() {
    cache_.clear();
    missing_.clear();
    renderer_.reset();
}

}  // namespace eng
