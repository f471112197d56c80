// Fuzzes the catalogue readers (drinks and shops): any text gives a catalogue or one DataFileError
// naming the file, never another exception or a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "scenes/catalogue.h"
#include "scenes/data_file.h"
#include "scenes/shop_catalogue.h"

namespace {
bool anySprite(const std::string& name) { return !name.empty() && name.size() < 40; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const scenes::Catalogue cat = scenes::parseCatalogue(text, "catalogue.json");
        std::vector<int> drinks;
        for (const auto& d : cat.drinks) drinks.push_back(d.index);
        scenes::parseShopCatalogue(text, "catalogue.json", drinks, &anySprite);
    } catch (const scenes::DataFileError& ex) {
        if (std::string(ex.what()).rfind("catalogue.json: ", 0) != 0) __builtin_trap();
    }
    eng::clearLog();
    return 0;
}
