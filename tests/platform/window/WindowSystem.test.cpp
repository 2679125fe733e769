/*
 * Exercises the window system, which puts SDL windows and a message queue behind window handles. A
 * fixture registers one window class whose procedure records every dispatched message, swaps in a
 * manual clock, and empties the queue before and after each test. Tests push synthetic SDL events
 * onto SDL's queue and drain them with PeekMessage, which translates them and stamps each message
 * with the tick and screen point. Other tests cover placement, pointer publishing across threads,
 * capture, timers, destruction and restarting video.
 */
#include "platform/window/WindowSystem.h"

#include "platform/time/Clock.h"
#include "platform/window/SdlWindowAccess.h"
#include "platform/window/VideoSystem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/SuiteLabels.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace Platform {
// These printers sit in Platform so GoogleTest finds them by argument-dependent lookup for
// handles, points and rectangles.
void PrintTo(WindowHandle h, std::ostream* os)
{
    *os << "hwnd " << h.id;
}
void PrintTo(WindowPoint p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const WindowRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace Platform

namespace {

using namespace Platform;

constexpr const char* kWindowSystemClass = "WindowSystemTest";

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manual clock stamps messages and drives timers. The clock it replaces is kept for
        // TearDown.
        mPreviousClock = SetClock(&mClock);
        // Every message dispatched to a window of this class is recorded in mReceived and answered
        // with mAnswer.
        RegisterWindowClass(kWindowSystemClass,
                            [this](WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
                                mReceived.push_back({w, message, wParam, lParam, 0, {}});
                                return mAnswer;
                            });
        // Drops messages left by earlier tests so each test starts on an empty queue.
        Drain();
    }

    void TearDown() override
    {
        for (WindowHandle w : mCreated)
            DestroyWindow(w);
        Drain();
        // When the replaced clock was the system clock itself, null is handed back in place of its
        // address.
        SetClock(mPreviousClock == &SystemClock() ? nullptr : mPreviousClock);
    }

    // A width and height of 0 give a window with no SDL window, used where a test needs only a
    // message target. Only successful creations are recorded for TearDown.
    WindowHandle Create(int x = 40, int y = 50, int width = 320, int height = 240,
                        WindowMode mode = WindowMode::Windowed)
    {
        WindowCreateInfo info;
        info.className = kWindowSystemClass;
        info.title = L"Test";
        info.mode = mode;
        info.x = x;
        info.y = y;
        info.width = width;
        info.height = height;
        info.visible = true;
        const WindowHandle w = CreateWindow(info);
        if (w)
            mCreated.push_back(w);
        return w;
    }

    // Each PeekMessage also takes pushed SDL events and due timers, so draining turns them into
    // messages. It stops at the first empty peek.
    static std::vector<WindowMessage> Drain()
    {
        std::vector<WindowMessage> messages;
        WindowMessage m;
        while (PeekMessage(m))
            messages.push_back(m);
        return messages;
    }

    static std::vector<uint32_t> Kinds(const std::vector<WindowMessage>& messages)
    {
        std::vector<uint32_t> kinds;
        for (const WindowMessage& m : messages)
            kinds.push_back(m.message);
        return kinds;
    }

    static uint32_t SdlId(WindowHandle w) { return SDL_GetWindowID(SdlWindowOf(w)); }

    // The event goes onto SDL's own queue, so it passes through the same pump as real events. An
    // ASSERT in a void helper ends only the helper, and the test records the failure and goes on.
    static void PushWindowEvent(WindowHandle w, SDL_WindowEventID kind, int data1 = 0, int data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SdlId(w);
        e.window.event = static_cast<uint8_t>(kind);
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    static void PushMotion(WindowHandle w, int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SdlId(w);
        e.motion.x = x;
        e.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Starts at tick 1000. Tests set or advance it to make timers due and to check message times.
    ManualClock mClock{1000};
    Clock* mPreviousClock = nullptr;
    std::vector<WindowHandle> mCreated;
    std::vector<WindowMessage> mReceived;
    // Returned by the class procedure, so a test can check that DispatchMessage passes the answer
    // back.
    intptr_t mAnswer = 0;
};

ILVANE_THREADED_SUITE(WindowSystemTest);

TEST_F(WindowSystemTest, CreatesWindowsOnScreenAndWithoutScreenPresence)
{
    const WindowHandle w = Create(40, 50, 320, 240);
    ASSERT_TRUE(w) << VideoError();
    ASSERT_NE(SdlWindowOf(w), nullptr);
    EXPECT_EQ(WindowOfSdlId(SdlId(w)), w);
    EXPECT_EQ(GetClientRect(w), (WindowRect{0, 0, 320, 240}));
    const auto placement = GetWindowPlacement(w);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->showCommand, SW_SHOWNORMAL);
    // The normal position is the client area on screen: origin 40, 50 plus 320 x 240 gives right
    // 360 and bottom 290.
    EXPECT_EQ(placement->normalPosition, (WindowRect{40, 50, 360, 290}));

    // The wide title reaches SDL as UTF-8.
    EXPECT_TRUE(SetWindowText(w, L"Caf\u00E9 \u0418"));
    EXPECT_STREQ(SDL_GetWindowTitle(SdlWindowOf(w)), "Caf\xC3\xA9 \xD0\x98");
    // ShowWindow returns whether the window was visible before the call.
    EXPECT_TRUE(ShowWindow(w, SW_HIDE)) << "was visible";
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(GetWindowPlacement(w)->showCommand, SW_HIDE);

    int marker = 0;
    SetWindowUserData(w, &marker);
    EXPECT_EQ(GetWindowUserData(w), &marker);

    // A 0 x 0 window has no SDL window and an empty client rectangle, yet it gets its own handle.
    const WindowHandle invisible = Create(0, 0, 0, 0);
    ASSERT_TRUE(invisible);
    EXPECT_NE(invisible, w);
    EXPECT_EQ(SdlWindowOf(invisible), nullptr);
    EXPECT_EQ(GetClientRect(invisible), WindowRect{});

    const WindowHandle full = Create(kDefaultPosition, kDefaultPosition, 800, 600, WindowMode::FullScreen);
    ASSERT_TRUE(full);
    const WindowRect desktop = GetClientRect(full);
    EXPECT_GE(desktop.Width(), 800) << "full screen covers the desktop";
    EXPECT_GE(desktop.Height(), 600);

    WindowCreateInfo unknownClass;
    unknownClass.className = "NoSuchClass";
    unknownClass.width = 10;
    unknownClass.height = 10;
    EXPECT_FALSE(CreateWindow(unknownClass));
    EXPECT_FALSE(Create(0, 0, -1, 10)) << "negative size";
}

TEST_F(WindowSystemTest, PumpStampsMessagesAndPublishesThePointer)
{
    const WindowHandle w = Create(40, 50);
    ASSERT_TRUE(w) << VideoError();
    Drain();
    // Messages are stamped with this tick.
    mClock.SetTick(5000);
    // ENTER gives no message of its own, only WM_MOUSEMOVE comes out. It marks the pointer as over
    // the window, which WindowFromPoint relies on until LEAVE.
    PushWindowEvent(w, SDL_WINDOWEVENT_ENTER);
    PushMotion(w, 10, 20);

    std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(Kinds(messages), std::vector<uint32_t>{WM_MOUSEMOVE});
    EXPECT_EQ(messages[0].hwnd, w);
    EXPECT_EQ(messages[0].lParam, MakeLParam(10, 20));
    EXPECT_EQ(messages[0].time, 5000u) << "the process clock, not SDL's";
    // The point is the client point plus the window origin: (10, 20) + (40, 50) = (50, 70).
    EXPECT_EQ(messages[0].pt, (WindowPoint{50, 70})) << "screen coordinates";

    EXPECT_EQ(GetCursorPos(), (WindowPoint{50, 70}));
    WindowPoint p = GetCursorPos();
    ASSERT_TRUE(ScreenToClient(w, p));
    EXPECT_EQ(p, (WindowPoint{10, 20}));
    ASSERT_TRUE(ClientToScreen(w, p));
    EXPECT_EQ(p, (WindowPoint{50, 70}));

    // The client area covers x from 40 up to 359, since the right edge at 360 is excluded.
    EXPECT_EQ(WindowFromPoint({50, 70}), w);
    EXPECT_FALSE(WindowFromPoint({39, 70})) << "left of the client area";
    EXPECT_FALSE(WindowFromPoint({360, 70})) << "the right edge is outside";

    PushWindowEvent(w, SDL_WINDOWEVENT_LEAVE);
    EXPECT_EQ(Kinds(Drain()), std::vector<uint32_t>{WM_MOUSELEAVE});
    EXPECT_FALSE(WindowFromPoint({50, 70})) << "the pointer is no longer over the window";
}

TEST_F(WindowSystemTest, AStretchedPictureReportsThePointerInItsPixels)
{
    const WindowHandle w = Create(0, 0, 320, 240);
    ASSERT_TRUE(w) << VideoError();
    Drain();
    // A 200 x 100 picture letterboxed into the window: 320 x 160 at y 40.
    SetPointerPicture(w, {0, 40, 320, 200}, 200, 100);
    PushMotion(w, 160, 120);
    PushMotion(w, 10, 10); // on the bar above: outside the picture
    std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].lParam, MakeLParam(100, 50));
    EXPECT_EQ(messages[1].lParam, MakeLParam(6, -19));
    // The published pointer is also in picture pixels. With the window at 0, 0, screen and client
    // points are the same.
    EXPECT_EQ(GetCursorPos(), (WindowPoint{6, -19}));

    SetPointerPicture(w, {0, 0, 320, 240}, 320, 240);
    PushMotion(w, 160, 120);
    messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].lParam, MakeLParam(160, 120)) << "an unstretched picture reports client pixels";
}

