/* A probe preloaded into the unchanged game (LD_PRELOAD): it counts the heap allocations of the
 * whole process (malloc, calloc, realloc and the aligned forms, every thread) between consecutive
 * SDL_RenderPresent calls, times each frame's drawing (from its first draw call to the end of its
 * present) and the rest of the frame (from the end of one present to the next frame's first draw
 * call), and can write one frame's draw submissions, with the pixels of every texture they use,
 * to a file (capture_format.h).
 *
 * Environment:
 *   QPROBE_OUT=FILE            per-frame figures, one line a frame, written at exit
 *   QPROBE_WARMUP=N            frames left out of the figures (default 60)
 *   QPROBE_CAPTURE=FILE        capture frame QPROBE_CAPTURE_FRAME (default: the first one after
 *                              the warm-up); keeps every texture's pixels, so its allocation
 *                              counts are not the game's own: use a separate run for those
 *
 * Every real function is reached through dlsym(RTLD_NEXT); while dlsym itself allocates, the
 * requests are served from a small static arena. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "capture_format.h"

/* ---------------------------------------------------------------- allocation counting */

static void* (*real_malloc)(size_t);
static void* (*real_calloc)(size_t, size_t);
static void* (*real_realloc)(void*, size_t);
static void (*real_free)(void*);
static int (*real_posix_memalign)(void**, size_t, size_t);
static void* (*real_aligned_alloc)(size_t, size_t);
static void* (*real_memalign)(size_t, size_t);
static void* (*real_valloc)(size_t);

// A running total that is not reset between frames; a frame's figure is the difference between two
// readings of it.
static unsigned long long g_allocations; /* atomically incremented */

// A bump arena: g_arenaUsed only grows, and a block once handed out is not reused, even after
// free.
static _Alignas(64) char g_arena[1 << 16];
static size_t g_arenaUsed;
// Up while resolveAllocators runs, so that an allocation made by dlsym goes to the arena instead
// of starting the lookup again without end.
static int g_resolving;

// Tells by address whether a block came from the arena. free and realloc must ask this first,
// because the real allocator did not issue such blocks and cannot take them back.
static int inArena(const void* p) { return (const char*)p >= g_arena && (const char*)p < g_arena + sizeof g_arena; }

// Rounds header and request together up to a multiple of 16: with an 8-byte size_t, a request for
// 20 bytes gives (20 + 8 + 15) & ~15 = 32 bytes taken.
static void* arenaAlloc(size_t n) {
    /* A size header in front of each block, so realloc can copy it out later. */
    size_t need = (n + sizeof(size_t) + 15) & ~(size_t)15;
    // A request that does not fit takes nothing from the arena, so a smaller one may still succeed
    // after it.
    if (g_arenaUsed + need > sizeof g_arena) return NULL;
    char* p = g_arena + g_arenaUsed;
    g_arenaUsed += need;
    *(size_t*)p = n;
    return p + sizeof(size_t);
}

// Fills in the pointers one at a time. Each wrapper tests its own pointer before it looks at
// g_resolving, so malloc already uses the real function while the later names are still being
// looked up.
static void resolveAllocators(void) {
    g_resolving = 1;
    real_malloc = (void* (*)(size_t))dlsym(RTLD_NEXT, "malloc");
    real_calloc = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
    real_realloc = (void* (*)(void*, size_t))dlsym(RTLD_NEXT, "realloc");
    real_free = (void (*)(void*))dlsym(RTLD_NEXT, "free");
    real_posix_memalign = (int (*)(void**, size_t, size_t))dlsym(RTLD_NEXT, "posix_memalign");
    real_aligned_alloc = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "aligned_alloc");
    real_memalign = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "memalign");
    real_valloc = (void* (*)(size_t))dlsym(RTLD_NEXT, "valloc");
    g_resolving = 0;
}

// Atomic because any thread may allocate. Relaxed order is enough, since the number guards no
// other data.
static inline void counted(void) { __atomic_fetch_add(&g_allocations, 1ULL, __ATOMIC_RELAXED); }

// Requests served from the arena return before counted(), so they are left out of the total. The
// count goes up before the real call, so a request that then fails is counted too.
void* malloc(size_t n) {
    if (!real_malloc) {
        if (g_resolving) return arenaAlloc(n);
        resolveAllocators();
    }
    counted();
    return real_malloc(n);
}

void* calloc(size_t count, size_t size) {
    if (!real_calloc) {
        if (g_resolving) {
            // SIZE_MAX / size is the largest count whose product still fits, so a product that
            // would wrap round is refused. Testing size first avoids a division by zero.
            if (size && count > SIZE_MAX / size) return NULL;
            return arenaAlloc(count * size); /* static memory starts zeroed */
        }
        resolveAllocators();
    }
    counted();
    return real_calloc(count, size);
}

