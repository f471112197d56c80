// The coin balance: what lands in the "Scores" entry, reading it back whatever separator wrote it,
// unreadable text, the on-screen form and the price table.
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
#include "game/game/game_store.h"
#include "game/shop/global_stats.h"
#include "platform/os/os.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using GlobalStatsLib::coastType;
using GlobalStatsLib::GlobalStats;

namespace {

// Runs the balance against a real settings file in a temporary directory. Writes go through
// GlobalStats::Scores and are checked as raw text with stored(); other tests plant text or an int
// in the store and read it back through Scores. The store pointer is borrowed from the engine, so
// it is good until the next reopen().
class GlobalStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::makeTempDir("coins");
        GameStore::createIn(engine);
        reopen();
        // Drops what setup itself logged, so a test can assert that the history is empty.
        eng::clearLog();
    }
    void TearDown() override {
        engine.setSettings(nullptr);
        store = nullptr;
        // The override sits outside the fixture's objects, so left set it would carry over to the
        // next test in the process.
        plat::setDecimalSeparatorOverride(std::nullopt);
        std::error_code ec;
        // The error_code overload does not throw, so a directory that cannot be removed does not
        // fail the test.
        fs::remove_all(dir, ec);
    }
    // A fresh process on the same device: a new store on the same file.
    void reopen() {
        // The old store is let go first. Without this line open() would run, as the argument
        // below, while the engine still held a store on the same file.
        engine.setSettings(nullptr);
        store = &engine.setSettings(eng::SettingsStore::open(dir));
        ASSERT_TRUE(store->isPersistent());
    }
    // The fallback text tells a missing entry from one that holds an empty string.
    std::string stored() const { return store->getString("Scores", "<absent>"); }

    std::string dir;
    eng::Engine engine;  // the game's class-wide balance is its store's
    eng::SettingsStore* store = nullptr;
};

TEST_F(GlobalStatsTest, FreshInstallReadsZeroAndHasNoEntry) {
    EXPECT_EQ(GlobalStats::Scores(), 0.0);
    EXPECT_EQ(static_cast<double>(GlobalStats::Scores), 0.0);
    EXPECT_FALSE(store->has("Scores"));
    EXPECT_TRUE(eng::logHistory().empty());
}

TEST_F(GlobalStatsTest, EarningAndSpendingStoreTheInvariantText) {
    GlobalStats::Scores = GlobalStats::Scores + 50;
    EXPECT_EQ(stored(), "50");
    // 50 less the fruit price of 20 leaves 30.
    GlobalStats::Scores = GlobalStats::Scores - GlobalStats::GetPrceForType(coastType::fruit);
    EXPECT_EQ(stored(), "30");
    EXPECT_TRUE(store->isString("Scores"));
    reopen();
    EXPECT_EQ(GlobalStats::Scores(), 30.0) << "every write reaches the file at once";
}

TEST_F(GlobalStatsTest, WrittenValuesGiveTheirTextAndReadBack) {
    struct Case {
        double value;
        const char* text;
        double readBack;
    };
    // Both 20 - 20 and -0.0 become "0", without a minus. 1e15 is the largest balance that can be
    // held, so that row sits on the edge of the range.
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
        GlobalStats::Scores = c.value;
        EXPECT_EQ(stored(), c.text);
        EXPECT_EQ(GlobalStats::Scores(), c.readBack);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the row for -0.0 needs its sign checked apart.
        // Rows with a nonzero value pass here whatever their sign.
        EXPECT_FALSE(std::signbit(GlobalStats::Scores()) && c.readBack == 0);
    }
}

