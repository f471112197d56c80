// The sound controller (one per engine across scene loads, named sounds, the stored mute state),
// the sound toggle, and the toolbox's source lookup and random pick.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/audio/my_utils.h"
#include "game/audio/music_toggle.h"
#include "game/audio/sound_controller.h"
#include "game/audio/sound_player.h"

using eng::AudioSource;

namespace {

// A clip of constant non-zero samples at 1000 a second, one for each millisecond: 0.06 s gives 60
// samples. Adding 0.5 before the cast rounds to the nearest count, since a product a hair under 60
// would otherwise be cut to 59.
eng::ClipPtr clipOf(const std::string& name, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * 1000 + 0.5), 1000);
    return eng::AudioClip::fromSamples(name, 1000, 1, std::move(s));
}

// The bank as a scene sets it up, with an empty entry that must produce no source.
std::vector<eng::ClipPtr> bank() {
    // The lengths matter to the tests: click is short enough to be caught halfway after 0.03 s,
    // and idle at 8 s ends within a run of 9 s unless it loops. The null entry shifts the later
    // sources down by one, so src[2] is coins.
    return {clipOf("click", 0.06), nullptr, clipOf("idle", 8.0), clipOf("coins", 0.6), clipOf("coktail_splash", 0.5)};
}

class SoundControllerTest : public ::testing::Test {
protected:
    // The log is shared by all engines in the process, so lines from an earlier test would upset
    // the counts made here.
    void SetUp() override {
        eng::clearLog();
        engine.recorder().drainSounds();
        // As the game's scenes do: the first visit makes the engine's controller, later ones none.
        engine.registerScene("Start", [](eng::Engine& e) {
            if (!SoundController::Instance(e) && e.allComponents<SoundController>().empty()) addController(e, bank());
        });
        engine.registerScene("Game", [](eng::Engine& e) { e.createObject("Drink"); });
    }

    // Static because the scene builders, which capture nothing, call it. The clips are assigned
    // inside the build scope, since the controller makes its sources from them as it starts.
    static SoundController* addController(eng::Engine& e, std::vector<eng::ClipPtr> clips) {
        eng::Engine::BuildScope scope(e);
        auto* c = e.createObject("SoundController")->addComponent<SoundController>();
        c->clip = std::move(clips);
        return c;
    }
    // Loads the scene and runs one frame, after which the sources exist. The result is null when
    // the engine has no controller.
    SoundController* startController() {
        engine.loadSceneNow("Start");
        engine.step(0.01f);
        return SoundController::Instance(engine).get();
    }
    // Null when no source has a clip of that exact name, so callers that use the result directly
    // must ask for names in the bank.
    static AudioSource* source(SoundController* c, const std::string& name) {
        return MyUtils::GetElementAtName(c->src, name);
    }
    // Steps of 0.01 s, so run(0.03) makes three. The small margin keeps a sum of rounded steps
    // that lands just under the end from adding one more frame.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.01) engine.step(0.01f);
    }

    // The engine comes first because the two members after it are initialised from it.
    eng::Engine engine;
    eng::SettingsStore* store = &engine.settings();
    eng::AudioSystem& audio = engine.addSystem<eng::AudioSystem>();
};

TEST_F(SoundControllerTest, StartsWithOneIdleSourcePerClipAndSurvivesSceneLoads) {
    EXPECT_FALSE(SoundController::Instance(engine));
    SoundController* c = startController();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->src.size(), 4u);
    const char* names[] = {"click", "idle", "coins", "coktail_splash"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c->src[i]->clip()->name(), names[i]);
        EXPECT_FALSE(c->src[i]->isPlaying());
        EXPECT_FALSE(c->src[i]->mute());
        EXPECT_EQ(&c->src[i]->object(), &c->object());
    }
    // Living in the persistent scene is what carries the controller and its sources through the
    // load of Game below.
    EXPECT_EQ(c->object().scene(), &engine.persistentScene());

    c->Play("idle", true);
    engine.loadSceneNow("Game");
    run(0.5);
    EXPECT_EQ(SoundController::Instance(engine).get(), c);
    EXPECT_TRUE(source(c, "idle")->isPlaying()) << "idle goes on across scene loads";
}

