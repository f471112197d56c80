#include "engine/render/display.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.h"

namespace eng {
Display::~Display() { close(); }

bool Display::open(const Config& config, std::string& error) {
    close();
    headless_ = config.headless;
    if (headless_) {
        // The dummy driver draws into memory only; the software renderer keeps images identical
        // from run to run.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (headless_) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!headless_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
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
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    logLine(std::string("display: ") + std::to_string(width()) + "x" + std::to_string(height()) + " renderer " +
            (info.name ? info.name : "?"));
    rendererToken_ = std::make_shared<int>(0);
    return true;
}

void Display::close() {
    rendererToken_.reset();  // SDL frees the renderer's textures with it
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
}

int Display::width() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Display::height() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void Display::clear(Color c) {
    if (!renderer_) return;
    auto to8 = [](float v) { return static_cast<Uint8>(v <= 0.f ? 0 : v >= 1.f ? 255 : v * 255.f + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, to8(c.r), to8(c.g), to8(c.b), to8(c.a));
    SDL_RenderClear(renderer_);
}

void Display::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

bool Display::savePng(const std::string& path) {
    if (!renderer_) return false;
    const int w = width(), h = height();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // A screenshot is opaque, whatever alpha the drawing left in the buffer.
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[y * s->pitch + x * 4 + 3] = 255;
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    }
    if (!ok) logLine("screenshot failed: " + path + ": " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
