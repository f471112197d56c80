// The keyed texts of data/strings.json in both languages (with the prices put in), the language each device
// language gets, the absent key, and scene labels that switch only for Russian.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/localisation/localization.h"
#include "game/localisation/localize_text.h"
#include "game/wallet/wallet.h"
#include "platform/os/os.h"

namespace {

// The lookups take no engine: they read one table for the whole process and are steered by the OS
// language override alone, which the tests change between calls. Two rules for choosing the
// language are kept apart here. GetString gives Russian on Russian and Ukrainian devices, while
// GetLabel and LocalizeText give it on Russian ones only.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { eng::clearLog(); }
};

// Checks the table from both sides: entries without a row must be filled in and translated, and
// each row must be found in the table and read the same through GetString.
TEST_F(LocalizationTest, EveryKeyHoldsItsEnglishAndRussianText) {
    struct Row {
        const char* key;
        const char* eng;
        const char* ru;
    };
    // The texts are as the player reads them, with the numbers already in. The table's own bodies
    // go through Prices::standard().fill before they are compared, so a changed standard price has
    // to be changed here too. appName is the same in both languages, trailing space included.
    const Row rows[] = {
        {"ShowAdDesc", "Open new element for viewing ads?", "Открыть новый элемент после просмотра рекламы?"},
        {"do", "Yes", "Да"},
        {"ErrAds", "Failed to load the video. Check internet connection",
         "Ошибка при загрузке видео. Проверьте интернет соединение"},
        {"PrivPolice", "Privacy Policy", "Политика Конфеденциальности"},
        {"share", "Share", "Поделиться"},
        {"appName", "Quaffora ", "Quaffora "},
        {"shake", "Shake!!!", "Потряси!!!"},
        {"main_add", "Viewing ads for 50 coins?", "Посмотреть рекламу за 50 монет?"},
        {"main_need", "You don't have enough coins. Viewing ads for 50 coins?",
         "Не хватает монет. Посмотреть рекламу за 50 монет?"},
        {"selector_buy", "The drink cost 50 coins. Buy?", "Напиток стоит 50 монет. Купить?"},
        {"game_bay", "The additive cost 20 coins. Buy?", "Добавка стоит 20 монет. Купить?"},
        {"game_bay_m", "The additive cost 25 coins. Buy?", "Добавка стоит 25 монет. Купить?"},
        {"game_bay_h", "The additive cost 30 coins. Buy?", "Добавка стоит 30 монет. Купить?"},
        {"glass_s", "The glass cost 20 coins. Buy?", "Бокал стоит 20 монет. Купить?"},
        {"glass_m", "The glass cost 25 coins. Buy?", "Бокал стоит 25 монет. Купить?"},
        {"glass_h", "The glass cost 30 coins. Buy?", "Бокал стоит 30 монет. Купить?"},
        {"camera_ask", "Allow Quaffora to use the camera?", "Разрешить Quaffora использовать камеру?"},
        {"camera_allow", "Allow", "Разрешить"},
        {"camera_deny", "Deny", "Запретить"},
    };
    const auto& dict = Localization::inst->LocalizationDict;
    // Beside these rows the table holds only our own labels (below), each in both languages.
    std::size_t ownLabels = 0;
    for (const auto& entry : dict) {
        const auto& key = entry.first;  // not a structured binding: clang 14 cannot capture one
        const auto& f = entry.second;
        // Entries that have a row are compared with it further down. Only the rest must differ
        // between the languages, a check that appName would not pass.
        if (std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return key == r.key; })) continue;
        ++ownLabels;
        EXPECT_FALSE(f.EngBody.empty()) << key;
        EXPECT_FALSE(f.RuBody.empty()) << key;
        EXPECT_NE(f.EngBody, f.RuBody) << key << ": not translated";
    }
    // Holds only if each row's key is in the table. With 19 rows and one key absent, the table
    // would have 18 of them plus the own labels, one less than the sum here.
    EXPECT_EQ(dict.size(), std::size(rows) + ownLabels);
    for (const Row& r : rows) {
        const auto it = dict.find(r.key);
        // Stops the test before the missing entry would be dereferenced.
        ASSERT_NE(it, dict.end()) << r.key;
        EXPECT_EQ(Prices::standard().fill(it->second.EngBody), r.eng) << r.key;
        EXPECT_EQ(Prices::standard().fill(it->second.RuBody), r.ru) << r.key;
        // The same texts once more through GetString. The override changes between two calls on
        // the same table, so the language has to be read at the call and not kept from an earlier
        // one.
        plat::setSystemLanguageOverride("English");
        EXPECT_EQ(Prices::standard().fill(Localization::inst->GetString(r.key)), r.eng);
        plat::setSystemLanguageOverride("Russian");
        EXPECT_EQ(Prices::standard().fill(Localization::inst->GetString(r.key)), r.ru);
    }
    // Both ways to the table must give the same address, not two equal copies.
    EXPECT_EQ(&*Localization::inst, &Localization::Inst::get()) << "one table";
}

