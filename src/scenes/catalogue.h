// The game's catalogue as the scenes read it from data/catalogue.json: the drinks' looks and sounds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace scenes {

struct DrinkEntry {
    int index = 0;
    std::string name;
    eng::Color top, bottom;
    float alpha = 1.f;
    bool foam = false;  // a head of foam, else a meniscus line
    eng::Color surfaceColor;
    float surfaceHeight = 0.15f;
    bool fizzy = false;
    eng::Color bubbleColor;
    std::string pour, drinking, fizz, shake;  // sound names; empty: none
};

struct Catalogue {
    std::vector<DrinkEntry> drinks;  // in item-index order, gaps left out
};

/// Parses catalogue text; an entry that breaks a rule is reported (one log line naming it) and
/// left out. `source` names the text in those lines.
Catalogue parseCatalogue(const std::string& text, const std::string& source);

/// The text of a file in the data folder; nullopt (and a log line naming it) when it cannot be read.
std::optional<std::string> readDataFile(const std::string& name);

/// The catalogue of the data folder, read once.
const Catalogue& catalogue();

/// "#RRGGBB" or "#RRGGBBAA" to a colour; false for anything else.
bool parseHexColor(const std::string& text, eng::Color& out);

}  // namespace scenes
