#include "game/localisation/localization.h"

#include "engine/core/log.h"
#include "game/wallet/wallet.h"
#include "platform/os/os.h"

namespace {

// The prices the questions quote: the table every wallet starts with.
const Prices kPrices{};
// A price as the platform writes a number: whole prices read "50", "20".
std::string priceText(double price) { return GlobalStatsLib::formatCoins(price, plat::decimalSeparator()); }

}  // namespace

Localization& Localization::Inst::get() {
    static Localization table;
    return table;
}

Localization::Localization() {
    auto add = [this](std::string key, std::string eng, std::string ru) {
        StrFormat f;
        f.EngBody = std::move(eng);
        f.RuBody = std::move(ru);
        LocalizationDict.emplace(std::move(key), std::move(f));
    };
    add("ShowAdDesc", "Open new element for viewing ads?", "Открыть новый элемент после просмотра рекламы?");
    add("do", "Yes", "Да");
    add("ErrAds", "Failed to load the video. Check internet connection",
        "Ошибка при загрузке видео. Проверьте интернет соединение");
    add("PrivPolice", "Privacy Policy", "Политика Конфеденциальности");
    add("share", "Share", "Поделиться");
    add("appName", "Quaffora ", "Quaffora ");
    add("shake", "Shake!!!", "Потряси!!!");
    add("main_add", "Viewing ads for " + priceText(kPrices.videoReward) + " coins?",
        "Посмотреть рекламу за " + priceText(kPrices.videoReward) + " монет?");
    add("main_need",
        "You don't have enough coins. Viewing ads for " + priceText(kPrices.videoReward) + " coins?",
        "Не хватает монет. Посмотреть рекламу за " + priceText(kPrices.videoReward) + " монет?");
    add("selector_buy", "The drink cost " + priceText(kPrices.drink) + " coins. Buy?",
        "Напиток стоит " + priceText(kPrices.drink) + " монет. Купить?");
    add("game_bay", "The additive cost " + priceText(kPrices.fruit) + " coins. Buy?",
        "Добавка стоит " + priceText(kPrices.fruit) + " монет. Купить?");
    add("game_bay_m", "The additive cost " + priceText(kPrices.fruitMedium) + " coins. Buy?",
        "Добавка стоит " + priceText(kPrices.fruitMedium) + " монет. Купить?");
    add("game_bay_h", "The additive cost " + priceText(kPrices.fruitHard) + " coins. Buy?",
        "Добавка стоит " + priceText(kPrices.fruitHard) + " монет. Купить?");
    add("glass_s", "The glass cost " + priceText(kPrices.glassS) + " coins. Buy?",
        "Бокал стоит " + priceText(kPrices.glassS) + " монет. Купить?");
    add("glass_m", "The glass cost " + priceText(kPrices.glassM) + " coins. Buy?",
        "Бокал стоит " + priceText(kPrices.glassM) + " монет. Купить?");
    add("glass_h", "The glass cost " + priceText(kPrices.glassH) + " coins. Buy?",
        "Бокал стоит " + priceText(kPrices.glassH) + " монет. Купить?");
    // The camera's consent dialog.
    add("camera_ask", "Allow Quaffora to use the camera?", "Разрешить Quaffora использовать камеру?");
    add("camera_allow", "Allow", "Разрешить");
    add("camera_deny", "Deny", "Запретить");

    // Our own labels: every other text a player reads. Scenes and components take them by the
    // labels' rule (GetLabel); "{}" stands for a number the view puts in.
    add("start_play", "Play", "Играть");
    add("start_more_games", "More games", "Другие игры");
    add("start_more_games_unavailable", "More games: unavailable", "Другие игры недоступны");
    add("start_licence", "Licence", "Лицензия");
    add("start_privacy", "Privacy policy", "Политика конфиденциальности");
    add("select_title", "Choose your drink", "Выбери напиток");
    add("select_hint", "Locked drinks open for a video or for coins", "Закрытые напитки — за видео или за монеты");
    add("select_video", "Video", "Видео");
    add("game_shake", "Shake!", "Потряси!");
    add("game_keys", "← → tilt   Space: shake   Esc: back", "← → наклон   Пробел: потрясти   Esc: назад");
    add("licences_title", "Licences", "Лицензии");
    add("licences_intro", "Quaffora is built on these libraries, each under its own licence:",
        "Quaffora построена на этих библиотеках; каждая распространяется на своих условиях:");
    add("licences_test_only", "Used for testing only, not part of the game:", "Только для тестов, не входит в игру:");
    add("licences_art", "The art and sounds were made for this game.", "Рисунки и звуки созданы для этой игры.");
    // The drinks' names, by the catalogue's item index.
    add("drink_00", "Lager", "Светлое пиво");
    add("drink_01", "Stout", "Стаут");
    add("drink_02", "Cola", "Кола");
    add("drink_03", "Orange juice", "Апельсиновый сок");
    add("drink_04", "Milk", "Молоко");
    add("drink_05", "Red wine", "Красное вино");
    add("drink_06", "Lemonade", "Лимонад");
    add("drink_07", "Coffee", "Кофе");
    add("drink_08", "Champagne", "Шампанское");
    add("drink_09", "Mojito", "Мохито");
    add("drink_10", "Blue cocktail", "Голубой коктейль");
    add("drink_11", "Sparkling water", "Газировка");
    add("drink_12", "Apple juice", "Яблочный сок");
    add("drink_13", "Sunrise cocktail", "Восход");
    add("drink_14", "Green tea", "Зелёный чай");
    add("drink_15", "Kvass", "Квас");
    // The additives' names on their shop buttons, by the catalogue's id.
    add("additive_lemon", "Lemon", "Лимон");
    add("additive_lime", "Lime", "Лайм");
    add("additive_orange", "Orange", "Апельсин");
    add("additive_ice", "Ice", "Лёд");
    add("additive_mint", "Mint", "Мята");
    add("additive_strawberry", "Strawberry", "Клубника");
    add("additive_cherry", "Cherry", "Вишня");
    add("additive_olive", "Olive", "Оливка");
    add("additive_blueberry", "Blueberries", "Черника");
    add("additive_raspberry", "Raspberry", "Малина");
    add("additive_pineapple", "Pineapple", "Ананас");
    add("additive_cinnamon", "Cinnamon", "Корица");
    add("additive_marshmallow", "Marshmallow", "Зефир");
    // The test ad service's overlay and banner.
    add("ad_badge", "Ad", "Реклама");
    add("ad_skip", "Skip ››", "Пропустить ››");
    add("ad_tagline", "Tilt it, sip it, shake it — in Quaffora", "Наклоняй, пей и встряхивай — в Quaffora");
    add("ad_headline_rewarded", "A new drink is waiting!", "Новый напиток уже ждёт!");
    add("ad_headline_interstitial", "Try one today!", "Попробуй сегодня!");
    add("ad_caption", "Test ad", "Тестовая реклама");
    add("ad_reward_in", "Reward in {} s", "Награда через {} с");
    add("ad_reward_earned", "Reward earned!", "Награда получена!");
    add("ad_close_in", "Close in {} s", "Закрыть можно через {} с");
    add("ad_thanks", "Thanks for watching", "Спасибо за просмотр");
    add("ad_banner", "Quaffora: a new drink every day", "Quaffora: новый напиток каждый день");
    add("ad_banner_tag", "Ad", "Рекл.");
}

stringFormatLang Localization::GetLanguage() const {
    const std::string name = plat::systemLanguage();
    eng::logLine(name);
    return (name == "Russian" || name == "Ukrainian") ? stringFormatLang::Russian : stringFormatLang::English;
}

const std::string& Localization::GetString(std::string_view key) const {
    static const std::string kParseError = "parse error";
    const stringFormatLang lang = GetLanguage();
    const auto it = LocalizationDict.find(key);
    if (it == LocalizationDict.end()) return kParseError;
    return lang == stringFormatLang::English ? it->second.EngBody : it->second.RuBody;
}

const Localization::StrFormat& Localization::Entry(std::string_view key) const {
    static const StrFormat kParseError{"parse error", "parse error"};
    const auto it = LocalizationDict.find(key);
    return it == LocalizationDict.end() ? kParseError : it->second;
}

const std::string& Localization::GetLabel(std::string_view key) const {
    const StrFormat& f = Entry(key);
    return plat::systemLanguage() == "Russian" ? f.RuBody : f.EngBody;
}
