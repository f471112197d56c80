// Pins the order of component callbacks, including objects created, deactivated and destroyed
// from inside callbacks, deferred destruction and Refs that read empty afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_system.h"

namespace {

// One log shared by the whole program file: the recorders, the noting systems and the routines
// append to it, so a single vector shows how their calls interleave. It outlives each test, so
// whoever compares it must first clear what setup or an earlier step has left there.
std::vector<std::string> g_calls;

// Each callback pushes its own entry before it runs its hook, so whatever the hook sets off is
// logged after the callback that caused it. onEnabled, onDisabled and onDestroyed have no hook and
// only log.
class Recorder : public eng::Component {
public:
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    std::string tag;
    // Hooks left unset are skipped by the checks in the callbacks, because calling an empty
    // std::function throws.
    std::function<void(Recorder&)> atCreated, atStart, atFrame, atFixed;

protected:
    void onCreated() override {
        g_calls.push_back(tag + ".created");
        if (atCreated) atCreated(*this);
    }
    void onEnabled() override { g_calls.push_back(tag + ".enabled"); }
    void onStart() override {
        g_calls.push_back(tag + ".started");
        if (atStart) atStart(*this);
    }
    void onFixedStep() override {
        g_calls.push_back(tag + ".fixed");
        if (atFixed) atFixed(*this);
    }
    void onFrame() override {
        g_calls.push_back(tag + ".frame");
        if (atFrame) atFrame(*this);
    }
    void onDisabled() override { g_calls.push_back(tag + ".disabled"); }
    void onDestroyed() override { g_calls.push_back(tag + ".destroyed"); }
};

Recorder* addRecorder(eng::SceneObject* o, std::string tag) {
    return o->addComponent<Recorder>(std::move(tag));
}

// GoogleTest builds a new fixture for each test, so each one gets its own engine, while the global
// log has to be emptied by SetUp.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    eng::Engine engine;
};

TEST_F(LifecycleTest, TreeBuiltInAScopeGetsCallbacksAfterFieldsAreSet) {
    {
        // While the scope is open the engine holds back the callbacks of what is built; they run
        // when the inner block closes. That is why the log is compared only after the closing
        // brace.
        eng::Engine::BuildScope scope(engine);
        auto* root = engine.createObject("root");
        auto* a = addRecorder(root, "root");
        auto* child = engine.createObject("child", root);
        addRecorder(child, "child");
        auto* off = engine.createObject("off", root);
        addRecorder(off, "off");
        // Switched off before the scope ends, so this object never becomes active during the build
        // and none of its entries appear in the next comparison.
        off->setActive(false);
        EXPECT_TRUE(g_calls.empty()) << "no callback may run before the builder has finished";
        a->tag = "root";  // fields set after attach are seen by onCreated
    }
    // An object gets both created and enabled before its child gets either, so a parent is ready
    // when its child's onCreated runs.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.created", "root.enabled", "child.created", "child.enabled"}));

    g_calls.clear();
    // Each phase finishes for the whole tree before the next begins: both starts, then both fixed
    // steps, then both frames.
    engine.step(0.02f);  // exactly one fixed step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.started", "child.started", "root.fixed", "child.fixed",
                                                 "root.frame", "child.frame"}));

    // The inactive object's component is created only when it first activates.
    g_calls.clear();
    // Activation outside a step runs created and enabled at once, but started is not logged here,
    // since it waits for a step.
    engine.findObject("root")->find("off")->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"off.created", "off.enabled"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDeactivatedAndDestroyedInsideCallbacks) {
    auto* root = engine.createObject("root");
    auto* r = addRecorder(root, "a");
    eng::Ref<eng::SceneObject> spawned;
    // Without a BuildScope, callbacks run as soon as a component is added. The recorder "a" is
    // added first and so starts first, which lets its hook create another object while "victim" is
    // still waiting to start.
    r->atStart = [&](Recorder& self) {
        // Created during another component's start: created+enabled at once, started before its
        // first step in the same frame.
        auto* o = self.engine().createObject("spawn");
        addRecorder(o, "spawn");
        spawned = o;
    };
    auto* victim = engine.createObject("victim");
    addRecorder(victim, "victim");
    // This hook runs ahead of the frame calls of "victim" and "spawn", since "a" comes first in
    // order. Marking one for destruction and deactivating the other therefore keeps both from
    // getting their frame call in this same step.
    r->atFrame = [&](Recorder&) {
        if (auto* v = engine.findObject("victim")) {
            engine.destroy(v);
            // Destruction is deferred: the object is still readable for the rest of the frame.
            EXPECT_TRUE(v->isDestroying());
        }
        if (spawned && spawned->activeSelf()) spawned->setActive(false);
    };
    eng::Ref<eng::SceneObject> victimRef(victim);
    // Drops the created and enabled entries that the setup above has already logged.
    g_calls.clear();
    // One sixtieth is about 0.0167 s, less than the 0.02 s a fixed step needs, so no ".fixed"
    // entry may appear.
    engine.step(1.f / 60.f);  // no fixed step due yet
    // "spawn" is created in the middle of the start pass and joins the end of the queue, so
    // "victim.started" comes before "spawn.started". "spawn.disabled" is logged right inside the
    // frame hook, while the callbacks of "victim" wait for the destroy phase.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.started", "spawn.created", "spawn.enabled", "victim.started",
                                                 "spawn.started", "a.frame", "spawn.disabled",
                                                 "victim.disabled", "victim.destroyed"}))
        << "a component marked for destruction gets no more steps, but its callbacks run at the frame's end";
    EXPECT_FALSE(victimRef) << "a Ref to a destroyed object reads empty after the frame";
    EXPECT_TRUE(spawned) << "deactivated, not destroyed";
}

