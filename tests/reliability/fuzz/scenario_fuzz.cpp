// Fuzzes the scenario parser: any text is a list of steps or one error line, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto steps = app::parseScenario(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!steps && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
    return 0;
}
