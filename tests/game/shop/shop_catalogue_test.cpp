// The shop catalogue: entries that break a rule are reported once, naming the entry, and left
// out; the shipped catalogue covers every drink, both panel heights and glasses 0 to 22.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/log.h"
#include "scenes/catalogue.h"
#include "scenes/data_file.h"
#include "scenes/shop_catalogue.h"
#include "shop_fixture.h"

namespace {

// Plays the sprite lookup for the parser: a name exists if it starts with "ok_". rfind with
// position 0 looks at the start only, so it is a prefix test.
bool known(const std::string& name) { return name.rfind("ok_", 0) == 0; }

// Counts log lines holding the text, not occurrences: a line that has it twice counts once.
size_t linesWith(const std::string& text) {
    size_t n = 0;
    for (const std::string& l : eng::logHistory())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

TEST(ShopCatalogue, EntriesThatBreakARuleAreReportedOnceAndLeftOut) {
    eng::clearLog();
    // The bad additives break one rule apiece: no objects, an unknown sprite, a glass category, a
    // mass of 0.5, an id already used, and an id with capitals and a space. Glass 1 has an unknown
    // picture. Shop 0 then refers to entries that are left out ("empty", glass 1) and to ones not
    // listed at all ("unknown", glass 5).
    const std::string text = R"({
      "additives": [
        {"id": "good", "icon": "ok_icon", "coastType": "fruit", "isLock": true, "stockScores": 2,
         "InstObjects": [{"sprite": "ok_a", "size": 1.2, "mass": 10, "colliders": [{"circle": 0.4}]}]},
        {"id": "empty", "icon": "ok_icon", "coastType": "fruit", "InstObjects": []},
        {"id": "nosprite", "icon": "ok_icon", "coastType": "none",
         "InstObjects": [{"sprite": "gone", "colliders": [{"circle": 0.4}]}]},
        {"id": "glassy", "icon": "ok_icon", "coastType": "glass_m_c",
         "InstObjects": [{"sprite": "ok_a", "colliders": [{"circle": 0.4}]}]},
        {"id": "rocket", "icon": "ok_icon", "coastType": "fruit",
         "InstObjects": [{"sprite": "ok_a", "mass": 0.5, "colliders": [{"circle": 0.4}]}]},
        {"id": "good", "icon": "ok_icon", "coastType": "fruit",
         "InstObjects": [{"sprite": "ok_a", "colliders": [{"box": [0.5, 0.2]}]}]},
        {"id": "Bad Id", "icon": "ok_icon", "coastType": "fruit",
         "InstObjects": [{"sprite": "ok_a", "colliders": [{"circle": 0.4}]}]}
      ],
      "glasses": {"buttonCoastType": "glass_h_c", "items": [
        {"number": 0, "icon": "ok_i0", "picture": "ok_p0"},
        {"number": 1, "icon": "ok_i1", "picture": "missing"}
      ]},
      "shops": [
        {"drink": 0, "fruitButton": ["good", "empty", "unknown"], "numeric_glass": [0, 1, 5]},
        {"drink": 42, "fruitButton": ["good"], "numeric_glass": [0]}
      ]
    })";
    const scenes::ShopCatalogue cat = scenes::parseShopCatalogue(text, "test", {0, 1}, &known);

    ASSERT_EQ(cat.additives.size(), 1u);
    EXPECT_EQ(cat.additives[0].id, "good");
    EXPECT_EQ(cat.additives[0].coastType, GlobalStatsLib::coastType::fruit);
    // Of the two entries called "good" the first alone sets stockScores, so the 2 shows that the
    // later duplicate did not replace it.
    EXPECT_DOUBLE_EQ(cat.additives[0].stockScores, 2);
    EXPECT_EQ(cat.glassCoastType, GlobalStatsLib::coastType::glass_h_c);
    ASSERT_EQ(cat.glasses.size(), 1u);
    ASSERT_EQ(cat.shops.size(), 1u) << "drink 42 does not exist";
    EXPECT_EQ(cat.shops[0].fruitButton, std::vector<std::string>{"good"});
    EXPECT_EQ(cat.shops[0].numeric_glass, std::vector<int>{0});

    // An entry without a usable id is reported by its position, counted from 0: "Bad Id" is
    // additive entry 6. The parentheses in ("empty") pick out the entry's own report.
    for (const char* entry : {"(\"empty\")", "(\"nosprite\")", "(\"glassy\")", "(\"rocket\")", "additive entry 6",
                              "glass entry 1", "(drink 42)", "additive unknown", "glass 5"})
        EXPECT_EQ(linesWith(entry), 1u) << entry;
    EXPECT_EQ(linesWith("is taken"), 1u) << "a second \"good\" is reported, the first kept";
}

