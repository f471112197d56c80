/* The floor of the page's figures: a bare SDL2 page drawing one picture, built with the same
 * compiler, flags and libraries as the game's page (bench/web/figures builds it). It loads the
 * picture from its preloaded file system with SDL2_image, draws it every animation frame, says
 * "floor: first frame" on the console after the first one and counts its frames in
 * Module.floorFrames. */
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <stdio.h>

static SDL_Renderer* renderer;
static SDL_Texture* picture;
static int frames;

static void frame(void) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 27, 18, 48, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, NULL, NULL);
    SDL_RenderPresent(renderer);
    if (++frames == 1) printf("floor: first frame\n");
    EM_ASM({ Module.floorFrames = $0; }, frames);
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 360, 640, 0);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    IMG_Init(IMG_INIT_PNG);
    SDL_Surface* s = IMG_Load("/picture.png");
    if (!renderer || !s) {
        printf("floor: %s\n", SDL_GetError());
        return 1;
    }
    picture = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
