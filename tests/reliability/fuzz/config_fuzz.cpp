// Fuzzes the configuration reader: any text is a configuration or one DataFileError naming the
// file and the field, never another exception or a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scenes/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const nlohmann::json cfg = scenes::parseConfig(std::string(reinterpret_cast<const char*>(data), size), "config.json");
        if (!cfg.is_object()) __builtin_trap();
    } catch (const scenes::DataFileError& ex) {
        if (std::string(ex.what()).rfind("config.json: ", 0) != 0) __builtin_trap();
    }
    return 0;
}
