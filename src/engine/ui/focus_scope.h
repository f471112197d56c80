// The keyboard focus of a dialog: while its object is active, the dialog holds the focus.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {

class Button;

/// On a dialog's root. When the object becomes active (the dialog opens) the focus goes to
/// `defaultButton`, and what had it is remembered; when it goes inactive (closed by any of its
/// buttons, the back key, or by code) the focus goes back there, if that button is still there.
/// Dialogs opened over one another give the focus back in turn.
class FocusScope : public Component {
public:
    /// The button the focus goes to when the dialog opens (none: it stays where it was).
    Ref<Button> defaultButton;

protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace eng
