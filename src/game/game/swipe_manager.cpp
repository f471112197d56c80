/*
 * Measures a drag from where it was pressed to where it is now and publishes a direction in the
 * run's shared state, which other components read. The switch must already be on in the frame the
 * press begins, since only then is the start point taken. While it is off, None is written every
 * frame.
 */
#include "game/game/swipe_manager.h"

#include "engine/input/input.h"

const char* swipeName(Swipe s) {
    switch (s) {
        case Swipe::Up: return "Up";
        case Swipe::Down: return "Down";
        case Swipe::Left: return "Left";
        case Swipe::Right: return "Right";
        case Swipe::None: break;
    }
    return "None";
}

Swipe SwipeManager::classify(eng::Vec2 v, Swipe current) {
    // For a unit vector, (0.3, 0.95) is Up, while (0.6, 0.8) fails all four tests and keeps
    // `current`.
    if (v.y > 0.f && v.x > -0.5f && v.x < 0.5f) return Swipe::Up;
    if (v.y < 0.f && v.x > -0.5f && v.x < 0.5f) return Swipe::Down;
    if (v.x < 0.f && v.y > -0.5f && v.y < 0.5f) return Swipe::Left;
    if (v.x > 0.f && v.y > -0.5f && v.y < 0.5f) return Swipe::Right;
    return current;  // within 30..60 degrees of the horizontal: no new direction
}

void SwipeManager::onFrame() {
    if (isTouch)
        DetectSwipe();
    else
        swipeDirection(engine()) = Swipe::None;
}

void SwipeManager::publish(eng::Vec2 from, eng::Vec2 to) {
    currentSwipe = to - from;
    // A drag that is too short also clears an earlier direction. With a positive minimum, the
    // division below never meets a zero length.
    if (currentSwipe.length() < minSwipeLength) {
        swipeDirection(engine()) = Swipe::None;
        return;
    }
    currentSwipe = currentSwipe / currentSwipe.length();
    swipeDirection(engine()) = classify(currentSwipe, swipeDirection(engine()));
}

void SwipeManager::DetectSwipe() {
    const eng::Input* in = engine().input();
    if (!in) return;
    if (in->touchCount() > 0) {
        const eng::Touch& t = in->getTouch(0);
        if (t.phase == eng::TouchPhase::Began) firstPressPos = t.position;
        if (t.phase == eng::TouchPhase::Moved) {
            secondPressPos = t.position;
            publish(firstPressPos, secondPressPos);
        }
        // A touch that rests publishes nothing, so the last direction stands.
        return;
    }
    if (in->getMouseButtonDown(0))
        firstClickPos = in->mousePosition();
    else
        swipeDirection(engine()) = Swipe::None;
    // None was written just above on held frames, so a diagonal mouse drag reads None, where a
    // touch would keep its earlier direction.
    if (in->getMouseButton(0)) {
        secondClickPos = in->mousePosition();
        publish(firstClickPos, secondClickPos);
    }
}