void* realloc(void* p, size_t n) {
    if (!real_realloc) {
        // There is no real function to call yet. NULL is realloc's answer for failure, and it
        // leaves the caller's old block as it was.
        if (g_resolving) return NULL;
        resolveAllocators();
    }
    // An arena block moves to the heap here: a new block comes from malloc, which also does the
    // counting, the contents are copied, and the old arena space is simply abandoned.
    if (p && inArena(p)) {
        void* q = malloc(n);
        if (q) {
            // The length stands in the header just before the block. Copying the smaller of the
            // two lengths keeps the read inside the old block when growing and the write inside
            // the new one when shrinking.
            size_t old = *((size_t*)p - 1);
            memcpy(q, p, old < n ? old : n);
        }
        return q;
    }
    counted();
    return real_realloc(p, n);
}

// Frees are not counted. Arena blocks are ignored, because their space is static.
void free(void* p) {
    if (!p || inArena(p)) return;
    if (!real_free) resolveAllocators();
    real_free(p);
}

// The aligned forms have no arena path. If one is called before the other allocators have been
// looked up, it does the lookup itself.
int posix_memalign(void** out, size_t alignment, size_t n) {
    if (!real_posix_memalign) resolveAllocators();
    counted();
    return real_posix_memalign(out, alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
    if (!real_aligned_alloc) resolveAllocators();
    counted();
    return real_aligned_alloc(alignment, n);
}

void* memalign(size_t alignment, size_t n) {
    if (!real_memalign) resolveAllocators();
    counted();
    return real_memalign(alignment, n);
}

void* valloc(size_t n) {
    if (!real_valloc) resolveAllocators();
    counted();
    return real_valloc(n);
}

/* ---------------------------------------------------------------- frame figures */

#define kMaxFrames 200000

// One presented frame, 32 bytes with 8-byte fields, so the whole table of 200000 takes 6.4 MB.
// Entry 0 is the first frame after the warm-up, not the first frame of the run.
typedef struct FrameFigures {
    unsigned long long allocations;
    long long drawNs;
    long long otherNs;
    unsigned long long pictures; /* textures made (SDL_CreateTexture, …FromSurface) */
} FrameFigures;

static FrameFigures* g_frames; /* allocated once, before counting starts */
// Also the zero-based number of the frame now being drawn, because it goes up only near the end of
// SDL_RenderPresent. capturing() relies on this.
static long g_framesSeen;      /* presents seen */
static long g_warmup = 60;
static const char* g_outPath;
// The value of g_allocations at the end of the last present, from which the current frame's count
// is taken.
static unsigned long long g_allocationsAtPresent;
static unsigned long long g_pictures, g_picturesAtPresent;
static long long g_presentEnd;   /* ns, 0 before the first present */
static long long g_drawStart;    /* ns, 0 while no draw call has come this frame */
static __thread int t_depth;     /* SDL calls nested inside a wrapped one are not recorded again */

// The monotonic clock does not jump when the system time is set, so the difference of two readings
// can be used as a duration.
static long long nowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Only the first call in a frame takes the time. Later ones find g_drawStart set and leave it,
// until SDL_RenderPresent puts it back to 0.
static void markDraw(void) {
    if (!g_drawStart) g_drawStart = nowNs();
}

/* ---------------------------------------------------------------- capture */

typedef struct TexturePixels {
    // The address is the key of the entry and also the texture id in the capture file. SDL may
    // give the same address to a later texture, so an entry must not outlive its texture for long.
    SDL_Texture* texture;
    // The size the pixel copy was made for. Its rows are packed, w words each, with no padding
    // between them.
    int w, h;
    Uint32* pixels; /* ARGB8888, or NULL while unknown */
} TexturePixels;

static const char* g_capturePath;
// -1 matches no frame, since g_framesSeen starts at 0. probeStart sets the real number.
static long g_captureFrame = -1;
// An unordered table searched from the front. Growing it or removing an entry can move entries, so
// a TexturePixels pointer holds only until the next such change.
static TexturePixels* g_textures;
static size_t g_textureCount, g_textureCap;
static CaptureCommand* g_commands;
static size_t g_commandCount, g_commandCap;
static unsigned char* g_extra; /* the commands' trailing arrays, in order */
static size_t g_extraSize, g_extraCap;
// What the latest successful SDL_LockTexture returned, kept until SDL_UnlockTexture reads the
// pixels through it.
static void* g_lockedPixels;
static int g_lockedPitch;
static SDL_Rect g_lockedRect;
static int g_lockedWhole;
static SDL_Texture* g_lockedTexture;

static TexturePixels* findTexture(SDL_Texture* t) {
    for (size_t i = 0; i < g_textureCount; ++i)
        if (g_textures[i].texture == t) return &g_textures[i];
    return NULL;
}

// Finds the texture's entry or adds an empty one, with size 0 and no pixels. The capacity goes
// 256, 512, 1024 and so on; if growing fails the old table stays in use and the caller gets NULL.
static TexturePixels* textureEntry(SDL_Texture* t) {
    TexturePixels* e = findTexture(t);
    if (e) return e;
    if (g_textureCount == g_textureCap) {
        size_t cap = g_textureCap ? g_textureCap * 2 : 256;
        TexturePixels* n = (TexturePixels*)realloc(g_textures, cap * sizeof *n);
        if (!n) return NULL;
        g_textures = n;
        g_textureCap = cap;
    }
    e = &g_textures[g_textureCount++];
    memset(e, 0, sizeof *e);
    e->texture = t;
    return e;
}

// Fills the gap with the last entry, so removal moves one entry at most but does not keep the
// order. The pixels belong to the entry and are freed with it.
static void forgetTexture(SDL_Texture* t) {
    TexturePixels* e = findTexture(t);
    if (!e) return;
    free(e->pixels);
    *e = g_textures[--g_textureCount];
}

// True from the end of the previous present until SDL_RenderPresent has written the capture and
// raised g_framesSeen. With the default warm-up of 60 it holds for frame 60, the sixty-first
// presented.
static int capturing(void) { return g_capturePath && g_framesSeen == g_captureFrame; }

/* Copies a rectangle of pixels in any format into the texture's ARGB8888 copy. */
static void storePixels(SDL_Texture* t, const SDL_Rect* rect, Uint32 format, const void* pixels, int pitch) {
    int w = 0, h = 0;
    Uint32 texFormat = 0;
    if (!t || !pixels || SDL_QueryTexture(t, &texFormat, NULL, &w, &h) != 0) return;
    TexturePixels* e = textureEntry(t);
    if (!e) return;
    // A first store or a changed size starts from a zeroed copy, so parts of the texture not yet
    // stored read as transparent black. If the allocation fails the entry stays without pixels,
    // which the file marks with hasPixels 0.
    if (!e->pixels || e->w != w || e->h != h) {
        free(e->pixels);
        e->pixels = (Uint32*)calloc((size_t)w * (size_t)h, 4);
        e->w = w;
        e->h = h;
        if (!e->pixels) return;
    }
    SDL_Rect r = {0, 0, w, h};
    if (rect) r = *rect;
    // ConvertPixels does not know the bounds of the copy, so a rectangle reaching outside the
    // texture is dropped whole rather than clipped.
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > w || r.y + r.h > h) return;
    // Format 0 is how the update and unlock wrappers say that the pixels are in the texture's own
    // format.
    if (!format) format = texFormat;
    // The target address counts whole rows and then columns: in a texture 100 pixels wide, a
    // rectangle at 10,2 starts 2 * 100 + 10 = 210 words in, and rows there are 400 bytes apart.
    SDL_ConvertPixels(r.w, r.h, format, pixels, pitch, SDL_PIXELFORMAT_ARGB8888, e->pixels + (size_t)r.y * (size_t)w + r.x,
                      w * 4);
}

