// Short hands for laying out screens: rectangles, pictures, labels and buttons in one call each.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_rect.h"

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace scenes::ui {

/// The smallest glyph size of any text, in reference units: 11 px on a 360×640 screen, and as
/// much larger as the screen's UI scale is. A label that does not fit at it wraps or shortens.
inline constexpr float kMinTextSize = 33.f;

/// Where a rect sits in its parent, in reference units (1080×1920 portrait, y up).
using Place = eng::UiPlace;

/// A point anchor: the rect's pivot at `position` from anchor `a` of the parent.
Place at(eng::Vec2 a, eng::Vec2 position, eng::Vec2 size, eng::Vec2 pivot = {0.5f, 0.5f});
/// Stretched over the parent, less a margin on every side.
Place fill(float margin = 0.f);

eng::UiRect* rect(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p);
/// A picture from the sprite library ("ui_panel"); decorative: it takes no pointer.
eng::Image* image(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                  const std::string& sprite, eng::Color color = eng::Color::white());
/// A screen's painted backdrop (art of the 1080×1920 shape): it covers the whole screen at its
/// own proportions, centred, whatever the screen's shape; what does not fit spills over the edges.
eng::Image* backdrop(eng::Engine& e, eng::SceneObject* canvas, const std::string& sprite);
/// A label; decorative: it takes no pointer.
eng::Text* text(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                const std::string& s, float fontSize, eng::Color color = eng::Color::white(), bool bold = false,
                eng::HorizontalAlign align = eng::HorizontalAlign::Center);
/// A button whose picture is the given sprite (tinted when pressed).
eng::Button* button(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                    const std::string& sprite);
/// A round button with an icon on the round plate.
eng::Button* iconButton(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                        const std::string& icon, const std::string& plate = "ui_button_round");

/// A label that keeps to its rect: one line when `singleLine`, its glyphs shrinking (down to half
/// the size, never below kMinTextSize) when the text would not fit; at the floor a one-line label
/// wraps where the rect is tall enough, else shows `shortText` (when given).
eng::Text* fittedText(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                      const std::string& s, float fontSize, eng::Color color, bool bold = false,
                      eng::HorizontalAlign align = eng::HorizontalAlign::Center, bool singleLine = false,
                      const std::string& shortText = {});
/// The balance on a ui_coin_plate (480×140): one line in the room right of the coin's socket
/// (x 132 to 450), however many digits.
eng::Text* coinsLabel(eng::Engine& e, const std::string& name, eng::SceneObject* plate, eng::Color color);

/// The hex colour "#RRGGBB[AA]", white when it does not parse.
eng::Color hex(const std::string& s);

}  // namespace scenes::ui
