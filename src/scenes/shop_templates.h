// The shop's object templates (the things that fall into the drink, the additive buttons, the
// glass and clear buttons) and the liquid that makes the things float.
#pragma once

#include <cstddef>
#include <string>

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

class Drink;

namespace scenes {

/// The template path of an additive's k-th thing: "Prefabs/Things/<id>_<k>".
std::string thingTemplatePath(const std::string& additiveId, size_t k);
/// The template path of an additive's button: "Prefabs/FruitButtons/<id>".
std::string fruitButtonTemplatePath(const std::string& additiveId);
inline constexpr const char* kGlassButtonTemplate = "Prefabs/Glasses/GlassButton";
inline constexpr const char* kClearButtonTemplate = "Prefabs/Glasses/ClearButton";

/// A shop button's size (ui_shop_frame's 300×190, one to one), and the row a list gives it, in
/// reference units.
inline constexpr float kShopButtonWidth = 300.f;
inline constexpr float kShopButtonHeight = 190.f;
inline constexpr float kShopRowStep = 200.f;

/// Registers every shop template from the shop catalogue; does nothing the second time.
void registerShopTemplates(eng::Engine& engine);

/// Makes the part of the drink's vessel below its waterline a liquid that things float in
/// (called by the drink template once its corner marks and waterline exist).
void addDrinkFluid(eng::Engine& engine, eng::SceneObject* root, Drink& drink);

}  // namespace scenes