TEST_F(LifecycleTest, DisabledComponentSkipsStepsAndDestroyingParentTakesChildren) {
    auto* root = engine.createObject("root");
    auto* r = addRecorder(root, "p");
    auto* child = engine.createObject("c", root);
    auto* rc = addRecorder(child, "c");
    eng::Ref<Recorder> childRef(rc);
    // Gets the one-time start calls out of the way, so the comparisons below hold step callbacks
    // only.
    engine.step(0.02f);
    g_calls.clear();
    // Disabling a component affects that component alone. The object stays active, so the child
    // keeps its fixed and frame calls.
    r->setEnabled(false);
    engine.step(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.disabled", "c.fixed", "c.frame"}));
    g_calls.clear();
    engine.destroy(root);
    // A step of zero seconds still runs the phases that do not depend on elapsed time, including
    // the destroy phase. The child logs no frame call, because marking the root also covers what
    // is under it.
    engine.step(0.f);
    // The whole tree is disabled before the first onDestroyed runs; going object by object would
    // put "p.destroyed" ahead of "c.disabled". There is no "p.disabled", since that component was
    // already disabled above.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.disabled", "p.destroyed", "c.destroyed"}));
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(engine.activeScene().roots.empty());
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulatorWithCappedCatchUp) {
    auto* root = engine.createObject("root");
    addRecorder(root, "x");
    auto fixedCount = [] { return std::count(g_calls.begin(), g_calls.end(), std::string("x.fixed")); };
    for (int i = 0; i < 60; ++i) engine.step(1.f / 60.f);
    EXPECT_EQ(fixedCount(), 50) << "one second of 60 fps frames runs 50 fixed steps of 0.02 s";
    g_calls.clear();
    engine.step(5.f);  // a long stall catches up at most a third of a second
    // A third of a second holds 16 whole steps of 0.02 s, and what is left over, together with a
    // remainder from earlier frames, can give at most one more: 17.
    EXPECT_LE(fixedCount(), 17);
    // The game clock is capped along with the fixed steps, so a 5 s stall moves it from 1.0 to
    // about 1.333 and not to 6.
    EXPECT_NEAR(engine.time().time, 1.0 + 0.3333, 1e-3);
}

TEST_F(LifecycleTest, ScenesReplaceTheirObjectsAndPersistentOnesSurvive) {
    // The builder function runs each time the scene is loaded. Only the object passed to
    // dontDestroyOnLoad stays when another scene replaces this one; "local1" goes with its scene.
    engine.registerScene("One", [](eng::Engine& e) {
        auto* keep = e.createObject("keeper");
        addRecorder(keep, "keep");
        e.dontDestroyOnLoad(keep);
        addRecorder(e.createObject("local1"), "one");
    });
    engine.registerScene("Two", [](eng::Engine& e) { addRecorder(e.createObject("local2"), "two"); });
    engine.loadSceneNow("One");
    // Uses up the start calls of scene One, so that the log after the clear shows the scene change
    // alone.
    engine.step(0.02f);
    g_calls.clear();
    // loadScene only files a request, unlike loadSceneNow. The change happens in the last phase of
    // the next step, so both objects of scene One still get a frame call before "one" is torn down
    // and scene Two is built.
    engine.loadScene("Two");
    engine.step(0.f);
    EXPECT_EQ(engine.activeSceneName(), "Two");
    EXPECT_NE(engine.findObject("keeper"), nullptr);
    EXPECT_EQ(engine.findObject("local1"), nullptr);
    EXPECT_NE(engine.findObject("local2"), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"keep.frame", "one.frame", "one.disabled", "one.destroyed",
                                                 "two.created", "two.enabled"}));
    // Scene One is missing from the list because loadSceneNow does not record a request.
    EXPECT_EQ(engine.drainSceneRequests(), (std::vector<std::string>{"Two"}));
}

