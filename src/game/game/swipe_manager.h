// Turns a drag across the game screen into up, down, left or right for the HUD to throw additives.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/run/game_run.h"

/// "None", "Up", "Down", "Left" or "Right".
const char* swipeName(Swipe s);

class SwipeManager : public eng::Component {
public:
    /// The shortest drag, in screen pixels, that counts as a swipe.
    float minSwipeLength = 5.f;
    /// The published direction of the run on `engine`; it outlives the scene.
    static Swipe& swipeDirection(const eng::Engine& engine) { return GameRun::of(engine).swipeDirection; }

    /// The touch switch: detection runs only while it is on.
    void touch(bool isT) { isTouch = isT; }
    bool touchSwitch() const { return isTouch; }
    /// One step of detection from this frame's input.
    void DetectSwipe();

    /// Classifies a normalised drag; leaves `current` unchanged for diagonals.
    static Swipe classify(eng::Vec2 unit, Swipe current);

protected:
    void onFrame() override;

private:
    void publish(eng::Vec2 from, eng::Vec2 to);

    eng::Vec2 firstPressPos, secondPressPos;
    eng::Vec2 currentSwipe;
    eng::Vec2 firstClickPos, secondClickPos;
    bool isTouch = false;
};
