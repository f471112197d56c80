/*
 * Turns JSON text into a map from glass name to wall points, and keeps one shared copy for the
 * data folder. An unusable document gives an empty map, while an unusable entry costs only its own
 * glass.
 */
#include "scenes/glass_interiors.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "scenes/catalogue.h"

namespace scenes {
namespace {

using json = nlohmann::json;

// How far past the frame a wall point may lie: the rim and the bottom sit on its edges, a little
// beyond is rounding, much beyond is a broken file.
constexpr float kSlack = 0.1f;

bool inFrame(float f) { return std::isfinite(f) && f >= -kSlack && f <= 1.f + kSlack; }

}  // namespace

VesselWalls::Outlines parseGlassInteriors(const std::string& text, const std::string& source) {
    VesselWalls::Outlines out;
    // The false turns exceptions off: broken text comes back as a discarded value, which the next
    // check catches.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("glasses") || !doc["glasses"].is_object()) {
        eng::logLine(source + ": not a \"glasses\" object; every glass's walls are the view's edges");
        return out;
    }
    for (const auto& [name, entry] : doc["glasses"].items()) {
        // Null when the entry is no object or has no wall; ok then starts false and the loop never
        // runs.
        const json* wall = entry.is_object() && entry.contains("wall") ? &entry["wall"] : nullptr;
        std::vector<eng::Vec2> pts;
        bool ok = wall && wall->is_array() && wall->size() >= 2;
        for (size_t i = 0; ok && i < wall->size(); ++i) {
            const json& p = (*wall)[i];
            ok = p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number();
            if (!ok) break;
            const eng::Vec2 uv{p[0].get<float>(), p[1].get<float>()};
            // With the slack, u = 1.05 passes; u = 1.2 ends the loop and drops the whole glass,
            // not just the point.
            ok = inFrame(uv.x) && inFrame(uv.y);
            pts.push_back(uv);
        }
        if (!ok) {
            eng::logLine(source + ": glass " + name + " left out: \"wall\" must be two or more [u, v] within the frame");
            continue;
        }
        out.emplace(name, std::move(pts));
    }
    return out;
}

std::shared_ptr<const VesselWalls::Outlines> glassInteriors() {
    // Built on the first call; without a file the map is empty, but the pointer is never null.
    static const std::shared_ptr<const VesselWalls::Outlines> outlines = [] {
        const std::optional<std::string> text = readDataFile("glass_interiors.json");
        return std::make_shared<const VesselWalls::Outlines>(
            text ? parseGlassInteriors(*text, eng::dataPath("glass_interiors.json")) : VesselWalls::Outlines{});
    }();
    return outlines;
}

}  // namespace scenes
