// The start screen: its four buttons, the two Russian labels, the links it hands to the platform,
// the back key that quits, and the random picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/render/sprite_renderer.h"
#include "game/shop/licence_panel.h"
#include "game/menus/randomizer_image.h"
#include "game/menus/start_ui.h"
#include "game/menus/menus_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The tests load the Start scene on the shared fixture, work its buttons by name and read the
// result from the scene, the log or the platform layer. Both helpers need that scene to be loaded.
class StartTest : public menutest::MenusTest {
protected:
    StartUI* screen() { return find<StartUI>(); }
    // The text is not on the button itself but on a component below it, hence the search through
    // its children.
    std::string licenceLabel() {
        return screen()->LicensButton->object().getComponentInChildren<eng::Text>()->text;
    }
};

TEST_F(StartTest, RussianLabelsOnlyOnARussianDevice) {
    struct Case {
        const char* lang;
        const char* licence;
        const char* policy;
    };
    const Case cases[] = {
        {"English", "Licence", "Privacy policy"},
        {"Ukrainian", "Licence", "Privacy policy"},  // the test is on Russian alone
        {"Russian", "Лицензия", "Политика конфиденциальности"},
    };
    for (const Case& c : cases) {
        // Set before the load, since a scene label takes its language when it is created; each
        // case therefore loads the scene again.
        plat::setSystemLanguageOverride(std::string(c.lang));
        load("Start");
        EXPECT_EQ(licenceLabel(), c.licence) << c.lang;
        EXPECT_EQ(screen()->PoliceText->text, c.policy) << c.lang;
    }
}

TEST_F(StartTest, BackKeyAsksTheAppToQuit) {
    load("Start");
    // Checked before the key as well, so a request left standing from earlier cannot pass for this
    // one.
    EXPECT_FALSE(plat::quitRequested());
    input->queueKey(eng::Key::Escape, true);
    step();
    EXPECT_TRUE(plat::quitRequested());
}

