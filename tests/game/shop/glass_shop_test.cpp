// The glass shop: which glasses start locked, their shared lock entries and prices, glass 6's
// missing button, the panel's heights, and showing and clearing the glass picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "game/shop/glass_button.h"
#include "game/shop/pop_glass_handler.h"
#include "shop_fixture.h"

using GlobalStatsLib::coastType;

namespace {

// Checks the glass panel against lists of glass numbers chosen by each test. openWith puts the
// list into the catalogue, loads the drink's scene and taps the glass tab; the tests then inspect
// the buttons built from that list, their saved lock entries, the offers they open and the glass
// picture. The catalogue and the store outlive a scene load, so a replaced list stays in force for
// the rest of the test, and a lock opened in one drink can be observed in another.
class GlassShopTest : public shoptest::ShopTest {
protected:
    // Shows the glass panel of a drink whose glass list is replaced by `numbers`.
    PopGlassHandler* openWith(int drink, std::vector<int32_t> numbers) {
        // Written before the load, so that the list is in place whenever the new scene builds its
        // buttons.
        Fruits::Instance(engine)->gl_numeric[static_cast<size_t>(drink)].numeric_glass = std::move(numbers);
        if (!loadGame(drink)) return nullptr;
        tap("g_butoon");
        return PopGlassHandler::inst(engine).get();
    }
    // Null when the panel has no button for the number, which the tests use to show that glass 6
    // is left out.
    glass_button* glass(int n) const {
        for (glass_button* g : engine.allComponents<glass_button>())
            if (g->number() == n) return g;
        return nullptr;
    }
    // Turns a height back into a row count by undoing height = padding + rows * step. It rounds
    // because a plain cast would cut a float result such as 2.9999 down to 2.
    static int rows(const PopGlassHandler& p, float height) {
        const float pad = static_cast<float>(p.rect->layoutGroup()->padding.vertical());
        return static_cast<int>(std::lround((height - pad) / p.HightStep));
    }
};

TEST_F(GlassShopTest, AtTheFirstDisplayTheStartingLocksShowAndEveryShownGlassHasAnEntry) {
    std::vector<int32_t> all;
    for (int n = 0; n <= 22; ++n) all.push_back(n);
    ASSERT_TRUE(openWith(0, all));
    // The expected starting locks, written out by hand so that the test doesn't take them from the
    // code it checks.
    const std::set<int> locked{4, 5, 7, 10, 11, 12, 13, 16, 17, 19, 21};
    for (int n = 0; n <= 22; ++n) {
        SCOPED_TRACE(n);
        const std::string key = "glass_" + std::to_string(n) + "_itsglassCall";
        if (n == 6) {
            EXPECT_EQ(glass(6), nullptr) << "glass 6 never gets a button";
            EXPECT_FALSE(store->has(key));
            // Glass 6 has no button, so the checks below would dereference null.
            continue;
        }
        ASSERT_NE(glass(n), nullptr);
        EXPECT_EQ(glass(n)->object().name(), "glass_" + std::to_string(n));
        EXPECT_EQ(glass(n)->isLock, locked.count(n) == 1);
        EXPECT_EQ(glass(n)->lockObject->activeSelf(), locked.count(n) == 1);
        EXPECT_EQ(store->getString(key), locked.count(n) ? "True" : "False");
    }
    EXPECT_EQ(store->getString("glass_8_itsglassCall"), "False");
    EXPECT_DOUBLE_EQ(glass(8)->price(), 20) << "numbers up to 8 are small glasses whatever the template says";
    EXPECT_EQ(glass(9)->coastType, coastType::glass_m_c) << "higher numbers keep the template's category";
    EXPECT_DOUBLE_EQ(glass(9)->price(), 25);
    EXPECT_EQ(glass(10)->coastText->text, "25");
}

TEST_F(GlassShopTest, GlassSixGetsNeitherAButtonNorARow) {
    PopGlassHandler* p = openWith(1, {2, 6, 9});
    ASSERT_NE(p, nullptr);
    // Three numbers went in and 6 was dropped, which leaves two glasses plus the clear button.
    ASSERT_EQ(p->rect->object().childCount(), 3u);
    EXPECT_EQ(p->rect->object().child(0)->name(), "clearButton") << "the clear button comes first";
    EXPECT_EQ(p->rect->object().child(1)->name(), "glass_2");
    EXPECT_EQ(p->rect->object().child(2)->name(), "glass_9");
    EXPECT_EQ(rows(*p, p->rect->height()), 3) << "no empty row is left where glass 6 would be";
    EXPECT_EQ(rows(*p, p->object().getComponent<eng::UiRect>()->height()), 3);
}

TEST_F(GlassShopTest, ThePanelShowsAtMostSixRows) {
    // The clear button takes a row too: 5 glasses make 6 rows and all show, 9 make 10 rows of
    // which 6 show, and 3 make 4.
    for (const auto& [n, shown] : {std::pair{5, 6}, std::pair{9, 6}, std::pair{3, 4}}) {
        SCOPED_TRACE(n);
        std::vector<int32_t> numbers;
        // Puts 22 in place of 6, which would get no button and leave the count one short. For n =
        // 9 the list is 0 to 5, 22, 7, 8.
        for (int k = 0; k < n; ++k) numbers.push_back(k == 6 ? 22 : k);
        PopGlassHandler* p = openWith(2, numbers);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(rows(*p, p->rect->height()), n + 1);
        EXPECT_EQ(rows(*p, p->object().getComponent<eng::UiRect>()->height()), shown);
        EXPECT_FLOAT_EQ(p->object().getComponent<eng::UiRect>()->width(), p->rect->width());
    }
}

TEST_F(GlassShopTest, ABoughtGlassIsUnlockedInEveryDrinkThatListsIt) {
    ASSERT_TRUE(openWith(3, {10, 0}));
    // Glass 10 costs 25, so buying it leaves the 15 checked below.
    setCoins(40);
    const std::string before = PopGlassHandler::shownGlass(PopGlassHandler::inst(engine)->glass_Image);
    tap("glass_10");
    ASSERT_TRUE(dialog().isOpen());
    EXPECT_EQ(dialog().kind(), popupType::glass_m);
    EXPECT_EQ(PopGlassHandler::shownGlass(PopGlassHandler::inst(engine)->glass_Image), before)
        << "a press on a locked glass shows nothing new";
    tap("do_");
    EXPECT_DOUBLE_EQ(coins(), 15);
    EXPECT_EQ(store->getString("glass_10_itsglassCall"), "False");

    // Loads another drink's scene, whose new button for glass 10 takes its lock from the saved
    // entry.
    ASSERT_TRUE(openWith(5, {10}));
    EXPECT_FALSE(glass(10)->isLock);
    EXPECT_FALSE(glass(10)->lockObject->activeSelf());
}

TEST_F(GlassShopTest, ALockedGlassBeyondTheBalanceOffersAVideoAndAnUnsellableOneRaises) {
    ASSERT_TRUE(openWith(3, {4, 10}));
    // One coin short of the small-glass price of 20, which glass 4 has.
    setCoins(19);
    glass(4)->press();
    EXPECT_EQ(dialog().kind(), popupType::main_need);
    dialog().thisClose();
    // An additive category on a glass: 100 coins cover it, but there is no such purchase among the
    // glasses, so the press throws before anything opens.
    glass(10)->coastType = coastType::fruit;
    setCoins(100);
    EXPECT_THROW(glass(10)->press(), std::out_of_range);
    EXPECT_FALSE(dialog().isOpen());
}

TEST_F(GlassShopTest, ChoosingClearingAndChoosingAgainShowsThePictureEachTime) {
    PopGlassHandler* p = openWith(4, {0, 1});
    ASSERT_NE(p, nullptr);
    eng::Image* picture = p->glass_Image;
    EXPECT_TRUE(picture->sprite.valid()) << "a new game scene starts with a glass";
    EXPECT_EQ(picture->color, eng::Color::white());

    engine.recorder().drainSounds();
    tap("glass_1");
    EXPECT_EQ(picture->sprite, Fruits::Instance(engine)->gl_sp[1]);
    EXPECT_EQ(picture->color, eng::Color::white());
    EXPECT_EQ(engine.recorder().drainSounds(), std::vector<std::string>{"click"});

    tap("clearButton");
    EXPECT_FALSE(picture->sprite.valid());
    // Clearing also makes the picture fully transparent, so a later choice has to restore the
    // colour as well as the sprite. Setting the sprite alone would leave the new glass invisible,
    // which the last check guards against.
    EXPECT_EQ(picture->color.a, 0.f);
    EXPECT_EQ(engine.recorder().drainSounds(), std::vector<std::string>{"click"});

    tap("glass_0");
    EXPECT_EQ(picture->sprite, Fruits::Instance(engine)->gl_sp[0]);
    EXPECT_EQ(picture->color.a, 1.f);
}

}  // namespace