// Reserves n bytes at the end of g_extra, doubling from 64 KB: with 60000 bytes used, 10000 more
// make the capacity 131072. The block may move at the next growth, so callers fill the space at
// once and keep no pointer to it.
static void* extraSpace(size_t n) {
    if (g_extraSize + n > g_extraCap) {
        size_t cap = g_extraCap ? g_extraCap : 1 << 16;
        while (cap < g_extraSize + n) cap *= 2;
        unsigned char* p = (unsigned char*)realloc(g_extra, cap);
        if (!p) return NULL;
        g_extra = p;
        g_extraCap = cap;
    }
    void* at = g_extra + g_extraSize;
    g_extraSize += n;
    return at;
}

// Adds a command holding the renderer's state as it is at this moment, so it has to run before the
// real draw call and before the game changes anything. The pointer is good only until the next
// command is added, which may move the array.
static CaptureCommand* newCommand(SDL_Renderer* r, uint32_t kind, SDL_Texture* t) {
    if (g_commandCount == g_commandCap) {
        size_t cap = g_commandCap ? g_commandCap * 2 : 1024;
        CaptureCommand* n = (CaptureCommand*)realloc(g_commands, cap * sizeof *n);
        if (!n) return NULL;
        g_commands = n;
        g_commandCap = cap;
    }
    CaptureCommand* c = &g_commands[g_commandCount++];
    // Zeroed counts matter: a clear or a copy leaves them at 0, and writeCapture then takes no
    // trailing bytes for it.
    memset(c, 0, sizeof *c);
    c->kind = kind;
    c->toTarget = SDL_GetRenderTarget(r) != NULL;
    c->texture = (uint64_t)(uintptr_t)t;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    // With a texture, blend mode and colour come from the texture's own settings; without one, as
    // for clears and fills, they come from the renderer's draw state.
    if (t) {
        /* A texture whose pixels never came through a call seen here (drawn into before the
         * probe saw it, say) is still written, with its size and no pixels. */
        if (!findTexture(t)) {
            TexturePixels* e = textureEntry(t);
            // The size is asked of SDL because no pixels were stored for it; the entry goes to the
            // file with these dimensions.
            if (e) SDL_QueryTexture(t, NULL, NULL, &e->w, &e->h);
        }
        SDL_GetTextureBlendMode(t, &blend);
        SDL_GetTextureColorMod(t, &c->r, &c->g, &c->b);
        SDL_GetTextureAlphaMod(t, &c->a);
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(t, &mode);
        c->scaleMode = (int32_t)mode;
    } else {
        SDL_GetRenderDrawBlendMode(r, &blend);
        SDL_GetRenderDrawColor(r, &c->r, &c->g, &c->b, &c->a);
    }
    c->blend = (int32_t)blend;
    c->clipEnabled = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
    SDL_RenderGetClipRect(r, &c->clip);
    SDL_RenderGetViewport(r, &c->viewport);
    SDL_RenderGetScale(r, &c->scaleX, &c->scaleY);
    return c;
}

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is tried again; any other error, or a write of nothing, ends the loop.
static void writeAll(int fd, const void* data, size_t n) {
    const char* p = (const char*)data;
    while (n > 0) {
        ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return;
        p += k;
        n -= (size_t)k;
    }
}

