// The wallet: what lands in the "Scores" entry, reading it back whatever separator wrote it,
// unreadable text, the on-screen form, who hears of a change, and the price table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "game/wallet/wallet.h"
#include "platform/os/os.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using GlobalStatsLib::coastType;

namespace {

// Runs a wallet on a settings store kept in a temporary folder and compares three views of one
// balance: the number read back, the text stored under "Scores" and the text for the screen. The
// engine holds the store while the fixture keeps a bare pointer to it, so replacing the store must
// refresh that pointer too. Tests write through the wallet or straight into the store, which lets
// them plant text in forms the wallet does not write. The log history outlives a single wallet
// call, so tests clear it before counting lines. The price table is checked without the fixture.
class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::makeTempDir("coins");
        reopen();
        // Comes after reopen(), so lines logged while the store opens do not count in tests that
        // expect an empty history.
        eng::clearLog();
    }
    void TearDown() override {
        // The store is let go before its folder is deleted, and the bare pointer is cleared along
        // with it.
        engine.setSettings(nullptr);
        store = nullptr;
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A fresh process on the same device: a new store on the same file.
    void reopen() {
        // Without this line the argument below would be evaluated with the old store still set, so
        // two stores would be open on one file.
        engine.setSettings(nullptr);
        store = &engine.setSettings(eng::SettingsStore::open(dir));
        // A store with no file behind it would make reopening prove nothing. When called from a
        // test body, a failure here leaves reopen() but not the test.
        ASSERT_TRUE(store->isPersistent());
    }
    // The fallback text tells a missing entry from one that holds an empty string.
    std::string stored() const { return store->getString("Scores", "<absent>"); }
    Wallet& wallet() { return Wallet::of(engine); }

    std::string dir;
    eng::Engine engine;  // the wallet's balance is its store's
    eng::SettingsStore* store = nullptr;
};

TEST_F(WalletTest, FreshInstallReadsZeroAndHasNoEntry) {
    // The read comes first, so the next check also shows that reading does not create the entry.
    EXPECT_EQ(wallet().balance(), 0.0);
    EXPECT_FALSE(store->has("Scores"));
    EXPECT_TRUE(eng::logHistory().empty());
}

TEST_F(WalletTest, EarningAndSpendingStoreTheInvariantText) {
    wallet().earn(50);
    EXPECT_EQ(stored(), "50");
    // A fruit costs 20, so 50 - 20 leaves 30.
    wallet().spend(Prices::standard().GetPrceForType(coastType::fruit));
    EXPECT_EQ(stored(), "30");
    EXPECT_TRUE(store->isString("Scores"));
    reopen();
    EXPECT_EQ(wallet().balance(), 30.0) << "every write reaches the file at once";
}

