// Nothing of the drink hides: with the banner showing, every glass lets the liquid be seen at
// every fill above the empty mark and every turn, the surface line among it, and what lies in an
// empty glass lies in view. The game runs in this process at a sixteenth of a phone's pixels; each
// case is drawn twice, with the liquid and without it, and the pixels that differ are the liquid
// that shows: what the banner, the HUD or the glass's opaque parts cover differs in neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/ads/ad_controller.h"
#include "game/drink/drink.h"
#include "game/drink/surface_wave.h"
#include "game/drink/glass_choice.h"
#include "game/drink/thing.h"
#include "game/game/game_ui.h"
#include "game/shop/pop_glass_handler.h"
#include "scenarios/in_process_game.h"

using scenario_test::InProcessGame;

namespace {

constexpr int kWidth = 135, kHeight = 240;
constexpr int kGlasses = 23;

std::string glassName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "glass_%02d", n);
    return name;
}

eng::Vec3 gravityAt(float deg) {
    const float r = deg * eng::kDegToRad;
    return {std::sin(r), -std::cos(r), 0.f};
}

// The game with its banner up (the test ad service loads it a second in) and the first pour
// stopped, so the test sets the fill.
class Glassware {
public:
    Glassware() : game_("Game", 0, "[]", kWidth, kHeight) {
        game_.frames(90);
        drink_ = game_.engine().findComponent<Drink>();
        picture_ = PopGlassHandler::pictureOf(game_.engine());
    }
    bool ready() { return drink_ && picture_ && bannerPx() > 0; }
    int bannerPx() {
        const AdController* ads = AdController::Instance(game_.engine()).get();
        return ads ? ads->bannerHeightPx() : 0;
    }
    InProcessGame& game() { return game_; }
    Drink& drink() { return *drink_; }

    void show(int glass) {
        GlassChoice::of(game_.engine()).choose(glass, game_.engine().sprites().get(glassName(glass)));
    }
    // The drink turned by `deg` and holding `fill`, as of the next fixed steps.
    void hold(float deg, float fill) {
        game_.engine().system<eng::Input>()->setAccelerationOverride(gravityAt(deg));
        drink_->object().setRotation(deg);
        drink_->angleVelocity = 0.f;
        drink_->isFilling = false;
        drink_->bandwidth = 0.f;  // the last case's pour ends with it
        drink_->relativeSpace = fill;
        // Held there, not turned or filled there: no wave from the jump since the last case.
        if (SurfaceWave* w = drink_->wave()) w->reset();
        game_.frame(0.021f);  // a frame a little longer than a fixed step places the surface
    }
private:
    InProcessGame game_;
    Drink* drink_ = nullptr;
    eng::Image* picture_ = nullptr;
};

bool differs(std::uint32_t a, std::uint32_t b);

// The frame drawn with the liquid and without it.
struct TwoDrawings {
    std::vector<std::uint32_t> with, without;
};

TwoDrawings drawTwice(InProcessGame& game, Drink& drink) {
    TwoDrawings d;
    game.render().drawFrame(game.engine());
    d.with = game.pixels();
    drink.waterline->setActive(false);
    game.render().drawFrame(game.engine());
    d.without = game.pixels();
    drink.waterline->setActive(true);
    return d;
}

bool differs(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u)) > 16) return true;
    return false;
}

// A thing's extent on the screen (pixels, y up): its colliders' (its picture has see-through margins).
struct Box {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    float area() const { return std::max(0.f, x1 - x0) * std::max(0.f, y1 - y0); }
    float overlap(const Box& o) const {
        return std::max(0.f, std::min(x1, o.x1) - std::max(x0, o.x0)) * std::max(0.f, std::min(y1, o.y1) - std::max(y0, o.y0));
    }
};

