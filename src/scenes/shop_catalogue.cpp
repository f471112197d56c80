/*
 * Turns the text of catalogue.json into the shop's additives, glasses and per-drink lists. One
 * ShopCatalogue is handed by reference through the three section readers, and each entry is built
 * on the side and added only once its checks pass, so a refused entry costs a log line and not the
 * rest of its section. The order matters: glasses and additives must be in place before the shops,
 * whose lists are looked up among them. The nested readers report failure by returning false with
 * a reason, and a JSON type error is caught around the single entry. The finished catalogue is
 * built on first use and kept for the run.
 */
#include "scenes/shop_catalogue.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "scenes/catalogue.h"
#include "scenes/data_file.h"

namespace scenes {
namespace {

using GlobalStatsLib::coastType;
using nlohmann::json;

// The type is tested first because get<double>() throws on text, so callers can pass a raw value
// and log their own message.
bool isFinite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Leaves `out` untouched on failure. The size is checked before the elements, so v[1] is not
// reached in a shorter array.
bool readVec2(const json& v, eng::Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !isFinite(v[0]) || !isFinite(v[1])) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// A shape in picture fractions: anything beyond the picture's own square by half again is a typo.
bool inPicture(eng::Vec2 p) { return std::abs(p.x) <= 0.75f && std::abs(p.y) <= 0.75f; }

// Reads one shape and returns false with the reason in `why`; `out` may then be half filled, so
// the caller must drop it. If several shape keys are present, circle wins over box and box over
// polygon, and the others are ignored.
bool readCollider(const json& c, ColliderShape& out, std::string& why, const std::string& file, const std::string& at) {
    requireTypes(c,
                 {{"offset", DataType::Array}, {"circle", DataType::Number}, {"box", DataType::Array},
                  {"angle", DataType::Number}, {"polygon", DataType::Array}},
                 file, at);
    // The offset may be left out, which keeps the default of ColliderShape. Its range is tested at
    // the end, once for the three kinds.
    if (c.contains("offset") && !readVec2(c["offset"], out.offset)) {
        why = "a collider's \"offset\" must be [x, y]";
        return false;
    }
    if (c.contains("circle")) {
        out.kind = ColliderShape::Kind::Circle;
        // isFinite comes first in the chain, so get<float>() is not called on text. A radius of
        // 0.75 still passes; 0 does not.
        if (!isFinite(c["circle"]) || c["circle"].get<float>() <= 0.f || c["circle"].get<float>() > 0.75f) {
            why = "a \"circle\" radius must be above 0 and at most 0.75 of the picture";
            return false;
        }
        out.radius = c["circle"].get<float>();
    } else if (c.contains("box")) {
        out.kind = ColliderShape::Kind::Box;
        // Sizes are full widths, so the limit is 1.5, twice the 0.75 reach allowed to each side of
        // the centre: [1.5, 0.4] passes and [1.6, 0.4] is refused.
        if (!readVec2(c["box"], out.size) || out.size.x <= 0.f || out.size.y <= 0.f || out.size.x > 1.5f ||
            out.size.y > 1.5f) {
            why = "a \"box\" must be [w, h], each above 0 and at most 1.5 of the picture";
            return false;
        }
        // Read for boxes alone; an angle given with a circle or polygon has no effect. Text here
        // throws a JSON type error, which the catch in readAdditives turns into a left-out entry.
        out.angle = c.value("angle", 0.f);
    } else if (c.contains("polygon")) {
        out.kind = ColliderShape::Kind::Polygon;
        const json& pts = c["polygon"];
        if (!pts.is_array() || pts.size() < 3 || pts.size() > 8) {
            why = "a \"polygon\" needs 3 to 8 points";
            return false;
        }
        // Points are kept in file order, and one bad point refuses the whole collider.
        for (const json& p : pts) {
            eng::Vec2 v;
            if (!readVec2(p, v) || !inPicture(v)) {
                why = "a \"polygon\" point must be [x, y] inside its picture";
                return false;
            }
            out.points.push_back(v);
        }
    } else {
        why = "a collider must be a \"circle\", a \"box\" or a \"polygon\"";
        return false;
    }
    // Tests the offset by itself, since each kind has already bounded its own size or points.
    if (!inPicture(out.offset)) {
        why = "a collider lies outside its picture";
        return false;
    }
    return true;
}

// Reads one thing an additive can drop. The first failed check ends it with the reason in `why`,
// and readAdditives then discards the half-filled variant.
bool readVariant(const json& v, ThingVariant& out, bool (*spriteExists)(const std::string&), std::string& why,
                 const std::string& file, const std::string& at) {
    requireTypes(v,
                 {{"sprite", DataType::String}, {"size", DataType::Number}, {"mass", DataType::Number},
                  {"colliders", DataType::Array}},
                 file, at);
    if (!v.contains("sprite")) {
        why = "each of \"InstObjects\" needs a \"sprite\"";
        return false;
    }
    // A sprite that is not text throws here rather than setting `why`; the catch around the entry
    // then logs it.
    out.sprite = v["sprite"].get<std::string>();
    if (!spriteExists(out.sprite)) {
        why = "sprite \"" + out.sprite + "\" is missing";
        return false;
    }
    // Fetched as raw JSON so that a wrong type gets this message instead of an exception. The
    // defaults only let a missing key pass, and should stay equal to those read below.
    if (!isFinite(v.value("size", json(1.0))) || !isFinite(v.value("mass", json(8.0)))) {
        why = "\"size\" and \"mass\" must be numbers";
        return false;
    }
    out.size = v.value("size", 1.f);
    // Speed gained is impulse over mass, so for a throw vector of length 1 the default 8 gives 85
    // / 8, about 10.6, while the limits 2 and 40 give 42.5 and about 2.1.
    out.mass = v.value("mass", 8.f);
    if (out.size < 0.2f || out.size > 4.f) {
        why = "\"size\" must be 0.2 to 4 world units";
        return false;
    }
    // A throw is an impulse of 85 x the throw vector: below 2 it launches a thing off the
    // screen, above 40 it barely moves it.
    if (out.mass < 2.f || out.mass > 40.f) {
        why = "\"mass\" must be 2 to 40";
        return false;
    }
    // A missing key becomes an empty array, so it is refused in the same way as an empty list.
    const json colliders = v.value("colliders", json::array());
    if (!colliders.is_array() || colliders.empty()) {
        why = "each thing needs at least one collider";
        return false;
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderShape s;
        // One bad collider refuses the whole thing. The path grows at each level, as in
        // "additives[2].InstObjects[0].colliders[1]".
        if (!readCollider(colliders[i], s, why, file, at + ".colliders[" + std::to_string(i) + "]")) return false;
        out.colliders.push_back(std::move(s));
    }
    return true;
}

// Accepts 1 to 40 characters: "ice_2" passes, "Ice" and "ice-2" do not. The shops' fruitButton
// lists name additives by this id.
bool validId(const std::string& id) {
    return !id.empty() && id.size() <= 40 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Accepted additives keep their file order; unlike glasses and shops, they are not sorted
// afterwards.
void readAdditives(const json& list, ShopCatalogue& cat, bool (*spriteExists)(const std::string&),
                   const std::string& file) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "additives[" + std::to_string(i) + "]";
        requireTypes(list[i],
                     {{"id", DataType::String}, {"name", DataType::String}, {"icon", DataType::String},
                      {"coastType", DataType::String}, {"isLock", DataType::Boolean}, {"stockScores", DataType::Number},
                      {"isIce", DataType::Boolean}, {"InstObjects", DataType::Array}},
                     file, at);
        // The checks sit in a lambda so that a plain return skips this entry alone, and the try
        // below can wrap them all.
        auto one = [&]() {
            const json& a = list[i];
            std::string where = "catalogue: additive entry " + std::to_string(i);
            // Adds the id to the log prefix only when it can be read without throwing, as this
            // runs before the id is validated.
            if (a.is_object() && a.contains("id") && a["id"].is_string())
                where += " (\"" + a["id"].get<std::string>() + "\")";
            auto reject = [&](const std::string& why) { eng::logLine(where + " left out: " + why); };

            AdditiveEntry e;
            if (!a.is_object() || !a.contains("id") || !a["id"].is_string() || !validId(a["id"].get<std::string>())) {
                reject("needs an \"id\" of lower-case letters, digits and '_'");
                return;
            }
            e.id = a["id"].get<std::string>();
            // The first entry with an id wins. An entry refused earlier was never added, so its id
            // is still free for a later one.
            if (cat.additive(e.id)) {
                reject("id \"" + e.id + "\" is taken");
                return;
            }
            e.icon = a.value("icon", "");
            if (!spriteExists(e.icon)) {
                reject("icon sprite \"" + e.icon + "\" is missing");
                return;
            }
            // parseCoastType knows names for other goods too, so "drink" parses but is refused
            // here. The type is compared only after a successful parse.
            if (!a.contains("coastType") || !a["coastType"].is_string() ||
                !parseCoastType(a["coastType"].get<std::string>(), e.coastType) ||
                (e.coastType != coastType::fruit && e.coastType != coastType::fruitMedium &&
                 e.coastType != coastType::fruitHard && e.coastType != coastType::none)) {
                reject("\"coastType\" must be \"fruit\", \"fruitMedium\", \"fruitHard\" or \"none\"");
                return;
            }
            if (a.contains("isLock") && !a["isLock"].is_boolean()) {
                reject("\"isLock\" must be true or false");
                return;
            }
            // An additive that does not mention isLock starts locked.
            e.isLock = a.value("isLock", true);
            // Zero is allowed, a negative number is not. Checking the raw value first keeps the
            // typed read below from throwing on text.
            if (!isFinite(a.value("stockScores", json(1.0))) || a.value("stockScores", 1.0) < 0.0) {
                reject("\"stockScores\" must be a number from 0");
                return;
            }
            e.stockScores = a.value("stockScores", 1.0);
            // Has no check of its own: a value that is not true or false throws, and the entry is
            // left out by the catch.
            e.isIce = a.value("isIce", false);
            const json things = a.value("InstObjects", json::array());
            if (!things.is_array() || things.empty()) {
                reject("\"InstObjects\" is empty: the additive has nothing to drop");
                return;
            }
            std::string why;
            bool ok = true;
            // Stops at the first bad thing. The additive is then dropped whole, not offered with
            // fewer things.
            for (size_t k = 0; k < things.size() && ok; ++k) {
                ThingVariant v;
                if (!readVariant(things[k], v, spriteExists, why, file, at + ".InstObjects[" + std::to_string(k) + "]")) {
                    reject("InstObjects " + std::to_string(k) + ": " + why);
                    ok = false;
                } else {
                    e.InstObjects.push_back(std::move(v));
                }
            }
            // The one place an additive enters the catalogue, so a half-read entry cannot be found
            // by later lookups.
            if (ok) cat.additives.push_back(std::move(e));
        };
        // A value of the wrong type (text where a number belongs...) makes the entry unreadable.
        try {
            one();
        } catch (const json::exception& ex) {
            eng::logLine("catalogue: additive entry " + std::to_string(i) + " left out: " + ex.what());
        }
    }
}

// Reads the glasses' shared price category, then the items. A bad category is only logged, and the
// items are still read.
void readGlasses(const json& g, ShopCatalogue& cat, bool (*spriteExists)(const std::string&), const std::string& file) {
    requireTypes(g, {{"buttonCoastType", DataType::String}, {"items", DataType::Array}}, file, "glasses");
    if (g.contains("buttonCoastType")) {
        // Given a value because parseCoastType does not set it on failure.
        coastType t{};
        if (!g["buttonCoastType"].is_string() || !parseCoastType(g["buttonCoastType"].get<std::string>(), t) ||
            (t != coastType::glass_s_c && t != coastType::glass_m_c && t != coastType::glass_h_c &&
             t != coastType::none))
            eng::logLine(
                "catalogue: glasses \"buttonCoastType\" must be a glass category or \"none\"; glass_m_c is used");
        else
            cat.glassCoastType = t;
    }
    const json items = g.value("items", json::array());
    for (size_t i = 0; i < items.size(); ++i) {
        requireTypes(items[i],
                     {{"number", DataType::Integer}, {"kind", DataType::String}, {"icon", DataType::String},
                      {"picture", DataType::String}},
                     file, "glasses.items[" + std::to_string(i) + "]");
        auto one = [&]() {
            const json& it = items[i];
            const std::string where = "catalogue: glass entry " + std::to_string(i);
            auto reject = [&](const std::string& why) { eng::logLine(where + " left out: " + why); };
            // The number must be written as an integer: 3 is accepted, while 3.0 is a float to the
            // JSON library and is refused.
            if (!it.is_object() || !it.contains("number") || !it["number"].is_number_integer() ||
                it["number"].get<int>() < 0 || it["number"].get<int>() > 999) {
                reject("needs a whole \"number\" from 0 to 999");
                return;
            }
            GlassEntry e;
            e.number = it["number"].get<int>();
            if (cat.glass(e.number)) {
                reject("glass " + std::to_string(e.number) + " is listed twice");
                return;
            }
            // Kept as written, with no list of allowed kinds to check against; a value that is not
            // text throws and drops the entry.
            e.kind = it.value("kind", "");
            e.icon = it.value("icon", "");
            e.picture = it.value("picture", "");
            if (!spriteExists(e.icon)) {
                reject("glass " + std::to_string(e.number) + ": icon sprite \"" + e.icon + "\" is missing");
                return;
            }
            if (!spriteExists(e.picture)) {
                reject("glass " + std::to_string(e.number) + ": picture sprite \"" + e.picture + "\" is missing");
                return;
            }
            cat.glasses.push_back(std::move(e));
        };
        // A value of the wrong type (text where a number belongs...) makes the entry unreadable.
        try {
            one();
        } catch (const json::exception& ex) {
            eng::logLine("catalogue: glass entry " + std::to_string(i) + " left out: " + ex.what());
        }
    }
    // Sorted only after the loop, which is fine for the duplicate check, as glass() searches in
    // any order. Numbers are unique by now, so no two entries tie.
    std::sort(cat.glasses.begin(), cat.glasses.end(),
              [](const GlassEntry& a, const GlassEntry& b) { return a.number < b.number; });
}

// Needs the additives and glasses already in `cat`. A bad drink index drops the shop, while a bad
// item in one of its lists drops only that item.
void readShops(const json& list, ShopCatalogue& cat, const std::vector<int>& drinkIndices, const std::string& file) {
    for (size_t i = 0; i < list.size(); ++i) {
        requireTypes(list[i],
                     {{"drink", DataType::Integer}, {"fruitButton", DataType::Array}, {"numeric_glass", DataType::Array}},
                     file, "shops[" + std::to_string(i) + "]");
        auto one = [&]() {
            const json& s = list[i];
            const std::string where = "catalogue: shop entry " + std::to_string(i);
            if (!s.is_object() || !s.contains("drink") || !s["drink"].is_number_integer()) {
                eng::logLine(where + " left out: needs a whole \"drink\" index");
                return;
            }
            DrinkShop d;
            d.drink = s["drink"].get<int>();
            const std::string named = where + " (drink " + std::to_string(d.drink) + ")";
            if (std::find(drinkIndices.begin(), drinkIndices.end(), d.drink) == drinkIndices.end()) {
                eng::logLine(named + " left out: there is no drink " + std::to_string(d.drink));
                return;
            }
            // The first entry for a drink wins; lists from a second one are not merged into it.
            if (std::any_of(cat.shops.begin(), cat.shops.end(),
                            [&](const DrinkShop& o) { return o.drink == d.drink; })) {
                eng::logLine(named + " left out: the drink already has a shop entry");
                return;
            }
            // value() returns a copy, which the loop keeps alive while it runs; a missing list
            // simply gives no rounds.
            for (const json& id : s.value("fruitButton", json::array())) {
                // dump() gives a printable form of an id that is not text, such as 7, for the log
                // line only.
                const std::string name = id.is_string() ? id.get<std::string>() : id.dump();
                if (!id.is_string() || !cat.additive(name))
                    eng::logLine(named + ": additive " + name + " left out: no such additive");
                else if (std::find(d.fruitButton.begin(), d.fruitButton.end(), name) != d.fruitButton.end())
                    eng::logLine(named + ": additive " + name + " left out: listed twice");
                else
                    d.fruitButton.push_back(name);
            }
            for (const json& n : s.value("numeric_glass", json::array())) {
                // The integer test comes first, so get<int>() is not tried on text.
                if (!n.is_number_integer() || !cat.glass(n.get<int>()))
                    eng::logLine(named + ": glass " + n.dump() + " left out: no such glass");
                else
                    d.numeric_glass.push_back(n.get<int>());
            }
            // The shop is added even if its lists ended up empty.
            cat.shops.push_back(std::move(d));
        };
        try {
            one();
        } catch (const json::exception& ex) {
            eng::logLine("catalogue: shop entry " + std::to_string(i) + " left out: " + ex.what());
        }
    }
    std::sort(cat.shops.begin(), cat.shops.end(),
              [](const DrinkShop& a, const DrinkShop& b) { return a.drink < b.drink; });
}

}  // namespace

