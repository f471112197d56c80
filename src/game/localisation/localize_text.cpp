/*
 * Replaces the label's text once, at creation; an object without a text component is left alone.
 */
#include "game/localisation/localize_text.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "platform/os/os.h"

void LocalizeText::onCreated() {
    if (plat::systemLanguage() != "Russian") return;
    if (auto* label = object().getComponent<eng::Text>()) label->text = text_ru;
}
