/*
 * Runs one linear tween of progress_ over delay plus seconds, and derives the eased scale and
 * alpha from it on demand. Disabling or settling stops the tween and leaves progress_ at 1.
 */
#include "engine/ui/ease_in.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {
// One tween per ease-in; the rect's own properties (LocalX, LocalY) keep theirs.
constexpr int kEaseInProperty = 100;
}  // namespace

void EaseIn::onCreated() { ensureUiRect(object())->attachEaseIn(this); }

void EaseIn::onEnabled() {
    UiSystem* ui = engine().ui();
    const float total = std::max(0.f, delay) + std::max(0.f, seconds);
    // With no tweener or no time to fill, the subtree starts out settled.
    if (!ui || total <= 0.f) {
        progress_ = 1.f;
        return;
    }
    progress_ = 0.f;
    tween_ = ui->tweens().start(*this, kEaseInProperty, 0.f, 1.f, total, Ease::Linear, [this](float p) { progress_ = p; },
                                [this] { progress_ = 1.f; });
}

void EaseIn::onDisabled() { settle(); }

void EaseIn::settle() {
    tween_.stop();
    progress_ = 1.f;
}

float EaseIn::eased() const {
    if (!running()) return 1.f;
    const float d = std::max(0.f, delay), s = std::max(0.f, seconds);
    // Takes the delay back out: with delay 0.1 and seconds 0.3, progress 0.5 gives (0.2 - 0.1) /
    // 0.3 = 0.33. During the delay the result is negative and the clamp holds it at 0.
    const float t = s > 0.f ? (progress_ * (d + s) - d) / s : 1.f;
    return applyEase(Ease::OutQuad, std::clamp(t, 0.f, 1.f));
}

float EaseIn::scale() const { return fromScale + (1.f - fromScale) * eased(); }

float EaseIn::alpha() const { return fromAlpha + (1.f - fromAlpha) * eased(); }

}  // namespace eng
