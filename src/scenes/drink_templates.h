// The sixteen drinks' object templates, "Prefabs/Items/Drink_00" onwards, built from the catalogue.
#pragma once

namespace eng {
class Engine;
}

namespace scenes {

/// The drawing layer of everything inside the glass, seen by the drink's own camera.
inline constexpr int kDrinkLayer = 8;

/// Registers one template per catalogue drink.
void registerDrinkTemplates(eng::Engine& engine);

}  // namespace scenes
