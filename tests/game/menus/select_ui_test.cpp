// The drink selection screen: frames and rows, locks from the store, unlocking, the offers for
// locked drinks, sliding between the frames, the back key and the drink buttons' tints.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ui_rect.h"
#include "game/game/game.h"
#include "game/menus/select_item_button.h"
#include "game/menus/select_ui.h"
#include "game/ads/show_video_ad.h"
#include "game/wallet/wallet.h"
#include "game/menus/menus_fixture.h"

namespace {

using Slot = SelectUI::Slot;

// Rows of one frame as lists of item indices.
std::vector<std::vector<int>> rowsOf(const std::vector<Slot>& slots, int frame) {
    // An item's index is its position in slots, and the walk goes upwards, so each row lists its
    // items in ascending order. With 16 drinks, item 8 has frame 2 and row 0 and becomes the first
    // entry of that frame's first row.
    std::vector<std::vector<int>> rows;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].frame != frame) continue;
        const size_t r = static_cast<size_t>(slots[i].row);
        // Rows are added as they are met. A row number that was skipped would stay behind as an
        // empty list and fail the comparison, while a frame without drinks gives no rows at all,
        // as frame 1 does for N = 1.
        if (rows.size() <= r) rows.resize(r + 1);
        rows[r].push_back(static_cast<int>(i));
    }
    return rows;
}

// Tells which drinks may be locked by the layout rules alone; whether one is locked now also
// depends on the store.
std::vector<int> lockable(const std::vector<Slot>& slots) {
    std::vector<int> out;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].lockable) out.push_back(static_cast<int>(i));
    return out;
}

using Rows = std::vector<std::vector<int>>;

// The three colour channels must agree within 1e-5 while alpha stays 1: a tint darkens the picture
// and does not make it transparent.
void expectGrey(eng::Color c, float v, const char* what) {
    EXPECT_NEAR(c.r, v, 1e-5f) << what;
    EXPECT_NEAR(c.g, v, 1e-5f) << what;
    EXPECT_NEAR(c.b, v, 1e-5f) << what;
    EXPECT_FLOAT_EQ(c.a, 1.f) << what;
}

// Layout needs no engine or scene, only the number of drinks, so its rules are tried here with
// counts the shipped game does not have.
TEST(SelectLayout, RowRulesForEvenAndOddCounts) {
    struct Case {
        int n;
        Rows frame1, frame2;
        std::vector<int> lockable;
    };
    // Frame 1 takes the first N / 2 drinks, rounded down, and frame 2 the rest: 8 and 8 for 16, 7
    // and 8 for 15, none and 1 for 1. Frame 1 starts a new row after items 2 and 5, frame 2 after
    // an item whose index less one is a multiple of 3, such as 10 and 13. Lockable are the odd
    // items of frame 1 and, in frame 2, items 8, 9, 10 and 13.
    const Case cases[] = {
        {16, {{0, 1, 2}, {3, 4, 5}, {6, 7}}, {{8, 9, 10}, {11, 12, 13}, {14, 15}}, {1, 3, 5, 7, 8, 9, 10, 13}},
        // Odd: frame 2 takes the extra drink, and its first row breaks after 7 because 7 − 1 is a multiple of 3.
        {15, {{0, 1, 2}, {3, 4, 5}, {6}}, {{7}, {8, 9, 10}, {11, 12, 13, 14}}, {1, 3, 5, 8, 9, 10, 13}},
        {17, {{0, 1, 2}, {3, 4, 5}, {6, 7}}, {{8, 9, 10}, {11, 12, 13}, {14, 15, 16}}, {1, 3, 5, 7, 8, 9, 10, 13}},
        // Many drinks: the last row takes everything past the second.
        {22, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9, 10}}, {{11, 12, 13}, {14, 15, 16}, {17, 18, 19, 20, 21}}, {1, 3, 5, 7, 9, 13}},
        {3, {{0}}, {{1}, {2}}, {}},
        {1, {}, {{0}}, {}},
        {0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Slot> slots = SelectUI::Layout(c.n);
        // Checked first because the helpers take the position in this list as the item's index.
        ASSERT_EQ(slots.size(), static_cast<size_t>(c.n));
        EXPECT_EQ(rowsOf(slots, 1), c.frame1) << "N = " << c.n;
        EXPECT_EQ(rowsOf(slots, 2), c.frame2) << "N = " << c.n;
        EXPECT_EQ(lockable(slots), c.lockable) << "N = " << c.n;
    }
    // The index goes into the key without padding, unlike the object names, where the same drink
    // is Drink_07. Stored locks are found by this exact spelling.
    EXPECT_EQ(SelectUI::LockKey(7), "ItemLock_7");
    EXPECT_EQ(SelectUI::LockKey(13), "ItemLock_13");
}

