// Draws the world through every camera each frame, then the overlays (UI) that registered with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

struct SDL_Color;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace eng {

class Camera;
class Display;
class Renderer;
class RenderSystem;

/// One corner of a screen-space triangle: pixels with the origin at the bottom-left, y up;
/// colour multiplies the texture; uv in 0..1 of the whole texture (top-left origin; unused for
/// solid shapes).
struct Vertex {
    Vec2 position;
    Color color = Color::white();
    Vec2 uv;
};

/// A screen rectangle in pixels, origin bottom-left, y up.
struct ScreenRect {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
};

/// Something drawn in screen space between or after the cameras (the UI canvases).
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    /// Where it is drawn among the cameras: after every camera whose depth is at most this.
    virtual float overlayOrder() const = 0;
    /// Draws through the system's screen-space calls.
    virtual void drawOverlay(RenderSystem& system) = 0;
};

/// What the last frame drew (for tests and traces).
struct RenderStats {
    int cameras = 0;
    int renderers = 0;  // renderer draws, summed over cameras
    int overlays = 0;
    int triangles = 0;
    int unblended = 0;  // quads copied without blending, their picture being opaque
    long scaledPixels = 0;  // pixels held in scaled copies of pictures when the frame ends
    int picturesMade = 0;   // of those, made in this frame (scaled, turned or tinted as they show)
};

/// The drawing system: add it to the engine after Input. Each frame (onDraw) it clears the screen
/// to clearColor, then runs the cameras in ascending depth (ties: older first) interleaved with the
/// overlays by overlayOrder (an overlay draws after the cameras of equal depth, ties among
/// overlays: first added first). Systems added after this one may also draw in their own onDraw,
/// on top of everything. Presenting and screenshots stay with the app (Display::savePng before
/// Display::present).
class RenderSystem : public EngineSystem {
public:
    /// Draws to display, or to its engine's display when null (a display given here becomes the
    /// engine's when it has none).
    explicit RenderSystem(Display* display = nullptr);
    void onAdded(Engine& engine) override;
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void onDraw(Engine& engine) override;
    /// The same work as a frame's drawing, on demand (tests, screenshots after a change).
    void drawFrame(Engine& engine);

    /// The colour under every camera (seen where no camera clears).
    Color clearColor{0.f, 0.f, 0.f, 1.f};

    /// Draws every quad as it comes, blended and uncut, and the drink's body as triangles: the
    /// straightforward way to the same picture, against which the economical one is compared.
    bool plainDrawing = false;

    /// In a window: a frame whose drawing is the same as the last one drawn (the same calls with
    /// the same pictures, places, colours and clips, found by going through them without drawing)
    /// is not drawn again, and lastFrameSkipped() tells the app that the screen needs no present.
    /// At least every kRedrawEvery frames one is drawn all the same (a window uncovered again).
    bool skipUnchanged = false;
    static constexpr int kRedrawEvery = 30;
    bool lastFrameSkipped() const { return skipped_; }
    /// Going through the frame to see whether it changed: nothing is drawn.
    bool recording() const { return recording_; }

    void addOverlay(RenderOverlay* overlay);
    void removeOverlay(RenderOverlay* overlay);

    // --- screen-space drawing, for renderers and overlays (valid inside a frame's drawing).
    // Prefer these to SDL_RenderGeometry: they steer around the software renderer's rectangle
    // shortcut, which mirrors quarter-turned quads, drops bottom-left/top-right diagonals, forces
    // normal blending on solid rectangles and leaves colour modulation on textures.
    /// Triangles (three indices each, or the vertices three by three when indices is null).
    /// An invalid texture (or one of another renderer) draws nothing; null draws untextured.
    void drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       const Texture* texture, BlendMode blend);
    /// A quad with corners bottom-left, bottom-right, top-right, top-left (screen pixels, y up)
    /// showing the sprite's rectangle; an empty sprite draws nothing.
    void drawSprite(const Vec2 corners[4], const Sprite& sprite, Color color, BlendMode blend,
                    bool flipX = false, bool flipY = false);
    /// A quad showing a rectangle of a texture given in uv (0..1, top-left origin: u0,v0 at the
    /// top-left corner of the quad), e.g. a raw image's uv rectangle.
    void drawTexture(const Vec2 corners[4], const Texture& texture, float u0, float v0, float u1, float v1,
                     Color color, BlendMode blend);
    /// A solid axis-aligned rectangle.
    void fillRect(const ScreenRect& rect, Color color, BlendMode blend = BlendMode::Normal);
    /// Limits drawing to a screen rectangle (scroll views) until clearClip.
    void setClip(const ScreenRect& rect);
    void clearClip();

    /// Reused buffers for renderers that build their triangles each frame.
    std::vector<Vertex>& scratchVertices() { return scratchVertices_; }
    std::vector<int>& scratchIndices() { return scratchIndices_; }

    /// The display drawn to (null when none is open).
    Display* display() const;
    const RenderStats& lastFrameStats() const { return stats_; }

