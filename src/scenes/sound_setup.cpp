#include "scenes/sound_setup.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "game/audio/sound_controller.h"
#include "sound_bank.h"

namespace scenes {

void createSoundController(eng::Engine& engine) {
    // One made earlier may not have started yet (and so not be in its slot): look for any.
    if (SoundController::Instance(engine) || !engine.allComponents<SoundController>().empty()) return;
    eng::SceneObject* obj = engine.createObject("SoundController");
    auto* sc = obj->addComponent<SoundController>();
    // The controller's clips, in the bank's order.
    for (const snd::SoundEntry& s : snd::kSoundBank)
        if (s.use == snd::SoundUse::Controller)
            if (eng::ClipPtr c = engine.clips().get(std::string(s.name))) sc->clip.push_back(c);
}

}  // namespace scenes
