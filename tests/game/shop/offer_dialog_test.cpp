// The offer dialog: one per engine across scene loads, its question and confirm label by
// language, what confirming each kind of offer does, and a confirm whose target is gone.
#include <gtest/gtest.h>

#include "game/shop/checker_popup.h"
#include "game/shop/glass_button.h"
#include "game/shop/inst_fruit_button.h"
#include "game/shop/locked_offer.h"
#include "game/shop/popup_openner.h"
#include "scenes/shop_scene.h"
#include "scenes/ui_build.h"
#include "shop_fixture.h"

namespace {

using OfferDialogTest = shoptest::ShopTest;

// Exercises the offer dialog, which outlives the scenes, and then the tabs that open the shop's
// panels. Most dialog tests hand an offer straight to Init, without a press on a shop button, and
// read the effect of confirm from coins, the store, the sounds and the open state. An offer may
// refer to a button of the current scene, so a scene change must close it and leave it without
// effect. The tab tests check the transition table first and then the same transitions through
// real taps.
TEST_F(OfferDialogTest, TheFirstDialogStaysInChargeAcrossSceneLoads) {
    popupInitText* first = popupInitText::Instance(engine).get();
    ASSERT_TRUE(loadGame(0));
    engine.loadSceneNow("Start");
    step();
    EXPECT_EQ(popupInitText::Instance(engine).get(), first);
    EXPECT_EQ(engine.allComponents<popupInitText>().size(), 1u) << "the scenes make no second dialog";
    EXPECT_EQ(engine.allComponents<Fruits>().size(), 1u);
    EXPECT_FALSE(first->isOpen()) << "closed until an offer opens it";
}

TEST_F(OfferDialogTest, QuestionByKindAndConfirmLabelByLanguage) {
    // Lets the dialog start, which is when it writes the confirm label checked further down.
    step();
    // No button is attached to this offer, which is enough for checking the wording because it is
    // never confirmed.
    dialog().Init({popupType::glass_m, 0, {}, {}});
    EXPECT_TRUE(dialog().isOpen());
    EXPECT_EQ(dialog().description->text, "The glass cost 25 coins. Buy?");
    dialog().Init({popupType::main_need, 0, {}, {}});  // re-targets the open dialog
    EXPECT_TRUE(dialog().isOpen());
    EXPECT_EQ(dialog().description->text, "You don't have enough coins. Viewing ads for 50 coins?");
    EXPECT_EQ(dialog().DoText->text, "Yes");
    setCoins(40);
    dialog().confirm();
    EXPECT_FALSE(dialog().isOpen()) << "a video offer closes at once";
    EXPECT_DOUBLE_EQ(coins(), 40) << "and takes no coins";
}

// Each parameter pairs a system language with the confirm label expected for it.
class ConfirmLabelTest : public shoptest::ShopTest,
                         public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// The dialog reads the language when it starts, at its first frame; the test on Russian leaves
// Ukrainian with "Yes", although its question is Russian.
TEST_P(ConfirmLabelTest, FollowsRussianOnly) {
    // Has to come before step(), which runs the dialog's first frame; a later change would miss
    // the label.
    plat::setSystemLanguageOverride(std::string(GetParam().first));
    step();
    EXPECT_EQ(dialog().DoText->text, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Languages, ConfirmLabelTest,
                         ::testing::Values(std::pair{"Russian", "Да"}, std::pair{"Ukrainian", "Yes"},
                                           std::pair{"English", "Yes"}));

TEST_F(OfferDialogTest, AnOfferClosesWithItsSceneAndItsButtonGoneTakesNothing) {
    ASSERT_TRUE(loadGame(0));
    tap("g_butoon");
    glass_button* g = nullptr;
    // Any locked glass will do; the loop simply keeps the last one it meets.
    for (glass_button* b : engine.allComponents<glass_button>())
        if (b->isLock) g = b;
    ASSERT_NE(g, nullptr);
    // Gives the balance something to lose, so that a wrongful charge would show.
    setCoins(40);
    // The offer is made while the button still exists, so what it unlocks disappears with the
    // scene loaded below.
    dialog().Init({popupType::glass_m, g->price(), shop_offer::unlocking(*g), {}});
    // Drained just before the load, so that the silence checked below covers the closing of the
    // dialog.
    engine.recorder().drainSounds();
    engine.loadSceneNow("Start");  // the game scene, with its glass buttons, is left
    EXPECT_FALSE(dialog().isOpen()) << "the offer belonged to the screen that went";
    EXPECT_TRUE(engine.recorder().drainSounds().empty()) << "closed without a click";
    step();
    dialog().confirm();  // should anything still reach it
    EXPECT_DOUBLE_EQ(coins(), 40);
}

TEST_F(OfferDialogTest, ConfirmingAnAdditivePurchaseTakesItsPriceAndUnlocksIt) {
    ASSERT_TRUE(loadGame(0));
    tap("f_button");
    InstFruitButton* lime = nullptr;
    for (InstFruitButton* b : engine.allComponents<InstFruitButton>())
        if (b->object().name() == "lime") lime = b;
    ASSERT_NE(lime, nullptr);
    setCoins(35);
    // Builds the purchase offer for lime by hand, so this test covers confirm alone. Confirming
    // takes the price of 20 from 35 coins and saves the unlocked state.
    dialog().Init({popupType::game_bay, lime->price(), shop_offer::unlocking(*lime), {}});
    engine.recorder().drainSounds();
    dialog().confirm();
    EXPECT_DOUBLE_EQ(coins(), 15);
    EXPECT_EQ(store->getString("lime_itsfruitCall"), "False");
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(engine.recorder().drainSounds(), std::vector<std::string>{"click"}) << "one click, no second sound";
}

TEST_F(OfferDialogTest, TheInGameCoinsButtonOffersAVideo) {
    ASSERT_TRUE(loadGame(0));
    tap("CoinsButton");
    EXPECT_TRUE(dialog().isOpen());
    // A different kind from the video offer made when coins run short: the reward is the same 50
    // coins, but the question leaves out the sentence about not having enough.
    EXPECT_EQ(dialog().kind(), popupType::main_add);
    EXPECT_EQ(dialog().description->text, "Viewing ads for 50 coins?");
}

TEST_F(OfferDialogTest, TheLicencePanelOpensBesideTheDialog) {
    step();
    dialog().OpenPopUpLIcens();
    EXPECT_TRUE(dialog().popupLicensBody->activeSelf());
    EXPECT_FALSE(dialog().isOpen());
    // Opens and closes an offer while the licence panel is showing, to prove that the two are
    // independent.
    dialog().Init({popupType::main_add, 0, {}, {}});
    dialog().thisClose();
    EXPECT_TRUE(dialog().popupLicensBody->activeSelf()) << "the dialog never closes the licence panel";
}

// --- the shop tabs

class ShopTabsTest : public shoptest::ShopTest {
protected:
    // The base set-up runs first because loadGame needs its engine and catalogue. A fatal failure
    // here makes GoogleTest skip the test body, so the tests can use tabs without checking it.
    void SetUp() override {
        shoptest::ShopTest::SetUp();
        ASSERT_TRUE(loadGame(0));
        tabs = engine.findComponent<checker_popup>();
        ASSERT_NE(tabs, nullptr);
    }
    // Belongs to the scene loaded in SetUp, so it must not be used after another scene load.
    checker_popup* tabs = nullptr;
};

TEST_F(ShopTabsTest, TabsFollowTheStateTable) {
    using S = popup_stat;
    using E = open_elemet;
    struct Row {
        S from;
        E press;
        S to;
    };
    // Covers the three states with both tabs: pressing the tab of the open panel closes it, and
    // pressing the other one switches directly, without passing through the closed state.
    const Row table[] = {
        {S::all_close, E::fruit, S::fruit_openned},     {S::all_close, E::glass, S::glass_openned},
        {S::fruit_openned, E::fruit, S::all_close},     {S::fruit_openned, E::glass, S::glass_openned},
        {S::glass_openned, E::fruit, S::fruit_openned}, {S::glass_openned, E::glass, S::all_close},
    };
    for (const Row& r : table) EXPECT_EQ(checker_popup::next(r.from, r.press), r.to);
    // A tab value outside the enumeration closes whatever is open instead of leaving the state as
    // it was.
    EXPECT_EQ(checker_popup::next(S::fruit_openned, static_cast<E>(5)), S::all_close);
}

TEST_F(ShopTabsTest, TabPressesOpenSwitchAndCloseThePanelsWithAClickEach) {
    EXPECT_EQ(tabs->status, popup_stat::all_close);
    EXPECT_FALSE(tabs->fruit_noda->activeSelf());
    EXPECT_FALSE(tabs->glass_noda->activeSelf());
    // Reads the picture now on the tab itself, which changes between an idle and an open sprite.
    auto look = [](eng::Button* b) { return b->object().getComponent<eng::Image>()->sprite; };

    engine.recorder().drainSounds();
    tap("f_button");
    EXPECT_EQ(tabs->status, popup_stat::fruit_openned);
    EXPECT_TRUE(tabs->fruit_noda->activeSelf());
    EXPECT_EQ(look(tabs->f_button), tabs->f_open);

    tap("g_butoon");  // switches in one press
    EXPECT_EQ(tabs->status, popup_stat::glass_openned);
    EXPECT_FALSE(tabs->fruit_noda->activeSelf());
    EXPECT_TRUE(tabs->glass_noda->activeSelf());
    // The switch must also reset the tab that was left, or both would look open.
    EXPECT_EQ(look(tabs->f_button), tabs->f_idle);
    EXPECT_EQ(look(tabs->g_butoon), tabs->g_open);

    tap("g_butoon");
    EXPECT_EQ(tabs->status, popup_stat::all_close);
    EXPECT_FALSE(tabs->glass_noda->activeSelf());
    EXPECT_EQ(look(tabs->f_button), tabs->f_idle);
    EXPECT_EQ(look(tabs->g_butoon), tabs->g_idle);
    // Drained once for all three presses: the switch closes one panel and opens another, yet adds
    // a single click.
    EXPECT_EQ(engine.recorder().drainSounds(), (std::vector<std::string>{"click", "click", "click"}));
}

TEST_F(ShopTabsTest, APanelOpenerFlipsItsPanelSilently) {
    eng::Button* b = scenes::ui::button(engine, "Opener", &GameUI::Instance(engine)->object(),
                                        scenes::ui::at({0.5f, 0.5f}, {}, {100.f, 100.f}), "ui_button_round");
    auto* o = b->object().addComponent<popupOpenner>();
    eng::SceneObject* panel = engine.createObject("Panel");
    // Assigned before the step below, so the opener already has its panel when it starts.
    o->ObjPOPUP = panel;
    step();
    engine.recorder().drainSounds();
    // A new object is active, so the opener begins with an open panel: the first tap hides it and
    // the second shows it again.
    EXPECT_TRUE(o->status());
    tap("Opener");
    EXPECT_FALSE(panel->activeSelf());
    tap("Opener");
    EXPECT_TRUE(o->status());
    EXPECT_TRUE(engine.recorder().drainSounds().empty());
}

}  // namespace