// The outline of a thing's collider on screen, in order around it (a circle as 16 points).
std::vector<eng::Vec2> colliderOutline(const eng::SceneObject& o, const eng::Camera& cam) {
    std::vector<eng::Vec2> out;
    auto add = [&](eng::Vec2 local) {
        const eng::Vec2 w = o.transformPoint(local);
        const eng::Vec2 p = cam.worldToScreenPoint({w.x, w.y, 0.f});
        out.push_back({p.x, p.y});
    };
    for (size_t k = 0; k < o.componentCount(); ++k) {
        const eng::Component* comp = o.componentAt(k);
        if (const auto* c = dynamic_cast<const eng::CircleCollider2D*>(comp))
            for (int j = 0; j < 16; ++j) {
                const float a = static_cast<float>(j) * 6.2831853f / 16.f;
                add(c->offset + eng::Vec2{std::cos(a), std::sin(a)} * c->radius);
            }
        if (const auto* c = dynamic_cast<const eng::PolygonCollider2D*>(comp))
            for (eng::Vec2 p : c->points) add(p);
        if (const auto* c = dynamic_cast<const eng::BoxCollider2D*>(comp))
            for (eng::Vec2 q : {eng::Vec2{-0.5f, -0.5f}, eng::Vec2{0.5f, -0.5f}, eng::Vec2{0.5f, 0.5f}, eng::Vec2{-0.5f, 0.5f}})
                add(c->offset + eng::rotateDeg({q.x * c->size.x, q.y * c->size.y}, c->angle));
    }
    return out;
}

Box colliderBox(const eng::SceneObject& o, const eng::Camera& cam) {
    Box b;
    for (const eng::Vec2& p : colliderOutline(o, cam))
        b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x), b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
    return b;
}

float polygonArea(const std::vector<eng::Vec2>& p) {
    float a = 0.f;
    for (size_t i = 0; i < p.size(); ++i) {
        const eng::Vec2 &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) * 0.5f;
}

// How much of a convex outline lies inside a box: the outline clipped by each of the box's sides.
float overlapArea(std::vector<eng::Vec2> poly, const Box& b) {
    auto clip = [&poly](auto inside, auto cross) {
        std::vector<eng::Vec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const eng::Vec2 u = poly[i], v = poly[(i + 1) % poly.size()];
            if (inside(v)) {
                if (!inside(u)) out.push_back(cross(u, v));
                out.push_back(v);
            } else if (inside(u)) {
                out.push_back(cross(u, v));
            }
        }
        poly = out;
    };
    auto atX = [](float x) {
        return [x](eng::Vec2 u, eng::Vec2 v) { return eng::Vec2{x, u.y + (v.y - u.y) * (x - u.x) / (v.x - u.x)}; };
    };
    auto atY = [](float y) {
        return [y](eng::Vec2 u, eng::Vec2 v) { return eng::Vec2{u.x + (v.x - u.x) * (y - u.y) / (v.y - u.y), y}; };
    };
    clip([&](eng::Vec2 q) { return q.x >= b.x0; }, atX(b.x0));
    clip([&](eng::Vec2 q) { return q.x <= b.x1; }, atX(b.x1));
    clip([&](eng::Vec2 q) { return q.y >= b.y0; }, atY(b.y0));
    clip([&](eng::Vec2 q) { return q.y <= b.y1; }, atY(b.y1));
    return poly.size() < 3 ? 0.f : polygonArea(poly);
}

TEST(LastSip, EveryGlassShowsTheLiquidAndItsSurfaceAtEveryFillAndTurnAboveTheBanner) {
    Glassware g;
    ASSERT_TRUE(g.ready()) << "the drink, the glass picture and the banner";
    const float fills[] = {0.055f, 0.08f, 0.12f, 0.3f, 0.6f, 0.9f};
    const float turns[] = {0.f, 30.f, 60.f, 85.f, -30.f, -60.f, -85.f};
    int failures = 0;
    for (int glass = 0; glass < kGlasses && failures < 8; ++glass) {
        g.show(glass);
        for (float deg : turns) {
            for (float fill : fills) {
                g.hold(deg, fill);
                const auto [with, without] = drawTwice(g.game(), g.drink());
                // The surface line on the screen (pixels from the top): through the waterline, level in
                // the world, which the turned camera shows turned back by the drink's turn.
                const eng::Vec2 s = g.drink().cam->worldToScreenPoint(g.drink().waterline->position());
                const float c = std::cos(deg * eng::kDegToRad), sn = std::sin(deg * eng::kDegToRad);
                int seen = 0, onLine = 0;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
                        if (!differs(with[i], without[i])) continue;
                        ++seen;
                        // Distance from the line: the screen's y runs down, the line's normal is the
                        // world's up as the screen shows it.
                        const float dx = static_cast<float>(x) + 0.5f - s.x;
                        const float dy = (static_cast<float>(kHeight) - static_cast<float>(y) - 0.5f) - s.y;
                        if (std::fabs(dx * sn + dy * c) <= 2.5f) ++onLine;
                    }
                const bool ok = seen > 0 && onLine > 0;
                EXPECT_TRUE(ok) << glassName(glass) << " at fill " << fill << " (" << g.drink().relativeSpace
                                << " drawn), turned " << deg << ": " << seen << " liquid pixels in view, " << onLine
                                << " on its surface line";
                if (!ok) ++failures;
            }
        }
    }
}

