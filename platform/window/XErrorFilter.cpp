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
constexpr int kDisplayLostStatus = 1;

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

std::atomic<bool> gConnectionLost{false};

int EndOnLostConnection(Display* display)
{
    // Returning would hand the thread back to Xlib, which ends the process with exit() itself.
    if (gConnectionLost.exchange(true)) {
        for (;;)
            pause();
    }
    // No cause is told: errno holds whatever the last failed read left, often a mere "try again".
    PLATFORM_LOG_ERROR("window", "the connection to the X display %s is lost: the program ends",
                       DisplayString(display));
    std::_Exit(kDisplayLostStatus);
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
    XSetIOErrorHandler(EndOnLostConnection);
}

} // namespace Platform
