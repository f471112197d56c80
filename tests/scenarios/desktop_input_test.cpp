// The desktop's mouse and keys on the real app, headless: Tab walks the start screen and Return
// presses Play, the focus ring shows in a screenshot, the wheel brings a glass list's hidden row
// into reach and turns the drink pages, and the arrows tilt the glass only while no panel has them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// Starting from json::array() keeps the result an array whatever is passed, including a list of
// one entry, instead of leaving the type to nlohmann's rules for nested braces.
json steps(std::initializer_list<json> list) {
    json out = json::array();
    for (const json& s : list) out.push_back(s);
    return out;
}

// Each test here starts the app through this call. `extra` is taken by value, so the common
// arguments can be put in front of the caller's own without touching the caller's list.
AppRun play(const std::string& dir, const json& scenario, std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"--scenario", scenarioIn(dir, scenario.dump()), "--ads", "fill=0"});
    return runIn(dir, extra);
}

// Gives "none" when the record has no focus or holds something other than an object there, so a
// test can compare plain text in either case. The contains() check has to come first, because
// operator[] on a const json must not be used with an absent key.
std::string focusPath(const json& record) {
    return record.contains("focus") && record["focus"].is_object() ? record["focus"]["path"].get<std::string>() : "none";
}

struct Pixel {
    int r, g, b;
};

// The pixel at window coordinates (origin top-left) of a PNG.
Pixel pixelAt(const std::string& png, int x, int y) {
    // A failed load or a point outside the picture gives -1 in all channels, a value no real
    // channel (0 to 255) can have.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(png.c_str()), SDL_FreeSurface);
    if (!loaded) return {-1, -1, -1};
    // RGBA32 means the bytes lie in the order R, G, B, A on any CPU, so p[0] to p[2] below are
    // right whatever pixel format the PNG was loaded in.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {-1, -1, -1};
    // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond w * 4. With a
    // pitch of 2160, the point (3, 2) is at byte 2 * 2160 + 3 * 4 = 4332.
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

// The order of the steps matters: plain.png is taken before the first Tab so it shows the screen
// without a ring, and ring.png while the third Tab's focus is still on Play. Shift+Tab then leaves
// Play, so one more Tab is needed to bring the focus back before Return.
TEST(DesktopInput, TabWalksTheStartScreenAndReturnPressesPlay) {
    const std::string dir = freshDir("keys_start");
    const AppRun run = play(dir, steps({
                                     {{"at", 0.4}, {"screenshot", dir + "/plain.png"}},
                                     {{"at", 0.5}, {"key", "Tab"}},
                                     {{"at", 0.55}, {"snapshot", "tab1"}},
                                     {{"at", 0.6}, {"key", "Tab"}},
                                     {{"at", 0.65}, {"snapshot", "tab2"}},
                                     {{"at", 0.7}, {"key", "Tab"}},
                                     {{"at", 0.75}, {"snapshot", "tab3"}},
                                     {{"at", 0.8}, {"screenshot", dir + "/ring.png"}},
                                     {{"at", 0.85}, {"key", "Shift+Tab"}},
                                     {{"at", 0.9}, {"snapshot", "back"}},
                                     {{"at", 0.95}, {"key", "Tab"}},
                                     {{"at", 1.0}, {"key", "Return"}},
                                     {{"at", 1.3}, {"snapshot", "pressed"}},
                                 }));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(focusPath(recordLabelled(run, "tab1")), "Canvas/MuteButton") << "top row, left first";
    EXPECT_EQ(focusPath(recordLabelled(run, "tab2")), "Canvas/SoundButton") << "then on along the top row";
    const json third = recordLabelled(run, "tab3");
    EXPECT_EQ(focusPath(third), "Canvas/playButton");
    EXPECT_EQ(focusPath(recordLabelled(run, "back")), "Canvas/SoundButton") << "Shift+Tab goes back";

    const json pressed = recordLabelled(run, "pressed");
    EXPECT_EQ(pressed["scene"], "Select") << "Return pressed Play";
    const json sounds = pressed["sounds"];
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "click"), sounds.end()) << "as a tap does: " << sounds;
    EXPECT_EQ(focusPath(pressed), "none") << "the ring does not outlive its screen";

    // The ring round Play: its left band is gold where, without focus, the backdrop shows.
    ASSERT_TRUE(third["focus"]["ring"].is_array());
    const json ring = third["focus"]["ring"];  // [x, y, w, h], window pixels, origin top-left
    // Three pixels in from the ring's left side and halfway down it, which lands on the band and
    // away from the corners. A ring of [100, 400, 200, 80] gives the point (103, 440).
    const int x = static_cast<int>(ring[0].get<double>()) + 3;
    const int y = static_cast<int>(ring[1].get<double>() + ring[3].get<double>() * 0.5);
    const Pixel with = pixelAt(dir + "/ring.png", x, y), without = pixelAt(dir + "/plain.png", x, y);
    // High red and green with clearly lower blue is what counts as gold; the limits are loose
    // rather than one exact colour.
    EXPECT_GT(with.r, 200);
    EXPECT_GT(with.g, 170);
    EXPECT_LT(with.b, 140) << "gold ring at " << x << "," << y;
    // The three channel differences are added up, so a backdrop that is itself golden at this
    // point cannot pass for the ring. Going from (100, 60, 40) to (230, 190, 80) gives 130 + 130 +
    // 40 = 300, well over 120.
    EXPECT_GT(std::abs(with.r - without.r) + std::abs(with.g - without.g) + std::abs(with.b - without.b), 120)
        << "not there without the focus";
}

