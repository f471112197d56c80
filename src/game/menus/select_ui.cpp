/*
 * Builds the drink selection screen and answers its presses. At start each template gets a slot
 * from Layout and becomes a button under a row rect; the stored lock of a lockable drink decides
 * whether a press starts the game or leads to an offer. An unlock comes back through UnlockItem,
 * which looks the screen up again, stores the open lock and rewires the button. One item index
 * serves as the place in the template folder, in itemButtons and in the settings key, so
 * reordering the templates would attach stored locks to other drinks.
 */
#include "game/menus/select_ui.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/audio/sound_controller.h"
#include "game/game/game.h"
#include "game/menus/select_item_button.h"
#include "game/wallet/wallet.h"
#include "game/shop/back_key_router.h"
#include "game/ads/show_video_ad.h"
#include "game/shop/locked_offer.h"
#include "platform/os/os.h"

namespace {

constexpr float kSlideSeconds = 0.3f;
// How far apart the frames stand: frame 2 waits at 800 while frame 1 is at 0, and frame 1 rests at
// -800 while frame 2 is at 0.
constexpr float kFrameOffset = 800.f;
constexpr int kLastRow = 2;
// Item indices counted over both frames, not places within the second one.
constexpr int kCoinLockable[] = {8, 9, 10, 13};

void click(const eng::Engine& engine) { playClick(engine); }

bool lockedInStore(const eng::SettingsStore& store, int itemIndex) {
    // A key never stored reads as 1, so a lockable drink starts out locked; the 0 written by
    // unlock opens it on later visits.
    return store.getInt(SelectUI::LockKey(itemIndex), 1) > 0;
}

}  // namespace

std::string SelectUI::LockKey(int itemIndex) { return "ItemLock_" + std::to_string(itemIndex); }

std::vector<SelectUI::Slot> SelectUI::Layout(int n) {
    std::vector<Slot> slots(static_cast<size_t>(std::max(0, n)));
    // An odd count gives the second frame the extra drink. With 16, frame 1 holds items 0-2, 3-5
    // and 6-7 by row, and 1, 3, 5 and 7 can be locked.
    const int h = n / 2;
    int row = 0;
    for (int i = 0; i < h; ++i) {
        slots[static_cast<size_t>(i)] = {1, row, i % 2 == 1};
        if ((i + 1) % 3 == 0) row = std::min(row + 1, kLastRow);
    }
    row = 0;
    // The breaks follow j itself, not its place in the frame. With 16 drinks the rows are 8-10,
    // 11-13 and 14-15; with 12 they would be 6-7, 8-10 and 11.
    for (int j = h; j < n; ++j) {
        const bool lockable = std::find(std::begin(kCoinLockable), std::end(kCoinLockable), j) != std::end(kCoinLockable);
        slots[static_cast<size_t>(j)] = {2, row, lockable};
        // The second frame's rows break one item later than the first's; with 16 drinks that
        // still gives rows of three.
        if ((j - 1) % 3 == 0) row = std::min(row + 1, kLastRow);
    }
    return slots;
}

void SelectUI::onStart() {
    if (ScoresText) Wallet::of(engine()).listen(*this, [this](double coins) { ScoresText->text = Wallet::shownText(coins); });
    // From the first visit on the screen stays awake for the rest of the run.
    plat::setScreenNeverSleeps(true);
    buildItemLayer();
    if (ButtonRight)
        ButtonRight->onClick.addListener([this] {
            click(engine());
            slideTo(-kFrameOffset, 0.f);
            if (ButtonLeft) ButtonLeft->object().setActive(true);
            ButtonRight->object().setActive(false);
            keepFocusOnArrows(ButtonRight, ButtonLeft);
        });
    if (ButtonLeft)
        ButtonLeft->onClick.addListener([this] {
            click(engine());
            slideTo(0.f, kFrameOffset);
            ButtonLeft->object().setActive(false);
            if (ButtonRight) ButtonRight->object().setActive(true);
            keepFocusOnArrows(ButtonLeft, ButtonRight);
        });
    if (Back)
        Back->onClick.addListener([this] {
            click(engine());
            goToStart();
        });
}

void SelectUI::buildItemLayer() {
    const std::vector<std::string> templates = engine().templatesInFolder(kItemFolder);
    const int n = static_cast<int>(templates.size());
    const std::vector<Slot> slots = Layout(n);
    // Sized up front with empty refs, so a drink skipped below leaves a gap and the later ones
    // keep their own index.
    itemButtons.assign(static_cast<size_t>(n), {});

    for (int i = 0; i < n; ++i) {
        const Slot& s = slots[static_cast<size_t>(i)];
        const std::vector<eng::UiRect*>& rows = s.frame == 1 ? rList1 : rList2;
        if (static_cast<size_t>(s.row) >= rows.size() || !rows[static_cast<size_t>(s.row)]) continue;
        const bool locked = s.lockable && lockedInStore(engine().settings(), i);

        eng::SceneObject* copy =
            engine().instantiateUnder(templates[static_cast<size_t>(i)], &rows[static_cast<size_t>(s.row)]->object());
        if (!copy) continue;
        auto* item = copy->getComponent<SelectItemButton>();
        if (!item) continue;
        // Set both ways, so the state the overlay has in the template does not matter.
        if (item->lockedImage) item->lockedImage->setActive(locked);
        // The frame decides how a locked drink is opened: by watching a video in the first, with
        // coins in the second.
        if (item->button) {
            if (!locked)
                item->button->onClick.addListener([this, i] { startAction(i); });
            else if (s.frame == 1)
                item->button->onClick.addListener([this, i] { videoUnlockAction(i); });
            else
                item->button->onClick.addListener([this, i] { purchaseAction(i); });
        }
        itemButtons[static_cast<size_t>(i)] = item;
    }
}