TEST(LastSip, WhatLiesInAnEmptyGlassLiesInView) {
    Glassware g;
    ASSERT_TRUE(g.ready());
    eng::Engine& e = g.game().engine();
    const eng::Camera& cam = *g.drink().cam;
    const float floorPx = static_cast<float>(g.bannerPx());
    // Small and large things: a blueberry, a cherry, an ice cube, a lemon slice.
    const char* const kinds[] = {"Prefabs/Things/blueberry_0", "Prefabs/Things/cherry_0", "Prefabs/Things/ice_0",
                                 "Prefabs/Things/lemon_1"};
    for (int glass = 0; glass < kGlasses; ++glass) {
        SCOPED_TRACE(glassName(glass));
        g.show(glass);
        g.hold(0.f, 0.f);
        float x = -1.5f;
        for (const char* kind : kinds) {
            ASSERT_NE(e.instantiate(kind, {x, 2.5f, 0.f}, 0.f), nullptr) << kind;
            x += 1.f;
        }
        g.game().frames(100);
        const std::vector<Thing*> things = e.findComponents<Thing>();
        ASSERT_EQ(things.size(), std::size(kinds));
        for (Thing* t : things) {
            const eng::SceneObject& o = t->object();
            const Box box = colliderBox(o, cam);
            const float x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
            ASSERT_LT(x0, x1) << o.name() << " has no collider";
            const float area = box.area();
            const float inView = std::max(0.f, std::min(x1, static_cast<float>(kWidth)) - std::max(x0, 0.f)) *
                                 std::max(0.f, std::min(y1, static_cast<float>(kHeight)) - std::max(y0, floorPx));
            EXPECT_GE(inView, 0.8f * area) << o.name() << " lies at screen y " << y0 << ".." << y1
                                           << " over a banner " << floorPx << " px tall";
            e.destroy(&t->object());
        }
        g.game().frames(1);
    }
}

// Drunk at 84 degrees and stood up, a glass keeps a little less than an eighth: not empty, so no
// "Shake!" and a shake pours nothing. That little must be in view, or the screen looks stuck; drunk
// off, the glass is empty and a shake pours again. Played through the input as a player would.
TEST(LastSip, WhatIsLeftAfterDrinkingAt84DegreesIsInViewAndCanBeDrunkOff) {
    auto tilt = [](double deg) {
        const double r = deg * 3.14159265358979 / 180.0;
        return nlohmann::json::array({std::sin(r), -std::cos(r), 0.0});
    };
    const nlohmann::json steps = nlohmann::json::array({{{"at", 2.8}, {"accel", tilt(84.0)}},
                                                        {{"at", 9.0}, {"accel", {0.0, -1.0, 0.0}}},
                                                        {{"at", 10.2}, {"accel", tilt(100.0)}},
                                                        {{"at", 13.0}, {"accel", {0.0, -1.0, 0.0}}},
                                                        {{"at", 14.1}, {"shake", true}}});
    InProcessGame game("Game", 0, steps.dump(), kWidth, kHeight);
    game.frames(600);  // stood up again for a second
    Drink* drink = game.engine().findComponent<Drink>();
    ASSERT_NE(drink, nullptr);
    const AdController* ads = AdController::Instance(game.engine()).get();
    ASSERT_TRUE(ads && ads->bannerHeightPx() > 0) << "with the banner showing";
    EXPECT_GE(drink->relativeSpace, 0.08f);
    EXPECT_LE(drink->relativeSpace, 0.115f);
    EXPECT_FALSE(drink->isEmpty);
    const auto [with, without] = drawTwice(game, *drink);
    int seen = 0;
    for (size_t i = 0; i < with.size(); ++i) seen += differs(with[i], without[i]) ? 1 : 0;
    EXPECT_GT(seen, kWidth * 5) << "the liquid left shows, a band across the glass";

    game.frames(240);  // drunk off at 100 degrees and stood up again
    EXPECT_TRUE(drink->isEmpty);
    EXPECT_TRUE(GameUI::Instance(game.engine()) && GameUI::Instance(game.engine())->shakeText->object().activeSelf()) << "\"Shake!\"";
    game.frames(12);
    EXPECT_TRUE(drink->isFilling) << "and a shake pours again";
}

