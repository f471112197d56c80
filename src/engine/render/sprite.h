// Textures, sprites (a picture cut from a texture) and the library that loads sprites by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Display;
class PictureDecoder;
class PictureJob;

/// A rectangle in texture pixels; origin at the image's top-left, y down (as images are stored).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// A picture held by the renderer. Created only through its factories; shared by the sprites
/// cut from it. When the renderer that made it closes, the texture reads as not valid and is
/// skipped by drawing (its pixels are gone with the renderer). A texture from a picture file
/// knows its size from the file's header and decodes its pixels when first drawn (or earlier,
/// when asked ahead); unload() gives them back until they are needed again.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// A static texture on a display's renderer from straight-alpha RGBA bytes (row-major, 4 bytes
    /// a pixel, top row first); pitch 0 means tightly packed. Empty on failure or without an open display.
    static std::shared_ptr<Texture> fromPixels(const Display* display, int width, int height, const std::uint8_t* rgba,
                                               int pitch = 0);
    /// A texture of a PNG file whose header gives width × height; the pixels are decoded when
    /// first needed, through decoder while it lives (on this thread after it is gone).
    static std::shared_ptr<Texture> fromFile(const Display* display, std::string path, int width, int height,
                                             std::weak_ptr<PictureDecoder> decoder);
    /// A streaming texture whose pixels are replaced often (a live camera image), initially clear.
    static std::shared_ptr<Texture> createStreaming(const Display* display, int width, int height);

    /// Replaces all pixels (same layout as fromPixels); false when the size does not fit the
    /// texture or the renderer is gone. Works for static and streaming textures.
    bool updatePixels(const std::uint8_t* rgba, int pitch = 0);
    /// Gives a streaming texture a new size, keeping this object (whoever shows it goes on
    /// showing it); the pixels are undefined until the next update. False for a static texture,
    /// one whose renderer is gone, or a bad size.
    bool resizeStreaming(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool streaming() const { return streaming_; }
    /// Every pixel fully opaque (found once, when the pixels were given); false when unknown.
    /// The drawing system copies such a picture without blending where nothing else fades it.
    bool opaque() const { return opaque_; }
    /// Different for every texture made in this run and new with every change of its pixels
    /// (never reused, unlike the SDL handle).
    std::uint64_t serial() const { return serial_; }
    /// For engine code that made the texture from pixels it has looked at.
    void setOpaque(bool opaque) { opaque_ = opaque; }
    /// What each kTile × kTile square of its pixels holds (row by row, tilesX() a row), found
    /// with its opacity; empty when unknown. The drawing system copies only the squares where
    /// something shows, and those where every pixel is opaque unblended.
    static constexpr int kTile = 32;
    enum TileKind : std::uint8_t { kClear, kOpaque, kMixed };
    const std::vector<std::uint8_t>& tiles() const { return tiles_; }
    int tilesX() const { return tilesX_; }
    /// Finds the squares of 4-byte pixels whose alpha is byte alphaByte of each.
    void findTiles(const std::uint8_t* pixels, int pitch, int alphaByte);
    /// The renderer that made it is still open.
    bool valid() const;
    /// Made by this display's current renderer (and so drawable on it).
    bool madeFor(const Display& display) const;
    /// Smooth (linear) or crisp (nearest) sampling when scaled; loaded sprites are smooth,
    /// generated ones crisp.
    void setSmooth(bool smooth);

    /// Made from a picture file (its pixels can be given back and decoded again).
    bool fileBacked() const { return !path_.empty(); }
    /// Whether the pixels are on the renderer now (always so for made textures).
    bool decoded() const { return texture_ != nullptr; }
    /// A file texture starts decoding its pixels on the decoder's thread, so the frame that first
    /// draws it does not wait for the disk; nothing for decoded or made textures.
    void prefetch();
    /// A file texture takes a decode of its file that was started before it existed (when it
    /// has none of its own under way).
    void adoptDecode(std::shared_ptr<PictureJob> job);
    /// A file texture gives its pixels back (decoded again when next drawn); made textures keep theirs.
    void unload();
    /// Bytes of pixels held on the renderer (0 while a file texture is not decoded).
    size_t decodedBytes() const { return texture_ ? static_cast<size_t>(width_) * height_ * 4 : 0; }

    /// For engine drawing code only: the SDL texture (null when no longer valid); a file texture
    /// is decoded here if it has not been yet.
    SDL_Texture* sdlTexture() const;
    /// For engine code: wraps an SDL texture made on the display's renderer (takes ownership).
    static std::shared_ptr<Texture> adopt(SDL_Texture* texture, const Display* display);

private:
    Texture() = default;
    bool decodeFile() const;
    mutable SDL_Texture* texture_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // the renderer that made it, used while rendererAlive_ holds
    std::weak_ptr<const void> rendererAlive_;  // expires when the owning renderer closes
    mutable int width_ = 0, height_ = 0;
    bool streaming_ = false;
    bool smooth_ = false;
    // A file texture: where its pixels come from, the decoder and the decode under way.
    std::string path_;
    std::weak_ptr<PictureDecoder> decoder_;
    mutable std::shared_ptr<PictureJob> pending_;
    mutable bool broken_ = false;  // the file did not decode: logged once, drawn as nothing
    mutable bool opaque_ = false;  // found when the pixels arrive (a file texture: at its decode)
    mutable std::vector<std::uint8_t> tiles_;  // the same, square by square
    mutable int tilesX_ = 0;
    std::uint64_t serial_ = 0;
};