// The same button is tapped twice, before and after the wheel. The first tap has to fail: without
// it the test would also pass if the row had been in reach all along.
TEST(DesktopInput, TheWheelBringsTheGlassListsLastRowIntoReach) {
    const std::string dir = freshDir("wheel");
    const json wheel = {{"point", {377, 500}}, {"y", -10}};
    const AppRun run = play(dir,
                            steps({
                                {{"at", 0.3}, {"tap", "g_butoon"}},
                                {{"at", 0.8}, {"tap", "glass_20"}},
                                {{"at", 1.0}, {"snapshot", "before"}},
                                {{"at", 1.1}, {"wheel", wheel}},
                                {{"at", 1.3}, {"tap", "glass_20"}},
                                {{"at", 1.8}, {"snapshot", "after"}},
                            }),
                            {"--scene", "Game"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json before = recordLabelled(run, "before");
    EXPECT_EQ(before["panel"], "glass_openned");
    const json log = before["log"];
    // The whole log line is compared, with the time printed to six decimals, so moving the first
    // tap from 0.8 s means changing this text too.
    EXPECT_NE(std::find(log.begin(), log.end(), "scenario: button 'glass_20' not reachable at 0.800000 s"), log.end())
        << "the list clips its last row away at first: " << log;
    EXPECT_NE(before["glass"], "glass_20");
    const json after = recordLabelled(run, "after");
    EXPECT_EQ(after["glass"], "glass_20") << "scrolled in by the wheel and tapped";
    // The counterpart for the second tap: its time, 1.3 s, tells it from the first tap's message,
    // which is expected in the log.
    EXPECT_FALSE(traceLogContains(run, "glass_20' not reachable at 1.3"));
}

TEST(DesktopInput, TheWheelTurnsTheDrinkPagesWithTheirArrows) {
    const std::string dir = freshDir("wheel_pages");
    // Builds one wheel step at a fixed point, so the steps below differ only in time and notches.
    // Negative notches go on to the next page, positive ones go back.
    auto turn = [](double at, double notches) {
        return json{{"at", at}, {"wheel", {{"point", {270, 500}}, {"y", notches}}}};
    };
    const AppRun run = play(dir,
                            steps({
                                turn(0.5, -1), {{"at", 1.5}, {"snapshot", "next"}},
                                turn(1.6, -1), {{"at", 2.5}, {"snapshot", "last"}},     // no page after the last
                                turn(2.6, 0.5), {{"at", 2.8}, {"snapshot", "half"}},    // a touchpad's half notch
                                turn(2.9, 0.5), {{"at", 3.9}, {"snapshot", "back"}},    // makes a whole one
                            }),
                            {"--scene", "Select"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // The positions of the two pages, 800 apart, with the one in view at 0. They are compared
    // exactly, so a snapshot meant to show a finished turn comes 0.9 to 1 s after its wheel step,
    // when the slide has ended.
    const json second = json::array({-800.0, 0.0}), first = json::array({0.0, 800.0});
    EXPECT_EQ(recordLabelled(run, "next")["select"]["frames"], second);
    // A notch past the last page must change nothing, and must not be kept as a debt either: -1 +
    // 0.5 + 0.5 would come to 0 and the turn back checked below would not happen.
    EXPECT_EQ(recordLabelled(run, "last")["select"]["frames"], second);
    // Half a notch alone turns no page; it is kept, and the next half makes 0.5 + 0.5 = 1, which
    // turns back to the first.
    EXPECT_EQ(recordLabelled(run, "half")["select"]["frames"], second);
    EXPECT_EQ(recordLabelled(run, "back")["select"]["frames"], first);
    const json sounds = recordLabelled(run, "next")["sounds"];
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "click"), sounds.end()) << "the arrow was pressed: " << sounds;
}

// The drink root's turn in a record, -180..180.
double turnOf(const json& record) {
    const double z = record["drink"]["rotationZ"].get<double>();
    // 350 becomes -10, while 180 stays 180. Near upside down the sign can flip between 179.5 and
    // -179.5, so callers expecting a large turn compare the absolute value.
    return z > 180.0 ? z - 360.0 : z;
}

TEST(DesktopInput, ArrowsTiltTheGlassUnlessAPanelHasThem) {
    // With no panel, Down turns the glass over and focuses nothing; with the panel open, the same
    // key moves the focus and leaves the glass upright.
    const struct {
        bool panel;
        double rotation;  // the drink root's turn while Down is held
        const char* focus;
    } cases[] = {{false, 180.0, "none"}, {true, 0.0, "Canvas/CoinsButton"}};
    for (const auto& c : cases) {
        const std::string dir = freshDir(c.panel ? "arrows_panel" : "arrows_free");
        // Down is held from 1.0 to 2.6 s, so "after" sees the glass 1.5 s into the hold and
        // "let-go" sees it a second after the release.
        json s = steps({{{"at", 1.0}, {"keyDown", "Down"}},
                        {{"at", 2.5}, {"snapshot", "after"}},
                        {{"at", 2.6}, {"keyUp", "Down"}},
                        {{"at", 3.6}, {"snapshot", "let-go"}}});
        // Appended last although it happens first: the panel must be open before the key goes down
        // at 1.0 s, so the test counts on steps running by their "at" and not by their place in
        // the list.
        if (c.panel) s.push_back({{"at", 0.3}, {"tap", "g_butoon"}});
        const AppRun run = play(dir, s, {"--scene", "Game"});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const json after = recordLabelled(run, "after");
        EXPECT_NEAR(std::abs(turnOf(after)), c.rotation, 1.0) << (c.panel ? "panel open" : "no panel");
        EXPECT_EQ(focusPath(after), c.focus);
        EXPECT_NEAR(turnOf(recordLabelled(run, "let-go")), 0.0, 1.0) << "let go, the glass stands up again";
    }
}

// Let go of the keys or the drag and the glass eases back upright in about half a second, as a
// hand lets go of it; the hint names every control, in both languages.
TEST(DesktopInput, TheGlassSpringsBackUprightWhenLetGo) {
    const std::string dir = freshDir("spring");
    // "easing" is taken 0.25 s after the key is released and "upright" a full second after, so the
    // first catches the glass on its way and the second at rest. The drag starts only then, so its
    // angle is measured from upright.
    const AppRun run = play(dir,
                            steps({
                                {{"at", 0.5}, {"keyDown", "Left"}},
                                {{"at", 3.4}, {"snapshot", "held"}},
                                {{"at", 3.5}, {"keyUp", "Left"}},
                                {{"at", 3.75}, {"snapshot", "easing"}},
                                {{"at", 4.5}, {"snapshot", "upright"}},
                                {{"at", 5.0}, {"pointer", "down"}, {"mouse", true}, {"button", 1}, {"pos", {300, 500}}},
                                {{"at", 5.1}, {"pointer", "move"}, {"mouse", true}, {"pos", {200, 500}}},
                                {{"at", 6.0}, {"snapshot", "dragged"}},
                                {{"at", 6.1}, {"pointer", "up"}, {"mouse", true}, {"button", 1}, {"pos", {200, 500}}},
                                {{"at", 7.1}, {"snapshot", "dropped"}},
                            }),
                            {"--scene", "Game", "--trace-every", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const double held = turnOf(recordLabelled(run, "held"));
    EXPECT_GT(std::abs(held), 150.0) << "three seconds of Left turn it over";
    const double easing = turnOf(recordLabelled(run, "easing"));
    // The two limits work together: with the glass held at 175, the easing angle must lie between
    // 5 and 155, which rules out both a glass that has not started back and one that jumped
    // upright at once.
    EXPECT_LT(std::abs(easing), std::abs(held) - 20.0) << "on its way back";
    EXPECT_GT(std::abs(easing), 5.0) << "eased, not snapped";
    EXPECT_NEAR(turnOf(recordLabelled(run, "upright")), 0.0, 1.0);
    // The pointer goes from x 300 to 200, so 35 degrees for 100 px is 0.35 degrees a pixel. The
    // absolute value leaves the direction of the turn unchecked.
    EXPECT_NEAR(std::abs(turnOf(recordLabelled(run, "dragged"))), 35.0, 3.0) << "100 px of right-drag";
    EXPECT_NEAR(turnOf(recordLabelled(run, "dropped")), 0.0, 1.0) << "the drag let go springs back too";

    // The English hint comes from the run already made; only the Russian one needs a second, short
    // run.
    const std::string en = recordLabelled(run, "held")["texts"]["Canvas/DesktopHintPlate/DesktopHint"];
    const AppRun ru = play(freshDir("spring_ru"), steps({{{"at", 0.3}, {"snapshot", "ru"}}}),
                           {"--scene", "Game", "--lang", "Russian"});
    ASSERT_EQ(ru.exitCode, 0) << ru.stderrText;
    const std::string russian = recordLabelled(ru, "ru")["texts"]["Canvas/DesktopHintPlate/DesktopHint"];
    for (const std::string& hint : {en, russian}) {
        SCOPED_TRACE(hint);
        // The arrows take several bytes each in UTF-8, and find() matches them as byte sequences,
        // so the hint and this source must both be UTF-8.
        for (const char* control : {"←", "→", "↓", "↑", "Esc"}) EXPECT_NE(hint.find(control), std::string::npos) << control;
    }
    // Each language has its own words to look for, and the search is case-sensitive: "Hold" must
    // keep its capital in the hint.
    for (const char* word : {"Hold", "right-drag", "upright", "Space"}) EXPECT_NE(en.find(word), std::string::npos) << word;
    for (const char* word : {"Держи", "ПКМ", "прямо", "Пробел"})
        EXPECT_NE(russian.find(word), std::string::npos) << word;
}

}  // namespace
