// Registers the game's scenes and object templates with the engine.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace scenes {

/// Registers every scene ("Start", "Select", "Game") and every object template.
void registerAll(eng::Engine& engine);

/// Sets the chosen drink's item index before the first scene loads (--drink).
void setChosenDrink(eng::Engine& engine, int itemIndex);

/// The picture a scene is painted over (the largest it shows), "" for a scene without one:
/// worth decoding before the scene is built.
const char* backdropPicture(const std::string& scene);

/// Creates the objects that live for the whole run, as the first scene does; idempotent.
void createPersistentObjects(eng::Engine& engine);

}  // namespace scenes