// Returns null for an unknown id. The pointer leads into the vector, so adding to or sorting
// `additives` can leave it stale; the parser uses it only as a yes or no.
const AdditiveEntry* ShopCatalogue::additive(const std::string& id) const {
    for (const AdditiveEntry& a : additives)
        if (a.id == id) return &a;
    return nullptr;
}

// The same terms as additive(): null when absent, and not to be held while `glasses` is still
// changing.
const GlassEntry* ShopCatalogue::glass(int number) const {
    for (const GlassEntry& g : glasses)
        if (g.number == number) return &g;
    return nullptr;
}

// Matches the whole name, case included, and writes `out` only on success.
bool parseCoastType(const std::string& name, coastType& out) {
    // A new category needs a row here, and also a place in the conditions of readAdditives or
    // readGlasses if those should accept it.
    static constexpr std::pair<const char*, coastType> kNames[] = {
        {"drink", coastType::drink},
        {"fruit", coastType::fruit},
        {"fruitMedium", coastType::fruitMedium},
        {"fruitHard", coastType::fruitHard},
        {"glass_s_c", coastType::glass_s_c},
        {"glass_m_c", coastType::glass_m_c},
        {"glass_h_c", coastType::glass_h_c},
        {"none", coastType::none},
    };
    for (const auto& [n, t] : kNames)
        if (name == n) {
            out = t;
            return true;
        }
    return false;
}

