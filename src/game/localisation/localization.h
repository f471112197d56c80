// The keyed English/Russian texts: every text a player reads, and the choice between them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

/// The language of the keyed texts.
enum class stringFormatLang : int32_t { Russian = 0, English = 1 };

/// The one table of keyed texts, built at its first use from the price table and never changed.
class Localization {
public:
    /// The English and the Russian text of one entry.
    class StrFormat {
    public:
        std::string EngBody;
        std::string RuBody;
    };

    /// Reaches the one table: `Localization::inst->GetString("ErrAds")`.
    struct Inst {
        Localization* operator->() const { return &get(); }
        Localization& operator*() const { return get(); }
        /// The table, built on first use.
        static Localization& get();
    };
    static constexpr Inst inst{};

    /// The entries, by exact (case-sensitive) key.
    std::map<std::string, StrFormat, std::less<>> LocalizationDict;

    /// The device language, logged by name: Russian and Ukrainian give Russian, all else English.
    stringFormatLang GetLanguage() const;
    /// The entry's text in the device language, read afresh each call; "parse error" for an absent key.
    const std::string& GetString(std::string_view key) const;

    /// The entry under key; an absent key reads "parse error" in both languages.
    const StrFormat& Entry(std::string_view key) const;
    /// A label's text by the rule `LocalizeText` follows: `RuBody` when the device language is
    /// exactly "Russian", `EngBody` otherwise (Ukrainian included); logs nothing, so a view may ask
    /// every frame. "parse error" for an absent key.
    const std::string& GetLabel(std::string_view key) const;
    /// The shorter form of a label, for where the label itself cannot fit at the smallest text
    /// size: the entry "<key>_short" by GetLabel's rule; "" when the table has none.
    std::string ShortLabel(std::string_view key) const;

    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

private:
    Localization();
};