private:
    struct Item {
        Renderer* renderer;
        int sortingOrder;
        float z;
        std::uint64_t sequence;
        int layer;
    };
    struct Pass {
        Camera* camera;          // or
        RenderOverlay* overlay;  // one of the two
        float order;
        std::uint64_t sequence;
    };

    struct ScreenLimits {
        float left, top, right, bottom;  // SDL's pixels
    };
    void collectPasses(Engine& engine);
    void drawPasses();
    void remember(const void* data, size_t bytes);
    void drawCamera(const Camera& camera);
    void drawTurnedInTiles(SDL_Renderer* r, SDL_Texture* tex, const SDL_Vertex q[4], const ScreenLimits& at, float dx,
                           float dy);
    void drawQuad(const Vertex v[4], const Texture* texture, BlendMode blend);
    template <typename Draw>
    void forTurnedTriangles(const SDL_Vertex q[4], const ScreenLimits& at, float dx, float dy, int tw, int th, Draw&& draw);
    bool turnByHand(SDL_Texture* tex, const Texture& texture, const SDL_Vertex q[4], const ScreenLimits& at, BlendMode blend);
    bool readBack(SDL_Texture* tex, const Texture& texture, const std::uint32_t*& pixels, int& w, int& h);
    bool cutToView(SDL_Vertex q[4]) const;
    void keepOneTexel(SDL_Texture* tex, SDL_Vertex q[4]) const;
    void viewLimits(float& left, float& top, float& right, float& bottom) const;
    void fillUpright(const SDL_Vertex q[4]);
    SDL_Texture* cachedPicture(SDL_Texture* tex, const Texture& texture, const SDL_Vertex q[4], bool turned, int w, int h,
                               float ox, float oy, bool& tinted);
    void dropUnusedScaled();
    void copyScaled(SDL_Texture* picture, int dx, int dy, SDL_Color c, BlendMode blend, bool opaque,
                    const SDL_Rect* part = nullptr);
    bool copyUnscaledInTiles(SDL_Texture* tex, const Texture& texture, const SDL_Vertex q[4], BlendMode blend);
    void copyInTiles(SDL_Texture* picture, const Texture& known, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color c,
                     BlendMode blend);
    void toSdl(const Vertex* vertices, int count, bool solid);
    void prepareTexture(SDL_Texture* tex, int sdlBlendMode);
    SDL_Texture* whiteTexture();

    Display* display_ = nullptr;
    Engine* engine_ = nullptr;
    Display* target_ = nullptr;  // during a frame
    bool software_ = false;
    struct ClipRect {
        int x, y, w, h;  // SDL's pixels; w < 0: none
    } clip_{0, 0, -1, -1};
    std::shared_ptr<Texture> white_;  // what solid shapes sample
    std::vector<RenderOverlay*> overlays_;
    std::vector<Item> items_;
    std::vector<Item> visible_;
    std::vector<float> hiddenBelow_;  // per item of a camera: the line later opaque layers hide below
    float hiddenLine_ = 0.f;           // the current one, in SDL's pixels (y down); the height when none
    ScreenLimits turnedView_{};        // what a turned quad being made into a picture is cut to
    bool turnedWhole_ = false;         // ... which it lies wholly inside
    const Texture* givenPicture_ = nullptr;  // the picture handed to the next copyScaled, its squares known
    std::vector<Pass> passes_;
    std::vector<Vertex> scratchVertices_;
    std::vector<int> scratchIndices_;
    struct SdlBuffers;  // SDL's vertex storage, kept out of this header
    std::unique_ptr<SdlBuffers> sdl_;
    RenderStats stats_;
    // skipUnchanged: going through the frame without drawing, and what it came to.
    bool recording_ = false;
    bool skipped_ = false;
    bool haveDrawn_ = false;
    int framesSinceDrawn_ = 0;
    std::uint64_t frameHash_ = 0, drawnHash_ = 0;
    RenderStats drawnStats_;
};

}  // namespace eng
