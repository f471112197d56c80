// The toolbox's lookups that the game uses: a sound's source by clip name and a random pick.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"

/// Design name, kept as the design spells it (docs/names.md).
class MyUtils {
public:
    MyUtils() = delete;

    /// The first source of list whose clip's name is exactly name; nullptr when none matches
    /// (sources that are gone or have no clip never match).
    static eng::AudioSource* GetElementAtName(const std::vector<eng::Ref<eng::AudioSource>>& list,
                                              std::string_view name);
    static eng::AudioSource* GetElementAtName(const std::vector<eng::AudioSource*>& list, std::string_view name);

    /// One element of list, each with the same chance (the engine's random generator); the empty
    /// value of the element type when list is empty.
    template <class T>
    static T RandomElement(eng::Random& random, const std::vector<T>& list) {
        if (list.empty()) return T{};
        const int r = random.range(0, static_cast<int>(list.size()));
        return list[static_cast<size_t>(r)];
    }
};
