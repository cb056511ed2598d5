// The floor a window drawing while messages arrive is measured against: a bare SDL program with a
// window of the game's size on the game's software path (the software renderer over the window's
// own framebuffer, no OpenGL) that clears and presents the whole window 60 times a second, and
// waits for events between frames as the game's window does. Ends on a quit event (SIGTERM,
// SIGINT, the window closed).
#include <SDL.h>

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare present loop", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 next = SDL_GetPerformanceCounter();
    for (bool running = renderer != nullptr; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = false;
        SDL_SetRenderDrawColor(renderer, 18, 24, 36, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        next += frequency / 60;
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < next) SDL_WaitEventTimeout(nullptr, static_cast<int>((next - now) * 1000 / frequency));
        else next = now;
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