// Writes the parts in the order that capture_format.h sets out. It runs while g_framesSeen still
// names the captured frame, when all of that frame's commands are in the list.
static void writeCapture(SDL_Renderer* r) {
    int fd = open(g_capturePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    uint32_t head[2] = {(uint32_t)ow, (uint32_t)oh};
    writeAll(fd, QFRAME_MAGIC, 8);
    writeAll(fd, head, sizeof head);
    /* Only the textures this frame used. */
    uint32_t used = 0;
    // The number of textures stands before their records, so they are counted in a pass of their
    // own. The second pass must use the same test, or the count would not match what follows.
    for (size_t i = 0; i < g_textureCount; ++i) {
        for (size_t k = 0; k < g_commandCount; ++k)
            if (g_commands[k].texture == (uint64_t)(uintptr_t)g_textures[i].texture) {
                ++used;
                break;
            }
    }
    writeAll(fd, &used, sizeof used);
    for (size_t i = 0; i < g_textureCount; ++i) {
        const TexturePixels* e = &g_textures[i];
        int isUsed = 0;
        for (size_t k = 0; k < g_commandCount && !isUsed; ++k) isUsed = g_commands[k].texture == (uint64_t)(uintptr_t)e->texture;
        if (!isUsed) continue;
        uint64_t id = (uint64_t)(uintptr_t)e->texture;
        uint32_t dims[3] = {(uint32_t)e->w, (uint32_t)e->h, e->pixels ? 1u : 0u};
        // The id and the three numbers are written one after the other, 8 + 12 bytes, so no
        // structure padding comes between them.
        writeAll(fd, &id, sizeof id);
        writeAll(fd, dims, sizeof dims);
        if (e->pixels) writeAll(fd, e->pixels, (size_t)e->w * (size_t)e->h * 4);
    }
    uint32_t count = (uint32_t)g_commandCount;
    writeAll(fd, &count, sizeof count);
    size_t offset = 0;
    for (size_t k = 0; k < g_commandCount; ++k) {
        const CaptureCommand* c = &g_commands[k];
        // The structure goes out as it lies in memory, padding included, so the reader must be
        // built with the same CaptureCommand layout.
        writeAll(fd, c, sizeof *c);
        // The counts alone tell how long the trailing data is: a quad of 4 vertices (20 bytes
        // each) and 6 indices (4 each) has 104 bytes. The offset is right only while g_extra holds
        // the arrays in the same order as the commands.
        size_t n = (size_t)c->vertexCount * sizeof(SDL_Vertex) + (size_t)c->indexCount * sizeof(int) +
                   (size_t)c->rectCount * sizeof(SDL_FRect);
        writeAll(fd, g_extra + offset, n);
        offset += n;
    }
    close(fd);
}

/* ---------------------------------------------------------------- start and exit */

static void writeFigures(void) {
    if (!g_outPath || !g_frames) return;
    FILE* f = fopen(g_outPath, "w");
    if (!f) return;
    // 100 presents with a warm-up of 60 give 40 lines, numbered 60 to 99. If the game ends within
    // the warm-up the number is zero or below, and only the heading is written.
    long recorded = g_framesSeen - g_warmup;
    if (recorded > kMaxFrames) recorded = kMaxFrames;
    fprintf(f, "# frame allocations draw_ns other_ns pictures\n");
    for (long i = 0; i < recorded; ++i)
        fprintf(f, "%ld %llu %lld %lld %llu\n", i + g_warmup, g_frames[i].allocations, g_frames[i].drawNs,
                g_frames[i].otherNs, g_frames[i].pictures);
    fclose(f);
}

// Runs when the library is loaded, before the game's main, so the settings are in place before the
// first frame.
__attribute__((constructor)) static void probeStart(void) {
    if (!real_malloc) resolveAllocators();
    const char* w = getenv("QPROBE_WARMUP");
    if (w && *w) g_warmup = strtol(w, NULL, 10);
    // At least one frame is left out, because the first present has no earlier one to measure
    // from: its figures would take in the whole start of the program.
    if (g_warmup < 1) g_warmup = 1;
    g_outPath = getenv("QPROBE_OUT");
    g_capturePath = getenv("QPROBE_CAPTURE");
    if (g_capturePath && !*g_capturePath) g_capturePath = NULL;
    const char* cf = getenv("QPROBE_CAPTURE_FRAME");
    g_captureFrame = cf && *cf ? strtol(cf, NULL, 10) : g_warmup;
    // Without an output file there is no table, and the test of g_frames in SDL_RenderPresent then
    // skips the recording.
    if (g_outPath) g_frames = (FrameFigures*)calloc(kMaxFrames, sizeof *g_frames);
    /* Children the game may start must not inherit the probe. */
    unsetenv("LD_PRELOAD");
}

// Runs on a normal exit; a process ended by a signal or by _exit writes no figures.
__attribute__((destructor)) static void probeEnd(void) { writeFigures(); }

/* ---------------------------------------------------------------- SDL wrappers */

#define REAL(name)                           \
    static __typeof__(&name) real_##name;    \
    if (!real_##name) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

// Closes a frame: it ends the timing, writes the capture if this is the frame asked for, stores
// the figures, and sets the starting values for the next frame. The order of these steps decides
// what is charged to which frame.
void SDL_RenderPresent(SDL_Renderer* r) {
    // REAL gives each wrapper its own static pointer and looks the function up on the first call,
    // so later calls cost one test.
    REAL(SDL_RenderPresent);
    const long long start = nowNs();
    // A frame without any draw call counts its drawing from the start of the present.
    if (!g_drawStart) g_drawStart = start;
    ++t_depth;
    real_SDL_RenderPresent(r);
    --t_depth;
    // Time and allocations are read before the capture is written, so that work is not charged to
    // the frame just drawn.
    const long long end = nowNs();
    const unsigned long long allocations = __atomic_load_n(&g_allocations, __ATOMIC_RELAXED);
    if (capturing()) writeCapture(r);
    // Negative during the warm-up, so those frames are not stored; frames past the end of the
    // table are dropped as well.
    const long index = g_framesSeen - g_warmup;
    if (g_frames && index >= 0 && index < kMaxFrames) {
        g_frames[index].allocations = allocations - g_allocationsAtPresent;
        // If the last present ended at 1 ms, the first draw call came at 4 ms and this present
        // ended at 15 ms, drawNs is 11 ms and otherNs is 3 ms.
        g_frames[index].drawNs = end - g_drawStart;
        g_frames[index].otherNs = g_presentEnd ? g_drawStart - g_presentEnd : 0;
        g_frames[index].pictures = g_pictures - g_picturesAtPresent;
    }
    g_picturesAtPresent = g_pictures;
    ++g_framesSeen;
    g_drawStart = 0;
    /* Read again: writing the capture allocated, and that is not the next frame's. */
    g_allocationsAtPresent = __atomic_load_n(&g_allocations, __ATOMIC_RELAXED);
    // Taken last, so that the probe's own work since the present, a written capture included, is
    // not counted in the next frame's otherNs.
    g_presentEnd = nowNs();
}

int SDL_RenderClear(SDL_Renderer* r) {
    REAL(SDL_RenderClear);
    // The other draw wrappers follow the same pattern: outermost calls alone are timed and
    // recorded, before the real call. The raised depth then keeps draw functions that SDL calls
    // from inside from being recorded a second time.
    if (t_depth == 0) {
        markDraw();
        if (capturing()) newCommand(r, kCaptureClear, NULL);
    }
    ++t_depth;
    int rc = real_SDL_RenderClear(r);
    --t_depth;
    return rc;
}

// The rectangles are copied by value, since the caller's need not last until the file is written.
// A NULL is kept as a cleared flag, which stays distinct from a rectangle of zeros.
static void recordCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                       const SDL_FPoint* center, int flip) {
    CaptureCommand* c = newCommand(r, kCaptureCopy, t);
    if (!c) return;
    c->hasSrc = src != NULL;
    if (src) c->src = *src;
    c->hasDst = dst != NULL;
    if (dst) c->dst = *dst;
    c->angle = angle;
    c->hasCenter = center != NULL;
    if (center) c->center = *center;
    c->flip = flip;
}

int SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst) {
    REAL(SDL_RenderCopy);
    if (t_depth == 0) {
        markDraw();
        if (capturing()) {
            SDL_FRect f;
            // Filled only when dst is given; otherwise NULL is passed on below and f is not read.
            if (dst) f = (SDL_FRect){(float)dst->x, (float)dst->y, (float)dst->w, (float)dst->h};
            recordCopy(r, t, src, dst ? &f : NULL, 0.0, NULL, 0);
        }
    }
    ++t_depth;
    int rc = real_SDL_RenderCopy(r, t, src, dst);
    --t_depth;
    return rc;
}

int SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst) {
    REAL(SDL_RenderCopyF);
    if (t_depth == 0) {
        markDraw();
        if (capturing()) recordCopy(r, t, src, dst, 0.0, NULL, 0);
    }
    ++t_depth;
    int rc = real_SDL_RenderCopyF(r, t, src, dst);
    --t_depth;
    return rc;
}

int SDL_RenderCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst, const double angle,
                     const SDL_Point* center, const SDL_RendererFlip flip) {
    REAL(SDL_RenderCopyEx);
    if (t_depth == 0) {
        markDraw();
        if (capturing()) {
            SDL_FRect f;
            SDL_FPoint p;
            if (dst) f = (SDL_FRect){(float)dst->x, (float)dst->y, (float)dst->w, (float)dst->h};
            // Without a centre hasCenter stays 0, and SDL turns the picture about the middle of
            // dst.
            if (center) p = (SDL_FPoint){(float)center->x, (float)center->y};
            recordCopy(r, t, src, dst ? &f : NULL, angle, center ? &p : NULL, (int)flip);
        }
    }
    ++t_depth;
    int rc = real_SDL_RenderCopyEx(r, t, src, dst, angle, center, flip);
    --t_depth;
    return rc;
}

int SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, const double angle,
                      const SDL_FPoint* center, const SDL_RendererFlip flip) {
    REAL(SDL_RenderCopyExF);
    if (t_depth == 0) {
        markDraw();
        if (capturing()) recordCopy(r, t, src, dst, angle, center, (int)flip);
    }
    ++t_depth;
    int rc = real_SDL_RenderCopyExF(r, t, src, dst, angle, center, flip);
    --t_depth;
    return rc;
}

int SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* vertices, int numVertices,
                       const int* indices, int numIndices) {
    REAL(SDL_RenderGeometry);
    if (t_depth == 0) {
        markDraw();
        if (capturing() && vertices && numVertices > 0) {
            CaptureCommand* c = newCommand(r, kCaptureGeometry, t);
            size_t nv = (size_t)numVertices * sizeof(SDL_Vertex);
            // Without indices this is 0 and indexCount too, which means that the vertices are used
            // in their given order.
            size_t ni = indices && numIndices > 0 ? (size_t)numIndices * sizeof(int) : 0;
            // Vertices and indices are reserved as one block, so a command gets both or neither.
            unsigned char* at = c ? (unsigned char*)extraSpace(nv + ni) : NULL;
            if (at) {
                c->vertexCount = (uint32_t)numVertices;
                c->indexCount = (uint32_t)(ni / sizeof(int));
                memcpy(at, vertices, nv);
                if (ni) memcpy(at + nv, indices, ni);
            } else if (c) {
                // Takes back the command just added, so the file holds no geometry without its
                // vertices.
                --g_commandCount;
            }
        }
    }
    ++t_depth;
    int rc = real_SDL_RenderGeometry(r, t, vertices, numVertices, indices, numIndices);
    --t_depth;
    return rc;
}

