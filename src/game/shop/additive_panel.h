// The additive panel of the game scene: lists the current drink's additive buttons and drops
// the chosen additive into the drink.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"

namespace eng {
class UiRect;
}

/// How many coins a dropped thing is worth, relative to its button's stockScores.
enum class TipeAddingScores : int32_t { none = 0, one = 1, two = 2 };

/// Design name, kept as the design spells it (docs/names.md).
class popFruitHanddler : public eng::Component {
public:
    /// The one popFruitHanddler of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<popFruitHanddler>& inst(const eng::Engine& engine) { return engine.one<popFruitHanddler>(); }

    /// Height of one button row, in UI units.
    float HightStep = 80.55f;
    /// The list's content area, bearing a vertical layout group.
    eng::UiRect* rect = nullptr;
    /// The stack limit of a drop: a stack of more than this many refuses another.
    int MaxFruitCount = 10;

    /// Drops one thing made from the template at instObject into the drink, worth isDouble
    /// relative to stockScores. An invalid isDouble raises std::out_of_range("isDouble").
    void Inst(const std::string& instObject, TipeAddingScores isDouble, double stockScores, bool isIce);

    /// Rows the panel shows for n buttons: n up to 7, else 6.
    static int visibleRows(int n) { return n <= 7 ? n : 6; }

protected:
    void onCreated() override;
    void onStart() override;
};