class SelectTest : public menutest::MenusTest {
protected:
    // Looked up anew at each call, so it follows the scene that is loaded now. It is null outside
    // the Select scene, and the helpers below dereference it without a check.
    SelectUI* screen() { return find<SelectUI>(); }
    SelectItemButton* item(int i) { return screen()->buttons().at(static_cast<size_t>(i)).get(); }
    // At the start the first frame stands at 0 and the second at 800; a slide to the right moves
    // both to the left by the same amount.
    float x1() { return screen()->itemListFrame->localX(); }
    float x2() { return screen()->itemListFrame2->localX(); }
};

TEST_F(SelectTest, FreshStoreLocksExactlyTheLockableDrinksAndTheRowsHoldThem) {
    load("Select");
    SelectUI* s = screen();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->buttons().size(), 16u);
    EXPECT_EQ(s->lockedIndices(), (std::vector<int>{1, 3, 5, 7, 8, 9, 10, 13}));
    EXPECT_FALSE(store->has("ItemLock_1")) << "reading a lock never writes it";
    // Each copy sits in the row the rules give it, in item order.
    const std::vector<Slot> slots = SelectUI::Layout(16);
    for (int i = 0; i < 16; ++i) {
        const Slot& sl = slots[static_cast<size_t>(i)];
        // Layout names the place by numbers: the frame picks one of the two lists and the row is
        // the index in it.
        eng::UiRect* row = (sl.frame == 1 ? s->rList1 : s->rList2)[static_cast<size_t>(sl.row)];
        EXPECT_EQ(item(i)->object().parent(), &row->object()) << i;
        // Names are padded to two digits, so item 7 is Drink_07 and item 10 is Drink_10; tap()
        // relies on them.
        EXPECT_EQ(item(i)->object().name(), std::string(i < 10 ? "Drink_0" : "Drink_") + std::to_string(i));
    }
    EXPECT_TRUE(plat::screenNeverSleeps());
}

// A lockable drink with no entry counts as locked, and so does one above zero. Of the eight, 3
// (stored 0) and 8 (stored -2) open, while 9 (stored 5) stays locked. The entries are written
// before the load so that the screen finds them when it starts.
TEST_F(SelectTest, StoredEntriesOpenLockableDrinksOnlyWhenAtMostZero) {
    store->setInt("ItemLock_3", 0);
    store->setInt("ItemLock_8", -2);
    store->setInt("ItemLock_9", 5);
    store->setInt("ItemLock_2", 1);   // not lockable: never read
    store->setInt("ItemLock_11", 1);  // frame 2 but not sold
    load("Select");
    EXPECT_EQ(screen()->lockedIndices(), (std::vector<int>{1, 5, 7, 9, 10, 13}));
}

TEST_F(SelectTest, UnlockedDrinkStartsTheGameWithItsIndex) {
    load("Select");
    tap("Drink_04");
    EXPECT_EQ(Game::itemIndex(engine), 4);
    EXPECT_EQ(engine.activeSceneName(), "Game");
}

