// A solid bit in the drink (fruit, ice, any additive): keeps its coin value while the drink is
// not empty, loses it after lying in an empty glass, and pays when it leaves the screen below.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

class Drink;

class Thing : public eng::Component {
public:
    /// The coins paid when the thing leaves the screen; 0 while it has lost its value.
    double scoresAdded = 1.0;
    /// The scene's drink, found at start.
    eng::Ref<Drink> drnk;

    /// Gives a dropped additive its value and tells it whether the drink was empty at the drop.
    void SetUpScores(double scores, bool isEmpty);
    /// Paid and on its way out: takes no further part in any rule.
    bool hasPaid() const { return paid_; }

    /// The world height below which a thing has left the screen.
    static constexpr float kLeaveY = -6.2f;

protected:
    void onStart() override;
    void onFrame() override;
    void onFixedStep() override;

private:
    void HitSurface();

    double tempScores = 1.0;
    float time = 3.f;
    bool empty = false;
    float timer = 0.f;
    bool paid_ = false;
    bool aboveSurface_ = false;  // at the last fixed step
    float lastY_ = 0.f;
};
