// Binds the swipe detector to the drink area: a touch or click that starts anywhere but on a UI
// control turns detection on, and its end turns it off again.
#pragma once

#include "engine/core/component.h"

class SwipeManager;

class SwipeArea : public eng::Component {
public:
    SwipeManager* swipe = nullptr;

protected:
    void onFrame() override;

private:
    bool tracking_ = false;
};
