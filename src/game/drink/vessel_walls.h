// The walls and floor of the glass the drink is shown in: a one-sided chain along the inside of
// the chosen glass picture (along the vessel's edges while none is shown), which turns with the
// drink root and is open at the rim, so things float in the drink, lie on the floor of an empty
// glass and leave only over the rim. A ceiling under the HUD's buttons keeps floating things in
// sight below them while the drink does not pour; it gives way as soon as it does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {
class ChainCollider2D;
class SceneObject;
}  // namespace eng
class Drink;

class VesselWalls : public eng::Component {
public:
    /// A glass's inside wall in fractions of the picture, which frames the vessel (u across from the
    /// left edge, v down from the top edge), from the left rim corner down, across the floor and up
    /// to the right rim corner.
    using Outline = std::vector<eng::Vec2>;
    using Outlines = std::map<std::string, Outline>;

    /// The inside walls by glass picture name; the art's own measure of each picture.
    std::shared_ptr<const Outlines> outlines;
    /// The drink whose camera the view is, and so what the fractions are fractions of.
    Drink* drink = nullptr;
    /// The chain on this object that the walls are made of.
    eng::ChainCollider2D* chain = nullptr;
    /// The ceiling's chain (on an object of its own that turns with the drink root, so it can be
    /// switched apart from the walls): solid from below only, so what lies above it falls through.
    eng::ChainCollider2D* ceiling = nullptr;
    /// Room kept between the ceiling and a button's lower edge, in screen pixels.
    float ceilingMargin = 8.f;

    /// The view's own edges: the walls of a drink shown without a glass.
    static const Outline& bareView();

    /// The glass picture whose walls stand now ("none" for the view's edges; empty before the first step).
    const std::string& shownGlass() const { return shown_; }

protected:
    void onFixedStep() override;

private:
    void build(const Outline& outline);
    void updateCeiling();
    void sinkWhatFloatsAboveTheCeiling();
    bool ceilingProfile(std::vector<eng::Vec2>& out);

    std::string shown_;
    int builtFor_ = -1;  // the drink's layout the walls were made for
    eng::Ref<eng::SceneObject> picture_;  // the glass picture's object
    bool searched_ = false;
    std::vector<eng::Vec2> profile_;        // the ceiling worked out this step, kept to reuse its memory
    std::vector<eng::Component*> buttons_;  // the same for the HUD's buttons
};
