// One additive button of the additive shop: drops its additive when unlocked, offers it for
// coins when locked, and keeps its lock state in the settings store under its own name.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "game/wallet/wallet.h"

namespace eng {
class SceneObject;
class Text;
}  // namespace eng

class InstFruitButton : public eng::Component {
public:
    /// Locked; the template's value holds at the first display, the settings store after that.
    bool isLock = true;
    /// The lock overlay, active exactly while the button is locked.
    eng::SceneObject* lockObject = nullptr;
    /// The coin value handed to each dropped thing.
    double stockScores = 1.0;
    /// The additive is ice (it chooses the drop sound).
    bool isIce = false;
    /// Price category: fruit, fruitMedium, fruitHard or none.
    GlobalStatsLib::coastType coastType = GlobalStatsLib::coastType::fruit;
    /// Shows the price.
    eng::Text* coastText = nullptr;
    /// The additive's picture and its name, as the offer dialog shows them.
    eng::Sprite picture;
    std::string label;
    /// Object template paths of the things a press may drop, one picked at random per drop.
    std::vector<std::string> InstObjects;

    /// The button's price.
    double price() const;

    /// Stores the lock state ("True"/"False") and shows it.
    void SetUpLockStatus(bool value);
    /// Reads the lock entry (creating it from isLock when missing) and shows or hides the overlay.
    void Unlock();
    /// The settings key of this button's lock: its scene-object name and "_itsfruitCall".
    std::string lockKey() const;

    /// The press action (public so that it can be exercised without a pointer). A category the
    /// shop cannot sell raises std::out_of_range.
    void press();

protected:
    void onStart() override;
};
