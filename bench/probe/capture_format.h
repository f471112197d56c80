/* The file one captured frame is written to by the frame probe and read back by the drawing floor.
 *
 *   "QFRAME01"                       8 bytes
 *   uint32 outputWidth, outputHeight
 *   uint32 textureCount, then per texture:
 *       uint64 id, uint32 width, height, uint32 hasPixels, then width*height ARGB8888 words
 *   uint32 commandCount, then per command: one CaptureCommand, then its trailing arrays
 *       (kCaptureGeometry: vertexCount SDL_Vertex, then indexCount int; kCaptureFillRects:
 *       rectCount SDL_FRect)
 *
 * Native byte order: the file is written and read on the same machine within one bench run. */
#ifndef QUAFFORA_BENCH_CAPTURE_FORMAT_H
#define QUAFFORA_BENCH_CAPTURE_FORMAT_H

#include <SDL.h>
#include <stdint.h>

#define QFRAME_MAGIC "QFRAME01"

enum CaptureKind {
    kCaptureClear = 1,
    kCaptureCopy = 2,
    kCaptureGeometry = 3,
    kCaptureFillRects = 4
};

typedef struct CaptureCommand {
    uint32_t kind;
    uint32_t toTarget; /* drawn into a texture target, not the window */
    uint64_t texture;  /* 0: none */
    int32_t blend;     /* the texture's blend mode, or the renderer's draw blend mode */
    uint8_t r, g, b, a; /* the texture's colour and alpha modulation, or the draw colour */
    int32_t scaleMode;
    int32_t clipEnabled;
    SDL_Rect clip;
    SDL_Rect viewport;
    float scaleX, scaleY;
    /* kCaptureCopy */
    int32_t hasSrc;
    SDL_Rect src;
    int32_t hasDst;
    SDL_FRect dst;
    double angle;
    int32_t hasCenter;
    SDL_FPoint center;
    int32_t flip;
    /* kCaptureGeometry / kCaptureFillRects */
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t rectCount;
} CaptureCommand;

#endif
