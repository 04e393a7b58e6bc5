// The start-up peer: an otherwise empty SDL2 program that makes what the
// game's headless start makes (a 1080x2400 offscreen surface, a software
// renderer over it, the text font), draws one frame and ends.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

int main(int argc, char** argv) {
    const char* font = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 2400, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    TTF_Font* f = TTF_OpenFont(font, 28);
    if (!renderer || !f) {
        std::fprintf(stderr, "peer: %s\n", SDL_GetError());
        return 1;
    }
    int w = 0, h = 0;
    TTF_SizeUTF8(f, "start", &w, &h);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    TTF_CloseFont(f);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
    SDL_Quit();
    return w > 0 ? 0 : 1;
}
