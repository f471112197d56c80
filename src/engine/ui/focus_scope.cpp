/*
 * Enters the UI system's focus scope on enabling and leaves it on disabling; without a UI system,
 * does nothing.
 */
#include "engine/ui/focus_scope.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

void FocusScope::onEnabled() {
    if (UiSystem* ui = engine().ui()) ui->enterFocusScope(*this);
}

void FocusScope::onDisabled() {
    if (UiSystem* ui = engine().ui()) ui->leaveFocusScope(*this);
}

}  // namespace eng