TEST_F(WalletTest, WrittenValuesGiveTheirTextAndReadBack) {
    struct Case {
        double value;
        const char* text;
        double readBack;
    };
    const Case cases[] = {
        {-5, "-5", -5},
        {12.5, "12.5", 12.5},
        {0.3, "0.3", 0.3},
        {0.1 + 0.2, "0.30000000000000004", 0.1 + 0.2},  // what 15 digits cannot hold gets the digits it needs
        {1.0 / 3.0, "0.3333333333333333", 1.0 / 3.0},
        {999999999999999.0, "999999999999999", 999999999999999.0},
        {-0.0, "0", 0},
        {20 - 20, "0", 0},
        {123456.789, "123456.789", 123456.789},
        {1e15, "1e+15", 1e15},
        {-1234567.25, "-1234567.25", -1234567.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wallet().set(c.value);
        EXPECT_EQ(stored(), c.text);
        EXPECT_EQ(wallet().balance(), c.readBack);
        // -0.0 == 0 is true, so the comparison above cannot tell a negative zero from a plain one;
        // the sign bit can.
        EXPECT_FALSE(std::signbit(wallet().balance()) && c.readBack == 0);
    }
}

TEST_F(WalletTest, TheBalanceIsHeldWhereEveryCoinStillCounts) {
    // Far beyond the range a write would have been stored as text that does not read back, or
    // an earning of 3 would have vanished in rounding and purchases cost nothing.
    struct Case {
        double written;
        const char* text;
    };
    const Case cases[] = {
        {1.7976931348623157e308, "1e+15"}, {1e20, "1e+15"}, {-1e20, "-1e+15"}, {1e15 + 2, "1e+15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Puts the balance back inside the range and clears the log, so the "is held at" line must
        // come from the write under test.
        wallet().set(5);
        eng::clearLog();
        wallet().set(c.written);
        EXPECT_EQ(stored(), c.text);
        EXPECT_TRUE(eng::logContains("is held at"));
    }
    // Doubles hold whole numbers exactly at this size: 1e15 - 10 + 3 is 1e15 - 7, and a fruit at
    // 20 brings it to 1e15 - 27. At 1e20 neighbouring doubles lie 16384 apart, so adding 3 would
    // change nothing.
    wallet().set(1e15 - 10);
    wallet().earn(3);
    EXPECT_EQ(wallet().balance(), 1e15 - 7) << "an earning of 3 still counts near the top";
    wallet().spend(Prices::standard().fruit);
    EXPECT_EQ(wallet().balance(), 1e15 - 27) << "and so does a price";

    // Text from before the cap reads as the cap, and the next earning stores it.
    eng::clearLog();
    // Written past the wallet, because set() would have stored the capped text.
    store->setString("Scores", "1e+20");
    EXPECT_EQ(wallet().balance(), 1e15);
    EXPECT_EQ(wallet().balance(), 1e15);
    // The balance reads as 1e15, and adding 3 passes the cap again, so the stored text becomes the
    // cap itself.
    wallet().earn(3);
    EXPECT_EQ(stored(), "1e+15");
    size_t lines = 0;
    for (const auto& l : eng::logHistory()) lines += l.find("is held at") != std::string::npos;
    EXPECT_EQ(lines, 1u) << "one line while it stays out of range, not one per read";
}

TEST_F(WalletTest, StoredTextFromEitherSeparatorReads) {
    struct Case {
        const char* text;
        double value;
    };
    // The minus sign's bytes and "3,25" are separate literals because a hex escape takes in as
    // many hex digits as follow; joined, the 3 would become part of \x92.
    const Case cases[] = {
        {"12,5", 12.5},  {"12.5", 12.5}, {"-0,75", -0.75},       {"50", 50},
        {"1E+15", 1e15}, {" 7 ", 7},     {"\xE2\x88\x92" "3,25", -3.25},  // U+2212 minus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store->setString("Scores", c.text);
        EXPECT_EQ(wallet().balance(), c.value);
    }
    EXPECT_TRUE(eng::logHistory().empty());
}

TEST_F(WalletTest, BalanceSurvivesTheSeparatorChangingBetweenRuns) {
    plat::setDecimalSeparatorOverride(',');
    wallet().set(12.5);
    EXPECT_EQ(stored(), "12.5") << "the stored form does not follow the locale";
    EXPECT_EQ(wallet().balanceText(), "12,5");

    // The separator changes after the reopen, as if the next run had started under another locale.
    reopen();
    plat::setDecimalSeparatorOverride('.');
    EXPECT_EQ(wallet().balance(), 12.5);
    EXPECT_EQ(wallet().balanceText(), "12.5");

    // Text an older build wrote in a comma locale.
    store->setString("Scores", "12,5");
    reopen();
    EXPECT_EQ(wallet().balance(), 12.5);
    // 12.5 + 1 is written back with a point, so the first change replaces the comma form.
    wallet().earn(1);
    EXPECT_EQ(stored(), "13.5");
}

TEST_F(WalletTest, UnreadableTextReadsZeroAndLogsOnce) {
    // Grouped digits, two points, an inner space and hex are refused whole, not read up to the
    // first bad character. 1e400 is well formed but exceeds the largest double, about 1.8e308.
    for (const char* text : {"abc", "", "1.2.3", "1,234.5", "12 5", "nan", "inf", "1e400", "0x10"}) {
        SCOPED_TRACE(text);
        eng::clearLog();
        store->setString("Scores", text);
        // Five reads of unchanged text stand for five frames; the log must still hold one line
        // afterwards.
        for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(wallet().balance(), 0.0);
        ASSERT_EQ(eng::logHistory().size(), 1u) << "one line, not one per frame";
        EXPECT_NE(eng::logHistory()[0].find("is not a number"), std::string::npos) << eng::logHistory()[0];
    }
    // The last text of the loop is still stored here, so the sum is 0 + 20.
    wallet().earn(20);
    EXPECT_EQ(stored(), "20") << "earning after an unreadable balance starts from 0";
}

TEST_F(WalletTest, NonFiniteBalanceIsNotStored) {
    wallet().set(30);
    // Both refused writes must leave the earlier entry alone, hence the 30 set first.
    wallet().set(std::numeric_limits<double>::quiet_NaN());
    wallet().set(std::numeric_limits<double>::infinity());
    EXPECT_EQ(stored(), "30");
    EXPECT_TRUE(eng::logContains("not a finite number"));
}

TEST_F(WalletTest, WhoShowsTheBalanceHearsEveryChangeWhileItLives) {
    wallet().set(10);
    struct Shower : eng::Object {};
    auto shower = std::make_unique<Shower>();
    std::vector<double> heard;
    // The callback holds a reference to the vector, so the listener must go before the vector
    // does; the reset below sees to that.
    wallet().listen(*shower, [&heard](double coins) { heard.push_back(coins); });
    wallet().earn(5);
    wallet().spend(2.5);
    wallet().set(std::numeric_limits<double>::quiet_NaN());  // refused: nothing to hear
    EXPECT_EQ(heard, (std::vector<double>{10, 15, 12.5})) << "the balance at once, then each change";
    shower.reset();
    wallet().earn(1);
    EXPECT_EQ(heard.size(), 3u) << "a listener gone hears no more";
    EXPECT_EQ(stored(), "13.5");
}

TEST_F(WalletTest, IntEntryCountsAsItsValue) {
    store->setInt("Scores", 70);
    // An integer entry is read as a number, and the spend then leaves the text of 70 - 20.
    EXPECT_EQ(wallet().balance(), 70.0);
    wallet().spend(20);
    EXPECT_EQ(stored(), "50");
}

TEST_F(WalletTest, DisplayTextUsesTheLocaleSeparator) {
    struct Case {
        char sep;
        double value;
        const char* text;
    };
    // Whole numbers show no separator, so -5 and 0 look the same under either one.
    const Case cases[] = {{',', 12.5, "12,5"}, {'.', 12.5, "12.5"}, {',', -5, "-5"}, {',', 0, "0"}, {',', 0.25, "0,25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plat::setDecimalSeparatorOverride(c.sep);
        wallet().set(c.value);
        EXPECT_EQ(wallet().balanceText(), c.text);
    }
}

TEST(WalletPrices, TableAndCategories) {
    EXPECT_EQ(Prices::standard().videoReward, 50);
    const std::pair<coastType, double> table[] = {
        {coastType::drink, 50},     {coastType::fruit, 20},     {coastType::fruitMedium, 25},
        {coastType::fruitHard, 30}, {coastType::glass_s_c, 20}, {coastType::glass_m_c, 25},
        {coastType::glass_h_c, 30}, {coastType::none, 0},
        {static_cast<coastType>(8), 0}, {static_cast<coastType>(-1), 0}, {static_cast<coastType>(1000), 0},
    };
    for (const auto& [type, price] : table)
        EXPECT_EQ(Prices::standard().GetPrceForType(type), price) << static_cast<int32_t>(type);
    EXPECT_EQ(Prices::standard().GetPrceForType(coastType::drink), Prices::standard().drink);
    EXPECT_EQ(Prices::standard().GetPrceForType(coastType::glass_m_c), Prices::standard().glassM);
    // With none at 7, the 8 in the table is the first value past it; like -1 and 1000 it has a
    // price of 0.
    EXPECT_EQ(static_cast<int32_t>(coastType::none), 7);
}

TEST(WalletPrices, TextsNamePricesAndRewardsByTheirFields) {
    // A copy, so changing the glass price leaves the standard table alone. 12.5 differs from the
    // standard 25, which shows that fill() reads this object's fields.
    Prices p = Prices::standard();
    p.glassM = 12.5;
    EXPECT_EQ(p.fill("The glass cost {glassM} coins. Buy?"), "The glass cost 12.5 coins. Buy?");
    EXPECT_EQ(p.fill("{videoReward}/{drink}"), "50/50");
    EXPECT_EQ(p.fill("Reward in {} s, {nothing} {"), "Reward in {} s, {nothing} {") << "other braces stay";
    EXPECT_EQ(p.fill(""), "");
}

}  // namespace
