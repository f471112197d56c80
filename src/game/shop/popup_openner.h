// A button that shows and hides one panel.
#pragma once

#include "engine/core/component.h"

namespace eng {
class SceneObject;
}

/// Design name, kept as the design spells it (docs/names.md).
class popupOpenner : public eng::Component {
public:
    /// The panel the button shows and hides.
    eng::SceneObject* ObjPOPUP = nullptr;

    /// Whether the panel is active.
    bool status() const;
    /// Activates or deactivates the panel.
    void status(bool on);

protected:
    void onStart() override;
};
