// The shop's scene objects: the offer dialog and the catalogue, which live for the whole run, and
// the game scene's tabs, panels, coins button and glass picture.
#pragma once

class checker_popup;

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace scenes {

/// Creates the offer dialog and the catalogue `Fruits` unless they already live, and registers
/// the shop's templates; safe to call in every scene.
void createShopPersistentObjects(eng::Engine& engine);

/// Adds the shop to the game scene's HUD canvas: the glass picture beneath everything on it, the
/// in-game coins button, the two tabs and both panels; returns the tabs (nullptr without a canvas).
checker_popup* buildGameShop(eng::Engine& engine, eng::SceneObject* hudCanvas);

}  // namespace scenes
