// The menus' object templates: one drink button per catalogue drink in "Prefabs/Items/Min", and the
// licence panel that the offer dialog shows on the start screen.
#pragma once

#include <string>

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace scenes {

/// "Prefabs/Items/Min/Drink_" and the index with at least two digits.
std::string drinkButtonPath(int itemIndex);

/// Registers the drink buttons, in item-index order.
void registerMenuTemplates(eng::Engine& engine);

/// Builds the licence panel (inactive) under parent, a modal canvas or a rect covering the screen,
/// with its LicencePanel component; the offer dialog keeps it as its licence body.
eng::SceneObject* buildLicencePanel(eng::Engine& engine, eng::SceneObject* parent);

/// The drink's name as the selection screen labels it, in the device language.
std::string drinkLabel(int itemIndex, const std::string& englishName, bool russian);

}  // namespace scenes
