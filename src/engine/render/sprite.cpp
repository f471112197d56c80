/*
 * Turns PNG files and raw RGBA pixels into textures and sprites, decoding a file's picture only
 * when its pixels are first needed. The library's get() reads just the size from the PNG header
 * and caches a sprite over an undecoded texture; sdlTexture() later fetches the pixels, from a job
 * queued ahead if there is one. Each texture holds a weak token of its renderer, and once that
 * expires it is invalid and its SDL handle is left alone. The library compares the same token
 * before using its cache, dropping sprites that belong to a former renderer.
 */
#include "engine/render/sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/render/picture_decoder.h"

namespace eng {
namespace {

// Two weak pointers share an owner when neither orders before the other. This still works after
// the owner is gone, and two empty pointers compare equal, which is why followDisplay also asks
// whether the token expired.
bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool uploadRgba(SDL_Texture* tex, int w, int h, bool streaming, const std::uint8_t* rgba, int pitch) {
    if (!streaming) return SDL_UpdateTexture(tex, nullptr, rgba, pitch) == 0;
    void* dst = nullptr;
    int dstPitch = 0;
    if (SDL_LockTexture(tex, nullptr, &dst, &dstPitch) != 0) return false;
    auto* out = static_cast<std::uint8_t*>(dst);
    // Copied row by row because the locked memory may have a longer row than the source: each side
    // steps by its own pitch, and only w * 4 bytes of a row are picture.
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
    // Every alpha bit must be set in every pixel; the first pixel that falls short settles the
    // answer.
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                          static_cast<size_t>(y) * static_cast<size_t>(s->pitch));
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

// A PNG's size from its header (the IHDR chunk that must come first); false when the file is
// missing or is not a PNG.
bool readPngSize(const std::string& path, int& width, int& height, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    // Just enough bytes for the size: 8 of signature, 4 of chunk length, 4 of the chunk's name,
    // then width at 16 and height at 20. A shorter file fails the count check below.
    unsigned char h[24] = {};
    const size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < sizeof h || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) {
        error = "not a PNG file";
        return false;
    }
    // PNG stores numbers with the highest byte first, so the bytes 0, 0, 1, 44 make 256 + 44 = 300
    // on any machine.
    auto be32 = [&](int at) {
        return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) | (std::uint32_t{h[at + 2]} << 8) |
               std::uint32_t{h[at + 3]};
    };
    const std::uint32_t w = be32(16), ht = be32(20);
    constexpr std::uint32_t kMaxSide = 16384;  // beyond what any renderer takes as one texture
    // Checked while still unsigned, so a huge value cannot turn into a negative int in the casts
    // below.
    if (w == 0 || ht == 0 || w > kMaxSide || ht > kMaxSide) {
        error = "bad size in the PNG header";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(ht);
    return true;
}

}  // namespace