void SelectUI::UnlockItem(eng::Engine& engine, int itemIndex) {
    if (SelectUI* screen = engine.findComponent<SelectUI>()) screen->unlock(itemIndex);
}

void SelectUI::unlock(int itemIndex) {
    // Stored before the button is looked for, so the unlock is kept even when this index has no
    // button on the screen.
    engine().settings().setInt(LockKey(itemIndex), 0);
    if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= itemButtons.size()) return;
    SelectItemButton* item = itemButtons[static_cast<size_t>(itemIndex)].get();
    if (!item) return;
    if (item->lockedImage) item->lockedImage->setActive(false);
    if (item->button) {
        // The offer listener has to go first, or one press would both open the offer and start the
        // game.
        item->button->onClick.removeAllListeners();
        item->button->onClick.addListener([this, itemIndex] { startAction(itemIndex); });
    }
}

void SelectUI::startAction(int itemIndex) {
    // The choice is written before the scene loads, since the additive panel there reads it to
    // pick its list.
    Game::itemIndex(engine()) = itemIndex;
    click(engine());
    engine().loadScene("Game");
}

OfferItem SelectUI::offerItem(int itemIndex) const {
    const SelectItemButton* b =
        itemIndex >= 0 && static_cast<size_t>(itemIndex) < itemButtons.size() ? itemButtons[static_cast<size_t>(itemIndex)].get() : nullptr;
    // With no button to describe, the offer gets a default item instead of a picture and a name.
    if (!b) return {};
    return {b->image ? b->image->sprite : eng::Sprite{}, b->label};
}

void SelectUI::videoUnlockAction(int itemIndex) {
    // The callbacks hold the engine and the index, not this screen, which may be gone by the time
    // the video ends; UnlockItem then finds no screen and does nothing.
    shop_offer::open(engine(), {popupType::ShowAdDesc, 0,
                                [&engine = engine(), itemIndex] {
                                    if (ShowVideoAd* ads = ShowVideoAd::inst(engine).get())
                                        ads->ShowAdUnlock(itemIndex, [&engine](int earned) { UnlockItem(engine, earned); });
                                    return true;
                                },
                                offerItem(itemIndex)});
    click(engine());
}

void SelectUI::purchaseAction(int itemIndex) {
    Wallet& wallet = Wallet::of(engine());
    // The balance is compared with the drink price before any offer opens; a player short of coins
    // is offered a video for coins instead of the drink.
    if (wallet.canPay(wallet.prices().drink))
        shop_offer::open(engine(), {popupType::selector_buy, wallet.prices().drink, [&engine = engine(), itemIndex] {
                                        // The offer may outlive the drink screen: then it is left to be closed.
                                        if (!engine.findComponent<SelectUI>()) return false;
                                        UnlockItem(engine, itemIndex);
                                        return true;
                                    },
                                    offerItem(itemIndex)});
    else
        shop_offer::open(engine(), shop_offer::videoForCoins(engine(), popupType::main_need));
    click(engine());
}

void SelectUI::keepFocusOnArrows(eng::Button* pressed, eng::Button* shown) {
    // A page turned from the keyboard keeps the focus on the arrows: the one now showing.
    eng::UiSystem* ui = engine().ui();
    // Focus resting anywhere else is left alone, so turning a page by pointer does not pull it to
    // the arrows.
    if (ui && shown && pressed && ui->focusedButton() == pressed) ui->focusOn(*shown);
}

void SelectUI::slideTo(float frame1X, float frame2X) {
    // A press during a slide stops both frames where they stand and slides on from there.
    if (itemListFrame) eng::tween::stopAll(*itemListFrame);
    if (itemListFrame2) eng::tween::stopAll(*itemListFrame2);
    // Both frames get the same duration, so they travel as one strip when they start 800 apart.
    if (itemListFrame) eng::tween::moveLocalX(*itemListFrame, frame1X, kSlideSeconds);
    if (itemListFrame2) eng::tween::moveLocalX(*itemListFrame2, frame2X, kSlideSeconds);
}

void SelectUI::goToStart() {
    engine().loadScene("Start");
}

void SelectUI::onFrame() {
    // The back key does the same as the Back button: click sound, then the start screen.
    if (BackKey::pressedForScreen(engine())) {
        click(engine());
        goToStart();
    }
}

std::vector<int> SelectUI::lockedIndices() const {
    std::vector<int> out;
    for (size_t i = 0; i < itemButtons.size(); ++i) {
        const SelectItemButton* item = itemButtons[i].get();
        // Goes by the overlay's own active flag rather than the settings, so it reports what the
        // screen shows; gaps in itemButtons are passed over.
        if (item && item->lockedImage && item->lockedImage->activeSelf()) out.push_back(static_cast<int>(i));
    }
    return out;
}
