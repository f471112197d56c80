// The window (or headless surface) and its SDL renderer: opened once, presented every frame,
// read back to PNG for screenshots. A display can hold the game's picture at a fixed shape: the
// picture then fills the largest centred rectangle of that shape (the view) at one uniform
// scale, and the bars beside it show the background colour.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace eng {

/// A rectangle of drawable pixels, origin top-left.
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelBox&) const = default;
};

class Display {
public:
    struct Config {
        int width = 540;
        int height = 960;
        bool headless = false;  // SDL's dummy video driver and the software renderer
        std::string title = "Quaffora";
        bool resizable = true;
        bool fullscreen = false;  // desktop fullscreen (a window only)
        /// The picture's width over height; 0 lets the picture take any shape the window has.
        float aspect = 0.f;
        /// When above aspect, the widest the picture gets: it takes the window's own shape
        /// between aspect and maxAspect (a phone of any shape fills its screen) and the nearer
        /// of the two beyond them. 0: exactly aspect.
        float maxAspect = 0.f;
        /// A window (not headless) opens at most this share of the screen's usable height and
        /// width, keeping the asked shape.
        float maxScreenShare = 0.85f;
    };

    Display() = default;
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    /// Opens the window and renderer (accelerated where available, software otherwise);
    /// false with a one-line reason on failure. Initialises SDL's video subsystem if needed.
    bool open(const Config& config, std::string& error);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }
    bool headless() const { return headless_; }

    /// The picture's size in pixels (the view; the whole drawable size when the shape is free).
    int width() const;
    int height() const;
    /// Where the picture lies in the drawable area, as of the last update().
    PixelBox view() const { return view_; }
    /// The whole drawable size in pixels.
    int outputWidth() const;
    int outputHeight() const;

    /// Once per frame before drawing: applies a pending fullscreen switch (F11) and fits the view
    /// to the drawable size. True when the view's size changed.
    bool update();
    void setFullscreen(bool on);
    bool fullscreen() const;
    /// Asks for a fullscreen switch at the next update() (F11 does this).
    void requestFullscreenToggle() { toggleRequested_ = true; }
    /// Resizes the window so that the view is exactly w×h pixels (a replay of a recorded session).
    void resizeViewTo(int w, int h);

    /// A point in window coordinates (as SDL's mouse events give them) in view pixels, origin
    /// top-left: view = point × scale − offset.
    struct PointMapping {
        Vec2 scale{1.f, 1.f};
        Vec2 offset{};
        Vec2 windowSize{};  // in window coordinates (SDL's touch events are fractions of it)
    };
    PointMapping pointMapping() const;

    /// The largest rectangle of the given shape centred in an output (the whole output when
    /// aspect is 0 or the output is within a pixel of that shape).
    static PixelBox fitView(int outputWidth, int outputHeight, float aspect);
    /// The same for a picture whose shape may be anything from minAspect to maxAspect: the
    /// whole output when its shape lies between them, else centred at the nearer bound.
    static PixelBox fitView(int outputWidth, int outputHeight, float minAspect, float maxAspect);
    /// The window size for an asked size on a screen's usable area: the asked shape, at most
    /// `share` of the usable height and width.
    static void fitWindow(int& width, int& height, int usableWidth, int usableHeight, float share);

    void clear(Color c);
    void present();
    /// Writes the whole current back buffer, bars included (call before present), to a PNG;
    /// false with the reason in `error` (and a log line) on failure.
    bool savePng(const std::string& path, std::string* error = nullptr);

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    /// Lives exactly as long as the current renderer: textures hold it weakly so that they never
    /// touch a renderer (or its textures) that has been closed.
    std::weak_ptr<const void> rendererToken() const { return rendererToken_; }

private:
    static int watchEvents(void* self, SDL_Event* event);
    void applyViewport();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool headless_ = false;
    float aspect_ = 0.f, maxAspect_ = 0.f;
    PixelBox view_;
    bool toggleRequested_ = false;
    bool watching_ = false;
    std::shared_ptr<const void> rendererToken_;
};

}  // namespace eng
