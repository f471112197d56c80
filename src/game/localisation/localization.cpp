/*
 * Loads the game's texts once from embedded JSON and hands them out by key. The first use of
 * Inst::get runs the constructor, which fills LocalizationDict; the lookups after that only read
 * it. The device language is not stored with the table but asked from the platform at each lookup
 * that depends on it.
 */
#include "game/localisation/localization.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "platform/os/os.h"

extern const char* const kStringsJson;  // data/strings.json, generated into the build

Localization& Localization::Inst::get() {
    static Localization table;
    return table;
}

Localization::Localization() {
    // Built with the game from data/strings.json; checked by the tests, so a fault here is the build's.
    const nlohmann::json table = nlohmann::json::parse(kStringsJson, nullptr, false);
    // With exceptions turned off, a failed parse gives a discarded value rather than a throw. It
    // is not an object, so it ends here too and the dictionary stays empty.
    if (!table.is_object() || !table.contains("texts") || !table["texts"].is_object()) {
        eng::logLine("localisation: data/strings.json has no \"texts\" object; every text reads \"parse error\"");
        return;
    }
    for (const auto& [key, entry] : table["texts"].items()) {
        StrFormat f;
        if (entry.is_object()) {
            f.EngBody = entry.value("en", std::string("parse error"));
            // The English text must be set first, as it stands in for a missing "ru": an entry
            // with only "en": "Play" reads "Play" in both languages.
            f.RuBody = entry.value("ru", f.EngBody);
        }
        LocalizationDict.emplace(key, std::move(f));
    }
}

stringFormatLang Localization::GetLanguage() const {
    const std::string name = plat::systemLanguage();
    eng::logLine(name);
    return (name == "Russian" || name == "Ukrainian") ? stringFormatLang::Russian : stringFormatLang::English;
}

const std::string& Localization::GetString(std::string_view key) const {
    // Static because the method returns a reference, which must stay valid after the call.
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

std::string Localization::ShortLabel(std::string_view key) const {
    // The suffix needs an owned string: "play" is looked up as "play_short".
    const auto it = LocalizationDict.find(std::string(key) + "_short");
    if (it == LocalizationDict.end()) return {};
    return plat::systemLanguage() == "Russian" ? it->second.RuBody : it->second.EngBody;
}

const std::string& Localization::GetLabel(std::string_view key) const {
    const StrFormat& f = Entry(key);
    return plat::systemLanguage() == "Russian" ? f.RuBody : f.EngBody;
}
