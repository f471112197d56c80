/*
 * Cycles a renderer through a list of sprites without end, waiting stepSecond after each; an empty
 * list or missing renderer ends the routine at once.
 */
#include "game/drink/drink_line_handl.h"

#include "engine/render/sprite_renderer.h"

void DrinkLineHandl::onStart() { startRoutine(coroChange()); }

eng::Routine DrinkLineHandl::coroChange() {
    if (SpList.empty() || !spRender) co_return;
    int index = 0;
    while (true) {
        spRender->sprite = SpList[static_cast<size_t>(index)];
        index = index + 1;
        if (index >= static_cast<int>(SpList.size())) index = 0;
        co_await eng::seconds(stepSecond);
    }
}