/// True when every one of the width × height straight-alpha RGBA pixels has alpha 255.
bool rgbaOpaque(const std::uint8_t* rgba, int width, int height, int pitch = 0);

/// A picture to draw: a rectangle of a shared texture, a pivot and a scale to world units.
/// A plain value: copy and assign freely; an empty Sprite draws nothing.
class Sprite {
public:
    Sprite() = default;
    /// The whole texture when rect is left empty (w or h zero).
    explicit Sprite(std::shared_ptr<Texture> texture, PixelRect rect = {}, Vec2 pivot = {0.5f, 0.5f},
                    float pixelsPerUnit = 100.f, std::string name = {});

    /// Has a texture to draw.
    bool valid() const { return texture_ != nullptr; }
    explicit operator bool() const { return valid(); }
    bool operator==(const Sprite& o) const {
        return texture_ == o.texture_ && rect_ == o.rect_ && pivot_ == o.pivot_ &&
               pixelsPerUnit_ == o.pixelsPerUnit_;
    }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    PixelRect rect() const { return rect_; }
    /// Pivot as a fraction of the sprite, (0,0) bottom-left, (1,1) top-right.
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const std::string& name() const { return name_; }

    void setRect(PixelRect r) { rect_ = r; }
    void setPivot(Vec2 p) { pivot_ = p; }
    void setPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu > 0.f ? ppu : 100.f; }
    void setName(std::string n) { name_ = std::move(n); }

    /// Size in pixels (the rectangle's).
    Vec2 pixelSize() const { return {static_cast<float>(rect_.w), static_cast<float>(rect_.h)}; }
    /// Size in world units at scale 1: pixel size / pixelsPerUnit.
    Vec2 worldSize() const { return pixelSize() / pixelsPerUnit_; }

private:
    std::shared_ptr<Texture> texture_;
    PixelRect rect_{};
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.f;
    std::string name_;
};

/// Loads sprites from the asset folder by name ("sprites/<name>.png") on first use and keeps them.
/// get() reads only the file's header; the pixels are decoded when first drawn, or ahead of that
/// through prefetch(), and given back by releasePictures() (a scene's end).
/// A missing or broken file gives an empty Sprite and one log line per name, never a crash.
/// The cache follows its display: when a new renderer is opened, sprites are reloaded.
class SpriteLibrary {
public:
    explicit SpriteLibrary(const Display* display = nullptr);
    ~SpriteLibrary();
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    /// The display the sprites are loaded for (its engine's).
    void setDisplay(const Display* display) { display_ = display; }
    const Display* display() const { return display_; }

    /// The sprite named name (file sprites/<name>.png), loaded on first use; empty when missing.
    Sprite get(const std::string& name, float pixelsPerUnit = 100.f);
    /// Whether the named sprite loads (loads it if needed).
    bool has(const std::string& name) { return get(name).valid(); }

    /// Registers a sprite made from RGBA bytes under name (replacing one of the same name), so
    /// later get(name) returns it. Empty on failure.
    Sprite addFromPixels(const std::string& name, int width, int height, const std::uint8_t* rgba,
                         Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);
    /// A 1×1 opaque white sprite (tint it with a renderer's colour), made once per renderer.
    Sprite white();

    /// Starts decoding a file sprite's pixels on the decoder's thread (see Texture::prefetch).
    void prefetch(const Sprite& sprite);
    /// Starts decoding sprites/<name>.png now, before any display is open or any scene asks for
    /// it: the first get(name) takes that decode over, so a scene's first frame waits less.
    void decodeAhead(const std::string& name);
    /// Drops the decodes asked for ahead that no get() has taken (their pixels with them).
    void dropDecodesAhead() { ahead_.clear(); }
    /// How many picture decodes have been started.
    size_t decodesStarted() const;
    /// Gives back the decoded pixels of every file sprite; each is decoded again when next drawn.
    void releasePictures();
    /// The names of the file sprites whose pixels are decoded now, sorted.
    std::vector<std::string> decodedNames() const;

    /// Forgets every cached sprite (and the missing-file notes).
    void clear();

private:
    void followDisplay();

    std::shared_ptr<PictureDecoder> decoder_;

    std::unordered_map<std::string, Sprite> cache_;
    std::unordered_set<std::string> missing_;
    std::unordered_map<std::string, std::shared_ptr<PictureJob>> ahead_;  // decodeAhead's, by name
    std::weak_ptr<const void> renderer_;  // the display renderer the cache was loaded for
    const Display* display_ = nullptr;
};

/// A sprite from RGBA bytes without registering it anywhere (generated pictures, test patterns).
Sprite makeSprite(const Display* display, int width, int height, const std::uint8_t* rgba, Vec2 pivot = {0.5f, 0.5f},
                  float pixelsPerUnit = 100.f, std::string name = {});

}  // namespace eng