// The glass picture's rim (its top edge, where every picture paints its rim) lies where the vessel
// pours: within 10 pixels of the rim corners on a phone's 540x960, at every turn at which it pours.
TEST(LastSip, ThePourStartsAtThePaintedRim) {
    InProcessGame game("Game", 0, "[]");
    game.frames(90);
    Drink* drink = game.engine().findComponent<Drink>();
    eng::Image* picture = PopGlassHandler::pictureOf(game.engine());
    ASSERT_TRUE(drink && picture);
    ASSERT_TRUE(AdController::Instance(game.engine()) && AdController::Instance(game.engine())->bannerHeightPx() > 0);
    int pours = 0;
    for (float deg = -150.f; deg <= 150.f; deg += 7.5f) {
        game.engine().system<eng::Input>()->setAccelerationOverride(gravityAt(deg));
        drink->object().setRotation(deg);
        drink->angleVelocity = 0.f;
        drink->isFilling = false;
        drink->relativeSpace = 0.8f;
        game.frames(2);
        if (drink->bandwidth <= 0.f) continue;
        ++pours;
        float top = -1e9f;
        for (const eng::Vec2& c : picture->rect()->screenCorners()) top = std::max(top, c.y);
        for (int k : {2, 3}) {
            const eng::Vec2 rim = drink->cam->worldToScreenPoint(drink->points[static_cast<size_t>(k)]->point->position());
            EXPECT_NEAR(rim.y, top, 10.f) << "turned " << deg << ", rim corner " << k;
        }
    }
    EXPECT_GT(pours, 10);
}

// A full glass with eleven ice cubes: they float at the surface, but below the HUD's buttons, and
// none hides behind one.
TEST(LastSip, FloatingThingsStayClearOfTheButtons) {
    nlohmann::json steps = nlohmann::json::array({{{"at", 3.0}, {"tap", "f_button"}}});
    for (int i = 0; i < 11; ++i) steps.push_back({{"at", 3.3 + 0.1 * i}, {"tap", "ice"}});
    steps.push_back({{"at", 4.8}, {"tap", "f_button"}});
    InProcessGame game("Game", 0, steps.dump(), kWidth, kHeight);
    game.frames(540);
    Drink* drink = game.engine().findComponent<Drink>();
    ASSERT_TRUE(drink && GameUI::Instance(game.engine()));
    EXPECT_GT(drink->relativeSpace, 0.79f) << "full";
    std::vector<std::pair<std::string, Box>> buttons;
    std::vector<eng::Button*> all;
    GameUI::Instance(game.engine())->object().getComponentsInChildren(all);
    for (eng::Button* b : all) {
        const auto* r = b->object().getComponent<eng::UiRect>();
        Box box;
        for (const eng::Vec2& c : r->screenCorners())
            box.x0 = std::min(box.x0, c.x), box.x1 = std::max(box.x1, c.x), box.y0 = std::min(box.y0, c.y),
            box.y1 = std::max(box.y1, c.y);
        buttons.emplace_back(b->object().path(), box);
    }
    ASSERT_GE(buttons.size(), 6u);
    const std::vector<Thing*> things = game.engine().findComponents<Thing>();
    ASSERT_EQ(things.size(), 11u);
    // The thing's own outline, not its bounding box: a cube turned 45 degrees has a box twice its area.
    for (Thing* t : things) {
        const std::vector<eng::Vec2> outline = colliderOutline(t->object(), *drink->cam);
        const Box thing = colliderBox(t->object(), *drink->cam);
        for (const auto& [path, b] : buttons)
            EXPECT_LE(overlapArea(outline, b), 0.05f * polygonArea(outline))
                << t->object().name() << " at screen y " << thing.y0 << ".." << thing.y1 << " behind " << path
                << " at y " << b.y0 << ".." << b.y1;
    }
}

}  // namespace
