#include "scenes/shop_templates.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/fluid_volume.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/drink/drink.h"
#include "game/drink/thing.h"
#include "game/shop/glass_button.h"
#include "game/shop/inst_fruit_button.h"
#include "game/localisation/localization.h"
#include "scenes/drink_templates.h"
#include "scenes/shop_catalogue.h"
#include "scenes/ui_build.h"

namespace scenes {
namespace {

// Things sit in front of the liquid (sorting orders 0 to 3) and behind the glass sheen (50).
constexpr int kThingSortingOrder = 10;
// A thing's own depth, which a drop keeps; what draws over what comes from the sorting orders.
constexpr float kThingZ = -1.f;

// Velocity damping outside the liquid: air barely slows a thrown slice, but a little keeps a
// thing that was flicked out of the drink from spinning forever on its way down.
constexpr float kAirLinearDamping = 0.05f;
constexpr float kAirAngularDamping = 0.5f;

// Denser than the physics default (10) so that things about a world unit and a half across,
// drawn large enough to see in a glass that fills the screen, weigh 10 to 18: a throw of
// 85 x (0.3, 0.2) then flicks them at 1.4 to 2.8 units/s and an upward one lifts them a unit or so
// above the surface, rather than out of the view. The catalogue's masses follow from it
// (mass = density ratio x 16 x collider area).
constexpr float kLiquidDensity = 16.f;
// Per second. Below the default 2.5 so that a slice that plunged in on its drop comes back up
// within a second or two (a fruit at 0.8 of the liquid's density rises at 1.4 units/s, ice at 0.85
// at 1 unit/s) and bobs two or three times before it settles, while a heavy thing (1.1) still
// only drifts down at half a unit a second.
constexpr float kLiquidDrag = 1.8f;

eng::SceneObject* buildThing(eng::Engine& e, const std::string& name, const ThingVariant& v) {
    eng::SceneObject* root = e.createObject(name);
    root->setPosition({0.f, 0.f, kThingZ});
    root->layer = kDrinkLayer;

    auto* sr = root->addComponent<eng::SpriteRenderer>(e.sprites().get(v.sprite));
    sr->drawMode = eng::SpriteRenderer::DrawMode::Sized;
    sr->size = {v.size, v.size};
    sr->sortingOrder = kThingSortingOrder;

    auto* body = root->addComponent<eng::RigidBody2D>();
    body->setMass(v.mass);
    body->setLinearDamping(kAirLinearDamping);
    body->setAngularDamping(kAirAngularDamping);

    // Shapes are written in fractions of the picture, so they scale with it.
    for (const ColliderShape& c : v.colliders) {
        switch (c.kind) {
            case ColliderShape::Kind::Circle: {
                auto* col = root->addComponent<eng::CircleCollider2D>();
                col->radius = c.radius * v.size;
                col->offset = c.offset * v.size;
                break;
            }
            case ColliderShape::Kind::Box: {
                auto* col = root->addComponent<eng::BoxCollider2D>();
                col->size = c.size * v.size;
                col->offset = c.offset * v.size;
                col->angle = c.angle;
                break;
            }
            case ColliderShape::Kind::Polygon: {
                auto* col = root->addComponent<eng::PolygonCollider2D>();
                for (eng::Vec2 p : c.points) col->points.push_back(p * v.size);
                break;
            }
        }
    }
    root->addComponent<Thing>();
    return root;
}

// A shop tile is ui_shop_frame (300×190, drawn one to one): the item's picture in the window at
// the top (x 14–286, y 12–128 of the artwork) and its name on the strip across the bottom
// (y 134–176). A locked tile's overlay veils the window only, so the name stays readable.
constexpr float kWindowMidY = 70.f;   // from the tile's top
constexpr float kStripMidY = 155.f;
const eng::Vec2 kNameBox{264.f, 40.f};

eng::Text* nameBar(eng::Engine& e, eng::SceneObject* root, const std::string& label, const std::string& shortLabel) {
    using namespace ui;
    eng::Text* t = fittedText(e, "Name", root, at({0.5f, 1.f}, {0.f, -kStripMidY}, kNameBox), label, 36.f,
                              hex("#4A2A00"), true, eng::HorizontalAlign::Center, true, shortLabel);
    return t;
}

// The lock's overlay: the lock on the window's left, a coin and the price on its right.
eng::Image* lockOverlay(eng::Engine& e, eng::SceneObject* root, eng::Text** price) {
    using namespace ui;
    eng::Image* lock = image(e, "lockObject", root, fill(), "ui_shop_locked_overlay");
    image(e, "Coin", &lock->object(), at({0.f, 1.f}, {182.f, -kWindowMidY}, {46.f, 46.f}), "ui_icon_coin");
    *price = text(e, "coastText", &lock->object(), at({0.f, 1.f}, {210.f, -kWindowMidY}, {72.f, 50.f}, {0.f, 0.5f}), "0",
                  40.f, hex("#FFF3D6"), true, eng::HorizontalAlign::Left);
    return lock;
}

eng::Image* windowPicture(eng::Engine& e, eng::SceneObject* root, const std::string& sprite, float size) {
    using namespace ui;
    auto* icon = image(e, "Icon", root, at({0.5f, 1.f}, {0.f, -kWindowMidY}, {size, size}), sprite);
    icon->preserveAspect = true;
    return icon;
}

eng::SceneObject* buildFruitButton(eng::Engine& e, const AdditiveEntry& a) {
    using namespace ui;
    // The button's name is its lock entry's key: stable across runs and distinct per additive.
    eng::Button* b = button(e, a.id, nullptr, at({0.f, 1.f}, {}, {kShopButtonWidth, kShopButtonHeight}, {0.f, 1.f}),
                            "ui_shop_frame");
    eng::SceneObject* root = &b->object();
    eng::Image* icon = windowPicture(e, root, a.icon, 104.f);
    const std::string key = "additive_" + a.id;
    nameBar(e, root, Localization::inst->GetLabel(key), Localization::inst->ShortLabel(key));

    auto* f = root->addComponent<InstFruitButton>();
    f->picture = icon->sprite;
    f->label = Localization::inst->GetLabel(key);
    f->isLock = a.isLock;
    f->stockScores = a.stockScores;
    f->isIce = a.isIce;
    f->coastType = a.coastType;
    for (size_t k = 0; k < a.InstObjects.size(); ++k) f->InstObjects.push_back(thingTemplatePath(a.id, k));

    f->lockObject = &lockOverlay(e, root, &f->coastText)->object();
    return root;
}

eng::SceneObject* buildGlassButton(eng::Engine& e, GlobalStatsLib::coastType category) {
    using namespace ui;
    // The glass's icon and name are set by the glass panel and Init, which also renames the button.
    eng::Button* b = button(e, "glass", nullptr, at({0.f, 1.f}, {}, {kShopButtonWidth, kShopButtonHeight}, {0.f, 1.f}),
                            "ui_shop_frame");
    eng::SceneObject* root = &b->object();
    auto* g = root->addComponent<glass_button>();
    g->coastType = category;
    g->icon = windowPicture(e, root, "", 112.f);
    g->nameText = nameBar(e, root, "", "");
    g->lockObject = &lockOverlay(e, root, &g->coastText)->object();
    return root;
}

eng::SceneObject* buildClearButton(eng::Engine& e) {
    using namespace ui;
    eng::Button* b = button(e, "clearButton", nullptr,
                            at({0.f, 1.f}, {}, {kShopButtonWidth, kShopButtonHeight}, {0.f, 1.f}), "ui_shop_frame");
    image(e, "Icon", &b->object(), at({0.5f, 1.f}, {0.f, -kWindowMidY}, {96.f, 96.f}), "ui_icon_close", hex("#6B3FA0"));
    nameBar(e, &b->object(), Localization::inst->GetLabel("glass_none"), Localization::inst->ShortLabel("glass_none"));
    return &b->object();
}

}  // namespace

std::string thingTemplatePath(const std::string& additiveId, size_t k) {
    return "Prefabs/Things/" + additiveId + "_" + std::to_string(k);
}

std::string fruitButtonTemplatePath(const std::string& additiveId) { return "Prefabs/FruitButtons/" + additiveId; }

void registerShopTemplates(eng::Engine& engine) {
    if (engine.hasTemplate(kGlassButtonTemplate)) return;
    const ShopCatalogue& cat = shopCatalogue();
    for (const AdditiveEntry& a : cat.additives) {
        for (size_t k = 0; k < a.InstObjects.size(); ++k) {
            const std::string name = a.id + "_" + std::to_string(k);
            const ThingVariant v = a.InstObjects[k];
            engine.registerTemplate(thingTemplatePath(a.id, k),
                                    [name, v](eng::Engine& e) { return buildThing(e, name, v); });
        }
        const AdditiveEntry entry = a;
        engine.registerTemplate(fruitButtonTemplatePath(a.id),
                                [entry](eng::Engine& e) { return buildFruitButton(e, entry); });
    }
    const GlobalStatsLib::coastType glassCategory = cat.glassCoastType;
    engine.registerTemplate(kGlassButtonTemplate,
                            [glassCategory](eng::Engine& e) { return buildGlassButton(e, glassCategory); });
    engine.registerTemplate(kClearButtonTemplate, [](eng::Engine& e) { return buildClearButton(e); });
}

void addDrinkFluid(eng::Engine& /*engine*/, eng::SceneObject* root, Drink& drink) {
    if (!root || !drink.waterline || !drink.pointLeftBottom || !drink.pointRightBottom || !drink.pointRightTop ||
        !drink.pointLeftTop)
        return;
    // The vessel turns with the drink root and its corner marks with it; the surface stays level
    // at the waterline, so what lies below it in the vessel is the liquid.
    auto* fluid = root->addComponent<eng::FluidVolume>();
    fluid->density = kLiquidDensity;
    fluid->linearDrag = kLiquidDrag;  // the angular drag keeps the physics default
    fluid->setVesselCorners({drink.pointLeftBottom, drink.pointRightBottom, drink.pointRightTop, drink.pointLeftTop});
    fluid->setSurfaceObject(drink.waterline);
}

}  // namespace scenes
