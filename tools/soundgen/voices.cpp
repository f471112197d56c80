#include "voices.h"

#include <array>

namespace sg {

namespace {

// The recipes and peak levels of sound_bank.txt: the background loop sits well under the
// one-shots; everything else peaks just below full scale.
#include "sound_voices.inc"

}  // namespace

const Voice* findVoice(std::string_view name) {
    for (const Voice& v : kVoices)
        if (v.name == name) return &v;
    return nullptr;
}

}  // namespace sg
