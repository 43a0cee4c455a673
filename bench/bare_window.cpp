// bench_bare_window: the yardstick of start-up time. A bare SDL2 + OpenGL ES 2 program
// that opens a 720 x 1280 window, clears it and shows the first frame, then exits.
//
// Linked with SDL2 and GLESv2 only (bench/CMakeLists.txt), so its time is what any program
// of ours pays before drawing anything: the loader, SDL's video driver and the GL driver.
// bench_startup times its runs to that line, and to their exit, next to the game's.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <link.h>

#include <cstdio>

int main(int, char**) {
    // Offscreen unless SDL_VIDEODRIVER says otherwise (the environment wins over this hint),
    // like the game's own first-frame run it is set beside.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bare_window: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          720, 1280, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bench_bare_window: no GL ES 2 context: %s\n", SDL_GetError());
        return 1;
    }
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    // At once, not at exit: bench_startup times the arrival of this line.
    int libraries = 0;
    dl_iterate_phdr([](dl_phdr_info*, size_t, void* n) { return ++*static_cast<int*>(n), 0; },
                    &libraries);
    std::printf("bare window: first frame shown (%s; %d shared libraries loaded)\n",
                SDL_GetCurrentVideoDriver(), libraries);
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
