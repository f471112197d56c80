// The menus' object templates: one drink button per catalogue drink in "Prefabs/Items/Min".
#pragma once

#include <string>

namespace eng {
class Engine;
}  // namespace eng

namespace scenes {

/// "Prefabs/Items/Min/Drink_" and the index with at least two digits.
std::string drinkButtonPath(int itemIndex);

/// Registers the drink buttons, in item-index order.
void registerMenuTemplates(eng::Engine& engine);

}  // namespace scenes
