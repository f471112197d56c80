// The settings store behind the game's class-wide state: the coin balance (GlobalStats::Scores),
// the shop's lock entries and the stored mute state as a trace reads it, which are read where no
// component is at hand.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Engine;
class SettingsStore;
}  // namespace eng

/// Carried by a persistent object of the engine that runs the game, so that the class-wide
/// reference reads empty once that engine's objects are gone.
class GameStore : public eng::Component {
public:
    /// The holder of the running game; empty before the persistent objects exist and after they die.
    static inline eng::Ref<GameStore> Instance;

    /// The settings store of the running game's engine; nullptr when no game runs.
    static eng::SettingsStore* get();
    /// Gives an engine its holder (once; later calls for the same engine do nothing).
    static void createIn(eng::Engine& engine);

protected:
    void onCreated() override;
    void onDestroyed() override;
};