TEST_F(GlobalStatsTest, TheBalanceIsHeldWhereEveryCoinStillCounts) {
    // Far beyond the range a write would have been stored as text that does not read back, or
    // an earning of 3 would have vanished in rounding and purchases cost nothing.
    struct Case {
        double written;
        const char* text;
    };
    // Doubles near 1e15 lie 0.125 apart, so 1e15 + 2 is a distinct value just over the cap and
    // does not round to the cap itself.
    const Case cases[] = {
        {1.7976931348623157e308, "1e+15"}, {1e20, "1e+15"}, {-1e20, "-1e+15"}, {1e15 + 2, "1e+15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Going back in range makes the next write out of range log again; that message comes once
        // for as long as the balance stays outside.
        GlobalStats::Scores = 5;
        eng::clearLog();
        GlobalStats::Scores = c.written;
        EXPECT_EQ(stored(), c.text);
        EXPECT_TRUE(eng::logContains("is held at"));
    }
    GlobalStats::Scores = 1e15 - 10;
    GlobalStats::Scores = GlobalStats::Scores + 3;
    EXPECT_EQ(GlobalStats::Scores(), 1e15 - 7) << "an earning of 3 still counts near the top";
    GlobalStats::Scores = GlobalStats::Scores - GlobalStats::fruitCoast;
    EXPECT_EQ(GlobalStats::Scores(), 1e15 - 27) << "and so does a price";

    // Text from before the cap reads as the cap, and the next earning stores it.
    eng::clearLog();
    // Planted in the store directly, so the cap has to be applied on reading. The earning then
    // computes 1e15 + 3, which is held at 1e15 again.
    store->setString("Scores", "1e+20");
    EXPECT_EQ(GlobalStats::Scores(), 1e15);
    EXPECT_EQ(GlobalStats::Scores(), 1e15);
    GlobalStats::Scores = GlobalStats::Scores + 3;
    EXPECT_EQ(stored(), "1e+15");
    size_t lines = 0;
    for (const auto& l : eng::logHistory()) lines += l.find("is held at") != std::string::npos;
    EXPECT_EQ(lines, 1u) << "one line while it stays out of range, not one per read";
}

TEST_F(GlobalStatsTest, StoredTextFromEitherSeparatorReads) {
    struct Case {
        const char* text;
        double value;
    };
    // The last literal is split in two because a hex escape takes in all hex digits that follow:
    // joined up, \x92 would swallow the 3.
    const Case cases[] = {
        {"12,5", 12.5},  {"12.5", 12.5}, {"-0,75", -0.75},       {"50", 50},
        {"1E+15", 1e15}, {" 7 ", 7},     {"\xE2\x88\x92" "3,25", -3.25},  // U+2212 minus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store->setString("Scores", c.text);
        EXPECT_EQ(GlobalStats::Scores(), c.value);
    }
    EXPECT_TRUE(eng::logHistory().empty());
}

TEST_F(GlobalStatsTest, BalanceSurvivesTheSeparatorChangingBetweenRuns) {
    plat::setDecimalSeparatorOverride(',');
    GlobalStats::Scores = 12.5;
    EXPECT_EQ(stored(), "12.5") << "the stored form does not follow the locale";
    EXPECT_EQ(GlobalStats::ScoresText(), "12,5");

    reopen();
    plat::setDecimalSeparatorOverride('.');
    EXPECT_EQ(GlobalStats::Scores(), 12.5);
    EXPECT_EQ(GlobalStats::ScoresText(), "12.5");

    // Text an older build wrote in a comma locale.
    store->setString("Scores", "12,5");
    reopen();
    EXPECT_EQ(GlobalStats::Scores(), 12.5);
    // The first write after reading the comma text turns the entry into the dot form.
    GlobalStats::Scores = GlobalStats::Scores + 1;
    EXPECT_EQ(stored(), "13.5");
}

TEST_F(GlobalStatsTest, UnreadableTextReadsZeroAndLogsOnce) {
    // These include forms that C's strtod accepts, such as "nan", "inf" and "0x10", a number too
    // large for a double, and one that mixes both separators.
    for (const char* text : {"abc", "", "1.2.3", "1,234.5", "12 5", "nan", "inf", "1e400", "0x10"}) {
        SCOPED_TRACE(text);
        // Cleared for each text, as a new unreadable text is reported anew.
        eng::clearLog();
        store->setString("Scores", text);
        for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(GlobalStats::Scores(), 0.0);
        ASSERT_EQ(eng::logHistory().size(), 1u) << "one line, not one per frame";
        EXPECT_NE(eng::logHistory()[0].find("is not a number"), std::string::npos) << eng::logHistory()[0];
    }
    GlobalStats::Scores = GlobalStats::Scores + 20;
    EXPECT_EQ(stored(), "20") << "earning after an unreadable balance starts from 0";
}

TEST_F(GlobalStatsTest, NonFiniteBalanceIsNotStored) {
    GlobalStats::Scores = 30;
    GlobalStats::Scores = std::numeric_limits<double>::quiet_NaN();
    // Unlike a finite value over the cap, infinity is not clamped: the write is dropped and the 30
    // stays.
    GlobalStats::Scores = std::numeric_limits<double>::infinity();
    EXPECT_EQ(stored(), "30");
    EXPECT_TRUE(eng::logContains("not a finite number"));
}

TEST_F(GlobalStatsTest, PropertyFormsAgree) {
    GlobalStats::Scores(10);
    GlobalStats::Scores += 5;
    GlobalStats::Scores -= 2.5;
    EXPECT_EQ(GlobalStats::Scores(), 12.5);
    EXPECT_TRUE(GlobalStats::Scores >= 12.5 && GlobalStats::Scores < GlobalStats::DrinkCoast);
    EXPECT_EQ(stored(), "12.5");
}

TEST_F(GlobalStatsTest, IntEntryCountsAsItsValue) {
    store->setInt("Scores", 70);
    EXPECT_EQ(GlobalStats::Scores(), 70.0);
    // The subtraction starts from the int's 70, and the result reads back as the text "50".
    GlobalStats::Scores = GlobalStats::Scores - 20;
    EXPECT_EQ(stored(), "50");
}

TEST_F(GlobalStatsTest, DisplayTextUsesTheLocaleSeparator) {
    struct Case {
        char sep;
        double value;
        const char* text;
    };
    const Case cases[] = {{',', 12.5, "12,5"}, {'.', 12.5, "12.5"}, {',', -5, "-5"}, {',', 0, "0"}, {',', 0.25, "0,25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plat::setDecimalSeparatorOverride(c.sep);
        GlobalStats::Scores = c.value;
        EXPECT_EQ(GlobalStats::ScoresText(), c.text);
    }
}

TEST(GlobalStatsPrices, TableAndCategories) {
    EXPECT_EQ(GlobalStats::popMoneyCoins, 50);
    // The category none is 7, so 8 is the value just after it; like -1 and 1000 it costs 0 instead
    // of failing.
    const std::pair<coastType, double> table[] = {
        {coastType::drink, 50},     {coastType::fruit, 20},     {coastType::fruitMedium, 25},
        {coastType::fruitHard, 30}, {coastType::glass_s_c, 20}, {coastType::glass_m_c, 25},
        {coastType::glass_h_c, 30}, {coastType::none, 0},
        {static_cast<coastType>(8), 0}, {static_cast<coastType>(-1), 0}, {static_cast<coastType>(1000), 0},
    };
    for (const auto& [type, price] : table)
        EXPECT_EQ(GlobalStats::GetPrceForType(type), price) << static_cast<int32_t>(type);
    EXPECT_EQ(GlobalStats::GetPrceForType(coastType::drink), GlobalStats::DrinkCoast);
    EXPECT_EQ(GlobalStats::GetPrceForType(coastType::glass_m_c), GlobalStats::glass_m_cost);
    EXPECT_EQ(static_cast<int32_t>(coastType::none), 7);
}

}  // namespace
