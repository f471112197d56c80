#include "scenes/sound_setup.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "game/audio/sound_controller.h"

namespace scenes {

void createSoundController(eng::Engine& engine) {
    // One made earlier may not have started yet (and so not be Instance): look for any.
    if (SoundController::Instance || !engine.allComponents<SoundController>().empty()) return;
    eng::SceneObject* obj = engine.createObject("SoundController");
    auto* sc = obj->addComponent<SoundController>();
    for (const char* name : {"click", "idle", "coins", "empty_ice", "coctail_empty", "coktail_splash"})
        if (eng::ClipPtr c = engine.clips().get(name)) sc->clip.push_back(c);
}

}  // namespace scenes
