// A UI text: a UTF-8 string drawn in DejaVu Sans, wrapped into its rect and aligned in it. The
// rendered run is kept as a texture and rebuilt only when what it shows changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/graphic.h"

namespace eng {

class Texture;

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

/// Draws `text` in `color`. The glyphs are rendered once, at the canvas's pixel scale, and kept:
/// a new texture is made only when the text, size, boldness, alignment, wrap width or canvas scale
/// changes (a colour change costs nothing). Lines wrap at the rect's width when `wrap` is on and
/// at '\n' always; text taller than the rect overflows it, aligned as asked. A text is not a
/// pointer target unless raycastTarget is set. No text is drawn smaller than its engine's
/// UiSystem::minTextSize: a smaller fontSize is drawn at that floor.
class Text : public Graphic {
public:
    std::string text;
    /// Glyph size (em height) in UI units.
    float fontSize = 40.f;
    bool bold = false;
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;

    Text();
    explicit Text(std::string s, float size = 40.f);
    ~Text() override;

    /// The rendered text's size in UI units at the current canvas scale (renders it if needed):
    /// the widest line's width and the height of all lines.
    Vec2 preferredSize();
    /// The widest line's width without wrapping (lines split at '\n' only), in UI units, with a
    /// pixel to spare so a rect that wide never wraps it; what a horizontal content fitter uses.
    float naturalWidth();
    /// The widest word's advance (words split at blanks and '\n'), in UI units at the current
    /// canvas scale: what wrapping cannot make narrower (a wider word is broken inside).
    float widestWord();
    /// The glyph size it is drawn at, in UI units: fontSize, or the engine's floor when that is larger.
    float drawnFontSize() const;
    /// As last rendered: the glyphs' em size in pixels and the number of lines (0 when nothing is rendered).
    int renderedPixelSize() const { return pixelSizeRendered_.x > 0.f ? key_.pixelSize : 0; }
    int renderedLines() const { return lines_; }
    /// As last rendered: the run's size in pixels, its widest line's ink and all lines' height.
    Vec2 renderedRunPixels() const { return {inkWidth_, pixelSizeRendered_.y}; }
    /// Textures this text has rendered so far.
    std::uint64_t renderCount() const { return renderCount_; }
    /// Textures all texts have rendered so far.
    static std::uint64_t totalRenderCount();
    /// The texture holding the current glyph run (nullptr when nothing is rendered).
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    void draw(UiPainter& painter, const UiDrawItem& item) override;

private:
    // Brings the cached run up to date for a pixel scale and rect width (UI units).
    void ensureRendered(float canvasScale, float rectWidth);

    struct Key {
        std::string text;
        int pixelSize = 0;
        int wrapPx = 0;
        bool bold = false;
        HorizontalAlign align = HorizontalAlign::Center;
        bool withTexture = false;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    bool haveKey_ = false;
    std::shared_ptr<Texture> texture_;
    Vec2 pixelSizeRendered_{};  // the run's size in pixels
    float inkWidth_ = 0.f;      // the widest line, in pixels
    float advanceWidth_ = 0.f;  // the widest unwrapped line's advance, in pixels
    float wordWidth_ = 0.f;     // the widest word's advance, in pixels
    float scaleRendered_ = 1.f;
    int lines_ = 0;
    std::uint64_t renderCount_ = 0;
};

}  // namespace eng
