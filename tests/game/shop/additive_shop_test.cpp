// The additive shop: the panel's sizing, lock entries made at the first display and kept across
// a restart, what a press on a locked or unlocked additive opens or drops, the stack limit, the
// drop sounds, and the data errors that must leave the game running.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/ui/layout_group.h"
#include "game/drink/thing.h"
#include "game/shop/checker_popup.h"
#include "game/shop/inst_fruit_button.h"
#include "game/shop/locked_coast_text.h"
#include "game/shop/additive_panel.h"
#include "scenes/drink_templates.h"
#include "scenes/shop_templates.h"
#include "scenes/ui_build.h"
#include "shop_fixture.h"

using GlobalStatsLib::coastType;

namespace {

// Plays the additive shop through the real game scene: a test loads a drink, opens the panel with
// its tab, then taps an additive, calls press() on its button, or calls the panel's Inst directly.
// The outcome is read back from shared state: the save store, the coin balance, the offer dialog,
// the HUD's stack and the recorded sounds. loadGame has to come before openPanel, because the
// panel and its buttons belong to the loaded scene. Tests about sound drain the recorder just
// before the action, so that what remains belongs to that action.
class AdditiveShopTest : public shoptest::ShopTest {
protected:
    // The scene's additive panel (known once it has been shown).
    popFruitHanddler* panel() const { return popFruitHanddler::inst(engine).get(); }
    // Gives the first button with this object name, or null when the loaded drink has none. After
    // another loadGame the button must be looked up again, since the old pointer belongs to the
    // scene that was left.
    InstFruitButton* button(const std::string& name) const {
        for (InstFruitButton* b : engine.allComponents<InstFruitButton>())
            if (b->object().name() == name) return b;
        return nullptr;
    }
    // The tab is a toggle, so a second call in the same scene would close the panel and fail the
    // check. A failed ASSERT here leaves only this helper, and the calling test runs on.
    void openPanel() {
        tap("f_button");
        ASSERT_TRUE(panel()->object().activeInHierarchy());
    }
    // Pushes stand-ins onto the HUD's stack until it holds n entries.
    void fillStack(size_t n) {
        while (GameUI::Instance(engine)->ReturnList().size() < n) GameUI::Instance(engine)->SetSteck(engine.createObject("Stand-in"));
    }
};

TEST_F(AdditiveShopTest, PanelShowsAllRowsUpToSevenAndSixFromEight) {
    // Drinks 2 and 3 of the catalogue offer 7 and 8 additives.
    for (const auto& [drink, n, rows] : {std::tuple{2, 7, 7}, std::tuple{3, 8, 6}}) {
        SCOPED_TRACE(drink);
        ASSERT_TRUE(loadGame(drink));
        // Guards the test's own premise: if the catalogue changes, this fails first instead of the
        // height checks below.
        ASSERT_EQ(static_cast<int>(Fruits::Instance(engine)->This_List[static_cast<size_t>(drink)].fruitButton.size()), n);
        openPanel();
        popFruitHanddler* p = panel();
        const float pad = static_cast<float>(p->rect->layoutGroup()->padding.vertical());
        // The list grows by one step per button, while the panel around it stops growing. For
        // drink 3 the list is padding plus 8 steps and the panel padding plus 6, so two rows lie
        // outside the visible height.
        EXPECT_FLOAT_EQ(p->rect->height(), pad + static_cast<float>(n) * p->HightStep);
        EXPECT_FLOAT_EQ(p->object().getComponent<eng::UiRect>()->height(),
                        pad + static_cast<float>(rows) * p->HightStep);
        EXPECT_FLOAT_EQ(p->object().getComponent<eng::UiRect>()->width(), p->rect->width());
        EXPECT_EQ(p->rect->object().childCount(), static_cast<size_t>(n)) << "the list holds every button";
    }
}

TEST_F(AdditiveShopTest, LockEntriesAreMadeAtTheFirstDisplayAndAPurchaseSurvivesARestart) {
    ASSERT_TRUE(loadGame(0));  // lemon (unlocked), lime (locked, fruit)...
    EXPECT_FALSE(store->has("lime_itsfruitCall")) << "no entry before the panel is first shown";
    openPanel();
    // The entry holds the lock state as text, "True" meaning still locked.
    EXPECT_EQ(store->getString("lime_itsfruitCall"), "True");
    EXPECT_EQ(store->getString("lemon_itsfruitCall"), "False");
    InstFruitButton* lime = button("lime");
    ASSERT_NE(lime, nullptr);
    EXPECT_TRUE(lime->lockObject->activeSelf());
    EXPECT_EQ(lime->coastText->text, "20");

    // More than the price of 20, so the press leads to a purchase, and 35 - 20 leaves the 15
    // checked below.
    setCoins(35);
    tap("lime");
    EXPECT_TRUE(dialog().isOpen());
    EXPECT_EQ(dialog().kind(), popupType::game_bay);
    tap("do_");
    EXPECT_DOUBLE_EQ(coins(), 15);
    // The balance is saved along with the purchase, so a restart can't bring back the coins while
    // keeping the additive.
    EXPECT_EQ(store->getString("Scores"), "15");
    EXPECT_EQ(store->getString("lime_itsfruitCall"), "False");
    EXPECT_FALSE(lime->lockObject->activeSelf());
    EXPECT_FALSE(dialog().isOpen());

    // A new game scene reads the entry instead of the template, as a restart would.
    ASSERT_TRUE(loadGame(2));
    openPanel();
    // A fresh lookup in the new scene; the earlier lime pointer must not be used from here on.
    ASSERT_NE(button("lime"), nullptr);
    EXPECT_FALSE(button("lime")->isLock) << "buttons with the same name share one entry, across drinks";
    EXPECT_FALSE(button("lime")->lockObject->activeSelf());
}

TEST_F(AdditiveShopTest, ALockedAdditiveOffersItsPriceOrAVideoByTheBalance) {
    ASSERT_TRUE(loadGame(3));  // blueberry is a locked fruitHard (30)
    openPanel();
    struct Case {
        double balance;
        popupType kind;
    };
    // Both sides of the limit for a price of 30: a balance of exactly 30 is enough to buy, while
    // 29.5 falls short and gets the video offer.
    for (const Case c : {Case{30, popupType::game_bay_h}, Case{29.5, popupType::main_need}}) {
        SCOPED_TRACE(c.balance);
        // Closes the offer left by the previous case, so that an open dialog below can only come
        // from this press.
        dialog().thisClose();
        setCoins(c.balance);
        button("blueberry")->press();
        EXPECT_TRUE(dialog().isOpen());
        EXPECT_EQ(dialog().kind(), c.kind);
        EXPECT_DOUBLE_EQ(coins(), c.balance) << "opening an offer takes nothing";
    }
    dialog().thisClose();
    // Drained after the close, so that a sound made by closing could not be counted against the
    // press.
    engine.recorder().drainSounds();
    button("blueberry")->press();
    EXPECT_TRUE(engine.recorder().drainSounds().empty()) << "a press on a locked additive is silent";
}

TEST_F(AdditiveShopTest, ALockedAdditiveOfNoCategoryOpensNothingAndAnUnsellableOneRaises) {
    ASSERT_TRUE(loadGame(0));
    openPanel();
    InstFruitButton* b = button("lemon");
    // Lemon starts unlocked, so the lock is forced by hand to reach the locked branch of press().
    b->isLock = true;
    b->coastType = coastType::none;
    setCoins(0);
    b->press();
    EXPECT_FALSE(dialog().isOpen()) << "a category-less item is never offered";

    b->coastType = coastType::glass_m_c;
    // Enough for this category's price of 25, so the press goes on to a purchase. A glass category
    // has no purchase offer among the additives, and the lookup throws before the dialog opens.
    setCoins(100);
    EXPECT_THROW(b->press(), std::out_of_range);
    EXPECT_FALSE(dialog().isOpen());

    // Through a real press the error is logged and the game goes on.
    eng::clearLog();
    // Unlike the direct press() above, a tap travels through the engine's input handling, which
    // catches the exception and writes it to the log.
    tap("lemon");
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_TRUE(eng::logContains("coastType")) << "the data error is reported";
    step(3);
    EXPECT_TRUE(panel()->object().activeInHierarchy());
}

TEST_F(AdditiveShopTest, AStackOfTenTakesOneMoreAndElevenRefuseWithoutASound) {
    ASSERT_TRUE(loadGame(0));
    openPanel();
    popFruitHanddler* p = panel();
    fillStack(10);
    // The limit is checked before the push: with 10 entries the drop is accepted and makes 11, and
    // with 11 the next one is refused.
    p->Inst(scenes::thingTemplatePath("ice", 0), TipeAddingScores::one, 1, true);
    ASSERT_EQ(GameUI::Instance(engine)->ReturnList().size(), 11u);
    engine.recorder().drainSounds();
    // Things are counted as well as stack entries, because a thing created but never pushed would
    // leave the stack size unchanged.
    const size_t things = engine.allComponents<Thing>().size();
    p->Inst(scenes::thingTemplatePath("ice", 0), TipeAddingScores::one, 1, true);
    EXPECT_EQ(GameUI::Instance(engine)->ReturnList().size(), 11u);
    EXPECT_EQ(engine.allComponents<Thing>().size(), things) << "nothing is dropped";
    EXPECT_TRUE(engine.recorder().drainSounds().empty()) << "and nothing sounds";
}

TEST_F(AdditiveShopTest, ADropLandsInTheDropAreaWithItsValueAndItsSound) {
    Drink* drink = loadGame(0);
    ASSERT_NE(drink, nullptr);
    openPanel();
    popFruitHanddler* p = panel();
    // Two opposite corners of the drop area: the left one gives the lowest x and y, the right one
    // the highest.
    const eng::Vec3 l = drink->LeftBordToCreate->position(), r = drink->RightBordToCreate->position();

    struct Case {
        TipeAddingScores kind;
        bool empty, ice;
        double value;
        const char* sound;
    };
    // With 3 passed in, kind one is worth 3, two is worth 4 and none is worth 0. The sound follows
    // the glass and the last flag: a splash when there is drink, otherwise one of two sounds
    // depending on whether the thing is ice.
    for (const Case c : {Case{TipeAddingScores::one, false, false, 3, "coktail_splash"},
                         Case{TipeAddingScores::two, true, false, 4, "coctail_empty"},
                         Case{TipeAddingScores::none, true, true, 0, "empty_ice"}}) {
        // Set by hand with no frame run before Inst, so the drink's own update can't change it
        // back first.
        drink->isEmpty = c.empty;
        engine.recorder().drainSounds();
        p->Inst(scenes::thingTemplatePath("lemon", 0), c.kind, 3, c.ice);
        eng::SceneObject* o = GameUI::Instance(engine)->ReturnList().back().get();
        ASSERT_NE(o, nullptr);
        // Read before any frame runs, so this is the spot where the thing was created and not
        // where it has fallen to.
        const eng::Vec3 at = o->position();
        EXPECT_GE(at.x, l.x);
        EXPECT_LE(at.x, r.x);
        EXPECT_GE(at.y, l.y);
        EXPECT_LE(at.y, r.y);
        EXPECT_FLOAT_EQ(at.z, -1.f) << "the template's own depth";
        EXPECT_EQ(o->layer, scenes::kDrinkLayer);
        EXPECT_DOUBLE_EQ(o->getComponent<Thing>()->scoresAdded, c.value);
        EXPECT_EQ(engine.recorder().drainSounds(), std::vector<std::string>{c.sound});
    }
    const size_t stack = GameUI::Instance(engine)->ReturnList().size();
    // 7 lies outside the named kinds. The throw must come before the push, which the unchanged
    // stack size confirms.
    EXPECT_THROW(p->Inst(scenes::thingTemplatePath("lemon", 0), static_cast<TipeAddingScores>(7), 3, false),
                 std::out_of_range);
    EXPECT_EQ(GameUI::Instance(engine)->ReturnList().size(), stack) << "an invalid value credits nothing";
}

TEST_F(AdditiveShopTest, PressingAnUnlockedAdditiveDropsOneOfItsThings) {
    ASSERT_TRUE(loadGame(0));
    openPanel();
    // Six drops stay below the stack limit, so none is refused. Which of the three ice things
    // falls may differ from press to press, so each of the names is accepted.
    for (int i = 0; i < 6; ++i) tap("ice");
    ASSERT_EQ(GameUI::Instance(engine)->ReturnList().size(), 6u);
    for (const auto& ref : GameUI::Instance(engine)->ReturnList()) {
        const std::string& name = ref->name();
        EXPECT_TRUE(name == "ice_0" || name == "ice_1" || name == "ice_2") << name;
    }
}

TEST_F(AdditiveShopTest, APriceLabelShowsItsCategorysPriceOnceItStarts) {
    ASSERT_TRUE(loadGame(0));
    for (const auto& [type, shown] : {std::pair{coastType::fruitMedium, "25"}, std::pair{coastType::none, "0"}}) {
        // The label starts as "?", so a price seen later must have been written by the component.
        eng::Text* label = scenes::ui::text(engine, "Price", &GameUI::Instance(engine)->object(),
                                            scenes::ui::at({0.5f, 0.5f}, {}, {100.f, 50.f}), "?", 30.f);
        // The category is set before step(), because the component writes its price in the frame
        // in which it starts.
        label->object().addComponent<LockedCoastText>()->ThisType = type;
        step();
        EXPECT_EQ(label->text, shown);
    }
}

}  // namespace