// A value of the wrong JSON type is not a rule one entry breaks but a file the game was not built
// for: the parse stops with one message naming the file and the field.
TEST(DataFiles, MalformedCatalogueNamesTheFileAndTheField) {
    // Holds a drink's valid fields, so that a row built on it is wrong in the one field it adds.
    const std::string drink = R"("index": 0, "top": "#112233", "bottom": "#112233", "surfaceColor": "#112233",
                                 "bubbleColor": "#112233", "pour": "pour_tap")";
    struct Case {
        std::string text;
        const char* field;  // what the message must name besides the file
    };
    const Case drinks[] = {
        {"not json at all", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"drinks": {"0": {}}})", "drinks must be an array"},
        {R"({"drinks": [{)" + drink + R"(, "name": 5}]})", "drinks[0].name must be a string"},
        {R"({"drinks": [{)" + drink + R"(, "surfaceHeight": null}]})", "drinks[0].surfaceHeight must be a number"},
        {R"({"drinks": [{)" + drink + R"(, "fizzy": "yes"}]})", "drinks[0].fizzy must be true or false"},
        {R"({"drinks": [{"index": "0"}]})", "drinks[0].index must be a whole number"},
        {R"({"drinks": [7]})", "drinks[0] must be an object"},
    };
    for (const Case& c : drinks) {
        SCOPED_TRACE(c.text);
        // Caught by hand, since EXPECT_THROW alone would not give access to the message. Another
        // exception type is not caught here and fails the test.
        try {
            scenes::parseCatalogue(c.text, "data/catalogue.json");
            ADD_FAILURE() << "no error";
        } catch (const scenes::DataFileError& ex) {
            const std::string what = ex.what();
            EXPECT_TRUE(what.starts_with("data/catalogue.json: ")) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos);
        }
    }
    // The expected path goes down through nested arrays and objects to the value itself, so that
    // whoever edits the file can find it.
    const Case shops[] = {
        {R"({"additives": {}})", "additives must be an array"},
        {R"({"additives": [{"id": "a", "name": 5}]})", "additives[0].name must be a string"},
        {R"({"additives": [{"id": "a", "icon": "ok_i", "coastType": "fruit", "InstObjects": [{"sprite": "ok_a",
            "colliders": [{"circle": "big"}]}]}]})", "additives[0].InstObjects[0].colliders[0].circle must be a number"},
        {R"({"glasses": []})", "glasses must be an object"},
        {R"({"glasses": {"items": [{"number": "1"}]}})", "glasses.items[0].number must be a whole number"},
        {R"({"shops": [{"drink": 0, "fruitButton": "lemon"}]})", "shops[0].fruitButton must be an array"},
    };
    for (const Case& c : shops) {
        SCOPED_TRACE(c.text);
        // The inner catch looks at the message and throws again, so that EXPECT_THROW still sees
        // the exception and checks its type.
        EXPECT_THROW(
            {
                try {
                    scenes::parseShopCatalogue(c.text, "data/catalogue.json", {0}, &known);
                } catch (const scenes::DataFileError& ex) {
                    EXPECT_NE(std::string(ex.what()).find(c.field), std::string::npos) << ex.what();
                    throw;
                }
            },
            scenes::DataFileError);
    }
}

// Takes the whole shop fixture because its SetUp points the asset and data roots at the built
// files, from which the shipped catalogue is read.
class ShippedCatalogueTest : public shoptest::ShopTest {};

TEST_F(ShippedCatalogueTest, CoversEveryDrinkBothPanelHeightsAndTwentyThreeGlasses) {
    const scenes::ShopCatalogue& cat = scenes::shopCatalogue();
    EXPECT_GE(cat.additives.size(), 12u);
    std::set<GlobalStatsLib::coastType> categories;
    // In the loop, the conditional picks which of the first two flags to set, so one assignment
    // covers locked and open additives.
    bool someLocked = false, someOpen = false, someIce = false;
    for (const scenes::AdditiveEntry& a : cat.additives) {
        categories.insert(a.coastType);
        (a.isLock ? someLocked : someOpen) = true;
        someIce = someIce || a.isIce;
        EXPECT_GE(a.InstObjects.size(), 1u);
        EXPECT_LE(a.InstObjects.size(), 3u);
    }
    // The set keeps each category once. Glass categories cannot add to the four, as the parser
    // leaves such additives out.
    EXPECT_EQ(categories.size(), 4u) << "fruit, fruitMedium, fruitHard and none all occur";
    EXPECT_TRUE(someLocked && someOpen && someIce);

    ASSERT_EQ(cat.glasses.size(), 23u);
    // With exactly 23 entries, finding all of 0 to 22 also proves that no number is doubled or out
    // of range.
    for (int n = 0; n <= 22; ++n) EXPECT_NE(cat.glass(n), nullptr) << n;

    // Seven buttons and eight or more stand for the two panel heights, and at least one drink must
    // have each.
    bool seven = false, eightOrMore = false;
    // The parser leaves out a shop whose drink is unknown, so a wrong drink number would show here
    // as a lower count.
    ASSERT_EQ(cat.shops.size(), scenes::catalogue().drinks.size());
    for (const scenes::DrinkShop& s : cat.shops) {
        seven = seven || s.fruitButton.size() == 7;
        eightOrMore = eightOrMore || s.fruitButton.size() >= 8;
        EXPECT_FALSE(s.numeric_glass.empty()) << s.drink;
    }
    EXPECT_TRUE(seven && eightOrMore);
    EXPECT_FALSE(eng::logContains("left out")) << "the shipped catalogue breaks no rule";
}

}  // namespace