TEST_F(SoundControllerTest, ALaterVisitOfItsSceneAddsNoControllerAndNoSources) {
    SoundController* first = startController();
    first->Play("idle", true);
    const double startedAt = engine.time().time;
    run(1.0);
    const size_t voices = audio.sourceCount();

    engine.loadSceneNow("Start");
    engine.step(0.01f);
    EXPECT_EQ(SoundController::Instance(engine).get(), first);
    EXPECT_EQ(engine.allComponents<SoundController>().size(), 1u);
    // The scene's builder found the controller and made nothing, and the controller itself belongs
    // to the persistent scene, so the active one stays empty.
    EXPECT_EQ(engine.activeScene().roots.size(), 0u);
    EXPECT_EQ(first->src.size(), 4u);
    EXPECT_EQ(audio.sourceCount(), voices);
    EXPECT_TRUE(source(first, "idle")->isPlaying());
    // Idle has played for 1.01 s here, well inside its 8 s, so its position equals the time
    // elapsed. A restart on the second load would leave it near zero.
    EXPECT_NEAR(source(first, "idle")->time(), engine.time().time - startedAt, 1e-4) << "and was not restarted";
}

TEST_F(SoundControllerTest, PlayRestartsOneSourcePerNameAndNamesAreExact) {
    SoundController* c = startController();
    AudioSource* click = source(c, "click");
    c->Play("click", false);
    run(0.03);
    c->Play("click", false);
    EXPECT_FLOAT_EQ(click->time(), 0.f) << "the second click restarts the first";
    // Now 0.08 s after the first click but 0.05 s after the second: the 0.06 s clip can still be
    // playing only because it was restarted.
    run(0.05);
    EXPECT_TRUE(click->isPlaying()) << "the whole click again, not the rest of the first";

    // Different names play at once; loops follow the argument.
    c->Play("coins", false);
    c->Play("idle", true);
    EXPECT_TRUE(source(c, "coins")->isPlaying());
    EXPECT_TRUE(source(c, "idle")->loop());
    // Longer than both clips, 0.6 s and 8 s, so looping is what keeps idle going.
    run(9.0);
    EXPECT_TRUE(source(c, "idle")->isPlaying());
    EXPECT_FALSE(source(c, "coins")->isPlaying());
    c->Stop("idle");
    EXPECT_FALSE(source(c, "idle")->isPlaying());

    // A name that differs in letter case, or that the bank lacks, plays nothing; logged once per name.
    c->Play("Click", false);
    c->Play("Click", false);
    c->Stop("no_such_sound");
    EXPECT_FALSE(click->isPlaying());
    int lines = 0;
    for (const auto& l : eng::logHistory())
        if (l.find("'Click'") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(eng::logContains("'no_such_sound'"));

    // Each successful Play leaves one entry, in order, restarts included. The misspelt plays and
    // the stops leave none.
    EXPECT_EQ(engine.recorder().drainSounds(), (std::vector<std::string>{"click", "click", "coins", "idle"}));
    EXPECT_TRUE(engine.recorder().drainSounds().empty());
}

// Both clips get a source, but the lookup by name returns the first match, so the second source
// cannot be reached through Play.
TEST_F(SoundControllerTest, OfTwoClipsWithOneNameOnlyTheFirstPlays) {
    engine.registerScene("Twice", [](eng::Engine& e) {
        addController(e, {clipOf("click", 0.5), clipOf("click", 0.06)});
    });
    engine.loadSceneNow("Twice");
    engine.step(0.01f);
    SoundController* c = SoundController::Instance(engine).get();
    c->Play("click", false);
    EXPECT_TRUE(c->src[0]->isPlaying());
    EXPECT_FALSE(c->src[1]->isPlaying());
}

TEST_F(SoundControllerTest, TheStoredMuteStateReachesEverySourceOnEachRead) {
    // No entry: not muted, and each read unmutes every source again.
    SoundController* c = startController();
    EXPECT_FALSE(c->isMute());
    EXPECT_FALSE(store->has("mute_sound"));
    // Muted behind the controller's back: reading the state is not passive, it puts the stored
    // value back on every source.
    c->src[2]->setMute(true);
    EXPECT_FALSE(c->isMute());
    EXPECT_FALSE(c->src[2]->mute());

    // The setter applies and stores; reads apply what is stored.
    c->isMute(true);
    EXPECT_EQ(store->getString("mute_sound"), "True");
    for (const auto& s : c->src) EXPECT_TRUE(s->mute());
    c->src[0]->setMute(false);
    EXPECT_TRUE(c->isMute());
    EXPECT_TRUE(c->src[0]->mute());
    c->isMute(false);
    EXPECT_EQ(store->getString("mute_sound"), "False");
    EXPECT_FALSE(SoundController::MuteState(engine));

    struct Case {
        const char* stored;
        bool muted;
    };
    // Letter case and surrounding white space do not matter. Text that is neither word counts as
    // not muted and is logged.
    const Case cases[] = {{"True", true}, {" true\n", true}, {"FALSE", false}, {"False", false}, {"yes", false}, {"", false}};
    for (const Case& k : cases) {
        store->setString("mute_sound", k.stored);
        EXPECT_EQ(c->isMute(), k.muted) << "'" << k.stored << "'";
        EXPECT_EQ(SoundController::MuteState(engine), k.muted);
        for (const auto& s : c->src) EXPECT_EQ(s->mute(), k.muted);
    }
    EXPECT_TRUE(eng::logContains("the stored mute_sound 'yes' is neither True nor False"));
}

TEST_F(SoundControllerTest, AStoredMuteSilencesTheBankFromStartUp) {
    // Stored before the controller exists, so the sources have to pick it up during start-up, with
    // no read of the state by the test.
    store->setString("mute_sound", "True");
    SoundController* c = startController();
    for (const auto& s : c->src) EXPECT_TRUE(s->mute());
    c->Play("click", false);
    // A muted source still gets a voice and plays; just its gain is zero.
    EXPECT_FLOAT_EQ(audio.silentBackend()->voice(source(c, "click")->voice()).gain, 0.f);

    // A controller without sources only reports what is stored.
    auto* bare = engine.createObject("bare")->addComponent<SoundController>();
    EXPECT_TRUE(bare->isMute());
}

TEST_F(SoundControllerTest, AllStopLeavesOtherSourcesAlone) {
    SoundController* c = startController();
    auto* drinkSource = engine.createObject("Drink")->addComponent<AudioSource>();
    drinkSource->setClip(clipOf("drink_gulps", 1.8));
    drinkSource->setLoop(true);
    drinkSource->play();
    c->Play("idle", true);
    c->Play("coins", false);
    // No frame has run since the sources began, so any that are silent now were stopped by this
    // call and did not reach their end. The drink's source is not in the controller's list.
    c->AllStop();
    for (const auto& s : c->src) EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(drinkSource->isPlaying());
}

// ---------------------------------------------------------------- the toggle

TEST_F(SoundControllerTest, TheToggleClicksAndSwitchesIdleAndItsPicture) {
    SoundController* c = startController();
    const eng::Sprite off = eng::makeSprite(engine.display(), 1, 1, std::vector<uint8_t>{0, 0, 0, 255}.data());
    const eng::Sprite on = eng::makeSprite(engine.display(), 1, 1, std::vector<uint8_t>{255, 255, 255, 255}.data());
    // The toggle's picture and its two sprites are set inside the build scope, so they are in
    // place for the start-up that shows the muted picture.
    auto makeToggle = [&] {
        eng::Engine::BuildScope scope(engine);
        eng::SceneObject* o = engine.createObject("SoundButton");
        auto* img = o->addComponent<eng::Image>();
        auto* button = o->addComponent<eng::Button>();
        auto* t = o->addComponent<soumdMuteButton>();
        t->img = img;
        t->mute = off;
        t->notMute = on;
        return std::make_tuple(button, img, t);
    };
    auto [button, img, toggle] = makeToggle();
    auto press = [&](eng::Button* b) {
        b->deliverPointerDown();
        b->deliverPointerUp(true);
        engine.step(0.01f);
    };
    engine.step(0.01f);
    EXPECT_TRUE(img->sprite == off);

    press(button);
    EXPECT_FALSE(toggle->showsMute());
    EXPECT_TRUE(img->sprite == on);
    EXPECT_TRUE(source(c, "idle")->isPlaying());
    EXPECT_TRUE(source(c, "idle")->loop());
    EXPECT_TRUE(source(c, "click")->isPlaying());
    EXPECT_FALSE(c->isMute()) << "the toggle never writes the stored mute state";
    EXPECT_FALSE(store->has("mute_sound"));

    press(button);
    EXPECT_TRUE(img->sprite == off);
    EXPECT_FALSE(source(c, "idle")->isPlaying());
    // The first press plays click and starts idle; the second plays click and merely stops idle,
    // which records nothing.
    EXPECT_EQ(engine.recorder().drainSounds(), (std::vector<std::string>{"click", "idle", "click"}));

    // A fresh toggle (its scene loaded again) shows the muted picture while idle still plays, and
    // its first press starts idle again from the beginning.
    press(button);
    run(2.0);
    auto [button2, img2, toggle2] = makeToggle();
    engine.step(0.01f);
    EXPECT_TRUE(toggle2->showsMute());
    EXPECT_TRUE(img2->sprite == off);
    press(button2);
    EXPECT_TRUE(source(c, "idle")->isPlaying());
    // Idle had been running for about 2 s. Restarted by the press and advanced by its one frame of
    // 0.01 s, it must read close to zero.
    EXPECT_LT(source(c, "idle")->time(), 0.05f);
}

// No scene is loaded, so there is no controller, and the toggle has no image or sprites assigned
// either; its state must flip all the same.
TEST_F(SoundControllerTest, TheToggleWithoutAControllerOnlyFlipsItsPicture) {
    eng::SceneObject* o = engine.createObject("SoundButton");
    auto* button = o->addComponent<eng::Button>();
    auto* t = o->addComponent<soumdMuteButton>();
    engine.step(0.01f);
    button->deliverPointerDown();
    button->deliverPointerUp(true);
    EXPECT_FALSE(t->showsMute());
    SoundPlayer::PlayClick();  // silent by design, and harmless without a controller
}

// ---------------------------------------------------------------- toolbox

TEST_F(SoundControllerTest, GetElementAtNameFindsTheFirstExactMatch) {
    auto* o = engine.createObject("o");
    auto* a = o->addComponent<AudioSource>();
    auto* b = o->addComponent<AudioSource>();
    auto* none = o->addComponent<AudioSource>();
    a->setClip(clipOf("fizz", 1));
    b->setClip(clipOf("fizz", 1));
    // The source without a clip comes first, so the search has to step over it, and a stands
    // before b to show which of two equal names wins.
    std::vector<eng::Ref<AudioSource>> list{none, a, b};
    EXPECT_EQ(MyUtils::GetElementAtName(list, "fizz"), a);
    EXPECT_EQ(MyUtils::GetElementAtName(list, "Fizz"), nullptr);
    EXPECT_EQ(MyUtils::GetElementAtName(std::vector<eng::Ref<AudioSource>>{}, "fizz"), nullptr);
    EXPECT_EQ(MyUtils::GetElementAtName(std::vector<AudioSource*>{none, b}, "fizz"), b);
}

TEST_F(SoundControllerTest, RandomElementDrawsEveryPositionAndNeverPastTheEnd) {
    int x = 7;
    EXPECT_EQ(MyUtils::RandomElement(engine.random(), std::vector<int*>{}), nullptr);
    // With one element the only valid position is 0; twenty draws give an index past the end a
    // chance to show.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(MyUtils::RandomElement(engine.random(), std::vector<int*>{&x}), &x);

    const std::vector<int> three{10, 20, 30};
    std::multiset<int> seen;
    for (int i = 0; i < 3000; ++i) seen.insert(MyUtils::RandomElement(engine.random(), three));
    EXPECT_EQ(seen.size(), 3000u);
    for (int v : three) {
        // Each value is expected 1000 times in 3000 fair draws, with a standard deviation of about
        // 26, so the margin of 150 is nearly six deviations wide and a fair pick will hardly ever
        // fail.
        EXPECT_GT(seen.count(v), 850u) << v;
        EXPECT_LT(seen.count(v), 1150u) << v;
    }
}

}  // namespace
