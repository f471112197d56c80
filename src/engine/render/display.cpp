/*
 * Owns the SDL window and renderer and keeps a picture area of a wanted shape centred in the
 * window. open() creates both, and update(), meant to run between frames, carries out a requested
 * full-screen switch, refits the area to the output size and sets it as SDL's viewport. A frame
 * then goes through clear(), drawing and present(). Sizes come in two units, window coordinates
 * and output pixels, which differ on high-density screens; the picture area is in pixels.
 */
#include "engine/render/display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

namespace eng {
Display::~Display() { close(); }

// Finds the largest centred box of the given shape. With aspect 1.5, a 1000x600 output gives
// 900x600 at x 50, and 600x1000 gives 600x400 at y 300. An aspect of 0 means no fixed shape and
// gives the whole output.
PixelBox Display::fitView(int w, int h, float aspect) {
    if (w <= 0 || h <= 0 || !(aspect > 0.f)) return {0, 0, std::max(w, 0), std::max(h, 0)};
    const double a = aspect;
    // Within a pixel of the shape already: a one-pixel bar would only flicker as the size rounds.
    if (std::abs(w - h * a) <= 1.0 || std::abs(h - w / a) <= 1.0) return {0, 0, w, h};
    PixelBox b;
    if (w > h * a) {
        b.h = h;
        // The clamp keeps at least one pixel when an extreme shape would round to 0.
        b.w = std::clamp(static_cast<int>(std::lround(h * a)), 1, w);
    } else {
        b.w = w;
        b.h = std::clamp(static_cast<int>(std::lround(w / a)), 1, h);
    }
    b.x = (w - b.w) / 2;
    b.y = (h - b.h) / 2;
    return b;
}

// Any shape within the range fills the output; outside it the nearest limit applies. For 1.5 to 2,
// 1920x1080 is used whole, 1200x1000 becomes 1200x800 and 2500x1000 becomes 2000x1000. A maximum
// not above the minimum fixes the shape at the minimum.
PixelBox Display::fitView(int w, int h, float minAspect, float maxAspect) {
    if (w <= 0 || h <= 0 || !(minAspect > 0.f)) return fitView(w, h, minAspect);
    const float own = static_cast<float>(w) / static_cast<float>(h);
    return fitView(w, h, maxAspect > minAspect ? std::clamp(own, minAspect, maxAspect) : minAspect);
}

// Only ever shrinks, with one scale for both sides so the shape is kept. A 1000x2000 window with
// 1920x1000 usable and share 0.5 may be 960x500 at most, so the scale is 0.25 and it opens at
// 250x500. Sizes or shares that are not positive leave the window as asked.
void Display::fitWindow(int& width, int& height, int usableWidth, int usableHeight, float share) {
    if (width <= 0 || height <= 0 || usableWidth <= 0 || usableHeight <= 0 || !(share > 0.f)) return;
    const double maxW = std::floor(usableWidth * static_cast<double>(share));
    const double maxH = std::floor(usableHeight * static_cast<double>(share));
    const double scale = std::min({1.0, maxW / width, maxH / height});
    if (scale >= 1.0) return;
    width = std::max(1, static_cast<int>(std::floor(width * scale)));
    height = std::max(1, static_cast<int>(std::floor(height * scale)));
}

// Starts with close(), so it can be called again to reopen with another configuration. On failure
// it returns false with the reason in error, and neither window nor renderer remains.
bool Display::open(const Config& config, std::string& error) {
    close();
    headless_ = config.headless;
    aspect_ = config.aspect > 0.f ? config.aspect : 0.f;
    // The upper limit counts only when a lower one is set and it lies above that; 0 means a single
    // fixed shape.
    maxAspect_ = aspect_ > 0.f && config.maxAspect > aspect_ ? config.maxAspect : 0.f;
    if (headless_) {
        // The dummy driver draws into memory only; the software renderer keeps images identical
        // from run to run.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // close() leaves the video subsystem running, so a later open() finds it started.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (headless_) flags |= SDL_WINDOW_HIDDEN;
    int w = config.width, h = config.height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (!headless_) {
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // A window taller than the screen opens with its top and bottom off it: fit it to the
        // usable area (without the panels and docks) and centre it there.
        SDL_Rect usable{};
        // Asks about the first display only. If that fails, the configured size and SDL's own
        // centring stand.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            fitWindow(w, h, usable.w, usable.h, config.maxScreenShare);
            x = usable.x + (usable.w - w) / 2;
            y = usable.y + (usable.h - h) / 2;
            if (w != config.width || h != config.height)
                logLine("display: " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                        " does not fit the screen's usable " + std::to_string(usable.w) + "x" +
                        std::to_string(usable.h) + "; the window opens at " + std::to_string(w) + "x" +
                        std::to_string(h));
        }
    }
    window_ = SDL_CreateWindow(config.title.c_str(), x, y, w, h, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!headless_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Reached by headless runs, which skip the accelerated attempt, and by windows for which it
    // failed.
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        // A window paces itself by the display with any renderer; headless runs keep their own step.
        if (renderer_ && !headless_) SDL_RenderSetVSync(renderer_, 1);
    }
    if (!renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (!headless_) {
        // SDL keeps this pointer, so the object must stay at its address until close() removes the
        // watch.
        SDL_AddEventWatch(&Display::watchEvents, this);
        watching_ = true;
    }
    // Computes the picture area first; width() and height() below would report 0 for a fixed shape
    // otherwise.
    update();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    logLine(std::string("display: ") + std::to_string(outputWidth()) + "x" + std::to_string(outputHeight()) +
            " renderer " + (info.name ? info.name : "?") +
            (aspect_ > 0.f ? ", picture " + std::to_string(width()) + "x" + std::to_string(height()) : std::string()));
    // Made last and dropped first in close(), so this object holds a token only while its renderer
    // exists.
    rendererToken_ = std::make_shared<int>(0);
    return true;
}

// Can be called repeatedly or after a failed open(), since the pointers are nulled. The watch goes
// first so that no event reaches a half-closed display, and the renderer goes before its window.
void Display::close() {
    if (watching_) SDL_DelEventWatch(&Display::watchEvents, this);
    watching_ = false;
    rendererToken_.reset();  // SDL frees the renderer's textures with it
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    // An empty area makes the next update() count as the first one, which reports a resize but
    // logs none.
    view_ = {};
    toggleRequested_ = false;
}

int Display::watchEvents(void* self, SDL_Event* e) {
    // Called inside SDL's event pump: only note the wish; update() acts on it between frames.
    if (e->type == SDL_KEYDOWN && e->key.repeat == 0 && e->key.keysym.sym == SDLK_F11)
        static_cast<Display*>(self)->toggleRequested_ = true;
    return 1;
}

// In output pixels, not window coordinates; 0 without a renderer.
int Display::outputWidth() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Display::outputHeight() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// With a fixed shape this is the size found by the last update(), so a window resize shows only
// after the next one.
int Display::width() const { return aspect_ > 0.f ? view_.w : outputWidth(); }

int Display::height() const { return aspect_ > 0.f ? view_.h : outputHeight(); }

bool Display::fullscreen() const {
    // The desktop flag contains the bit of ordinary full screen as well, so all its bits are
    // compared.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Display::setFullscreen(bool on) {
    if (!window_ || headless_ || on == fullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        logLine(std::string("display: cannot switch full screen ") + (on ? "on" : "off") + ": " + SDL_GetError());
    else
        logLine(std::string("display: full screen ") + (on ? "on" : "off"));
}

// Takes the wanted size of the whole output in pixels and converts it to window coordinates. With
// a window 800 wide showing 1600 pixels the ratio is 0.5, so 1000 pixels ask for 500. The picture
// area follows at the next update().
void Display::resizeViewTo(int w, int h) {
    if (!window_ || w <= 0 || h <= 0) return;
    // A full-screen window would not take the new size, so it leaves that state first.
    if (fullscreen()) setFullscreen(false);
    // Window coordinates may be larger than pixels on a high-density screen.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int ow = outputWidth(), oh = outputHeight();
    const double rx = ow > 0 && ww > 0 ? static_cast<double>(ww) / ow : 1.0;
    const double ry = oh > 0 && wh > 0 ? static_cast<double>(wh) / oh : 1.0;
    SDL_SetWindowSize(window_, static_cast<int>(std::lround(w * rx)), static_cast<int>(std::lround(h * ry)));
}

// Returns true when the picture's size changed, not when it only moved. With a fixed aspect of
// 1.5, widening 1000x600 to 1200x600 shifts the 900x600 picture from x 50 to 150 and returns
// false.
bool Display::update() {
    if (!renderer_) return false;
    if (toggleRequested_) {
        toggleRequested_ = false;
        // Switched before measuring, so the fit below works from the output size after the switch.
        setFullscreen(!fullscreen());
    }
    const PixelBox before = view_;
    view_ = fitView(outputWidth(), outputHeight(), aspect_, maxAspect_);
    applyViewport();
    const bool resized = view_.w != before.w || view_.h != before.h;
    if (resized && before.w > 0)
        logLine("display: picture " + std::to_string(view_.w) + "x" + std::to_string(view_.h) + " at " +
                std::to_string(view_.x) + "," + std::to_string(view_.y) + " in " + std::to_string(outputWidth()) + "x" +
                std::to_string(outputHeight()));
    return resized;
}

void Display::applyViewport() {
    // SDL resets the viewport to the whole window when the window changes size.
    if (!renderer_ || !(aspect_ > 0.f)) return;
    const SDL_Rect r{view_.x, view_.y, view_.w, view_.h};
    SDL_RenderSetViewport(renderer_, &r);
}

// The scale takes window coordinates to output pixels, such as 2 for 1600 pixels in a window 800
// wide; the offset is the picture's corner in those pixels. A window or output without a size
// leaves the default scale.
Display::PointMapping Display::pointMapping() const {
    PointMapping m;
    if (!window_) return m;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int ow = outputWidth(), oh = outputHeight();
    if (ww > 0 && wh > 0 && ow > 0 && oh > 0)
        m.scale = {static_cast<float>(ow) / static_cast<float>(ww), static_cast<float>(oh) / static_cast<float>(wh)};
    if (aspect_ > 0.f) m.offset = {static_cast<float>(view_.x), static_cast<float>(view_.y)};
    m.windowSize = {static_cast<float>(ww), static_cast<float>(wh)};
    return m;
}

void Display::clear(Color c) {
    if (!renderer_) return;
    applyViewport();
    // Clamps to 0..1 and rounds to nearest, so 0.5 becomes 128.
    auto to8 = [](float v) { return static_cast<Uint8>(v <= 0.f ? 0 : v >= 1.f ? 255 : v * 255.f + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, to8(c.r), to8(c.g), to8(c.b), to8(c.a));
    // Clearing ignores the viewport: the bars beside the view take the background colour too.
    SDL_RenderClear(renderer_);
}

void Display::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

// Call it after drawing and before present(), since SDL does not keep the back buffer's content
// past that. The file is opened for writing first, which empties an earlier picture of that name.
bool Display::savePng(const std::string& path, std::string* error) {
    std::string why;
    // Logs the reason, hands it to the caller if wanted, and returns false so that each failure
    // can be a single return.
    auto failed = [&](std::string reason) {
        logLine("screenshot failed: " + path + ": " + reason);
        if (error) *error = std::move(reason);
        return false;
    };
    if (!renderer_) return failed("no display is open");
    if (path.empty()) return failed("no file name");
    // SDL's own message for a file it cannot open does not say why; the system's does.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fclose(f);
    } else {
        return failed(std::strerror(errno));
    }
    const int w = outputWidth(), h = outputHeight();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return failed(SDL_GetError());
    // Reading follows the viewport: read the whole window, bars and all.
    SDL_Rect kept{};
    SDL_RenderGetViewport(renderer_, &kept);
    if (aspect_ > 0.f) SDL_RenderSetViewport(renderer_, nullptr);
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0;
    if (aspect_ > 0.f) SDL_RenderSetViewport(renderer_, &kept);
    // Copied at once, as a later SDL call may replace the message.
    if (!ok) why = std::string("cannot read the picture: ") + SDL_GetError();
    if (ok) {
        // A screenshot is opaque, whatever alpha the drawing left in the buffer.
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[y * s->pitch + x * 4 + 3] = 255;
        ok = IMG_SavePNG(s, path.c_str()) == 0;
        if (!ok) why = SDL_GetError();
    }
    SDL_FreeSurface(s);
    if (!ok) {
        std::remove(path.c_str());  // no empty or half-written picture left behind
        return failed(why);
    }
    return true;
}

}  // namespace eng
