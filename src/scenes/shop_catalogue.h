// The shop's part of data/catalogue.json: the additives with their things, the glasses, and per
// drink the additive buttons and glass numbers it offers.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/wallet/wallet.h"

namespace scenes {

/// One collision shape of a thing, in fractions of its picture's size (centre origin, y up).
struct ColliderShape {
    enum class Kind { Circle, Box, Polygon };
    Kind kind = Kind::Circle;
    float radius = 0.5f;            // Circle
    eng::Vec2 size{1.f, 1.f};       // Box
    float angle = 0.f;              // Box, degrees
    eng::Vec2 offset{};             // Circle, Box
    std::vector<eng::Vec2> points;  // Polygon: convex, 3 to 8
};

/// One thing an additive may drop: its picture, size in world units, shapes and mass.
struct ThingVariant {
    std::string sprite;
    float size = 1.f;  // the picture's width (and height) in world units
    float mass = 8.f;
    std::vector<ColliderShape> colliders;
};

struct AdditiveEntry {
    std::string id;    // the button's stable name, and so its lock entry "<id>_itsfruitCall"
    std::string icon;  // the button's picture
    GlobalStatsLib::coastType coastType = GlobalStatsLib::coastType::fruit;
    bool isLock = true;
    double stockScores = 1.0;
    bool isIce = false;
    std::vector<ThingVariant> InstObjects;
};

struct GlassEntry {
    int number = 0;
    std::string kind;
    std::string icon;
    std::string picture;
};

/// What one drink offers, by its item index.
struct DrinkShop {
    int drink = 0;
    std::vector<std::string> fruitButton;  // additive ids, in display order
    std::vector<int> numeric_glass;        // glass numbers, in display order
};

struct ShopCatalogue {
    std::vector<AdditiveEntry> additives;
    std::vector<GlassEntry> glasses;  // sorted by number
    /// The glass button template's category, which glasses numbered 9 and above keep.
    GlobalStatsLib::coastType glassCoastType = GlobalStatsLib::coastType::glass_m_c;
    std::vector<DrinkShop> shops;  // sorted by drink

    const AdditiveEntry* additive(const std::string& id) const;
    const GlassEntry* glass(int number) const;
};

/// Parses the shop keys of catalogue text. `drinkIndices` are the drinks that exist, `spriteExists`
/// tells whether a sprite name can be drawn. Every entry that breaks a rule (unknown drink, missing
/// sprite, empty InstObjects, unsellable category, unknown additive or glass...) is reported once
/// with the entry it concerns and left out.
ShopCatalogue parseShopCatalogue(const std::string& text, const std::string& source,
                                 const std::vector<int>& drinkIndices, bool (*spriteExists)(const std::string& name));

/// The shop catalogue of the data folder, read once (drinks from catalogue(), sprites from the asset folder).
const ShopCatalogue& shopCatalogue();

/// Whether the built sprite "<asset root>/sprites/<name>.png" exists.
bool builtSpriteExists(const std::string& name);

/// The category by its name ("fruit", "glass_m_c"...); false when there is none by that name.
bool parseCoastType(const std::string& name, GlobalStatsLib::coastType& out);

}  // namespace scenes
