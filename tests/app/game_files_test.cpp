// Where the game looks for its assets and data: beside the binary in a build tree, in
// ../share/quaffora in an installed tree, and the environment's folders over either.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/game_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void makeGameTree(const fs::path& root) {
    fs::create_directories(root / "assets" / "sprites");
    fs::create_directories(root / "data");
    std::ofstream(root / "data" / "catalogue.json") << "{}";
}

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(GameFiles, FoundBesideTheBinaryOrInTheInstalledTree) {
    test_support::TempDir tmp("game-files");
    const fs::path t = tmp.path();
    // A build tree: the binary with assets/ and data/ beside it.
    makeGameTree(t / "build");
    // An installed tree: bin/ beside share/quaffora/.
    fs::create_directories(t / "usr" / "bin");
    makeGameTree(t / "usr" / "share" / "quaffora");
    // Both: what is beside the binary wins (a build tree inside a prefix).
    makeGameTree(t / "both" / "bin");
    makeGameTree(t / "both" / "share" / "quaffora");
    // Half a tree: assets but no catalogue is not the game's folder.
    fs::create_directories(t / "half" / "bin" / "assets");
    makeGameTree(t / "half" / "share" / "quaffora");
    fs::create_directories(t / "none" / "bin");

    EnvVar a("QUAFFORA_ASSETS", std::nullopt), d("QUAFFORA_DATA", std::nullopt);
    struct Case {
        fs::path exeDir, root;
    };
    const Case cases[] = {
        {t / "build", t / "build"},
        {t / "usr" / "bin", t / "usr" / "share" / "quaffora"},
        {t / "both" / "bin", t / "both" / "bin"},
        {t / "half" / "bin", t / "half" / "share" / "quaffora"},
        {t / "none" / "bin", t / "none" / "bin"},  // nothing: the missing files are named from beside it
    };
    for (const Case& c : cases) {
        const app::GameFiles f = app::findGameFiles(c.exeDir.string());
        EXPECT_EQ(f.assets, (c.root / "assets").string()) << c.exeDir;
        EXPECT_EQ(f.data, (c.root / "data").string()) << c.exeDir;
    }
}

TEST(GameFiles, TheEnvironmentWinsEachFolderOnItsOwn) {
    test_support::TempDir tmp("game-files-env");
    const fs::path t = tmp.path();
    fs::create_directories(t / "usr" / "bin");
    makeGameTree(t / "usr" / "share" / "quaffora");
    const std::string bin = (t / "usr" / "bin").string(), share = (t / "usr" / "share" / "quaffora").string();
    {
        EnvVar a("QUAFFORA_ASSETS", "/elsewhere/assets"), d("QUAFFORA_DATA", std::nullopt);
        const app::GameFiles f = app::findGameFiles(bin);
        EXPECT_EQ(f.assets, "/elsewhere/assets");
        EXPECT_EQ(f.data, share + "/data");
    }
    {
        EnvVar a("QUAFFORA_ASSETS", ""), d("QUAFFORA_DATA", "/elsewhere/data");  // empty counts as unset
        const app::GameFiles f = app::findGameFiles(bin);
        EXPECT_EQ(f.assets, share + "/assets");
        EXPECT_EQ(f.data, "/elsewhere/data");
    }
}

}  // namespace