// The drink indices and the sprite test are passed in, so the parsing rules do not depend on the
// loaded drinks or the sprite folder.
ShopCatalogue parseShopCatalogue(const std::string& text, const std::string& source,
                                 const std::vector<int>& drinkIndices, bool (*spriteExists)(const std::string& name)) {
    ShopCatalogue cat;
    const json doc = parseDataObject(text, source);
    requireTypes(doc, {{"additives", DataType::Array}, {"glasses", DataType::Object}, {"shops", DataType::Array}},
                 source, "");
    // Additives and glasses first: the drinks' lists name them.
    if (doc.contains("additives")) readAdditives(doc["additives"], cat, spriteExists, source);
    // Each section is optional, but a shop that names glasses or additives from an absent section
    // loses those items.
    if (doc.contains("glasses")) readGlasses(doc["glasses"], cat, spriteExists, source);
    if (doc.contains("shops")) readShops(doc["shops"], cat, drinkIndices, source);
    return cat;
}

bool builtSpriteExists(const std::string& name) {
    if (name.empty()) return false;
    std::error_code ec;
    // The error_code form returns false on a file system error instead of throwing. The name
    // "lemon" is looked up as sprites/lemon.png.
    return std::filesystem::is_regular_file(eng::assetPath("sprites/" + name + ".png"), ec);
}

// The static is filled on the first call, and later calls return the same object, so references
// and pointers into it hold for the run.
const ShopCatalogue& shopCatalogue() {
    static const ShopCatalogue cat = [] {
        const std::optional<std::string> text = readDataFile("catalogue.json");
        // Without the file the shop is empty, and stays so for the run, as the result is kept and
        // the file is not tried again.
        if (!text) return ShopCatalogue{};
        std::vector<int> drinks;
        // Brings in the drinks' catalogue while this static is still being set up, so catalogue()
        // must not call back into shopCatalogue().
        for (const DrinkEntry& d : catalogue().drinks) drinks.push_back(d.index);
        return parseShopCatalogue(*text, eng::dataPath("catalogue.json"), drinks, &builtSpriteExists);
    }();
    return cat;
}

}  // namespace scenes
