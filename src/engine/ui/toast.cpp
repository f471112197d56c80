/*
 * Shows queued messages one at a time on a panel that fades in and out. show() starts a message at
 * once or queues it, and onFrame() advances the clock, sets the opacity and moves on to the next
 * entry. State changes reach the scene through apply(), which reads showing_ and alpha_, so those
 * must be set before it is called.
 */
#include "engine/ui/toast.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace eng {

Toast* Toast::create(Engine& engine, std::string name, SceneObject* parent) {
    Engine::BuildScope scope(engine);
    Canvas* canvas = Canvas::create(engine, std::move(name), CanvasLayer::Toast, parent);
    auto* toast = canvas->object().addComponent<Toast>();

    UiRect* p = UiRect::create(engine, "Panel", &canvas->object());
    // Anchor and pivot are both at the bottom centre, so anchoredPosition.y is the height of the
    // lower edge and longer text grows the panel upwards.
    p->anchorMin = p->anchorMax = {0.5f, 0.f};
    p->pivot = {0.5f, 0.f};
    p->anchoredPosition = {0.f, toast->bottomOffset};
    p->sizeDelta = {toast->maxWidth, 120.f};
    auto* img = p->object().addComponent<Image>();
    img->raycastTarget = false;
    img->color = toast->panelColor;

    // The label keeps one width whatever the panel does, so its text is wrapped (and rendered) once.
    UiRect* l = UiRect::create(engine, "Label", p);
    l->anchorMin = l->anchorMax = {0.5f, 0.5f};
    l->sizeDelta = {toast->maxWidth - 2.f * toast->padding, 60.f};
    auto* text = l->object().addComponent<Text>(std::string(), 44.f);
    text->color = toast->textColor;

    toast->panel = img;
    toast->label = text;
    p->object().setActive(false);
    return toast;
}

void Toast::show(std::string message, float seconds) {
    // Written as a negation so that NaN gets the default too, along with zero and negative times.
    if (!(seconds > 0.f)) seconds = kShortSeconds;
    if (showing_)
        queue_.push_back({std::move(message), seconds});
    else
        begin(std::move(message), seconds);
}

void Toast::clear() {
    queue_.clear();
    showing_ = false;
    current_.clear();
    alpha_ = 0.f;
    apply();
}

void Toast::begin(std::string message, float seconds) {
    current_ = std::move(message);
    duration_ = seconds;
    elapsed_ = 0.f;
    alpha_ = 0.f;
    showing_ = true;
    if (Text* t = label.get()) t->text = current_;
    apply();
}

void Toast::apply() {
    Image* img = panel.get();
    Text* t = label.get();
    if (!img) return;
    SceneObject& po = img->object();
    if (po.activeSelf() != showing_) po.setActive(showing_);
    if (!showing_) return;
    img->color = {panelColor.r, panelColor.g, panelColor.b, panelColor.a * alpha_};
    if (!t) return;
    t->color = {textColor.r, textColor.g, textColor.b, textColor.a * alpha_};
    // The width must be set before measuring, since the text wraps to it. With maxWidth 940 and
    // padding 36 the label is 868 wide, and text 300 wide gives a panel of 372.
    if (UiRect* lr = t->rect()) lr->sizeDelta.x = maxWidth - 2.f * padding;
    const Vec2 text = t->preferredSize();
    if (UiRect* pr = img->rect()) {
        pr->anchoredPosition.y = bottomOffset;
        pr->sizeDelta = {std::min(maxWidth, text.x + 2.f * padding), text.y + 2.f * padding};
        if (UiRect* lr = t->rect()) lr->sizeDelta.y = text.y;
    }
}

void Toast::onFrame() {
    if (!showing_) return;
    elapsed_ += engine().time().frameDeltaTime;
    if (elapsed_ >= duration_) {
        // Cleared first, so that with an empty queue apply() hides the panel; begin() sets it
        // again for a waiting message.
        showing_ = false;
        current_.clear();
        alpha_ = 0.f;
        if (!queue_.empty()) {
            Entry next = std::move(queue_.front());
            queue_.pop_front();
            begin(std::move(next.message), next.seconds);
        } else {
            apply();
        }
        return;
    }
    // The floor avoids dividing by zero when fading is turned off.
    const float fade = std::max(fadeSeconds, 1e-3f);
    // With a 0.25 s fade over 2 s, opacity is 0.4 at both 0.1 s and 1.9 s. A message shorter than
    // two fades never gets fully opaque: 0.3 s peaks at 0.6.
    alpha_ = std::clamp(std::min({1.f, elapsed_ / fade, (duration_ - elapsed_) / fade}), 0.f, 1.f);
    apply();
}

}  // namespace eng
