/*
 * Searches a list of sources in order for a clip name. The two overloads differ only in how the
 * list holds its sources, and both leave the test to hasClipNamed.
 */
#include "game/audio/my_utils.h"

#include "engine/audio/audio_clip.h"

namespace {
bool hasClipNamed(const eng::AudioSource* s, std::string_view name) {
    // The order matters: source and clip are checked for null before the name is read. The
    // comparison is case-sensitive.
    return s && s->clip() && s->clip()->name() == name;
}
}  // namespace

eng::AudioSource* MyUtils::GetElementAtName(const std::vector<eng::Ref<eng::AudioSource>>& list,
                                            std::string_view name) {
    for (const auto& r : list)
        if (hasClipNamed(r.get(), name)) return r.get();
    return nullptr;
}

eng::AudioSource* MyUtils::GetElementAtName(const std::vector<eng::AudioSource*>& list, std::string_view name) {
    for (eng::AudioSource* s : list)
        if (hasClipNamed(s, name)) return s;
    return nullptr;
}
