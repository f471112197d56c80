// The shop catalogue: which additive buttons and which glasses each drink offers, and the glasses'
// icons and pictures. Lives for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"

/// The additive buttons of one drink: object template paths, each bearing an InstFruitButton.
struct FruitType {
    std::vector<std::string> fruitButton;
};

/// The glass numbers one drink offers, in display order.
struct numericListFromGlass {
    std::vector<int32_t> numeric_glass;
};

/// It survives scene loads; the scenes make one per engine.
class Fruits : public eng::Component {
public:
    /// The one Fruits of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<Fruits>& Instance(const eng::Engine& engine) { return engine.one<Fruits>(); }

    /// The additive buttons of each drink, by item index.
    std::vector<FruitType> This_List;
    /// The glass numbers of each drink, by item index.
    std::vector<numericListFromGlass> gl_numeric;
    /// Each glass's icon on its button, by glass number.
    std::vector<eng::Sprite> gl_ico;
    /// Each glass's picture, shown when it is chosen, by glass number.
    std::vector<eng::Sprite> gl_sp;
    /// The glass button's object template (a UI image and a glass_button).
    std::string PrefabGlasses;

protected:
    void onCreated() override;
};
