#include "game/localisation/fit_text.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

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
    singleLine_ = t && !t->wrap;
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

bool FitText::shrinkToFit(eng::Vec2 room) {
    eng::Text* t = object().getComponent<eng::Text>();
    const eng::UiSystem* ui = engine().ui();
    const float floor = std::max(minSize, ui ? ui->minTextSize : 0.f);
    t->fontSize = std::max(maxSize, floor);
    for (;;) {
        const eng::Vec2 run = t->preferredSize();
        // Wrapped lines fit only when no word had to be broken to make them.
        if (run.x <= room.x + kSlack && run.y <= room.y + kSlack && (!t->wrap || t->widestWord() <= room.x + kSlack))
            return true;
        if (t->fontSize <= floor) return false;
        t->fontSize = std::max(floor, t->fontSize * kStep);
    }
}

void FitText::fit() {
    eng::Text* t = object().getComponent<eng::Text>();
    eng::UiRect* r = t ? t->rect() : nullptr;
    if (!r || maxSize <= 0.f) return;
    // A change from outside is the new text; the short one shown by the last fit is not.
    if (t->text != fitted_ || full_.empty()) full_ = t->text;
    const eng::Vec2 room = r->size();
    shortened_ = false;
    auto attempt = [&](const std::string& s) {
        t->text = s;
        t->wrap = !singleLine_;
        if (shrinkToFit(room)) return true;
        if (!singleLine_ || !wrapWhenLong) return false;
        t->wrap = true;
        if (shrinkToFit(room)) return true;
        t->wrap = false;
        return false;
    };
    if (!attempt(full_) && !shortText.empty() && shortText != full_) {
        shortened_ = attempt(shortText);
        // Neither fits: the full text is shown, overflowing, rather than a short one that overflows too.
        if (!shortened_) attempt(full_);
    }
    fitted_ = t->text;
    fittedRect_ = room;
}
