// Runs the "Game" scene: fits the main camera to the background and, one frame later, creates
// the chosen drink from its object template.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class SpriteRenderer;
}
class Drink;

class Game : public eng::Component {
public:
    static inline eng::Ref<Game> Instance;
    /// The chosen drink's number, counted from 0; outlives scenes, never stored.
    static inline int32_t itemIndex = 0;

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
