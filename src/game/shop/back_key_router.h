// Where the back key goes: to the top-most open dialog or panel first, to the screen only when
// nothing is open.
#pragma once

namespace eng {
class Engine;
}

namespace BackKey {

/// True when the back key went down this frame and no dialog or panel was open to take it, so the
/// screen's own back action runs. When something was open, the top-most of it is closed instead
/// (the licence panel, then the offer dialog, then an open shop panel) and this returns false.
/// Asked twice in one frame it answers the same and closes nothing more.
bool pressedForScreen(eng::Engine& engine);

/// Closes the top-most open dialog or panel; false when none was open.
bool closeTopmost(eng::Engine& engine);

}  // namespace BackKey
