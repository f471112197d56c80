// The least-work drawing floor: every picture of a captured frame made once, before timing, exactly
// as it appears on the screen (scaled, turned, tinted; triangles and gradients included), and each
// frame only the visible part of each copied 1:1, unblended where it is opaque, what is covered or
// clear left out.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"

namespace floorcap {

// Issues one captured command as the game did, with the state it was drawn in.
void drawCommand(SDL_Renderer* r, Capture& cap, const Command& cmd);
// The game's frame drawn again from its own calls (the commands that reached the screen).
void replayGame(SDL_Renderer* r, Capture& cap);

struct BakedFrame {
    struct Picture {
        SDL_Texture* texture = nullptr;  // as it appears on screen, straight alpha
        int x = 0, y = 0;                // where its top-left pixel lands
        int w = 0, h = 0;
    };
    struct Piece {
        int picture = -1;     // or
        int command = -1;     // a command drawn as it came (a blend that is no picture over the screen)
        SDL_Rect src{};       // in the picture
        bool opaque = false;  // copied unblended
    };
    std::vector<Picture> pictures;
    std::vector<Piece> pieces;
    int commands = 0;      // screen commands in the frame
    int asCalled = 0;      // of them drawn as called
    int empty = 0;         // pictures that show nothing at all (clear or covered)
    long opaquePixels = 0, blendedPixels = 0;  // what the pieces copy per frame
    ~BakedFrame();
};

// Makes the pictures (draws each command alone into a picture the size of the screen, reads it
// back, trims it) and the pieces (tiles of tile×tile pixels: what shows of each, merged into
// runs). The renderer must be the screen's.
bool bake(SDL_Renderer* r, Capture& cap, BakedFrame& out, int tile = 32);
void drawBaked(SDL_Renderer* r, Capture& cap, const BakedFrame& baked);

// How far two pictures of the same size are apart, channel by channel (ARGB8888 words, alpha not compared).
struct Match {
    int maxDiff = 0;
    double meanDiff = 0;
    long offPixels = 0;  // pixels with a channel more than `tolerance` levels apart
    long pixels = 0;
};
Match compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance);
std::vector<uint32_t> readScreen(SDL_Renderer* r, int w, int h);

}  // namespace floorcap