bool rgbaOpaque(const std::uint8_t* rgba, int width, int height, int pitch) {
    if (!rgba || width <= 0 || height <= 0) return false;
    // A pitch of 0 means rows packed without gaps.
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

// A file-backed texture counts as valid before anything is decoded and again after unload(); it
// stops being so when a decode fails or its renderer goes away.
bool Texture::valid() const { return (texture_ || (!path_.empty() && !broken_)) && !rendererAlive_.expired(); }

bool Texture::madeFor(const Display& display) const {
    return valid() && sameOwner(rendererAlive_, display.rendererToken());
}

// The first call on a file-backed texture may decode the picture on the spot, so it can be slow
// and, though const, it changes the size, opacity and squares. After a failure valid() is false,
// and later calls return null without trying again.
SDL_Texture* Texture::sdlTexture() const {
    if (!valid()) return nullptr;
    if (!texture_ && !decodeFile()) return nullptr;
    return texture_;
}

void Texture::setSmooth(bool smooth) {
    // Kept as well as applied, because a file's texture may not exist yet; decodeFile applies the
    // kept value to the one it creates.
    smooth_ = smooth;
    if (texture_ && valid()) SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// Opens no file: the caller supplies the size, which serves until the decoded picture replaces it.
std::shared_ptr<Texture> Texture::fromFile(const Display* d, std::string path, int width, int height,
                                           std::weak_ptr<PictureDecoder> decoder) {
    if (!d || !d->isOpen() || path.empty() || width <= 0 || height <= 0) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->renderer_ = d->sdlRenderer();
    t->rendererAlive_ = d->rendererToken();
    t->width_ = width;
    t->height_ = height;
    t->smooth_ = true;
    t->serial_ = nextSerial();  // the same pixels whenever they are decoded again
    t->path_ = std::move(path);
    t->decoder_ = std::move(decoder);
    return t;
}

void Texture::prefetch() {
    // Nothing to queue when the picture is already here or on its way, or when there is no file
    // behind it.
    if (texture_ || pending_ || path_.empty() || !valid()) return;
    if (std::shared_ptr<PictureDecoder> d = decoder_.lock()) pending_ = d->submit(path_, false);
}

void Texture::adoptDecode(std::shared_ptr<PictureJob> job) {
    // A texture that already has its picture or a job of its own ignores the one offered.
    if (!texture_ && !pending_ && !path_.empty()) pending_ = std::move(job);
}

void Texture::unload() {
    // Only pictures with a file can be dropped, since only they can be decoded again. With
    // texture_ null, the next sdlTexture() call does that.
    if (path_.empty()) return;
    pending_.reset();
    if (texture_ && !rendererAlive_.expired()) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
}

// Takes the surface from the pending job, or from one submitted now, or decodes it directly. Any
// failure ends in broken_, so a bad file is logged once and not retried.
bool Texture::decodeFile() const {
    std::string error;
    SDL_Surface* surface = nullptr;
    if (!pending_)
        if (std::shared_ptr<PictureDecoder> d = decoder_.lock()) pending_ = d->submit(path_, true);
    if (pending_) {
        surface = pending_->take(error);
        // The job is spent whatever it gave; a decode after unload() has to submit a new one.
        pending_.reset();
    }
    // No decoder, or it stopped before this picture's turn: nothing else decodes now.
    if (!surface && error.empty()) surface = PictureDecoder::decodeHere(path_, error);
    if (surface) {
        texture_ = SDL_CreateTextureFromSurface(renderer_, surface);
        if (!texture_) error = SDL_GetError();
        opaque_ = texture_ && surfaceOpaque(surface);
        tiles_.clear();
        // findTiles reads alpha as one byte of a four-byte pixel. Shift / 8 is that byte's
        // position only on a little-endian machine: a shift of 24 gives byte 3. Other surfaces get
        // no squares.
        if (texture_ && surface->format->BytesPerPixel == 4 && surface->format->Amask && !SDL_MUSTLOCK(surface) &&
            SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            // Set before the call because findTiles walks width_ by height_, which must match this
            // surface and not the size given earlier.
            width_ = surface->w;
            height_ = surface->h;
            const_cast<Texture*>(this)->findTiles(static_cast<const std::uint8_t*>(surface->pixels), surface->pitch,
                                                  surface->format->Ashift / 8);
        }
        SDL_FreeSurface(surface);
    }
    if (!texture_) {
        broken_ = true;
        logLine("sprite broken: " + path_ + ": " + error);
        return false;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    width_ = w;
    height_ = h;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return true;
}

// The returned object owns the texture and destroys it at the end if the renderer still lives.
// With a null display the texture is destroyed here.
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
        // SDL leaves a new texture's contents undefined, so it starts out as transparent black
        // when no pixels are given.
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
    // sdlTexture() is called for its effect too: it decodes a file-backed picture first, so that
    // texture_ exists and width_ and height_ are final before the pitch is judged against them.
    if (!valid() || !rgba || !sdlTexture()) return false;
    if (pitch == 0) pitch = width_ * 4;
    // A picture 10 wide needs 40 bytes a row: a pitch of 0 becomes 40, 48 skips 8 bytes of
    // padding, and 39 is refused.
    if (pitch < width_ * 4) return false;
    // A streaming texture changes too often to look at each time: it counts as see-through.
    opaque_ = !streaming_ && rgbaOpaque(rgba, width_, height_, pitch);
    tiles_.clear();
    if (!streaming_) findTiles(rgba, pitch, 3);
    serial_ = nextSerial();  // new pixels: nothing made from the old ones may stand for them
    return uploadRgba(texture_, width_, height_, streaming_, rgba, pitch);
}

// Sorts the picture into squares of kTile pixels, each wholly clear, wholly opaque or mixed. The
// pixels must cover width_ by height_ at four bytes each, with alpha at alphaByte.
void Texture::findTiles(const std::uint8_t* pixels, int pitch, int alphaByte) {
    tiles_.clear();
    tilesX_ = 0;
    if (!pixels || width_ <= 0 || height_ <= 0) return;
    // Rounded up so that a partial square at the right or bottom edge counts: if kTile were 32, a
    // width of 70 would give (70 + 31) / 32 = 3 columns, the last 6 pixels wide.
    const int tx = (width_ + kTile - 1) / kTile, ty = (height_ + kTile - 1) / kTile;
    tilesX_ = tx;
    tiles_.assign(static_cast<size_t>(tx) * static_cast<size_t>(ty), kClear);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch) + alphaByte;
        std::uint8_t* kinds = tiles_.data() + static_cast<size_t>(y / kTile) * static_cast<size_t>(tx);
        for (int t = 0; t < tx; ++t) {
            const int x0 = t * kTile, x1 = std::min(width_, x0 + kTile);
            bool clear = true, opaque = true;
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t a = row[static_cast<size_t>(x) * 4];
                clear = clear && a == 0;
                opaque = opaque && a == 255;
            }
            const std::uint8_t kind = clear ? kClear : opaque ? kOpaque : kMixed;
            std::uint8_t& k = kinds[t];
            // The first row sets the square's kind and any later row that differs makes it mixed.
            // It then stays mixed, since a clear or opaque row differs from that as well.
            if (y % kTile == 0) k = kind;  // a square's first row
            else if (k != kind) k = kMixed;
        }
    }
}

