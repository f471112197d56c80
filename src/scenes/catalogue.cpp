/*
 * Turns the drink catalogue's JSON text into a list ordered by index and keeps the result for the
 * whole run. Faults are handled at two levels: a field of the wrong JSON type throws out of the
 * whole parse through the data file helpers, while a well-typed but unusable value costs only its
 * own entry. Some numbers are clamped instead of refused. The file reader here also serves the
 * configuration loader.
 */
#include "scenes/catalogue.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "scenes/data_file.h"

namespace scenes {

// The length is tested first, so reading t[0] and each digit pair stays in range. Each step takes
// the two digits after position i: "#FF8000" gives 255, 8 * 16 + 0 = 128 and 0, with alpha left at
// 255. The output is written only on success.
bool parseHexColor(const std::string& t, eng::Color& out) {
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < t.size(); i += 2) {
        int byte = 0;
        for (size_t j = 1; j <= 2; ++j) {
            const char c = t[i + j];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            byte = byte * 16 + d;
        }
        v[i / 2] = byte;
    }
    out = eng::Color::rgba8(v[0], v[1], v[2], v[3]);
    return true;
}

Catalogue parseCatalogue(const std::string& text, const std::string& source) {
    Catalogue cat;
    const nlohmann::json doc = parseDataObject(text, source);
    // An absent "drinks" passes this check, and the default below then makes an empty catalogue.
    requireTypes(doc, {{"drinks", DataType::Array}}, source, "");
    const nlohmann::json drinks = doc.value("drinks", nlohmann::json::array());
    for (size_t i = 0; i < drinks.size(); ++i) {
        const nlohmann::json& d = drinks[i];
        requireTypes(d,
                     {{"index", DataType::Integer}, {"name", DataType::String}, {"top", DataType::String},
                      {"bottom", DataType::String}, {"alpha", DataType::Number}, {"surface", DataType::String},
                      {"surfaceColor", DataType::String}, {"surfaceHeight", DataType::Number},
                      {"fizzy", DataType::Boolean}, {"bubbleColor", DataType::String}, {"pour", DataType::String},
                      {"drinking", DataType::String}, {"fizz", DataType::String}, {"shake", DataType::String}},
                     source, "drinks[" + std::to_string(i) + "]");
        const std::string where = "catalogue: drink entry " + std::to_string(i);
        auto reject = [&](const std::string& why) { eng::logLine(where + " left out: " + why); };
        // The value is compared as 64 bits before it is narrowed to int; otherwise 4294967296
        // could wrap to 0 and pass.
        if (!d.contains("index") || d["index"].get<int64_t>() < 0 || d["index"].get<int64_t>() > 999) {
            reject("needs a whole \"index\" from 0 to 999");
            continue;
        }
        DrinkEntry e;
        e.index = d["index"].get<int>();
        e.name = d.value("name", "");
        // Only accepted entries are compared, so the first good one keeps the index and a rejected
        // one does not reserve it.
        if (std::any_of(cat.drinks.begin(), cat.drinks.end(), [&](const DrinkEntry& o) { return o.index == e.index; })) {
            reject("index " + std::to_string(e.index) + " is taken");
            continue;
        }
        eng::Color c;
        // The break below leaves only the colour loop, so this flag carries the refusal out to the
        // entry loop.
        bool ok = true;
        for (auto [key, dst] : {std::pair{"top", &e.top}, std::pair{"bottom", &e.bottom},
                                std::pair{"surfaceColor", &e.surfaceColor}, std::pair{"bubbleColor", &e.bubbleColor}}) {
            if (!d.contains(key) || !d[key].is_string() || !parseHexColor(d[key].get<std::string>(), c)) {
                reject(std::string("\"") + key + "\" must be a colour like \"#RRGGBB\"");
                ok = false;
                break;
            }
            *dst = c;
        }
        if (!ok) continue;
        // Absent means opaque; 0 becomes 0.05, so a drink is never fully invisible.
        e.alpha = std::clamp(d.value("alpha", 1.f), 0.05f, 1.f);
        const std::string surface = d.value("surface", "meniscus");
        if (surface != "foam" && surface != "meniscus") {
            reject("\"surface\" must be \"foam\" or \"meniscus\"");
            continue;
        }
        e.foam = surface == "foam";
        e.surfaceHeight = std::clamp(d.value("surfaceHeight", 0.15f), 0.02f, 2.f);
        e.fizzy = d.value("fizzy", false);
        e.pour = d.value("pour", "");
        e.drinking = d.value("drinking", "");
        e.fizz = d.value("fizz", "");
        e.shake = d.value("shake", "");
        // The other three sounds may stay empty; the drink template then assigns no clip for them.
        if (e.pour.empty()) {
            reject("needs a \"pour\" sound: its length sets the pour");
            continue;
        }
        cat.drinks.push_back(std::move(e));
    }
    // Indices are unique by now, so the order is fully determined whatever the order in the file.
    std::sort(cat.drinks.begin(), cat.drinks.end(), [](const DrinkEntry& a, const DrinkEntry& b) { return a.index < b.index; });
    return cat;
}

// Binary mode keeps the bytes as stored. An empty file gives an empty string, not nullopt, so it
// fails later as invalid JSON.
std::optional<std::string> readDataFile(const std::string& name) {
    const std::string path = eng::dataPath(name);
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        eng::logLine("data: cannot read " + path);
        return std::nullopt;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const Catalogue& catalogue() {
    // An unreadable file is remembered as an empty catalogue. If parsing throws, the static stays
    // uninitialised and the next call tries again.
    static const Catalogue cat = [] {
        const std::optional<std::string> text = readDataFile("catalogue.json");
        return text ? parseCatalogue(*text, eng::dataPath("catalogue.json")) : Catalogue{};
    }();
    return cat;
}

}  // namespace scenes
