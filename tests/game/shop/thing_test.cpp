// Things in the drink: the height at which a thing has left the screen, paying once however many
// fixed steps a frame runs, and the 3-second grace of a thing lying in an empty glass.
#include <gtest/gtest.h>

#include "game/drink/thing.h"
#include "scenes/shop_templates.h"
#include "shop_fixture.h"

namespace {

class ThingTest : public shoptest::ShopTest {
protected:
    void SetUp() override {
        shoptest::ShopTest::SetUp();
        drink = loadGame(3);
        ASSERT_NE(drink, nullptr);
    }

    // A thing without a body, so that only the test moves it.
    Thing* still(eng::Vec3 at, double value) {
        eng::SceneObject* o = engine.createObject("Bit");
        o->setPosition(at);
        auto* t = o->addComponent<Thing>();
        t->SetUpScores(value, drink->isEmpty);
        GameUI::Instance(engine)->SetSteck(o);
        step();
        return t;
    }

    // Empties the glass at once, as drinking it to the bottom would.
    void empty() {
        drink->isFilling = false;
        drink->relativeSpace = 0.f;
        drink->space = 0.f;
        step();
        ASSERT_TRUE(drink->isEmpty);
    }

    Drink* drink = nullptr;
};

TEST_F(ThingTest, PaysOnceBelowTheScreenEvenWhenAFrameRunsSeveralFixedSteps) {
    setCoins(10);
    eng::Ref<Thing> t = still({0.f, Thing::kLeaveY, 0.f}, 4);
    engine.step(0.1f);  // five fixed steps
    EXPECT_TRUE(t) << "a thing exactly at the line stays";
    EXPECT_DOUBLE_EQ(coins(), 10);

    t->object().setPosition({0.f, Thing::kLeaveY - 0.001f, 0.f});
    engine.step(0.1f);
    EXPECT_DOUBLE_EQ(coins(), 14) << "paid once, not once per fixed step";
    EXPECT_FALSE(t) << "and destroyed at the end of the frame";
    EXPECT_TRUE(GameUI::Instance(engine)->ReturnList().empty()) << "and taken off the stack";
}

TEST_F(ThingTest, ADroppedThingLiesOnTheFloorOfAnEmptyGlassAndPaysNothing) {
    empty();
    setCoins(0);
    eng::Ref<Thing> t = engine.instantiate(scenes::thingTemplatePath("cherry", 0), {0.f, 0.f, 0.f})
                            ->getComponent<Thing>();
    t->SetUpScores(2, false);
    for (int i = 0; i < 240; ++i) step();
    ASSERT_TRUE(t) << "the glass's floor holds it";
    // Lying on the floor, in view: the view of this drink spans y from -5 to 5.
    EXPECT_GE(t->object().position().y, -5.f);
    EXPECT_LT(t->object().position().y, -4.f);
    EXPECT_DOUBLE_EQ(coins(), 0);
}

TEST_F(ThingTest, LyingInAnEmptyGlassLosesTheValueAfterThreeSecondsUntilThePour) {
    struct Case {
        double wait;
        double paid;
    };
    for (const Case c : {Case{2.0, 5.0}, Case{4.0, 0.0}}) {
        SCOPED_TRACE(c.wait);
        drink->isEmpty = false;
        drink->relativeSpace = 0.8f;
        Thing* t = still({0.f, 0.f, 0.f}, 5);
        empty();
        const double until = engine.time().time + c.wait;
        while (engine.time().time < until) engine.step(0.1f);
        EXPECT_DOUBLE_EQ(t->scoresAdded, c.paid);
        setCoins(0);
        t->object().setPosition({0.f, -7.f, 0.f});
        step();
        EXPECT_DOUBLE_EQ(coins(), c.paid);
    }
}

// The edge of the grace, frame by frame: the value holds through every frame up to 3 s after the
// glass went empty and is gone in the first frame past them (the thing sees the empty glass in the
// frame that emptied it or the next, so within two frames of 3 s).
TEST_F(ThingTest, TheValueHoldsUpToThreeSecondsAndGoesInTheFirstFramePast) {
    Thing* t = still({0.f, 0.f, 0.f}, 5);
    empty();
    const double emptied = engine.time().time;
    const double frame = 1.0 / 60.0;
    double lastHeld = emptied;
    for (int i = 0; i < 400 && t->scoresAdded != 0; ++i) {
        lastHeld = engine.time().time;
        engine.step(static_cast<float>(frame));
    }
    const double lost = engine.time().time;
    ASSERT_DOUBLE_EQ(t->scoresAdded, 0) << "the value never went";
    EXPECT_LE(lastHeld - emptied, 3.0 + frame + 1e-4) << "held past the grace";
    EXPECT_GT(lost - emptied, 3.0) << "gone before the grace ran out";
    EXPECT_LE(lost - emptied, 3.0 + 2 * frame + 1e-4) << "gone only well after the grace";
}

TEST_F(ThingTest, AValueLostInAnEmptyGlassComesBackWithTheNextPour) {
    Thing* t = still({0.f, 0.f, 0.f}, 5);
    empty();
    for (int i = 0; i < 50; ++i) engine.step(0.1f);
    ASSERT_DOUBLE_EQ(t->scoresAdded, 0);
    input->queueKey(eng::Key::F, true);  // the desktop's pour key: a pour starts
    step();
    input->queueKey(eng::Key::F, false);
    step();
    ASSERT_FALSE(drink->isEmpty);
    EXPECT_DOUBLE_EQ(t->scoresAdded, 5);
}

}  // namespace
