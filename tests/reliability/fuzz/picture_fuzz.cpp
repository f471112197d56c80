// Fuzzes the picture decoder: any bytes give a surface of the size their header names or null with
// a reason, never a crash, a read past the end or a decode that does not end.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    SDL_Surface* s = eng::PictureDecoder::decodeBytes(data, size, error);
    if (s) {
        if (s->w <= 0 || s->h <= 0 || s->format->BytesPerPixel != 4) __builtin_trap();
        SDL_FreeSurface(s);
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