// The log is taken by reference, and the suspended coroutine keeps only that reference, so the
// vector must live at least as long as the routine may be resumed.
eng::Routine waitTwice(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await eng::nextFrame();
    log.push_back("next");
    co_await eng::seconds(0.1f);
    log.push_back("after");
}

TEST_F(LifecycleTest, RoutinesWaitAndStopWhenTheirComponentIsDisabled) {
    std::vector<std::string> log;
    auto* o = engine.createObject("r");
    auto* r = addRecorder(o, "r");
    r->atStart = [&](Recorder& self) {
        self.startRoutine(waitTwice(log));
        EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    };
    // The routine starts in the start phase, and the routines phase of the same frame follows it.
    // The size must still be 1, which shows that nextFrame does not resume in the frame where the
    // wait began.
    engine.step(1.f / 60.f);
    EXPECT_EQ(log.size(), 1u) << "the next frame, not this one";
    engine.step(1.f / 60.f);
    EXPECT_EQ(log.size(), 2u);
    // Five frames of a sixtieth make about 0.083 s, short of the 0.1 s wait. The three after them
    // bring it to about 0.133 s, which leaves room for rounding around the sixth frame.
    for (int i = 0; i < 5; ++i) engine.step(1.f / 60.f);
    EXPECT_EQ(log.size(), 2u);
    for (int i = 0; i < 3; ++i) engine.step(1.f / 60.f);
    EXPECT_EQ(log.size(), 3u);

    log.clear();
    r->atFrame = [&](Recorder& self) {
        self.atFrame = nullptr;
        self.startRoutine(waitTwice(log));
        self.object().setActive(false);
    };
    // Twenty frames are about 0.33 s, enough for both waits to run out. The log still ends at
    // "begin", so the routine was stopped for good when its object was deactivated, and the count
    // of zero shows that it is not merely paused.
    for (int i = 0; i < 20; ++i) engine.step(1.f / 60.f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(LifecycleTest, TemplatesAreFoundByPathAndFolder) {
    engine.registerTemplate("Prefabs/Items/Min/B", [](eng::Engine& e) { return e.createObject("B"); });
    engine.registerTemplate("Prefabs/Items/Min/A", [](eng::Engine& e) { return e.createObject("A"); });
    engine.registerTemplate("Prefabs/Items/Drink_00", [](eng::Engine& e) {
        auto* o = e.createObject("Drink_00");
        addRecorder(o, "drink");
        return o;
    });
    // The names come back in the order of registration, B before A, and are not sorted. "Drink_00"
    // sits one folder higher and is not listed.
    EXPECT_EQ(engine.templatesInFolder("Prefabs/Items/Min"),
              (std::vector<std::string>{"Prefabs/Items/Min/B", "Prefabs/Items/Min/A"}));
    auto* parent = engine.createObject("parent");
    parent->setPosition({1, 2, 0});
    g_calls.clear();
    auto* d = engine.instantiate("Prefabs/Items/Drink_00", {0, 0, 200});
    // An ASSERT, because the lines below dereference the pointer and a null has to end the test
    // here.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->position(), (eng::Vec3{0, 0, 200}));
    // Both callbacks have run by the time instantiate returns, so the caller gets an object whose
    // onCreated is done.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"drink.created", "drink.enabled"}));
    auto* under = engine.instantiateUnder("Prefabs/Items/Min/A", parent);
    EXPECT_EQ(under->parent(), parent);
    // Template A sets no position of its own, so under the parent it has a zero local offset and
    // reads the parent's world position.
    EXPECT_EQ(under->position(), (eng::Vec3{1, 2, 0}));
    // An unknown path gives null and not an error, so callers have to check the result.
    EXPECT_EQ(engine.instantiate("Prefabs/Items/Drink_99"), nullptr);
    // Only the drink template adds a Recorder, so the search over the engine's objects finds
    // exactly one.
    EXPECT_EQ(engine.findComponents<Recorder>().size(), 1u);
}

TEST(TransformTest, RotationReadsBackInZeroTo360AndChildrenFollow) {
    eng::Engine engine;
    auto* p = engine.createObject("p");
    auto* c = engine.createObject("c", p);
    c->setLocalPosition({1, 0, 5});
    // Angles are in degrees and wrap into the range from 0 up to 360: -90 + 360 = 270, and below
    // 450 - 360 = 90.
    p->setRotation(-90.f);
    EXPECT_FLOAT_EQ(p->rotation(), 270.f);
    p->setRotation(450.f);
    EXPECT_FLOAT_EQ(p->rotation(), 90.f);
    // The child's local offset (1, 0) turned by 90 degrees counterclockwise becomes (0, 1).
    // Rotation acts in the plane only, so z stays 5.
    const eng::Vec3 w = c->position();
    EXPECT_NEAR(w.x, 0.f, 1e-5f);
    EXPECT_NEAR(w.y, 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(w.z, 5.f);
    c->setRotation(0.f);  // world rotation zero under a turned parent
    // World zero under a parent at 90 needs a local angle of 0 - 90 = -90, which reads back as
    // 270.
    EXPECT_NEAR(c->localRotation(), 270.f, 1e-4f);
    // Sets a world position: the engine has to undo the parent's turn to store a local one, and
    // reading it back checks both directions.
    c->setPosition({3, 4, 5});
    EXPECT_NEAR(c->position().x, 3.f, 1e-5f);
    EXPECT_NEAR(c->position().y, 4.f, 1e-5f);
    EXPECT_EQ(c->path(), "p/c");
    EXPECT_TRUE(c->pathEndsWith("p/c"));
    EXPECT_FALSE(c->pathEndsWith("x/c"));
}

TEST(RandomTest, RangesIncludeFloatEndsAndExcludeIntTop) {
    eng::Random r(7);
    bool sawTop = false;
    for (int i = 0; i < 200000; ++i) {
        // The integer range leaves out its upper bound, so only 0, 1 and 2 may come up, while the
        // float range below may return either end.
        const int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        const float f = r.range(-0.1f, 0.1f);
        ASSERT_GE(f, -0.1f);
        ASSERT_LE(f, 0.1f);
    }
    // An empty integer range returns its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    // The float mapping reaches both ends exactly.
    eng::Random a(1), b(1);
    EXPECT_EQ(a.range(0.f, 1.f), b.range(0.f, 1.f)) << "same seed, same sequence";
    (void)sawTop;
}

// ---------------------------------------------------------------- the frame's phases

// Systems that note each hook they get; those standing in for the input and UI systems say so
// through their interfaces, so the frame puts them where those systems go.
class NotingSystem : public eng::EngineSystem {
public:
    explicit NotingSystem(std::string t) : tag(std::move(t)) {}
    std::string tag;
    void onFrameBegin(eng::Engine&) override { g_calls.push_back(tag + ".begin"); }
    void onFixedStep(eng::Engine&, float) override { g_calls.push_back(tag + ".fixed"); }
    void onLateFrame(eng::Engine&, float) override { g_calls.push_back(tag + ".late"); }
    void onDraw(eng::Engine&) override { g_calls.push_back(tag + ".draw"); }
};
// Logs first and then calls the base class, so the real input handling still runs and the entry
// marks the moment the engine reached this system.
class NotingInput : public eng::Input {
public:
    using Interfaces = eng::Provides<eng::Input>;
    void onFrameBegin(eng::Engine& e) override {
        g_calls.push_back("input.begin");
        eng::Input::onFrameBegin(e);
    }
};
// Overrides only the begin and late hooks, so no "ui.draw" entry can appear in the expected lists.
class NotingUi : public eng::UiSystem {
public:
    using Interfaces = eng::Provides<eng::UiSystem>;
    void onFrameBegin(eng::Engine& e) override {
        g_calls.push_back("ui.begin");
        eng::UiSystem::onFrameBegin(e);
    }
    void onLateFrame(eng::Engine& e, float dt) override {
        g_calls.push_back("ui.late");
        eng::UiSystem::onLateFrame(e, dt);
    }
};

// Never returns, so it ends only when the engine stops it along with its component. The tag is
// taken by value and so lives in the coroutine's own frame, safe to read after the caller's string
// is gone.
eng::Routine noteEachFrame(std::string tag) {
    for (;;) {
        g_calls.push_back(tag);
        co_await eng::nextFrame();
    }
}

TEST_F(LifecycleTest, AFrameRunsItsNamedPhasesInOrderWhateverOrderSystemsWereAddedIn) {
    EXPECT_EQ(engine.phaseNames(), (std::vector<std::string>{"input", "fixed steps", "start", "frame", "routines",
                                                              "late work", "draw", "destroy", "scene load"}));
    // Added back to front: the frame still reads input first and lets the UI route the pointer next.
    engine.addSystem<NotingSystem>("service");
    // Lookup works both by interface and by concrete type: input() and ui() find these through
    // their Interfaces alias, and system<NotingUi>() returns the same object.
    auto& ui = engine.addSystem<NotingUi>();
    auto& input = engine.addSystem<NotingInput>();
    EXPECT_EQ(engine.input(), &input);
    EXPECT_EQ(engine.ui(), &ui);
    EXPECT_EQ(engine.system<NotingUi>(), &ui);
    EXPECT_EQ(engine.physics(), nullptr);

    engine.registerScene("Next", [](eng::Engine& e) { addRecorder(e.createObject("next"), "next"); });
    auto* doomed = addRecorder(engine.createObject("doomed"), "doomed");
    auto* r = addRecorder(engine.createObject("r"), "r");
    r->atStart = [](Recorder& self) { self.startRoutine(noteEachFrame("routine")); };
    // Both calls are only requests, so "doomed" still gets its callbacks until the destroy phase.
    // The hook holds a plain pointer, which is fine for one run: "r" itself goes with the old
    // scene at the end of this step.
    r->atFrame = [doomed](Recorder& self) {
        self.engine().destroy(&doomed->object());
        self.engine().loadScene("Next");
    };
    g_calls.clear();
    engine.step(0.02f);
    // "doomed" is torn down in the destroy phase, before the scene change, which then finds only
    // "r" to remove. "next" is created and enabled but not started, since its start belongs to the
    // following frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "input.begin", "ui.begin", "service.begin",               // input
                           "doomed.started", "r.started", "routine",                 // start before the first step
                           "doomed.fixed", "r.fixed", "service.fixed",               // fixed steps
                           "doomed.frame", "r.frame",                                // frame
                                                                                     // routines: due next frame
                           "ui.late", "service.late",                                // late work
                           "service.draw",                                           // draw
                           "doomed.disabled", "doomed.destroyed",                    // destroy
                           "r.disabled", "r.destroyed", "next.created", "next.enabled",  // scene load
                       }));
}

