#include "scenes/drink_templates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/drink/drink.h"
#include "game/drink/liquid_view.h"
#include "game/drink/vessel_walls.h"
#include "game/game/game.h"
#include "scenes/catalogue.h"
#include "scenes/glass_interiors.h"
#include "scenes/shop_templates.h"

namespace scenes {
namespace {

// The sheen of a glass wall over the drink: the sides darken where the wall is seen edge-on, and
// two bands of light run down left of centre and one near the right, as a curved wall reflects.
// The picture is wider than a 9:16 view, so its sides begin a little inside the texture.
struct GlassSheen {
    eng::Sprite made;
};

eng::Sprite glassSheen(eng::Engine& engine) {
    // Made once per engine and renderer: a texture lives as long as the renderer that made it.
    const eng::Display* display = engine.display();
    eng::Sprite& made = engine.held<GlassSheen>().made;
    if (made.valid() && display && made.texture()->madeFor(*display)) return made;
    constexpr int w = 128, h = 4;
    auto bump = [](float u, float at, float width) { return std::exp(-std::pow((u - at) / width, 2.f)); };
    std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int x = 0; x < w; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / w;
        const float light = 0.16f * bump(u, 0.2f, 0.025f) + 0.07f * bump(u, 0.29f, 0.06f) + 0.06f * bump(u, 0.88f, 0.02f);
        const float edge = std::min(u, 1.f - u);  // 0 at the picture's sides, 0.5 in the middle
        const float dark = 0.42f * std::clamp((0.2f - edge) / 0.14f, 0.f, 1.f);
        // Light over dark: the colour is the light's share, the alpha what the two cover together.
        const float a = std::min(1.f, light + dark * (1.f - light));
        const float grey = a > 0.f ? light / a : 0.f;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(grey * 255.f));
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255.f));
        }
    }
    made = eng::makeSprite(display, w, h, px.data(), {0.5f, 0.5f}, 100.f, "glass_sheen");
    if (made.texture()) made.texture()->setSmooth(true);
    return made;
}

void setLayerDeep(eng::SceneObject* o, int layer) {
    o->layer = layer;
    for (size_t i = 0; i < o->childCount(); ++i) setLayerDeep(o->child(i), layer);
}

eng::SceneObject* buildDrink(eng::Engine& e, const DrinkEntry& d) {
    eng::SceneObject* root = e.createObject(Game::DrinkPath(d.index).substr(std::string("Prefabs/Items/").size()));
    auto* drink = root->addComponent<Drink>();

    // The drink's own picture: the sheen of a glass wall over the liquid, off until the first surface.
    auto* picture = root->addComponent<eng::SpriteRenderer>(glassSheen(e));
    picture->drawMode = eng::SpriteRenderer::DrawMode::Sized;
    picture->size = {6.4f, 12.f};
    picture->color = {1.f, 1.f, 1.f, 1.f};
    picture->material.name = "NotCamMat";
    picture->sortingOrder = 50;
    picture->setEnabled(false);

    eng::SceneObject* camObj = e.createObject("Drink Camera", root);
    camObj->setLocalPosition({0.f, 0.f, -10.f});
    auto* cam = camObj->addComponent<eng::Camera>();
    cam->depth = 1.f;
    cam->cullingMask = 1u << kDrinkLayer;
    cam->clearMode = eng::Camera::ClearMode::Nothing;
    drink->cam = cam;

    drink->pointLeftBottom = e.createObject("pointLeftBottom", root);
    drink->pointRightBottom = e.createObject("pointRightBottom", root);
    drink->pointRightTop = e.createObject("pointRightTop", root);
    drink->pointLeftTop = e.createObject("pointLeftTop", root);

    eng::SceneObject* wl = e.createObject("waterline", root);
    auto* wlRenderer = wl->addComponent<eng::SpriteRenderer>();
    wlRenderer->setEnabled(false);
    auto* view = wl->addComponent<LiquidView>();
    view->top = {d.top.r, d.top.g, d.top.b, d.alpha};
    view->bottom = {d.bottom.r, d.bottom.g, d.bottom.b, d.alpha};
    view->surface = d.foam ? LiquidView::Surface::Foam : LiquidView::Surface::Meniscus;
    view->surfaceColor = d.surfaceColor;
    view->surfaceHeight = d.surfaceHeight;
    view->fizzy = d.fizzy;
    view->bubbleColor = {d.bubbleColor.r, d.bubbleColor.g, d.bubbleColor.b, 0.75f};
    view->drawLayer = kDrinkLayer;
    drink->waterline = wl;

    // Additives appear between these two marks, near the top of the view.
    drink->LeftBordToCreate = e.createObject("LeftBordToCreate", root);
    drink->LeftBordToCreate->setLocalPosition({-1.5f, 3.3f, 0.f});
    drink->RightBordToCreate = e.createObject("RightBordToCreate", root);
    drink->RightBordToCreate->setLocalPosition({1.5f, 4.1f, 0.f});

    drink->inSound = e.clips().get(d.pour);
    if (!d.drinking.empty()) drink->outSound = e.clips().get(d.drinking);
    if (!d.fizz.empty()) drink->bubblesSound = e.clips().get(d.fizz);
    if (!d.shake.empty()) drink->shakeSound = e.clips().get(d.shake);
    drink->sloshSound = e.clips().get("slosh");

    // The glass's walls and floor, which turn with the root; their shape comes with the glass shown.
    eng::SceneObject* wallsObj = e.createObject("Walls", root);
    auto* wallsBody = wallsObj->addComponent<eng::RigidBody2D>();
    wallsBody->setBodyType(eng::BodyType::Kinematic);
    wallsBody->setFollowsObject(true);
    auto* chain = wallsObj->addComponent<eng::ChainCollider2D>();
    chain->setEnabled(false);
    auto* walls = wallsObj->addComponent<VesselWalls>();
    walls->outlines = glassInteriors();
    walls->drink = drink;
    walls->chain = chain;
    eng::SceneObject* ceilingObj = e.createObject("Ceiling", root);
    auto* ceilingBody = ceilingObj->addComponent<eng::RigidBody2D>();
    ceilingBody->setBodyType(eng::BodyType::Kinematic);
    ceilingBody->setFollowsObject(true);
    walls->ceiling = ceilingObj->addComponent<eng::ChainCollider2D>();
    walls->ceiling->setEnabled(false);

    addDrinkFluid(e, root, *drink);
    setLayerDeep(root, kDrinkLayer);
    return root;
}

}  // namespace

void registerDrinkTemplates(eng::Engine& engine) {
    for (const DrinkEntry& d : catalogue().drinks) {
        const DrinkEntry entry = d;
        engine.registerTemplate(Game::DrinkPath(d.index), [entry](eng::Engine& e) { return buildDrink(e, entry); });
    }
}

}  // namespace scenes
