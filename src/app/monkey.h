// Random play for finding what breaks: taps on random buttons and pixels, drags, tilts (extremes
// and readings that are not numbers included), shakes, keys and language switches, all through
// the scenario runner and so through the input layer, with the game's invariants checked after
// every frame. Every action is kept as a scenario step, so a break can be replayed exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "app/trace.h"
#include "engine/core/ref.h"

class Thing;
namespace eng {
class Engine;
}

namespace app {

class Monkey {
public:
    explicit Monkey(uint32_t seed);

    /// The actions for the frame about to run (game clock now), as scenario steps due now.
    std::vector<ScenarioStep> actionsFor(eng::Engine& engine);

    /// Remembers what the next check compares with (call just before the frame runs).
    void beforeFrame(eng::Engine& engine);

    /// Checks the invariants after a frame; the broken one, described, or nullopt. `record` is a
    /// trace record of this frame to scan for figures that are not numbers (may be null).
    std::optional<std::string> check(eng::Engine& engine, const TraceJson* record);

    /// Every action taken so far as a scenario document (a JSON array), ending at `endAt`.
    std::string scenario(double endAt) const;

    uint32_t seed() const { return seed_; }

private:
    struct Seen {
        eng::Ref<Thing> thing;
        double value = 0;
        bool paid = false;
    };

    uint32_t seed_;
    std::mt19937 rng_;
    std::vector<ScenarioStep> taken_;
    // The state the last frame left, for the coin rule and the dialog rule.
    double coins_ = 0;
    bool glassPaid_ = false;
    bool hadDrink_ = false;
    std::string scene_;
    bool dialogOpen_ = false;
    std::vector<Seen> things_;
    bool first_ = true;
};

/// A JSON number or, for a value JSON cannot hold, the scenario's text for it ("nan", "inf", "-inf").
TraceJson scenarioNumber(float v);

}  // namespace app