// The links go to the platform's opener as one argument each; a refused address never starts it.
class StartLinks : public StartTest {
protected:
    // Puts a small script in the place of the platform's link opener. It writes the number of its
    // arguments and then each argument on a line of its own. The file is written as tmp and
    // renamed to call only when complete, so a reader never meets half of it, and the process id
    // in the name keeps the calls apart.
    void SetUp() override {
        StartTest::SetUp();
        dir = test_support::makeTempDir("start-test");
        const fs::path script = dir / "opener.sh";
        // The stream is a temporary and closes at the end of this statement, so the script is
        // complete on disk before it is made executable and run.
        std::ofstream(script) << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a; do printf '%s\\n' \"$a\"; done; } > '"
                              << dir.string() << "/tmp.'$$\nmv '" << dir.string() << "/tmp.'$$ '" << dir.string()
                              << "/call.'$$\n";
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        plat::setLinkOpenerForTesting(script.string());
    }
    void TearDown() override {
        std::error_code ec;
        // The form with an error code does not throw, so a failed removal cannot break the
        // tear-down.
        fs::remove_all(dir, ec);
        StartTest::TearDown();
    }
    // Every opener call so far (argc checked), waiting until there are at least n.
    std::multiset<std::string> calls(size_t n) {
        // The opener runs as a process of its own and may write its file after the tap has
        // returned. If the time runs out, what is there is returned and the caller's comparison
        // fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::multiset<std::string> out;
        while (true) {
            // Counted afresh on each pass, or files seen before would be added twice.
            out.clear();
            for (const auto& e : fs::directory_iterator(dir)) {
                // Skips the script itself and the tmp files still being written.
                if (e.path().filename().string().rfind("call.", 0) != 0) continue;
                std::ifstream in(e.path());
                std::string argc, arg;
                std::getline(in, argc);
                std::getline(in, arg);
                EXPECT_EQ(argc, "1") << arg;
                out.insert(arg);
            }
            // Returns as soon as n calls are there, so one that came later would go unseen; the
            // test below ends with a further allowed link for that reason.
            if (out.size() >= n || std::chrono::steady_clock::now() > deadline) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    fs::path dir;
};

TEST_F(StartLinks, MoreGamesAndPolicyOpenTheirLinksAndARefusedOneIsOnlyLogged) {
    load("Start");
    EXPECT_EQ(screen()->moreGamesUrl, "market://search?q=pub:Trellmoor");
    EXPECT_EQ(screen()->privacyPolicyUrl, "privacy.html") << "config.json names the page shipped with the game";
    // On the desktop the store link opens the store's web page and the policy the installed page.
    tap("moreGamesButton");
    tap("policyButton");
    // The path is made absolute and free of symbolic links, the form in which the opener is
    // expected to receive it.
    const std::string page = "file://" + fs::canonical(QUAFFORA_TEST_BINARY_DIR "/data/privacy.html").string();
    ASSERT_EQ(page.find_first_of(" %"), std::string::npos) << "the build folder's name needs no encoding here";
    EXPECT_EQ(calls(2), (std::multiset<std::string>{"https://play.google.com/store/search?q=pub:Trellmoor", page}));

    // This file would appear only if part of a link were run as a command.
    const std::string pwned = (dir / "pwned").string();
    // Legal in a URL but meaningful to a shell: it must arrive as text, not run.
    screen()->privacyPolicyUrl = "https://x.example/p?a=1;touch%20x&b=$(touch$IFS" + pwned + ")";
    tap("policyButton");
    // The link must arrive exactly as set, with its semicolon, dollar sign and %20 unchanged.
    EXPECT_EQ(calls(3).count(screen()->privacyPolicyUrl), 1u);

    // A file link given directly is refused, although the shipped page, named just privacy.html,
    // is itself opened as one.
    const std::vector<std::string> refused = {"javascript:alert(1)", "file:///etc/passwd",
                                              "https://x/`touch " + pwned + "`", ""};
    for (const std::string& link : refused) {
        screen()->privacyPolicyUrl = link;
        // Cleared for each link, so that the message found below belongs to this one.
        eng::clearLog();
        tap("policyButton");
        EXPECT_TRUE(std::any_of(eng::logHistory().begin(), eng::logHistory().end(),
                                [](const std::string& l) { return l.find("openLink refused") != std::string::npos; }))
            << link;
        EXPECT_EQ(engine.activeSceneName(), "Start");
    }
    // One more allowed call last: once it has run, a refused one would have too.
    screen()->privacyPolicyUrl = "https://x.example/sentinel";
    tap("policyButton");
    // The store page, the policy page, the link with special characters and the sentinel make
    // four; a refused link that had reached the opener would be a fifth.
    EXPECT_EQ(calls(4).size(), 4u);
    EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(StartTest, RandomPictureIsPickedAgainOnEachEnable) {
    load("Start");
    auto* pic = find<RandomizerImage>();
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->spList.size(), 16u);
    auto* renderer = pic->object().getComponent<eng::SpriteRenderer>();
    std::set<std::string> seen;
    // Forty pictures from a list of sixteen: with even odds, seeing five or fewer different ones
    // is far less likely than one in a trillion. The first is the one picked at the load, before
    // any switching off and on.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(renderer->sprite.valid());
        seen.insert(renderer->sprite.name());
        pic->object().setActive(false);
        pic->object().setActive(true);
    }
    EXPECT_GT(seen.size(), 5u) << "re-enabling picks again";

    // Emptying the list does not touch the picture already shown; the next enable has to clear it.
    pic->spList.clear();
    pic->object().setActive(false);
    pic->object().setActive(true);
    EXPECT_FALSE(renderer->sprite.valid()) << "an empty list shows no picture";
}

TEST_F(StartTest, LicencePanelListsTheLibrariesAndClosesWithItsControl) {
    load("Start");
    tap("LicensButton");
    auto* panel = find<LicencePanel>();
    ASSERT_NE(panel, nullptr) << "the licence button shows the panel";
    for (const char* name : {"SDL2", "SDL2_mixer", "SDL2_ttf", "SDL2_image", "Box2D", "SQLite", "nlohmann/json",
                             "DejaVu"})
        EXPECT_NE(panel->body->text.find(name), std::string::npos) << name;
    // The name is read from the panel's own button, so it need not be repeated here. Afterwards
    // find must return null: a closed panel is no longer found in the scene.
    tap(panel->closeButton->object().name());
    EXPECT_EQ(find<LicencePanel>(), nullptr);
    EXPECT_EQ(engine.activeSceneName(), "Start");
    tap("playButton");
    EXPECT_EQ(engine.activeSceneName(), "Select") << "nothing of the panel is left in the way";
}

}  // namespace
