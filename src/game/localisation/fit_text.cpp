#include "game/localisation/fit_text.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace {
// Each step takes a tenth off: fine enough that a label is never much smaller than it could be.
constexpr float kStep = 0.9f;
// Rounding in the glyph run's pixel size: a text this close to its rect's edge still fits.
constexpr float kSlack = 0.5f;
}  // namespace

void FitText::onStart() {
    const eng::Text* t = object().getComponent<eng::Text>();
    if (t && maxSize <= 0.f) maxSize = t->fontSize;
    if (minSize <= 0.f) minSize = maxSize * 0.5f;
    fit();
}

void FitText::onFrame() {
    const eng::Text* t = object().getComponent<eng::Text>();
    const eng::UiRect* r = t ? t->rect() : nullptr;
    if (!r) return;
    const eng::Vec2 size = r->size();
    if (t->text == fitted_ && size.x == fittedRect_.x && size.y == fittedRect_.y) return;
    fit();
}

void FitText::fit() {
    eng::Text* t = object().getComponent<eng::Text>();
    eng::UiRect* r = t ? t->rect() : nullptr;
    if (!r || maxSize <= 0.f) return;
    const eng::Vec2 room = r->size();
    t->fontSize = maxSize;
    for (;;) {
        const eng::Vec2 run = t->preferredSize();
        if ((run.x <= room.x + kSlack && run.y <= room.y + kSlack) || t->fontSize <= minSize) break;
        t->fontSize = std::max(minSize, t->fontSize * kStep);
    }
    fitted_ = t->text;
    fittedRect_ = room;
}