TEST_F(SelectTest, UnlockItemHidesTheLockAndOnePressStartsTheDrinkForGood) {
    load("Select");
    SelectUI::UnlockItem(engine, 9);
    // The fallback of 1 would read as locked, so 0 comes back only if UnlockItem really stored it.
    EXPECT_EQ(store->getInt("ItemLock_9", 1), 0);
    EXPECT_FALSE(item(9)->lockedImage->activeSelf());
    EXPECT_EQ(screen()->lockedIndices(), (std::vector<int>{1, 3, 5, 7, 8, 10, 13}));
    // Drink 9 is in the second frame, which has to be slid into view before it can be pressed.
    // Thirty frames are 0.5 s, longer than the 0.3 s slide.
    tap("ButtonRight");
    step(30);
    tap("Drink_09");
    EXPECT_FALSE(popupInitText::Instance(engine)->isOpen()) << "the purchase action is gone";
    EXPECT_EQ(engine.activeSceneName(), "Game");
    EXPECT_EQ(Game::itemIndex(engine), 9);

    // Loading again builds the screen from the store, so this tells a stored unlock from one that
    // only hid the picture.
    load("Select");
    EXPECT_FALSE(item(9)->lockedImage->activeSelf()) << "stays open on the next visit";
}

TEST_F(SelectTest, UnlockWithoutTheScreenIsIgnored) {
    load("Start");
    // With the Start scene active there is no SelectUI to act on, and the store must stay
    // untouched too: the unlock is dropped, not kept for the next visit.
    SelectUI::UnlockItem(engine, 8);
    EXPECT_FALSE(store->has("ItemLock_8"));
}

// Drink 5 is in the first frame, and its lock is opened by a video and not by coins. Confirming
// leaves its index pending with ShowVideoAd.
TEST_F(SelectTest, VideoDrinkOffersTheVideoUnlockForThatDrink) {
    load("Select");
    tap("Drink_05");
    popupInitText* d = popupInitText::Instance(engine).get();
    EXPECT_TRUE(d->isOpen());
    EXPECT_EQ(d->kind(), popupType::ShowAdDesc);
    EXPECT_EQ(engine.activeSceneName(), "Select");
    d->confirm();
    EXPECT_EQ(ShowVideoAd::inst(engine)->pendingUnlockIndex(), 5) << "the video asked for unlocks that drink";
}

// Tries both sides of the price: with 50 coins the purchase goes through and leaves 0, and with 49
// the dialog offers the coins video instead.
TEST_F(SelectTest, PurchaseOffersTheDrinkAtExactlyItsPriceAndMainNeedOneCoinShort) {
    Wallet::of(engine).set(50);
    load("Select");
    tap("ButtonRight");
    step(30);
    tap("Drink_10");
    popupInitText* d = popupInitText::Instance(engine).get();
    EXPECT_TRUE(d->isOpen());
    EXPECT_EQ(d->kind(), popupType::selector_buy);
    EXPECT_EQ(d->price(), 50);
    d->confirm();
    EXPECT_DOUBLE_EQ(Wallet::of(engine).balance(), 0.0);
    EXPECT_EQ(store->getInt("ItemLock_10", 1), 0);
    EXPECT_FALSE(item(10)->lockedImage->activeSelf());

    Wallet::of(engine).set(49);
    tap("Drink_13");
    EXPECT_EQ(d->kind(), popupType::main_need);
    EXPECT_EQ(d->price(), 0) << "the coins video costs nothing";
    // Only drink 10 has left the list; the offer for 13 has opened nothing by itself.
    EXPECT_EQ(screen()->lockedIndices(), (std::vector<int>{1, 3, 5, 7, 8, 9, 13}));
}

TEST_F(SelectTest, BackKeyFirstClosesAnOpenDialogThenLeaves) {
    load("Select");
    tap("Drink_01");
    ASSERT_TRUE(popupInitText::Instance(engine)->isOpen());
    input->queueKey(eng::Key::Escape, true);
    step();
    // The release gets its own frame, so that the Escape queued below counts as a new press. One
    // press must not both close the dialog and leave the screen.
    input->queueKey(eng::Key::Escape, false);
    step();
    EXPECT_FALSE(popupInitText::Instance(engine)->isOpen());
    EXPECT_EQ(engine.activeSceneName(), "Select");
    input->queueKey(eng::Key::Escape, true);
    step();
    EXPECT_EQ(engine.activeSceneName(), "Start");
}