TEST_F(WindowSystemTest, IconifiedAndRestoredWindowsAreToldOnceAndQueriedAlike)
{
    const WindowHandle w = Create(40, 50);
    ASSERT_TRUE(w) << VideoError();
    Drain();
    // Unmapped by the window manager, then mapped again by whoever restored it.
    PushWindowEvent(w, SDL_WINDOWEVENT_HIDDEN);
    PushWindowEvent(w, SDL_WINDOWEVENT_MINIMIZED);
    std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(Kinds(messages), std::vector<uint32_t>{WM_SIZE});
    EXPECT_EQ(messages[0].wParam, SIZE_MINIMIZED);
    // IsIconic and the placement agree with the WM_SIZE just sent.
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(GetWindowPlacement(w)->showCommand, SW_SHOWMINIMIZED);
    PushWindowEvent(w, SDL_WINDOWEVENT_SHOWN);
    messages = Drain();
    ASSERT_EQ(Kinds(messages), std::vector<uint32_t>{WM_SIZE});
    EXPECT_EQ(messages[0].wParam, SIZE_RESTORED);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(GetWindowPlacement(w)->showCommand, SW_SHOWNORMAL);

    // SDL replacing the window under a new renderer hides and shows it at once: nothing happened to the player.
    PushWindowEvent(w, SDL_WINDOWEVENT_HIDDEN);
    PushWindowEvent(w, SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(w, SDL_WINDOWEVENT_SHOWN);
    // Pushed together and drained in one pump, the hide that the show undoes gives neither a
    // minimise nor a restore, only the paint.
    EXPECT_EQ(Kinds(Drain()), std::vector<uint32_t>{WM_PAINT});
    EXPECT_FALSE(IsIconic(w));

    // Hidden by the program itself: no iconify.
    ShowWindow(w, SW_HIDE);
    PushWindowEvent(w, SDL_WINDOWEVENT_HIDDEN);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(IsIconic(w));
}

TEST_F(WindowSystemTest, TheClientAreaOpensWhereItWasAskedForWhateverTheFrame)
{
    const WindowHandle w = Create(40, 50);
    ASSERT_TRUE(w) << VideoError();
    Drain();
    const auto pushMove = [&](int x, int y) { PushWindowEvent(w, SDL_WINDOWEVENT_MOVED, x, y); };
    // The window manager put its frame where the client area was asked to be.
    pushMove(41, 70);
    Drain();
    // (41, 70) is not where the client area was asked to stand. The placement keeps the asked
    // origin, and the window is sent back to it.
    EXPECT_EQ(GetWindowPlacement(w)->normalPosition, (WindowRect{40, 50, 360, 290}));
    int x = 0, y = 0;
    SDL_GetWindowPosition(SdlWindowOf(w), &x, &y);
    EXPECT_EQ((WindowPoint{x, y}), (WindowPoint{40, 50})) << "moved back";

    // Once it stands there, a move is the user's and stays.
    pushMove(40, 50);
    pushMove(300, 200);
    Drain();
    EXPECT_EQ(GetWindowPlacement(w)->normalPosition, (WindowRect{300, 200, 620, 440}));

    // Full screen has no place to keep.
    const WindowHandle full = Create(0, 0, 800, 600, WindowMode::FullScreen);
    ASSERT_TRUE(full);
    Drain();
    const WindowRect before = GetWindowPlacement(full)->normalPosition;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlId(full);
    e.window.event = SDL_WINDOWEVENT_MOVED;
    e.window.data1 = before.left + 5;
    e.window.data2 = before.top + 5;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Drain();
    // In full screen the reported position is taken as it comes, 5 pixels right of where it was.
    EXPECT_EQ(GetWindowPlacement(full)->normalPosition.left, before.left + 5);
}

TEST_F(WindowSystemTest, ADragAfterARestoreFromTheTaskBarHolds)
{
    const WindowHandle w = Create(40, 50);
    ASSERT_TRUE(w) << VideoError();
    Drain();
    const auto pushMove = [&](int x, int y) { PushWindowEvent(w, SDL_WINDOWEVENT_MOVED, x, y); };
    pushMove(40, 50); // placed where asked
    pushMove(300, 200);
    Drain();
    ASSERT_EQ(GetWindowPlacement(w)->normalPosition, (WindowRect{300, 200, 620, 440}));

    // Minimised and restored from the task bar, then dragged at once: the drag is the user's.
    PushWindowEvent(w, SDL_WINDOWEVENT_HIDDEN);
    PushWindowEvent(w, SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(w, SDL_WINDOWEVENT_SHOWN);
    PushWindowEvent(w, SDL_WINDOWEVENT_RESTORED);
    pushMove(500, 400);
    Drain();
    // The restore from the task bar does not bring back the correction, so the drag right after it
    // is kept.
    EXPECT_EQ(GetWindowPlacement(w)->normalPosition, (WindowRect{500, 400, 820, 640})) << "not moved back";

    // Hidden by the program and shown again, the window is mapped anew: its origin is kept against the manager.
    ShowWindow(w, SW_HIDE);
    PushWindowEvent(w, SDL_WINDOWEVENT_HIDDEN);
    ShowWindow(w, SW_SHOW);
    PushWindowEvent(w, SDL_WINDOWEVENT_SHOWN);
    pushMove(10, 10);
    Drain();
    // The move to 10, 10 right after the program's own show is undone, so the kept origin stays.
    EXPECT_EQ(GetWindowPlacement(w)->normalPosition, (WindowRect{500, 400, 820, 640}));
}

TEST(WindowPlacement, TheFrameAroundAKeptOriginStartsOnTheWorkArea)
{
    const WindowBorders frame{24, 2, 2, 2}; // a title bar of 24 pixels and thin sides
    struct Case {
        const char* name;
        WindowPoint asked;
        WindowRect workArea;
        WindowPoint placed;
    };
    // Each coordinate is raised so the frame fits on the work area: x to at least the work area's
    // left plus the side, and y to at least its top plus the title bar. Below a panel 30 high, y
    // 10 becomes 30 + 24 = 54. Beside a panel 64 wide, x 20 becomes 64 + 2 = 66. An origin already
    // far enough in is kept.
    const Case cases[] = {
        {"at the screen's very corner: moved by the frame", {0, 0}, {0, 0, 1280, 1024}, {2, 24}},
        {"below a panel at the top", {100, 10}, {0, 30, 1280, 1024}, {100, 54}},
        {"right of a panel on the left", {20, 200}, {64, 0, 1280, 1024}, {66, 200}},
        {"the frame already inside: kept", {100, 200}, {0, 30, 1280, 1024}, {100, 200}},
        {"exactly the frame's height below the top: kept", {2, 54}, {0, 30, 1280, 1024}, {2, 54}},
        {"above and left of the desktop", {-500, -300}, {0, 0, 1280, 1024}, {2, 24}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameOnWorkArea(c.asked, frame, c.workArea), c.placed) << c.name;
    // Without a frame (full screen, or a manager that draws none) the client may start at the work area's corner.
    EXPECT_EQ(FrameOnWorkArea({0, 0}, {}, {0, 30, 1280, 1024}), (WindowPoint{0, 30}));
}

TEST_F(WindowSystemTest, SetCursorPosPublishesThePointerAtOnce)
{
    const WindowHandle w = Create(40, 50);
    ASSERT_TRUE(w) << VideoError();
    // The point is published before any pump. 60, 80 minus the origin 40, 50 gives client 20, 30.
    ASSERT_TRUE(SetCursorPos(60, 80));
    WindowPoint p = GetCursorPos();
    EXPECT_EQ(p, (WindowPoint{60, 80}));
    ASSERT_TRUE(ScreenToClient(w, p));
    EXPECT_EQ(p, (WindowPoint{20, 30}));
    Drain(); // SDL reports the warp as a move (without a window on the dummy driver)
}

TEST_F(WindowSystemTest, FocusEventsSetTheActiveWindow)
{
    const WindowHandle w = Create();
    ASSERT_TRUE(w) << VideoError();
    Drain();
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(Kinds(Drain()), (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_ACTIVATE}));
    EXPECT_EQ(GetActiveWindow(), w);
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
    // Losing focus clears the active window.
    Drain();
    EXPECT_FALSE(GetActiveWindow());

    // The headless driver has no window manager: a window raised takes the focus, as a click would give it.
    ASSERT_TRUE(IsHeadless());
    ASSERT_TRUE(SetForegroundWindow(w));
    EXPECT_EQ(Kinds(Drain()), (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_ACTIVATE}));
    EXPECT_EQ(GetActiveWindow(), w);
    ASSERT_TRUE(SetForegroundWindow(w)); // already active: nothing more to hear
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowSystemTest, DispatchCallsTheClassProcedure)
{
    // Windows of 0 x 0 are enough, since only the queue and the class procedure are used.
    const WindowHandle w = Create(0, 0, 0, 0);
    const WindowHandle other = Create(0, 0, 0, 0);
    ASSERT_TRUE(w && other);

    ASSERT_TRUE(PostMessage(w, WM_USER + 1, 2, -3));
    WindowMessage m;
    // With remove false, the peek copies the head of the queue and leaves it there.
    ASSERT_TRUE(PeekMessage(m, /*remove=*/false));
    ASSERT_TRUE(PeekMessage(m)) << "looking did not remove it";
    EXPECT_FALSE(PeekMessage(m));
    mAnswer = 42;
    // DispatchMessage calls the class procedure and returns its answer.
    EXPECT_EQ(DispatchMessage(m), 42);
    ASSERT_EQ(mReceived.size(), 1u);
    EXPECT_EQ(mReceived[0].hwnd, w);
    EXPECT_EQ(mReceived[0].message, WM_USER + 1);
    EXPECT_EQ(mReceived[0].wParam, 2u);
    EXPECT_EQ(mReceived[0].lParam, -3);

    EXPECT_FALSE(PostMessage(WindowHandle{999999}, WM_USER)) << "no such window";
    // A broadcast posts one copy to each window, here in the order the windows were created.
    ASSERT_TRUE(PostMessage(HWND_BROADCAST, WM_USER + 2));
    const auto broadcast = Drain();
    ASSERT_EQ(broadcast.size(), 2u);
    EXPECT_EQ(broadcast[0].hwnd, w);
    EXPECT_EQ(broadcast[1].hwnd, other);

    WindowMessage gone = m;
    gone.hwnd = WindowHandle{999999};
    // Dispatching to an unknown handle returns 0.
    EXPECT_EQ(DispatchMessage(gone), 0);
}

TEST_F(WindowSystemTest, OtherThreadsPostButOnlyTheMainThreadTakesMessages)
{
    const WindowHandle w = Create(0, 0, 0, 0);
    ASSERT_TRUE(w);
    // Starts true, so a false can only come from the peek on the other thread.
    bool peekedElsewhere = true;
    std::thread poster([&] {
        PostMessage(w, WM_USER + 7);
        WindowMessage m;
        peekedElsewhere = PeekMessage(m);
    });
    poster.join();
    EXPECT_FALSE(peekedElsewhere);
    // The message posted from the other thread waits in the queue for the main thread.
    EXPECT_EQ(Kinds(Drain()), std::vector<uint32_t>{WM_USER + 7});
}

TEST_F(WindowSystemTest, RepaintsOfOneWindowMerge)
{
    const WindowHandle w = Create();
    ASSERT_TRUE(w) << VideoError();
    Drain();
    PushWindowEvent(w, SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(w, SDL_WINDOWEVENT_EXPOSED);
    PostMessage(w, WM_PAINT);
    PostMessage(w, WM_USER);
    // Two exposes and a posted WM_PAINT for the same window come out as one WM_PAINT, which keeps
    // its place before WM_USER.
    EXPECT_EQ(Kinds(Drain()), (std::vector<uint32_t>{WM_PAINT, WM_USER}));
}

TEST_F(WindowSystemTest, TimerMakesOneMessagePerDueIntervalWhenTheQueueIsEmpty)
{
    const WindowHandle w = Create(0, 0, 0, 0);
    ASSERT_TRUE(w);
    mClock.SetTick(0xFFFFFFFAu); // the interval spans the wrap of the 32-bit tick
    // SetTimer returns the timer id. The first expiry is at 0xFFFFFFFA + 10, which wraps to tick
    // 4.
    ASSERT_EQ(SetTimer(w, 100, 10), 100u);

    mClock.Advance(9);
    EXPECT_TRUE(Drain().empty());
    mClock.Advance(1);
    const auto due = Drain();
    ASSERT_EQ(Kinds(due), std::vector<uint32_t>{WM_TIMER});
    EXPECT_EQ(due[0].wParam, 100u);
    EXPECT_EQ(due[0].hwnd, w);

    // Three intervals and 5 ticks late, the timer still makes one message.
    mClock.Advance(35);
    EXPECT_EQ(Drain().size(), 1u) << "a late timer makes one message, not one per missed interval";
    EXPECT_TRUE(Drain().empty());

    mClock.Advance(10);
    PostMessage(w, WM_USER);
    EXPECT_EQ(Kinds(Drain()), (std::vector<uint32_t>{WM_USER, WM_TIMER})) << "timers wait for an empty queue";

    mClock.Advance(10);
    WindowMessage m;
    // Peeking without removing makes the due WM_TIMER and leaves it queued.
    ASSERT_TRUE(PeekMessage(m, /*remove=*/false));
    EXPECT_TRUE(KillTimer(w, 100));
    EXPECT_TRUE(Drain().empty()) << "a made but unread WM_TIMER goes with its timer";
    mClock.Advance(100);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(KillTimer(w, 100));
}

TEST_F(WindowSystemTest, TimerIntervalHasAFloorAndNeedsAWindow)
{
    const WindowHandle w = Create(0, 0, 0, 0);
    ASSERT_TRUE(w);
    // A zero interval is raised to a floor: nothing is due after 5 ticks, and one message is due
    // after 10.
    ASSERT_EQ(SetTimer(w, 1, 0), 1u);
    mClock.Advance(5);
    EXPECT_TRUE(Drain().empty()) << "an interval of 0 would flood the queue";
    mClock.Advance(5);
    EXPECT_EQ(Drain().size(), 1u);

    ASSERT_EQ(SetTimer(w, 1, 50), 1u) << "setting it again restarts it with the new interval";
    mClock.Advance(10);
    EXPECT_TRUE(Drain().empty());

    EXPECT_EQ(SetTimer(WindowHandle{999999}, 1, 10), 0u);
    // Id 0 is refused, since 0 is what SetTimer returns on failure.
    EXPECT_EQ(SetTimer(w, 0, 10), 0u);
}

TEST_F(WindowSystemTest, DestroyWindowSendsDestroyAndForgetsEverythingOfTheWindow)
{
    const WindowHandle w = Create();
    const WindowHandle keep = Create(0, 0, 0, 0);
    ASSERT_TRUE(w && keep) << VideoError();
    Drain();
    const uint32_t sdlId = SdlId(w);
    // The window is given a queued message, a timer and the capture. Destruction must take all
    // three away.
    PostMessage(w, WM_USER);
    PostMessage(keep, WM_USER + 1);
    SetTimer(w, 5, 10);
    SetCapture(w);

    mReceived.clear();
    // WM_DESTROY reaches the procedure during the call, not through the queue.
    ASSERT_TRUE(DestroyWindow(w));
    ASSERT_EQ(mReceived.size(), 1u);
    EXPECT_EQ(mReceived[0].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(GetCapture());
    EXPECT_FALSE(DestroyWindow(w));

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdlId;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // A CLOSE for the destroyed window's SDL id, and 100 ticks past its 10-tick timer, must both
    // give nothing.
    SDL_PushEvent(&e);
    mClock.Advance(100);
    const auto left = Drain();
    ASSERT_EQ(left.size(), 1u) << "queued messages, timers and events of the window are gone";
    EXPECT_EQ(left[0].hwnd, keep);
}

TEST_F(WindowSystemTest, DefaultHandlingTurnsAltF4IntoACloseThatDestroys)
{
    const WindowHandle w = Create();
    ASSERT_TRUE(w) << VideoError();
    Drain();
    // Alt+Enter gets no default handling.
    DefWindowProc(w, WM_SYSKEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(Drain().empty());
    // Alt+F4 posts WM_CLOSE to the window instead of destroying it at once.
    DefWindowProc(w, WM_SYSKEYDOWN, VK_F4, 0);
    const auto close = Drain();
    ASSERT_EQ(Kinds(close), std::vector<uint32_t>{WM_CLOSE});
    EXPECT_EQ(close[0].hwnd, w);
    // The default handling of WM_CLOSE destroys the window.
    DefWindowProc(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    // WM_QUERYOPEN is answered with 1, even for the handle that was just destroyed.
    EXPECT_EQ(DefWindowProc(w, WM_QUERYOPEN, 0, 0), 1);
}

TEST_F(WindowSystemTest, CaptureMovesBetweenWindowsUntilReleased)
{
    const WindowHandle a = Create();
    const WindowHandle b = Create(0, 0, 0, 0);
    ASSERT_TRUE(a && b) << VideoError();
    // SetCapture returns the window that held the capture before, which is none the first time.
    EXPECT_FALSE(SetCapture(a));
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_FALSE(GetCapture());
    // With no capture held, an unknown handle returns none and leaves the capture unset.
    EXPECT_FALSE(SetCapture(WindowHandle{999999}));
    EXPECT_FALSE(GetCapture()) << "an unknown window cannot capture";
}

TEST_F(WindowSystemTest, RegisteredMessagesAreStablePerName)
{
    // The same name gives the same id and different names give different ids, all at or above
    // kFirstRegisteredMessage.
    const uint32_t notify = RegisterWindowMessage(L"Ilvane CafeNotify");
    EXPECT_GE(notify, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage(L"Ilvane CafeNotify"), notify);
    EXPECT_NE(RegisterWindowMessage(L"OtherNotify"), notify);
}

TEST_F(WindowSystemTest, CursorThreadNeverSeesHalfAPointerMove)
{
    const WindowHandle w = Create(0, 0, 320, 240);
    ASSERT_TRUE(w) << VideoError();
    PushMotion(w, 0, 0); // the reader starts from a consistent point
    Drain();
    ASSERT_EQ(GetCursorPos(), (WindowPoint{0, 0}));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // Every move below has equal x and y, so a read where x and y differ would show half of a
    // move.
    std::thread reader([&] {
        while (!done.load()) {
            const WindowPoint p = GetCursorPos();
            if (p.x != p.y)
                ++torn;
        }
    });
    // Each move is pumped at once, so the main thread publishes 2000 pointer positions, cycling
    // from 0 to 199, while the reader runs.
    for (int i = 0; i < 2000; ++i) {
        PushMotion(w, i % 200, i % 200);
        Drain();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(WindowSystemTest, VideoRestartLeavesOldWindowsWithoutScreenPresence)
{
    ShutdownVideo(); // so that the next SDL window id is the first of a fresh start
    const WindowHandle before = Create();
    ASSERT_TRUE(before) << VideoError();
    const uint32_t beforeSdlId = SdlId(before);
    Drain();

    // Shutting video down again takes the SDL window away but keeps the handle.
    ShutdownVideo();
    EXPECT_EQ(SdlWindowOf(before), nullptr);
    EXPECT_TRUE(IsWindow(before)) << "the handle stays valid for posted messages";

    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string savedDriver = driver ? driver : "";
    // setenv and unsetenv are POSIX calls. The driver variable is saved before this forced failure
    // and restored after it.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Create()) << "video cannot start";
    EXPECT_FALSE(VideoError().empty()) << "and says why";
    EXPECT_TRUE(Create(0, 0, 0, 0)) << "windows without screen presence need no video";
    if (savedDriver.empty())
        unsetenv("SDL_VIDEODRIVER");
    else
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);

    // With the driver restored, video starts again and clears the error. The new window gets the
    // same SDL id as the old one.
    const WindowHandle after = Create();
    ASSERT_TRUE(after) << VideoError();
    EXPECT_TRUE(VideoError().empty());
    ASSERT_EQ(SdlId(after), beforeSdlId) << "SDL numbers its windows afresh after a restart";
    Drain();
    PushWindowEvent(after, SDL_WINDOWEVENT_CLOSE);
    const auto messages = Drain();
    ASSERT_EQ(Kinds(messages), std::vector<uint32_t>{WM_CLOSE});
    EXPECT_EQ(messages[0].hwnd, after) << "not the old window that had the same SDL id";
    // The old handle can still be destroyed after the restart.
    EXPECT_TRUE(DestroyWindow(before));
}

} // namespace
