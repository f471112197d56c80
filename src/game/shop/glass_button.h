// One glass button of the glass shop: shows its glass when unlocked, offers it for coins when
// locked, and keeps its lock state per glass number in the settings store.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "game/wallet/wallet.h"

namespace eng {
class Image;
class SceneObject;
class Text;
}  // namespace eng

/// Design name, kept as the design spells it (docs/names.md).
class glass_button : public eng::Component {
public:
    /// Locked; set by Init from the starting locks, then by the settings store.
    bool isLock = false;
    /// The lock overlay, active exactly while the glass is locked.
    eng::SceneObject* lockObject = nullptr;
    /// The picture shown when this glass is chosen.
    eng::Sprite glass_sp;
    /// Price category; Init makes it glass_s_c for numbers up to 8.
    GlobalStatsLib::coastType coastType = GlobalStatsLib::coastType::glass_m_c;
    /// Shows the price.
    eng::Text* coastText = nullptr;
    /// Shows the glass's icon (none: the button's own image does).
    eng::Image* icon = nullptr;
    /// Shows the glass's name, "glass_NN" of the string table, locked or not.
    eng::Text* nameText = nullptr;

    /// The glass's price.
    double price() const;

    /// Sets the button up for glass `numeric`: lock, category, name "glass_<n>", price, its name
    /// bar, press.
    void Init(int numeric);
    /// Stores the lock state ("True"/"False") and shows it.
    void SetUpLockStatus(bool value);
    /// Reads the lock entry (creating it from isLock when missing) and shows or hides the overlay.
    void Unlock();
    /// "glass_<n>_itsglassCall".
    std::string lockKey() const;
    /// The glass number given to Init.
    int number() const { return numeric_; }

    /// The press action. A category the glass shop cannot sell raises std::out_of_range.
    void press();

    /// Whether a glass number starts locked.
    static bool startsLocked(int numeric);
    /// The string table's key of glass n's name: "glass_NN".
    static std::string labelKey(int numeric);
    /// "glass_<n>_itsglassCall" for glass n.
    static std::string lockKeyFor(int numeric);
    /// Whether glass n is locked now: its stored entry, or its starting state while it has none.
    static bool lockedNow(const eng::Engine& engine, int numeric);

private:
    static constexpr std::array<int32_t, 12> locks{4, 5, 6, 7, 10, 11, 12, 13, 16, 17, 19, 21};
    int numeric_ = 0;
    bool bound_ = false;
};
