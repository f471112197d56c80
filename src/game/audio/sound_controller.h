// The one sound controller: plays the game's named sounds and keeps the stored mute state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"

/// Holds the sound bank (`clip`), one audio source per clip (`src`), and survives scene loads.
/// The scenes make one per engine.
class SoundController : public eng::Component {
public:
    /// The one SoundController of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<SoundController>& Instance(const eng::Engine& engine) { return engine.one<SoundController>(); }

    /// The playable sources: whatever the scene gave, plus one per clip once started.
    std::vector<eng::Ref<eng::AudioSource>> src;
    /// The sound bank, set with the scene; a clip's name is the name it is played by.
    std::vector<eng::ClipPtr> clip;

    /// Starts the source of `name` from its beginning, looping or not, and records the name in
    /// its engine's recorder (the trace's sounds). A name without a source plays nothing (logged
    /// once per name).
    void Play(std::string_view name, bool isloop);
    /// Stops the source of `name` (a name without a source: nothing, logged once per name).
    void Stop(std::string_view name);
    /// Stops every source of `src` that is playing.
    void AllStop();

    /// The stored mute state ("mute_sound"), applied to every source of `src` on each read.
    bool isMute();
    /// Applies v to every source of `src`, then stores it as "True" or "False".
    void isMute(bool v);

    /// The stored mute state, read without touching any source (for traces).
    static bool MuteState(const eng::Engine& engine);

protected:
    void onStart() override;

private:
    void noteMissing(std::string_view name);
};

/// Plays "click" on the engine's controller, when there is one: the press sound of the buttons.
void playClick(const eng::Engine& engine);
