// The two shop tabs of the game scene: at most one of the additive and glass panels is open,
// and each tab shows whether its panel is.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace eng {
class Button;
class SceneObject;
}  // namespace eng

/// Which tab was pressed.
/// Design name, kept as the design spells it (docs/names.md).
enum class open_elemet : int32_t { fruit = 0, glass = 1 };

/// Which panel is open.
/// Design name, kept as the design spells it (docs/names.md).
enum class popup_stat : int32_t { fruit_openned = 0, glass_openned = 1, all_close = 2 };

/// "fruit_openned", "glass_openned" or "all_close".
std::string_view popupStatName(popup_stat s);

/// Design name, kept as the design spells it (docs/names.md).
class checker_popup : public eng::Component {
public:
    eng::SceneObject* fruit_noda = nullptr;  ///< the additive panel
    eng::SceneObject* glass_noda = nullptr;  ///< the glass panel
    popup_stat status = popup_stat::all_close;
    eng::Sprite f_idle, f_open;       ///< the additive tab while its panel is closed / open
    eng::Sprite g_idle, g_open;       ///< the glass tab while its panel is closed / open
    eng::Button* f_button = nullptr;  ///< the additive tab
    eng::Button* g_butoon = nullptr;  ///< the glass tab

    /// A tab press: plays "click" and opens, switches or closes the panels.
    void Openner(open_elemet element);

    /// The back key: plays "click" and closes whichever panel is open.
    void closeAll();

    /// The state a tab press leads to from a state.
    static popup_stat next(popup_stat current, open_elemet element);

protected:
    void onStart() override;

private:
    void apply(popup_stat s);
};
