#include "platform/window/XErrorFilter.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstring>

namespace Platform {
namespace {

// Set on the main thread as video starts; read by whichever thread meets an error (a wake-up from another thread
// can read its connection's answers).
std::atomic<XErrorHandler> gPrevious{nullptr};

int FilterXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        Log(LogLevel::Debug, "window", "X: a message to window 0x%lx, which is gone, passed over", error->resourceid);
        return 0;
    }
    const XErrorHandler previous = gPrevious.load();
    return previous ? previous(display, error) : 0;
}

} // namespace

void InstallXErrorFilter()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    const XErrorHandler previous = XSetErrorHandler(FilterXError);
    if (previous != FilterXError)
        gPrevious.store(previous);
}

} // namespace Platform