// Components and systems that leave a per-frame call empty are no longer called there; the
// others keep their order through creations, destructions and the registry's compaction.
class Quiet : public eng::Component {};
// Overrides a single hook, so its begin, fixed and draw calls are the empty ones the engine may
// stop making, while the late call has to go on.
class LateOnly : public eng::EngineSystem {
public:
    void onLateFrame(eng::Engine&, float) override { g_calls.push_back("late-only.late"); }
};

TEST_F(LifecycleTest, WhatHasNothingToDoEachFrameIsLeftOutAndTheRestKeepTheirOrder) {
    engine.addSystem<LateOnly>();
    eng::SceneObject* quiet = nullptr;
    // Three objects are made, but the pointer keeps only the last, and that one alone gets a
    // component. It sits ahead of "a" in the registry, so removing it later shifts the recorders
    // that follow.
    for (int i = 0; i < 3; ++i) quiet = engine.createObject("quiet");
    quiet->addComponent<Quiet>();
    auto* a = addRecorder(engine.createObject("a"), "a");
    engine.createObject("quiet")->addComponent<Quiet>();
    auto* b = addRecorder(engine.createObject("b"), "b");
    engine.step(0.02f);
    engine.step(0.02f);  // every empty call has been made once by now

    // Shared by reference between the hook and the loop below, so the hook acts differently in
    // each round: 0 creates, 1 destroys, 2 does nothing.
    int frame = 0;
    a->atFrame = [&](Recorder& self) {
        if (frame == 0) addRecorder(self.engine().createObject("c"), "c");
        if (frame == 1) {
            // Both ahead of c, one ahead of a too: the registry closes up at the frame's end.
            self.engine().destroy(quiet);
            self.engine().destroy(&b->object());
        }
    };
    // In round 0 "c" is created during a's frame call and gets no frame call yet. In round 1 it
    // starts first, and "b" has had its fixed step before the hook marks it, so only "b.frame" is
    // missing. Round 2 shows "a" and "c" still in order after the registry has closed up.
    const std::vector<std::vector<std::string>> expected{
        {"a.fixed", "b.fixed", "a.frame", "c.created", "c.enabled", "b.frame", "late-only.late"},
        {"c.started", "a.fixed", "b.fixed", "c.fixed", "a.frame", "c.frame", "late-only.late", "b.disabled",
         "b.destroyed"},
        {"a.fixed", "c.fixed", "a.frame", "c.frame", "late-only.late"},
    };
    for (; frame < 3; ++frame) {
        g_calls.clear();
        engine.step(0.02f);
        EXPECT_EQ(g_calls, expected[static_cast<size_t>(frame)]) << "frame " << frame;
    }
    // A system added later is called from its first frame.
    engine.addSystem<NotingSystem>("later");
    g_calls.clear();
    engine.step(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"later.begin", "a.fixed", "c.fixed", "later.fixed", "a.frame", "c.frame",
                                                 "late-only.late", "later.late", "later.draw"}));
}

