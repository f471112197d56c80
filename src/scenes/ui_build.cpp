/*
 * Builds interface objects in layers: a Place says where a rect goes, rect() creates it, and the
 * picture, label and button helpers add their components to it and return the main one for the
 * caller to adjust. Sprites are looked up by name in the engine's library. Nothing is kept here
 * between calls. Pictures and labels refuse the pointer while buttons accept it, so decoration
 * laid on a button leaves the press to the button.
 */
#include "scenes/ui_build.h"

#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "game/localisation/fit_text.h"
#include "scenes/catalogue.h"

namespace scenes::ui {

// Both anchors are the same point, so the rect does not stretch with its parent and size is its
// actual size.
Place at(eng::Vec2 a, eng::Vec2 position, eng::Vec2 size, eng::Vec2 pivot) { return {a, a, pivot, position, size}; }

// With anchors in opposite corners the size is a difference from the parent's: a margin of 20
// gives -40, which is 20 off each side around the centred pivot.
Place fill(float margin) { return {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {-2.f * margin, -2.f * margin}}; }

eng::UiRect* rect(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p) {
    return eng::UiRect::create(e, name, parent, p);
}

eng::Image* image(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                  const std::string& sprite, eng::Color color) {
    eng::UiRect* r = rect(e, name, parent, p);
    auto* img = r->object().addComponent<eng::Image>(e.sprites().get(sprite));
    img->color = color;
    img->raycastTarget = false;
    return img;
}

eng::Image* backdrop(eng::Engine& e, eng::SceneObject* canvas, const std::string& sprite) {
    eng::Image* img = image(e, "Painted", canvas, fill(), sprite);
    auto* cover = img->object().addComponent<eng::AspectRatioFitter>();
    // On a 1080×2400 parent the height decides: the width becomes 2400 × 0.5625 = 1350, spilling
    // 135 over each side.
    cover->aspectMode = eng::AspectMode::EnvelopeParent;
    cover->aspectRatio = 1080.f / 1920.f;
    return img;
}

eng::Text* text(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p, const std::string& s,
                float fontSize, eng::Color color, bool bold, eng::HorizontalAlign align) {
    eng::UiRect* r = rect(e, name, parent, p);
    auto* t = r->object().addComponent<eng::Text>(s, fontSize);
    t->color = color;
    t->bold = bold;
    t->horizontalAlign = align;
    t->raycastTarget = false;
    return t;
}

eng::Text* fittedText(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                      const std::string& s, float fontSize, eng::Color color, bool bold, eng::HorizontalAlign align,
                      bool singleLine, const std::string& shortText) {
    eng::Text* t = text(e, name, parent, p, s, fontSize, color, bold, align);
    t->wrap = !singleLine;
    t->object().addComponent<FitText>()->shortText = shortText;
    return t;
}

eng::Text* coinsLabel(eng::Engine& e, const std::string& name, eng::SceneObject* plate, eng::Color color) {
    eng::Text* t = fittedText(e, name, plate, at({0.f, 0.5f}, {132.f, 0.f}, {318.f, 110.f}, {0.f, 0.5f}), "0", 64.f,
                              color, true, eng::HorizontalAlign::Left, true);
    // Relies on fittedText having already attached the FitText.
    t->object().getComponent<FitText>()->wrapWhenLong = false;  // a number never breaks
    return t;
}

eng::Button* button(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                    const std::string& sprite) {
    eng::UiRect* r = rect(e, name, parent, p);
    auto* img = r->object().addComponent<eng::Image>(e.sprites().get(sprite));
    img->raycastTarget = true;
    auto* b = r->object().addComponent<eng::Button>();
    b->setTargetGraphic(img);
    return b;
}

// Needs a point-anchored place, because the icon is measured from p.size: 150 gives an icon of
// 112.5 raised by 3.75, while fill() would give it no size.
eng::Button* iconButton(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Place& p,
                        const std::string& icon, const std::string& plate) {
    eng::Button* b = button(e, name, parent, p, plate);
    // The plate's round face sits a little above its centre; the icon fills three quarters of it.
    image(e, "Icon", &b->object(), at({0.5f, 0.5f}, {0.f, p.size.y * 0.025f}, p.size * 0.75f), icon);
    return b;
}

eng::Color hex(const std::string& s) {
    eng::Color c;
    return parseHexColor(s, c) ? c : eng::Color::white();
}

}  // namespace scenes::ui
