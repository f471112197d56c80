// The game's sound bank: every clip name, its nominal length and whether it is made to loop.
// Shared by the synthesiser that writes the WAV files, the game that loads them and the tests;
// the entries come from sound_bank.txt, the one list of the bank.
#pragma once

#include <array>
#include <string_view>

namespace snd {

/// Who plays a clip: the sound controller's bank, or a drink template's liquid sources.
enum class SoundUse { Controller, Drink };

/// One clip of the bank; the file is `<name>.wav` in the sounds folder.
struct SoundEntry {
    std::string_view name;
    double seconds;  // nominal length; loops are exactly this long, to the sample
    bool loops;      // written as a seamless loop (no fades at either end)
    SoundUse use;
};

/// Sample rate of every clip in the bank.
inline constexpr int kSampleRate = 44100;

/// The whole bank, in the order of sound_bank.txt (generated from it at configure time).
#include "sound_bank_table.inc"

/// The bank entry called `name` (exact, case-sensitive), or nullptr.
constexpr const SoundEntry* findSound(std::string_view name) {
    for (const SoundEntry& s : kSoundBank)
        if (s.name == name) return &s;
    return nullptr;
}

/// Number of samples of a clip: its nominal length at kSampleRate, rounded to the nearest sample.
constexpr int sampleCount(const SoundEntry& s) {
    return static_cast<int>(s.seconds * kSampleRate + 0.5);
}

}  // namespace snd
