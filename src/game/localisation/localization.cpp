#include "game/localisation/localization.h"

#include "engine/core/log.h"
#include "game/shop/global_stats.h"
#include "platform/os/os.h"

namespace {

using GlobalStatsLib::GlobalStats;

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
    add("main_add", "Viewing ads for " + priceText(GlobalStats::popMoneyCoins) + " coins?",
        "Посмотреть рекламу за " + priceText(GlobalStats::popMoneyCoins) + " монет?");
    add("main_need",
        "You don't have enough coins. Viewing ads for " + priceText(GlobalStats::popMoneyCoins) + " coins?",
        "Не хватает монет. Посмотреть рекламу за " + priceText(GlobalStats::popMoneyCoins) + " монет?");
    add("selector_buy", "The drink cost " + priceText(GlobalStats::DrinkCoast) + " coins. Buy?",
        "Напиток стоит " + priceText(GlobalStats::DrinkCoast) + " монет. Купить?");
    add("game_bay", "The additive cost " + priceText(GlobalStats::fruitCoast) + " coins. Buy?",
        "Добавка стоит " + priceText(GlobalStats::fruitCoast) + " монет. Купить?");
    add("game_bay_m", "The additive cost " + priceText(GlobalStats::fruitCoastMedium) + " coins. Buy?",
        "Добавка стоит " + priceText(GlobalStats::fruitCoastMedium) + " монет. Купить?");
    add("game_bay_h", "The additive cost " + priceText(GlobalStats::fruitCoastHard) + " coins. Buy?",
        "Добавка стоит " + priceText(GlobalStats::fruitCoastHard) + " монет. Купить?");
    add("glass_s", "The glass cost " + priceText(GlobalStats::glass_s_coast) + " coins. Buy?",
        "Бокал стоит " + priceText(GlobalStats::glass_s_coast) + " монет. Купить?");
    add("glass_m", "The glass cost " + priceText(GlobalStats::glass_m_cost) + " coins. Buy?",
        "Бокал стоит " + priceText(GlobalStats::glass_m_cost) + " монет. Купить?");
    add("glass_h", "The glass cost " + priceText(GlobalStats::glass_h_coast) + " coins. Buy?",
        "Бокал стоит " + priceText(GlobalStats::glass_h_coast) + " монет. Купить?");
    // The camera's consent dialog.
    add("camera_ask", "Allow Quaffora to use the camera?", "Разрешить Quaffora использовать камеру?");
    add("camera_allow", "Allow", "Разрешить");
    add("camera_deny", "Deny", "Запретить");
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
