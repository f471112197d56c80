#include "game/game/swipe_area.h"

#include "engine/input/input.h"
#include "game/game/swipe_manager.h"

void SwipeArea::onFrame() {
    const eng::Input* in = engine().input();
    if (!in || !swipe) return;
    if (in->touchCount() > 0) {
        const eng::Touch& t = in->getTouch(0);
        if (t.phase == eng::TouchPhase::Began && !in->pointerCaptured(t.fingerId)) tracking_ = true;
        if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) {
            // The detector still sees this last frame of the touch; it goes off from the next one.
            if (tracking_) swipe->touch(true);
            tracking_ = false;
            return;
        }
    } else {
        if (in->getMouseButtonDown(0) && !in->pointerCaptured(-1)) tracking_ = true;
        if (!in->getMouseButton(0) && !in->getMouseButtonDown(0)) tracking_ = false;
    }
    swipe->touch(tracking_);
}
