// The start screen's links as a desktop player meets them: the store link's button says when this
// computer has no web page for it, from the configuration the game finds in its data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The build's data folder, copied, with config.json changed by `edit`.
std::string dataFolderWith(const std::string& dir, void (*edit)(json&)) {
    // The folder is made under the caller's fresh directory, because copy_file fails when its
    // target already exists.
    const fs::path out = fs::path(dir) / "game-data";
    fs::create_directories(out);
    for (const char* f : {"catalogue.json", "glass_interiors.json", "privacy.html"})
        fs::copy_file(fs::path(QUAFFORA_TEST_BINARY_DIR) / "data" / f, out / f);
    // The config is parsed from the built copy and written out again, so a case changes one key
    // and keeps the rest as shipped.
    std::ifstream in(fs::path(QUAFFORA_TEST_BINARY_DIR) / "data" / "config.json");
    json config = json::parse(in);
    edit(config);
    writeFile((out / "config.json").string(), config.dump(2));
    return out.string();
}

// Both fallbacks are texts no button would show, so a missing label fails the comparison with a
// readable reason instead of throwing.
std::string moreGamesLabel(const json& rec) {
    if (!rec.contains("texts")) return "<no texts>";
    for (const auto& [path, text] : rec["texts"].items())
        if (path.find("moreGamesButton") != std::string::npos) return text.get<std::string>();
    return "<no label>";
}

TEST(LinksFlow, MoreGamesSaysWhenTheStoreHasNoWebPageHere) {
    struct Case {
        const char* name;
        // A captureless lambda converts to this plain function pointer, so each row carries its
        // own change to the config.
        void (*edit)(json&);
        const char* lang;
        const char* label;
    };
    // The last row drops storeWebLinks as well, so its plain label can only come from
    // moreGamesUrl.
    const Case cases[] = {
        {"shipped", [](json&) {}, "English", "More games"},
        {"no web pages", [](json& c) { c.erase("storeWebLinks"); }, "English", "More games: unavailable"},
        {"no search page", [](json& c) { c["storeWebLinks"].erase("search"); }, "Russian", "Другие игры недоступны"},
        {"a web link", [](json& c) { c.erase("storeWebLinks"), c["moreGamesUrl"] = "https://example.org/games"; },
         "English", "More games"},
    };
    for (const Case& c : cases) {
        const std::string dir = freshDir("links");
        const std::string data = dataFolderWith(dir, c.edit);
        setenv("QUAFFORA_DATA", data.c_str(), 1);
        const AppRun run = runIn(dir, {"--lang", c.lang, "--frames", "3", "--screenshot", dir + "/start.png"});
        // Unset before the first ASSERT, which returns from the test on failure and would leave
        // the variable pointing at this case's folder for later tests.
        unsetenv("QUAFFORA_DATA");
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.stderrText;
        // back() on an empty trace is undefined, so this has to stop the test first.
        ASSERT_FALSE(run.trace.empty()) << c.name;
        EXPECT_EQ(moreGamesLabel(run.trace.back()), c.label) << c.name;
    }
}

}  // namespace
