#include "game/audio/sound_controller.h"

#include <optional>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/settings/settings_store.h"
#include "game/audio/my_utils.h"

namespace {

constexpr std::string_view kMuteKey = "mute_sound";
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0'; }

// Only a is folded to lower case, so b must already be lower case: "True" matches "true", but
// nothing matches "True". Folding covers A to Z alone.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

// The standard boolean parse: "True" or "False" in any letter case, blanks around ignored.
std::optional<bool> parseBool(std::string_view t) {
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    // Blanks are trimmed by now, so " TRUE " gives true, while "1" or an empty text ends as
    // nullopt.
    if (equalsNoCase(t, "true")) return true;
    if (equalsNoCase(t, "false")) return false;
    return std::nullopt;
}

// What an engine's sound code has already logged, so that a value read every frame is told once.
struct SoundNotes {
    std::optional<std::string> lastBadMute;
    std::set<std::string, std::less<>> missing;  // names played or stopped without a source
};

// The stored state; nullopt when there is no entry. A value that is not a boolean (this game never
// writes one) reads as not muted, and is logged once for each distinct value.
std::optional<bool> storedMute(const eng::Engine& engine) {
    const eng::SettingsStore& st = engine.settings();
    if (!st.has(kMuteKey)) return std::nullopt;
    const std::optional<std::string_view> text = st.peekString(kMuteKey);
    if (text)
        if (std::optional<bool> v = parseBool(*text)) return v;
    std::optional<std::string>& lastBad = engine.held<SoundNotes>().lastBadMute;
    const std::string shown = text ? std::string(*text) : std::string("(a number)");
    if (lastBad != shown) {
        lastBad = shown;
        engine.recorder().log("sound: the stored mute_sound '" + shown + "' is neither True nor False; sounds stay unmuted");
    }
    return false;
}

}  // namespace

void SoundController::onStart() {
    Instance(engine()) = this;
    engine().dontDestroyOnLoad(&object());
    for (const eng::ClipPtr& c : clip) {
        if (!c) continue;
        auto* s = object().addComponent<eng::AudioSource>();
        s->setPlayOnAwake(false);
        s->setClip(c);
        src.emplace_back(s);
    }
    isMute();
}

void SoundController::noteMissing(std::string_view name) {
    std::set<std::string, std::less<>>& logged = engine().held<SoundNotes>().missing;
    if (logged.find(name) != logged.end()) return;
    logged.emplace(name);
    engine().recorder().log("sound: no source plays '" + std::string(name) + "'");
}

void SoundController::Play(std::string_view name, bool isloop) {
    eng::AudioSource* s = MyUtils::GetElementAtName(src, name);
    if (!s) {
        noteMissing(name);
        return;
    }
    // Always from the beginning, even if something had paused it.
    s->stop();
    // Set on each play because the source is reused: a clip looped last time must not loop when
    // asked for once.
    s->setLoop(isloop);
    s->play();
    engine().recorder().sound(name);
}

void SoundController::Stop(std::string_view name) {
    eng::AudioSource* s = MyUtils::GetElementAtName(src, name);
    if (!s) {
        noteMissing(name);
        return;
    }
    s->stop();
}

void SoundController::AllStop() {
    for (const auto& r : src)
        if (eng::AudioSource* s = r.get(); s && s->isPlaying()) s->stop();
}

bool SoundController::isMute() {
    const std::optional<bool> stored = storedMute(engine());
    const bool v = stored.value_or(false);
    for (const auto& r : src)
        if (eng::AudioSource* s = r.get()) s->setMute(v);
    return v;
}

void SoundController::isMute(bool v) {
    for (const auto& r : src)
        if (eng::AudioSource* s = r.get()) s->setMute(v);
    // The text must stay one that parseBool accepts, or the next read falls back to unmuted.
    engine().settings().setString(kMuteKey, v ? "True" : "False");
}

bool SoundController::MuteState(const eng::Engine& engine) { return storedMute(engine).value_or(false); }

void playClick(const eng::Engine& engine) {
    if (SoundController* sc = SoundController::Instance(engine).get()) sc->Play("click", false);
}
