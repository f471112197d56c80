// Runs the "Game" scene: fits the main camera to the background and, one frame later, creates
// the chosen drink from its object template.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "game/game/game_run.h"

namespace eng {
class SpriteRenderer;
}
class Drink;

class Game : public eng::Component {
public:
    /// The one Game of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<Game>& Instance(const eng::Engine& engine) { return engine.one<Game>(); }
    /// The chosen drink's number, counted from 0; outlives scenes, never stored.
    static int32_t& itemIndex(const eng::Engine& engine) { return GameRun::of(engine).itemIndex; }

    /// The background picture whose width the camera is fitted to (set in the scene).
    eng::SpriteRenderer* bgRenderer = nullptr;
    /// The drink this scene created; unset until it exists.
    eng::Ref<Drink> drink;

    /// "Prefabs/Items/Drink_" and the index with at least two digits.
    static std::string DrinkPath(int32_t index);

    void UPDbackAndCam();

protected:
    void onCreated() override;
    void onStart() override;

private:
    eng::Routine Wt();
};