int SDL_RenderGeometryRaw(SDL_Renderer* r, SDL_Texture* t, const float* xy, int xyStride, const SDL_Color* color,
                          int colorStride, const float* uv, int uvStride, int numVertices, const void* indices,
                          int numIndices, int sizeIndices) {
    REAL(SDL_RenderGeometryRaw);
    if (t_depth == 0) {
        markDraw();
        if (capturing() && xy && color && numVertices > 0) {
            CaptureCommand* c = newCommand(r, kCaptureGeometry, t);
            size_t nv = (size_t)numVertices * sizeof(SDL_Vertex);
            size_t ni = indices && numIndices > 0 ? (size_t)numIndices * sizeof(int) : 0;
            unsigned char* at = c ? (unsigned char*)extraSpace(nv + ni) : NULL;
            if (at) {
                c->vertexCount = (uint32_t)numVertices;
                c->indexCount = (uint32_t)(ni / sizeof(int));
                // The space is suitably aligned for 4-byte fields: what goes into g_extra is
                // vertices of 20 bytes, indices of 4 and rectangles of 16, so each offset is a
                // multiple of 4.
                SDL_Vertex* v = (SDL_Vertex*)at;
                for (int i = 0; i < numVertices; ++i) {
                    // Strides are in bytes, hence the step through char pointers: with a stride of
                    // 20, vertex 3 starts at byte 60. The separate arrays are gathered into
                    // SDL_Vertex, so the reader has one form of geometry to deal with.
                    const float* p = (const float*)((const char*)xy + (size_t)i * (size_t)xyStride);
                    const SDL_Color* col = (const SDL_Color*)((const char*)color + (size_t)i * (size_t)colorStride);
                    v[i].position = (SDL_FPoint){p[0], p[1]};
                    v[i].color = *col;
                    if (uv) {
                        const float* q = (const float*)((const char*)uv + (size_t)i * (size_t)uvStride);
                        v[i].tex_coord = (SDL_FPoint){q[0], q[1]};
                    } else {
                        v[i].tex_coord = (SDL_FPoint){0.f, 0.f};
                    }
                }
                int* out = (int*)(at + nv);
                // Testing ni keeps the loop from running when indices is NULL but numIndices is
                // not 0.
                for (int i = 0; ni && i < numIndices; ++i) {
                    // Indices of one or two bytes are widened to int, the one index type in the
                    // file; any other size is read as int.
                    if (sizeIndices == 1) out[i] = ((const Uint8*)indices)[i];
                    else if (sizeIndices == 2) out[i] = ((const Uint16*)indices)[i];
                    else out[i] = ((const int*)indices)[i];
                }
            } else if (c) {
                --g_commandCount;
            }
        }
    }
    ++t_depth;
    int rc = real_SDL_RenderGeometryRaw(r, t, xy, xyStride, color, colorStride, uv, uvStride, numVertices, indices,
                                        numIndices, sizeIndices);
    --t_depth;
    return rc;
}

// Shared by all the fill wrappers. A missing or empty list records nothing, and if there is no
// room for the rectangles the command is taken back.
static void recordRects(SDL_Renderer* r, const SDL_FRect* rects, int count) {
    if (!rects || count <= 0) return;
    CaptureCommand* c = newCommand(r, kCaptureFillRects, NULL);
    void* at = c ? extraSpace((size_t)count * sizeof(SDL_FRect)) : NULL;
    if (!at) {
        if (c) --g_commandCount;
        return;
    }
    c->rectCount = (uint32_t)count;
    memcpy(at, rects, (size_t)count * sizeof(SDL_FRect));
}

// One filled rectangle; none means the whole viewport, as SDL fills it.
static void recordFill(SDL_Renderer* r, const SDL_FRect* rect) {
    SDL_FRect f;
    if (rect) {
        f = *rect;
    } else {
        SDL_Rect v;
        SDL_RenderGetViewport(r, &v);
        // Starts at 0,0 and not at v.x, v.y, because drawing coordinates are relative to the
        // viewport.
        f = (SDL_FRect){0.f, 0.f, (float)v.w, (float)v.h};
    }
    recordRects(r, &f, 1);
}

int SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect) {
    REAL(SDL_RenderFillRect);
    if (t_depth == 0) {
        markDraw();
        if (capturing()) {
            SDL_FRect f;
            if (rect) f = (SDL_FRect){(float)rect->x, (float)rect->y, (float)rect->w, (float)rect->h};
            recordFill(r, rect ? &f : NULL);
        }
    }
    ++t_depth;
    int rc = real_SDL_RenderFillRect(r, rect);
    --t_depth;
    return rc;
}

int SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
    REAL(SDL_RenderFillRectF);
    if (t_depth == 0) {
        markDraw();
        if (capturing()) recordFill(r, rect);
    }
    ++t_depth;
    int rc = real_SDL_RenderFillRectF(r, rect);
    --t_depth;
    return rc;
}

int SDL_RenderFillRects(SDL_Renderer* r, const SDL_Rect* rects, int count) {
    REAL(SDL_RenderFillRects);
    if (t_depth == 0) {
        markDraw();
        if (capturing() && rects && count > 0) {
            // A temporary float copy, freed again once recordRects has copied it into g_extra. If
            // it cannot be allocated the call is not recorded, but it is still drawn.
            SDL_FRect* f = (SDL_FRect*)malloc((size_t)count * sizeof *f);
            if (f) {
                for (int i = 0; i < count; ++i)
                    f[i] = (SDL_FRect){(float)rects[i].x, (float)rects[i].y, (float)rects[i].w, (float)rects[i].h};
                recordRects(r, f, count);
                free(f);
            }
        }
    }
    ++t_depth;
    int rc = real_SDL_RenderFillRects(r, rects, count);
    --t_depth;
    return rc;
}

int SDL_RenderFillRectsF(SDL_Renderer* r, const SDL_FRect* rects, int count) {
    REAL(SDL_RenderFillRectsF);
    if (t_depth == 0) {
        markDraw();
        if (capturing()) recordRects(r, rects, count);
    }
    ++t_depth;
    int rc = real_SDL_RenderFillRectsF(r, rects, count);
    --t_depth;
    return rc;
}

int SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
    REAL(SDL_RenderSetClipRect);
    // Setting the clip starts the frame's drawing time but makes no command of its own: newCommand
    // reads the clip in force for each later one.
    if (t_depth == 0) markDraw();
    return real_SDL_RenderSetClipRect(r, rect);
}

/* Texture pixels, kept only while capturing is asked for. */

/* Every texture the game makes counts as a picture made in that frame. */
SDL_Texture* SDL_CreateTexture(SDL_Renderer* r, Uint32 format, int access, int w, int h) {
    REAL(SDL_CreateTexture);
    // The depth test keeps a texture made through SDL_CreateTextureFromSurface from counting twice
    // if SDL calls this function from inside.
    if (t_depth == 0) ++g_pictures;
    return real_SDL_CreateTexture(r, format, access, w, h);
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* r, SDL_Surface* s) {
    REAL(SDL_CreateTextureFromSurface);
    if (t_depth == 0) ++g_pictures;
    ++t_depth;
    SDL_Texture* t = real_SDL_CreateTextureFromSurface(r, s);
    --t_depth;
    // Stored at any point of the run and not just in the captured frame, since a texture may be
    // made long before the frame that draws it.
    if (t && s && g_capturePath && t_depth == 0) {
        /* SDL's own conversion: palettes, colour keys (as alpha) and packed formats come out as
         * the texture shows them. */
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            int locked = SDL_MUSTLOCK(argb);
            if (!locked || SDL_LockSurface(argb) == 0) {
                SDL_Rect whole = {0, 0, argb->w, argb->h};
                storePixels(t, &whole, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch);
                if (locked) SDL_UnlockSurface(argb);
            }
            SDL_FreeSurface(argb);
        }
    }
    return t;
}

int SDL_UpdateTexture(SDL_Texture* t, const SDL_Rect* rect, const void* pixels, int pitch) {
    REAL(SDL_UpdateTexture);
    ++t_depth;
    int rc = real_SDL_UpdateTexture(t, rect, pixels, pitch);
    --t_depth;
    // Stored only after SDL has accepted the update, so the copy does not run ahead of the
    // texture.
    if (rc == 0 && g_capturePath && t_depth == 0) storePixels(t, rect, 0, pixels, pitch);
    return rc;
}

int SDL_LockTexture(SDL_Texture* t, const SDL_Rect* rect, void** pixels, int* pitch) {
    REAL(SDL_LockTexture);
    ++t_depth;
    int rc = real_SDL_LockTexture(t, rect, pixels, pitch);
    --t_depth;
    // At this point the caller has not written the pixels yet, so only the address, pitch and
    // rectangle are remembered.
    if (rc == 0 && g_capturePath && t_depth == 0 && pixels && pitch) {
        g_lockedTexture = t;
        g_lockedPixels = *pixels;
        g_lockedPitch = *pitch;
        g_lockedWhole = rect == NULL;
        if (rect) g_lockedRect = *rect;
    }
    return rc;
}

void SDL_UnlockTexture(SDL_Texture* t) {
    REAL(SDL_UnlockTexture);
    // The pixels must be read before the real unlock, because the locked address is no longer
    // valid after it.
    if (g_capturePath && t == g_lockedTexture && g_lockedPixels) {
        storePixels(t, g_lockedWhole ? NULL : &g_lockedRect, 0, g_lockedPixels, g_lockedPitch);
        g_lockedTexture = NULL;
        g_lockedPixels = NULL;
    }
    real_SDL_UnlockTexture(t);
}

/* A texture drawn into as a render target: its pixels are read back when drawing into it ends. */
int SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* target) {
    REAL(SDL_SetRenderTarget);
    if (g_capturePath && t_depth == 0) {
        SDL_Texture* current = SDL_GetRenderTarget(r);
        int w = 0, h = 0;
        // Reads back only when the target really changes. It has to happen before the real call,
        // since SDL_RenderReadPixels reads whichever target is current.
        if (current && current != target && SDL_QueryTexture(current, NULL, NULL, &w, &h) == 0 && w > 0 && h > 0) {
            Uint32* buf = (Uint32*)malloc((size_t)w * (size_t)h * 4);
            if (buf) {
                ++t_depth;
                if (SDL_RenderReadPixels(r, NULL, SDL_PIXELFORMAT_ARGB8888, buf, w * 4) == 0)
                    storePixels(current, NULL, SDL_PIXELFORMAT_ARGB8888, buf, w * 4);
                --t_depth;
                free(buf);
            }
        }
    }
    return real_SDL_SetRenderTarget(r, target);
}

void SDL_DestroyTexture(SDL_Texture* t) {
    // The entry goes before the texture itself, because once SDL has freed it a new texture could
    // turn up at the same address.
    REAL(SDL_DestroyTexture);
    /* Kept through the captured frame: a texture drawn and then dropped in it is still written. */
    if (g_capturePath && !capturing()) forgetTexture(t);
    real_SDL_DestroyTexture(t);
}
