// Runs the "Select" scene: the drink buttons on two sliding frames, their locks, the offers for
// locked drinks, the coin balance and the way back to the start screen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/tween.h"
#include "game/shop/offer_dialog.h"

namespace eng {
class Button;
class Text;
class UiRect;
}  // namespace eng

class SelectItemButton;

class SelectUI : public eng::Component {
public:
    /// Folder of the drink buttons' templates; a drink's item index is its place in the folder.
    static constexpr const char* kItemFolder = "Prefabs/Items/Min";

    // Set in the scene.
    eng::UiRect* itemListFrame = nullptr;
    eng::UiRect* itemListFrame2 = nullptr;
    std::vector<eng::UiRect*> rList1;
    std::vector<eng::UiRect*> rList2;
    eng::Text* ScoresText = nullptr;
    eng::Button* ButtonLeft = nullptr;
    eng::Button* ButtonRight = nullptr;
    eng::Button* Back = nullptr;

    /// Unlocks a drink for good on the loaded drink selection screen: stores "ItemLock_<n>" = 0,
    /// hides its lock and makes a press start the game. Does nothing when no such screen is loaded.
    static void UnlockItem(eng::Engine& engine, int itemIndex);

    /// Where one drink button goes: frame 1 or 2, its row there (0..2), and whether it can be locked.
    struct Slot {
        int frame = 1;
        int row = 0;
        bool lockable = false;
    };
    /// The frames and rows of n drink buttons, by item index.
    static std::vector<Slot> Layout(int n);
    /// The settings key of a drink's lock: "ItemLock_" and the index without leading zeros.
    static std::string LockKey(int itemIndex);

    /// The drink buttons by item index (empty refs for templates without a SelectItemButton).
    const std::vector<eng::Ref<SelectItemButton>>& buttons() const { return itemButtons; }
    /// Item indices whose lock overlay is showing, ascending.
    std::vector<int> lockedIndices() const;

protected:
    void onStart() override;
    void onFrame() override;

private:
    // After a page turn: the focus, if it was on the arrow pressed, goes to the one shown instead.
    void keepFocusOnArrows(eng::Button* pressed, eng::Button* shown);
    // What an offer for a drink shows of it: its picture and name.
    OfferItem offerItem(int itemIndex) const;
    void buildItemLayer();
    void unlock(int itemIndex);
    void startAction(int itemIndex);
    void videoUnlockAction(int itemIndex);
    void purchaseAction(int itemIndex);
    void slideTo(float frame1X, float frame2X);
    void goToStart();

    std::vector<eng::Ref<SelectItemButton>> itemButtons;
};
