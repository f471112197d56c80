// The window (or headless surface) and its SDL renderer: opened once, presented every frame,
// read back to PNG for screenshots.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class Display {
public:
    struct Config {
        int width = 540;
        int height = 960;
        bool headless = false;  // SDL's dummy video driver and the software renderer
        std::string title = "Quaffora";
        bool resizable = true;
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

    /// The drawable size in pixels.
    int width() const;
    int height() const;

    void clear(Color c);
    void present();
    /// Writes the current back buffer (call before present) to a PNG; false and a log line on failure.
    bool savePng(const std::string& path);

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    /// Lives exactly as long as the current renderer: textures hold it weakly so that they never
    /// touch a renderer (or its textures) that has been closed.
    std::weak_ptr<const void> rendererToken() const { return rendererToken_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool headless_ = false;
    std::shared_ptr<const void> rendererToken_;
};

}  // namespace eng
