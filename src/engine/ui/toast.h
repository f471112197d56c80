// A toast: a short message shown over everything near the bottom of the screen for a few
// seconds, fading in and out; messages shown meanwhile wait their turn.
#pragma once

#include <deque>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class Engine;
class Image;
class SceneObject;
class Text;

/// Lives on the root of its own canvas (CanvasLayer::Toast). It never takes a pointer. Time runs
/// on the game clock.
class Toast : public Component {
public:
    static constexpr float kShortSeconds = 2.f;
    static constexpr float kLongSeconds = 3.5f;

    /// Builds a toast canvas (panel and label) under parent (nullptr: a scene root).
    static Toast* create(Engine& engine, std::string name = "ToastCanvas", SceneObject* parent = nullptr);

    /// Shows a message for `seconds` (fades included), after those already waiting.
    void show(std::string message, float seconds = kShortSeconds);
    /// Drops the message on screen and every waiting one.
    void clear();

    bool showing() const { return showing_; }
    /// The message on screen (empty when none).
    const std::string& message() const { return current_; }
    /// The current opacity, 0..1.
    float alpha() const { return alpha_; }
    size_t waiting() const { return queue_.size(); }

    float fadeSeconds = 0.25f;
    Color panelColor{0.08f, 0.08f, 0.1f, 0.86f};
    Color textColor = Color::white();
    /// Widest the panel gets, in UI units (longer messages wrap).
    float maxWidth = 940.f;
    float padding = 36.f;
    /// Height of the panel's lower edge above the screen's bottom, in UI units.
    float bottomOffset = 260.f;

    Ref<Image> panel;
    Ref<Text> label;

protected:
    void onFrame() override;

private:
    void begin(std::string message, float seconds);
    void apply();

    struct Entry {
        std::string message;
        float seconds;
    };
    std::deque<Entry> queue_;
    std::string current_;
    float duration_ = 0.f;
    float elapsed_ = 0.f;
    float alpha_ = 0.f;
    bool showing_ = false;
};

}  // namespace eng