// Ukrainian is grouped with Russian, but Belarusian is not, and a language the game has no texts
// for, or an unknown one, falls back to English.
TEST_F(LocalizationTest, RussianAndUkrainianReadRussianAndEveryOtherLanguageEnglish) {
    struct Case {
        const char* language;
        stringFormatLang lang;
        const char* selectorBuy;
    };
    const Case cases[] = {
        {"English", stringFormatLang::English, "The drink cost 50 coins. Buy?"},
        {"Russian", stringFormatLang::Russian, "Напиток стоит 50 монет. Купить?"},
        {"Ukrainian", stringFormatLang::Russian, "Напиток стоит 50 монет. Купить?"},
        {"Belarusian", stringFormatLang::English, "The drink cost 50 coins. Buy?"},
        {"German", stringFormatLang::English, "The drink cost 50 coins. Buy?"},
        {"Unknown", stringFormatLang::English, "The drink cost 50 coins. Buy?"},
    };
    for (const Case& c : cases) {
        plat::setSystemLanguageOverride(c.language);
        // Emptied for each case because the whole history is compared below; lines from the case
        // before would break the match.
        eng::clearLog();
        // This call and the GetString after it add one log line each, which is why the list
        // expected below holds the name twice, for German {German, German}.
        EXPECT_EQ(Localization::inst->GetLanguage(), c.lang) << c.language;
        EXPECT_EQ(Prices::standard().fill(Localization::inst->GetString("selector_buy")), c.selectorBuy) << c.language;
        // The language is read and logged by name on every lookup.
        EXPECT_EQ(eng::logHistory(), (std::vector<std::string>{c.language, c.language})) << c.language;
    }
}

// Keys are matched with their case, so Share does not find share. A key that is not there gives a
// fixed text in either language instead of failing.
TEST_F(LocalizationTest, AnAbsentKeyReadsParseErrorInBothLanguages) {
    for (const char* language : {"English", "Russian"}) {
        plat::setSystemLanguageOverride(language);
        EXPECT_EQ(Localization::inst->GetString("Share"), "parse error") << "the key is \"share\"";
        EXPECT_EQ(Localization::inst->GetString(""), "parse error");
    }
}

// GetLabel works on the keyed texts as well as on the own labels, but by the stricter rule: for
// the key do, a Ukrainian device gets Yes, where GetString takes the Russian side.
TEST_F(LocalizationTest, LabelLookupsFollowTheLabelsRuleAndLogNothing) {
    struct Case {
        const char* language;
        const char* play;
        const char* confirm;
    };
    // As LocalizeText: Russian alone reads Russian; Ukrainian keeps the English label.
    const Case cases[] = {{"Russian", "Играть", "Да"}, {"Ukrainian", "Play", "Yes"}, {"English", "Play", "Yes"},
                          {"German", "Play", "Yes"}};
    for (const Case& c : cases) {
        plat::setSystemLanguageOverride(c.language);
        eng::clearLog();
        EXPECT_EQ(Localization::inst->GetLabel("start_play"), c.play) << c.language;
        EXPECT_EQ(Localization::inst->GetLabel("do"), c.confirm) << c.language;
        EXPECT_EQ(Localization::inst->GetLabel("Share"), "parse error") << c.language;
        EXPECT_TRUE(eng::logHistory().empty()) << c.language << ": a label may be asked for every frame";
    }
    // Entry hands out both texts whatever the device language, which is still German here from the
    // last case. For an absent key it gives an entry that reads parse error.
    EXPECT_EQ(Localization::inst->Entry("start_play").EngBody, "Play");
    EXPECT_EQ(Localization::inst->Entry("start_play").RuBody, "Играть");
    EXPECT_EQ(Localization::inst->Entry("absent").RuBody, "parse error");
}

TEST_F(LocalizationTest, LabelsTakeTheirRussianTextOnlyOnARussianDevice) {
    struct Case {
        const char* language;
        const char* shown;
    };
    const Case cases[] = {{"Russian", "Играть"}, {"Ukrainian", "Play"}, {"English", "Play"}, {"German", "Play"}};
    for (const Case& c : cases) {
        plat::setSystemLanguageOverride(c.language);
        // A new engine for each case, since a label picks its text once and could not show the
        // next language.
        eng::Engine engine;
        eng::Text* label = nullptr;
        {
            // The label is checked right after this scope closes and before any frame runs, so
            // text_ru has to be assigned inside it.
            eng::Engine::BuildScope scope(engine);
            eng::SceneObject* o = engine.createObject("PlayLabel");
            label = o->addComponent<eng::Text>("Play");
            o->addComponent<LocalizeText>()->text_ru = "Играть";
        }
        EXPECT_EQ(label->text, c.shown) << c.language;

        // Only when created: a later change of language leaves the label as it is.
        plat::setSystemLanguageOverride(std::string(c.language) == "Russian" ? "English" : "Russian");
        // One frame gives the component the chance to react to the new language; the text must
        // still be the one chosen at creation.
        engine.step(0.01f);
        EXPECT_EQ(label->text, c.shown) << c.language;
    }
}

}  // namespace
