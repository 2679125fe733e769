// SDL wakes its event wait by a message to the program's newest window over a second connection to the X server.
// When a change of screen mode destroys that window while such a message is on its way, the server answers the
// message with a "bad window" error. This program starts video as the game does (a window shown through the window
// system), then sends a message to a window that is gone over a connection of its own, as SDL's wake-up would, and
// says "went on" when it did. With the argument "map" it then asks the server to show the gone window, an X error
// of another kind, which must still end it, and promptly, while a thread of its own waits on a process-wide condition
// variable as the game's cursor thread waits for the pointer: an end that runs the static destructors under that
// thread hangs in the variable's destructor.
#include "platform/window/VideoSystem.h"
#include "platform/window/WindowSystem.h"

#include <X11/Xlib.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr char kClass[] = "gone_window_test";

/// A window of the program's own, and what its first moments bring, handled.
bool ShowTestWindow()
{
    Platform::RegisterWindowClass(
        kClass, [](Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
            return Platform::DefWindowProc(window, message, wParam, lParam);
        });
    Platform::WindowCreateInfo info;
    info.className = kClass;
    info.title = L"Ilvane Gone Window";
    info.width = 200;
    info.height = 150;
    info.visible = true;
    if (!Platform::CreateWindow(info))
        return false;
    Platform::WaitMessage(100);
    Platform::WindowMessage message;
    while (Platform::PeekMessage(message, true))
        Platform::DispatchMessage(message);
    return true;
}

struct GoneWindowWaiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool waiting = false; // guarded by mutex
};

GoneWindowWaiter& TheGoneWindowWaiter()
{
    static GoneWindowWaiter waiter;
    return waiter;
}

/// Starts a thread that waits for ever, and returns once it waits.
void StartWaitingThread()
{
    GoneWindowWaiter& waiter = TheGoneWindowWaiter();
    std::thread([&waiter] {
        std::unique_lock lock(waiter.mutex);
        waiter.waiting = true;
        waiter.wake.notify_all();
        waiter.wake.wait(lock, [] { return false; });
    }).detach();
    std::unique_lock lock(waiter.mutex);
    waiter.wake.wait(lock, [&waiter] { return waiter.waiting; });
}

} // namespace

int main(int argc, char** argv)
{
    const bool mapGone = argc > 1 && std::strcmp(argv[1], "map") == 0;
    if (!ShowTestWindow()) {
        std::fprintf(stderr, "no window: %s\n", Platform::VideoError().c_str());
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no connection of its own to the X server\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const Window gone = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);

    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = gone;
    wake.xclient.message_type = XInternAtom(display, "_ILVANE_WAKE_TEST", False);
    wake.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &wake);
    XSync(display, False);
    std::puts("went on");
    std::fflush(stdout);

    if (mapGone) {
        StartWaitingThread();
        XMapWindow(display, gone);
        XSync(display, False);
        std::puts("the error of the map passed");
    }
    XCloseDisplay(display);
    return 0;
}
