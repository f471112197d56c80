// Every test of a program that links the platform starts from the operating system as it is: the
// language and number-format overrides a test sets (as --lang and the scenarios do) and the link
// opener a test installs are cleared after each test here, in one place, so no test resets them
// by hand.
#include <gtest/gtest.h>

#include "platform/os/os.h"

namespace {

class ClearOsOverrides : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        plat::setSystemLanguageOverride(std::nullopt);
        plat::setDecimalSeparatorOverride(std::nullopt);
        plat::setLinkOpenerForTesting("");
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearOsOverrides);
    return true;
}();

}  // namespace
