#include "platform/window/XErrorFilter.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Platform {
namespace {

// A failure, as Xlib's own end of the program gives.
constexpr int kXFailureStatus = 1;

std::atomic<bool> gEnding{false};

/// Ends the process at once, without the thread stoppers or static destructors: the calling thread is inside Xlib,
/// and may hold what the other threads wait for. Returning would hand the thread back to Xlib, which ends the
/// process with exit() itself, running the static destructors under the live threads (the cursor thread's wait
/// then hung for ever). A thread that comes here after the first waits for the first one's end.
[[noreturn]] void EndAtOnce()
{
    if (!gEnding.exchange(true))
        std::_Exit(kXFailureStatus);
    for (;;)
        pause();
}

int FilterXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        Log(LogLevel::Debug, "window", "X: a message to window 0x%lx, which is gone, passed over", error->resourceid);
        return 0;
    }
    // Any other error ends the program, as Xlib's own handler would, but through EndAtOnce.
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    PLATFORM_LOG_ERROR("window", "X error %s, request %d.%d, resource 0x%lx: the program ends", text,
                       error->request_code, error->minor_code, error->resourceid);
    EndAtOnce();
}

int EndOnLostConnection(Display* display)
{
    if (!gEnding.load())
        PLATFORM_LOG_ERROR("window", "the connection to the X display %s is lost: the program ends",
                           DisplayString(display));
    EndAtOnce();
}

} // namespace

void InstallXErrorFilter()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    XSetErrorHandler(FilterXError);
    XSetIOErrorHandler(EndOnLostConnection);
}

} // namespace Platform