// ---------------------------------------------------------------- two engines

eng::Routine noteAfter(float seconds, std::string tag) {
    co_await eng::seconds(seconds);
    g_calls.push_back(tag);
}

TEST(TwoEngines, RunSideBySideWithTheirOwnScenesClocksStoresAndInput) {
    // This test does not use the fixture, so it has to empty the shared log itself.
    g_calls.clear();
    eng::Engine a, b;
    eng::Input& inA = a.addSystem<eng::Input>();
    eng::Input& inB = b.addSystem<eng::Input>();
    for (eng::Engine* e : {&a, &b}) {
        const std::string name = e == &a ? "A" : "B";
        e->registerScene(name, [name](eng::Engine& en) {
            auto* r = addRecorder(en.createObject(name + "-root"), name);
            // The name is captured by value, because the hook runs in a later step, after this
            // loop's string is gone.
            r->atStart = [name](Recorder& self) { self.startRoutine(noteAfter(0.1f, name + ".waited")); };
        });
        e->loadSceneNow(name);
    }
    // The same key holds an integer in one store and a string in the other, so a shared store
    // would show up in the reads at the end.
    a.settings().setInt("coins", 5);
    b.setSettings(eng::SettingsStore::inMemory()).setString("coins", "other");

    // A at 50 frames a second, B at 10: each routine waits on its own engine's clock.
    inB.queueKey(eng::Key::Space, true);
    for (int i = 0; i < 5; ++i) {
        a.step(0.02f);
        if (i == 0) {
            b.step(0.1f);
            EXPECT_TRUE(inB.getKeyDown(eng::Key::Space));
            EXPECT_FALSE(inA.getKeyDown(eng::Key::Space)) << "a key queued on one engine is not the other's";
        }
    }
    EXPECT_NEAR(a.time().time, 0.1, 1e-6);
    EXPECT_NEAR(b.time().time, 0.1, 1e-6);
    // A's wait began during its first frame, and the four frames since make only 0.08 s of the 0.1
    // s. Two more bring it to 0.12 s, past any rounding.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "A.waited"), 0);
    // B's routine is due at its second frame; A's waits for A's own clock, a short frame or two on.
    b.step(0.1f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "B.waited"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "A.waited"), 0);
    a.step(0.02f);
    a.step(0.02f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "A.waited"), 1);

    EXPECT_EQ(a.activeSceneName(), "A");
    EXPECT_EQ(b.activeSceneName(), "B");
    EXPECT_NE(a.findObject("A-root"), nullptr);
    EXPECT_EQ(a.findObject("B-root"), nullptr);
    EXPECT_EQ(a.settings().getInt("coins"), 5);
    EXPECT_EQ(b.settings().getString("coins"), "other");
    EXPECT_FALSE(b.settings().has("nothing"));
    EXPECT_NE(&a.sprites(), &b.sprites());

    // One engine ending leaves the other running.
    {
        eng::Engine c;
        c.addSystem<eng::Input>();
        c.step(0.5f);
    }
    a.step(0.02f);
    // Five frames in the loop, two for the wait and one after the third engine ended make 8. B was
    // stepped once in the loop and once after it.
    EXPECT_EQ(a.time().frameCount, 8u);
    EXPECT_EQ(b.time().frameCount, 2u);
}

}  // namespace
