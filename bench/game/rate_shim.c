/* Benchmarks only: the display's refresh rate replaced by ILVANE_BENCH_RATE (Hz) for a program that reads it from
 * SDL, so that the still screen can be measured at the rates of real displays under Xvfb (which reports 60).
 * Built and preloaded by startup_rest.py --rate. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdlib.h>

typedef int (*ModeQuery)(int, SDL_DisplayMode*);

static void Replace(SDL_DisplayMode* mode)
{
    const char* rate = getenv("ILVANE_BENCH_RATE");
    if (mode && rate && atoi(rate) > 0)
        mode->refresh_rate = atoi(rate);
}

int SDL_GetDesktopDisplayMode(int display, SDL_DisplayMode* mode)
{
    static ModeQuery real;
    if (!real)
        real = (ModeQuery)dlsym(RTLD_NEXT, "SDL_GetDesktopDisplayMode");
    const int result = real(display, mode);
    if (result == 0)
        Replace(mode);
    return result;
}

int SDL_GetCurrentDisplayMode(int display, SDL_DisplayMode* mode)
{
    static ModeQuery real;
    if (!real)
        real = (ModeQuery)dlsym(RTLD_NEXT, "SDL_GetCurrentDisplayMode");
    const int result = real(display, mode);
    if (result == 0)
        Replace(mode);
    return result;
}