TEST_F(SelectTest, CoinTextFollowsTheBalance) {
    // A balance with a fraction is compared with the wallet's own text, so that its format is not
    // fixed here; the whole number 73 further down is.
    Wallet::of(engine).set(12.5);
    load("Select");
    EXPECT_EQ(screen()->ScoresText->text, Wallet::of(engine).balanceText());
    Wallet::of(engine).set(73);
    step();
    EXPECT_EQ(screen()->ScoresText->text, "73");
}

TEST_F(SelectTest, SlidePressedHalfWayStopsWhereItStandsAndSlidesBackInFullDuration) {
    load("Select");
    SelectUI* s = screen();
    EXPECT_FLOAT_EQ(x1(), 0.f);
    EXPECT_FLOAT_EQ(x2(), 800.f);
    EXPECT_FALSE(s->ButtonLeft->object().activeSelf());

    tap("ButtonRight");  // the click lands at the second frame's start
    EXPECT_TRUE(s->ButtonLeft->object().activeSelf());
    EXPECT_FALSE(s->ButtonRight->object().activeSelf());
    // About 0.12 s, well inside the 0.3 s slide. The loose bounds ask only that the frames are
    // under way and not yet there, whatever curve they follow.
    step(7);
    const float mid1 = x1();
    EXPECT_LT(mid1, -100.f);
    EXPECT_GT(mid1, -790.f);
    EXPECT_NEAR(x2() - mid1, 800.f, 0.01f) << "both frames move together";

    // The tap is split into its two halves because the first slide still moves during the frame of
    // the press. The position to hold against the click is the one reached after that frame.
    ASSERT_TRUE(ui->tapButton(engine, "ButtonLeft", true));
    step();
    const float pressed1 = x1();
    ASSERT_TRUE(ui->tapButton(engine, "ButtonLeft", false));
    engine.step(0.f);  // the click, and nothing moves in a frame without time
    EXPECT_NEAR(x1(), pressed1, 1.f) << "stopped where it stood";
    EXPECT_TRUE(s->ButtonRight->object().activeSelf());
    EXPECT_FALSE(s->ButtonLeft->object().activeSelf());

    for (int i = 0; i < 15; ++i) step();  // 0.25 s of the 0.3 s slide
    EXPECT_GT(x1(), pressed1);
    EXPECT_LT(x1(), -0.5f) << "the way back takes the full 0.3 s, not what was left of the first slide";
    // With the 15 frames above this makes 19, about 0.317 s, just past the 0.3 s, so both frames
    // must be exactly back at their places.
    step(4);
    EXPECT_FLOAT_EQ(x1(), 0.f);
    EXPECT_FLOAT_EQ(x2(), 800.f);
}

TEST_F(SelectTest, DrinkButtonTintsOnPressAndRelease) {
    load("Select");
    // Item 1 is locked in a fresh store, so its lock picture is showing and can be checked along
    // with the drink's.
    SelectItemButton* pressed = item(1);
    SelectItemButton* untouched = item(2);
    auto* overlay = pressed->lockedImage->getComponent<eng::Image>();
    // Corners 0 and 2 lie opposite each other, so half their sum is the middle of the button on
    // the screen.
    const std::array<eng::Vec2, 4> c = pressed->button->object().getComponent<eng::UiRect>()->screenCorners();
    const eng::Vec2 centre = (c[0] + c[2]) * 0.5f;

    mouse(true, centre);
    step();
    expectGrey(pressed->image->color, 0.6f, "picture while held");
    expectGrey(overlay->color, 0.6f, "lock while held");
    mouse(false, centre);
    step();
    // The release goes to 0.9 and not back to full white; the button that was never pressed shows
    // that 0.9 is not the starting colour.
    expectGrey(pressed->image->color, 0.9f, "picture after release");
    expectGrey(overlay->color, 0.9f, "lock after release");
    EXPECT_EQ(untouched->image->color, eng::Color::white()) << "a button never pressed keeps its template colour";
}

}  // namespace