bool Texture::resizeStreaming(int width, int height) {
    if (!valid() || !streaming_ || width <= 0 || height <= 0) return false;
    // The same size keeps the texture and its pixels. Any other size gives a new texture with
    // nothing copied over, so the caller has to fill it with updatePixels.
    if (width == width_ && height == height_) return true;
    // Made before the old one is destroyed, so a failure leaves the texture as it was.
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
    // A rectangle without area stands for the whole texture; makeSprite and SpriteLibrary::get
    // rely on this by passing an empty one.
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

SpriteLibrary::SpriteLibrary(const Display* display)
    : decoder_(std::make_shared<PictureDecoder>()), display_(display) {}

SpriteLibrary::~SpriteLibrary() = default;

// Has to run before the cache is read, or sprites of a closed renderer could be handed out. The
// missing names and the jobs queued ahead stay, as neither depends on a renderer.
void SpriteLibrary::followDisplay() {
    const Display* d = display_;
    std::weak_ptr<const void> token = d ? d->rendererToken() : std::weak_ptr<const void>{};
    if (!sameOwner(token, renderer_) || renderer_.expired()) {
        cache_.clear();
        renderer_ = token;
    }
}

// Returns an empty sprite when the file is missing or no display is open. Only the missing file is
// remembered, so it is not opened and logged at each call; clear() or addFromPixels makes the name
// usable again.
Sprite SpriteLibrary::get(const std::string& name, float pixelsPerUnit) {
    followDisplay();
    auto it = cache_.find(name);
    if (it == cache_.end()) {
        if (missing_.count(name)) return {};
        const Display* d = display_;
        if (!d || !d->isOpen()) return {};  // nothing to load into yet; try again once a display is open
        const std::string path = assetPath("sprites/" + name + ".png");
        int w = 0, h = 0;
        std::string error;
        if (!readPngSize(path, w, h, error)) {
            missing_.insert(name);
            logLine("sprite missing: " + name + " (" + path + "): " + error);
            return {};
        }
        auto texture = Texture::fromFile(d, path, w, h, decoder_);
        if (!texture) return {};
        // A decode started by decodeAhead, perhaps before any display was open, is handed to the
        // texture so that the file is not decoded twice.
        if (const auto ahead = ahead_.find(name); ahead != ahead_.end()) {
            texture->adoptDecode(std::move(ahead->second));
            ahead_.erase(ahead);
        }
        it = cache_.emplace(name, Sprite(std::move(texture), {}, {0.5f, 0.5f}, 100.f, name)).first;
    }
    // The requested scale goes on a copy: the cached sprite keeps its own, and callers asking for
    // 100 and 50 share one texture.
    Sprite s = it->second;
    if (pixelsPerUnit != s.pixelsPerUnit()) s.setPixelsPerUnit(pixelsPerUnit);
    return s;
}

Sprite SpriteLibrary::addFromPixels(const std::string& name, int width, int height, const std::uint8_t* rgba,
                                    Vec2 pivot, float pixelsPerUnit) {
    followDisplay();
    Sprite s = makeSprite(display_, width, height, rgba, pivot, pixelsPerUnit, name);
    if (s.valid()) {
        // Replaces whatever was cached under this name, so later get() calls return these pixels
        // without looking for a file.
        cache_[name] = s;
        missing_.erase(name);
    }
    return s;
}

// One white pixel at one pixel per unit. It lives in the ordinary cache, so it is made anew after
// the cache was emptied for another renderer.
Sprite SpriteLibrary::white() {
    static const std::string kName = "__white";
    followDisplay();
    auto it = cache_.find(kName);
    if (it != cache_.end()) return it->second;
    const std::uint8_t px[4] = {255, 255, 255, 255};
    return addFromPixels(kName, 1, 1, px, {0.5f, 0.5f}, 1.f);
}

void SpriteLibrary::prefetch(const Sprite& sprite) {
    if (sprite.texture()) sprite.texture()->prefetch();
}

// Needs no display, since only the file is decoded; the job waits in ahead_ until get() builds the
// texture for that name.
void SpriteLibrary::decodeAhead(const std::string& name) {
    if (name.empty() || cache_.count(name) || ahead_.count(name) || missing_.count(name)) return;
    ahead_.emplace(name, decoder_->submit(assetPath("sprites/" + name + ".png"), false));
}

size_t SpriteLibrary::decodesStarted() const { return decoder_->submitted(); }

void SpriteLibrary::releasePictures() {
    // The cached sprites stay usable: file pictures are decoded again when next drawn, and
    // unload() leaves those made from pixels as they are.
    for (auto& [name, sprite] : cache_) sprite.texture()->unload();
}

std::vector<std::string> SpriteLibrary::decodedNames() const {
    std::vector<std::string> out;
    for (const auto& [name, sprite] : cache_)
        if (sprite.texture()->decoded() && sprite.texture()->fileBacked()) out.push_back(name);
    // Sorted so that the result does not depend on the cache's own order.
    std::sort(out.begin(), out.end());
    return out;
}

// Also forgets the missing names, so files that have appeared since are looked for again.
void SpriteLibrary::clear() {
    ahead_.clear();
    cache_.clear();
    missing_.clear();
    renderer_.reset();
}

}  // namespace eng
