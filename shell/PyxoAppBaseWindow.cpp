/*
 * Handles window messages for the application's windows, the cursor and focus. WindowProc answers
 * some messages at once and queues input and state changes in mDeferredMessages.
 * ProcessDeferredMessage later drains that queue through HandleDeferredMessage into the widget
 * manager. Focus, mute, capture and cursor choice are shared state: UpdateFocus, ApplyCursor and
 * TimerTick read and update the same flags (mActive, mMinimized, mMouseIn, mAppHidden). Cursor
 * setters called off the main thread hand themselves to the widget manager's change queue, which
 * the main thread runs in the order they were asked for.
 */
#include "graphics/DDInterface.h"
#include "platform/log/Log.h"
#include "platform/process/MainThread.h"
#include "platform/time/Clock.h"
#include "platform/window/Cursor.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowSystem.h"
#include "shell/PyxoAppBase.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Pyxo {

namespace {

constexpr uint32_t kTimerRunGap = 500;     // ms without a timer tick that starts a new run
constexpr uint32_t kUrlSettleTime = 5000;  // ms of timer run before a pending URL is judged
constexpr uint32_t kUrlOpenedTime = 8000;  // ms after which losing the focus means the browser came up
constexpr uint32_t kUrlFailedTime = 12000; // ms after which keeping the focus means it did not
// Width and height, in pixels, of each drawn cursor and of its art grid.
constexpr int kCursorSize = 32;

// The two cursors the application draws itself, 32 x 32: 'X' black, 'O' white, anything else transparent.
// Rows not listed are transparent.
constexpr const char* kHandCursorArt[] = {
    "",
    "",
    "",
    "",
    "..........XX",
    ".........XOOX",
    ".........XOOX",
    ".........XOOX",
    ".........XOOX",
    ".........XOOXXX",
    ".........XOOXOOXXX",
    ".........XOOXOOXOOXX",
    ".........XOOXOOXOOXOX",
    "......XX.XOOOOOOOOXOX",
    "......XOXXOOOOOOOOOOX",
    "......XOOXOOOOOOOOOOX",
    ".......XOOOOOOOOOOOOX",
    ".......XOOOOOOOOOOOOX",
    "........XOOOOOOOOOOOX",
    "........XOOOOOOOOOOX",
    ".........XOOOOOOOOOX",
    ".........XOOOOOOOOOX",
    "..........XOOOOOOOX",
    "..........XOOOOOOOX",
    "..........XXXXXXXXX",
};
constexpr const char* kDragCursorArt[] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "...........XX.XX.XX",
    "..........XOOXOOXOOXX",
    "..........XOOXOOXOOXOX",
    "........XXXOOOOOOOOXOX",
    "........XOXOOOOOOOOOOX",
    "........XOOOOOOOOOOOOX",
    ".........XOOOOOOOOOOOX",
    ".........XOOOOOOOOOOX",
    "..........XOOOOOOOOOX",
    "..........XOOOOOOOOX",
    "..........XXXXXXXXXX",
};

// Turns cursor art into a 32 x 32 ARGB cursor. 'X' becomes opaque black (0xFF000000), 'O' becomes
// opaque white, and anything else stays 0, which is transparent. Rows past the end of the art and
// columns past the end of a row stay transparent, and anything beyond 32 rows or columns is
// clipped. The hot spot is given as a column and row in that grid: for the hand, (11, 4) falls on
// the 'XX' at the top of the first drawn row.
template <size_t N>
Platform::CursorHandle CursorFromArt(const char* const (&art)[N], int hotX, int hotY)
{
    std::vector<uint32_t> pixels(kCursorSize * kCursorSize, 0);
    for (size_t row = 0; row < N && row < kCursorSize; ++row) {
        const size_t length = std::min<size_t>(std::strlen(art[row]), kCursorSize);
        for (size_t column = 0; column < length; ++column) {
            const char c = art[row][column];
            uint32_t& pixel = pixels[row * kCursorSize + column];
            if (c == 'X')
                pixel = 0xFF000000u;
            else if (c == 'O')
                pixel = 0xFFFFFFFFu;
        }
    }
    return Platform::CreateCursorFromArgb(kCursorSize, kCursorSize, pixels, hotX, hotY);
}

bool IsKeyMessage(uint32_t message)
{
    return message == Platform::WM_KEYDOWN || message == Platform::WM_KEYUP || message == Platform::WM_SYSKEYDOWN ||
           message == Platform::WM_SYSKEYUP;
}

// The window may have lost pixels of its picture: moved or resized (the desktop does not carry the picture along),
// exposed, restored, its mode changed, or its focus changed where the window manager repaints the frame.
bool LosesPicture(uint32_t message)
{
    using namespace Platform;
    return message == WM_MOVE || message == WM_SIZE || message == WM_PAINT || message == WM_ACTIVATEAPP ||
           message == WM_DISPLAYCHANGE;
}

// Messages that WindowProc queues for HandleDeferredMessage rather than handling at once. The
// default range covers mouse moves and every button message up to the middle button's release.
// WM_PAINT is left out, so painting stays synchronous.
bool IsQueuedMessage(uint32_t message)
{
    using namespace Platform;
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_ACTIVATEAPP:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

} // namespace

// Builds the two drawn cursors once. ApplyCursor hands them out for cursor numbers 1 and 2.
void PyxoAppBase::CreateCursors()
{
    mHandCursor = CursorFromArt(kHandCursorArt, 11, 4);
    mDragCursor = CursorFromArt(kDragCursorArt, 15, 10);
}

// Any message that can cost pixels forces a full present before the switch runs, so the check
// happens even for messages the switch answers itself.
intptr_t PyxoAppBase::WindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    using namespace Platform;
    // The platform names no exposed area: the next present sends all of the window.
    if (mDisplay && window == mMainWindow && LosesPicture(message))
        mDisplay->LosePicture();
    switch (message) {
    // A nonzero reply reports the background as handled, so no default erase paints over the
    // picture between presents.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        if (!mAppHidden)
            ApplyCursor();
        return 1;
    case WM_PAINT:
        // Once initialized and visible, a paint is always answered here. When not running it is
        // answered without drawing, so nothing is drawn until the app runs.
        if (mInitialized && !mAppHidden) {
            if (mRunning)
                Redraw(nullptr);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_QUERYOPEN:
        return AllowRestoreWindow() ? DefWindowProc(window, message, wParam, lParam) : 0;
    case WM_ENABLE:
        mDisabled = wParam == 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_DESTROY:
        Log(LogLevel::Debug, "app", "DESTROYED HWND: %u", window.id);
        return DefWindowProc(window, message, wParam, lParam);
    // Shutdown runs synchronously here rather than through the queue. At session end there may be
    // no later pass over mDeferredMessages.
    case WM_ENDSESSION:
        Shutdown();
        return DefWindowProc(window, message, wParam, lParam);
    // The default handling runs first, and the elapsed-time restart follows it. That way the time
    // spent inside that call is not counted as elapsed time afterwards.
    case WM_NCLBUTTONDOWN: {
        const intptr_t result = DefWindowProc(window, message, wParam, lParam);
        RestartElapsedTime();
        return result;
    }
    case WM_SYSCHAR:
        return SysCharFilter(static_cast<wchar_t>(wParam)) ? 0 : DefWindowProc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        // The screen saver stays blocked until loading is handled, and it is blocked in any mode
        // other than windowed.
        if (wParam == SC_SCREENSAVE) {
            if (!mLoadingFinishedHandled || !mIsWindowed)
                return 0;
            return DefWindowProc(window, message, wParam, lParam);
        }
        if (wParam == SC_MONITORPOWER) {
            // A monitor power request counts as activity even when it is refused.
            mLastActivityTime = GetTickCount();
            if (!mAllowMonitorPowerOff || !mLoadingFinishedHandled)
                return 0;
            return DefWindowProc(window, message, wParam, lParam);
        }
        return DefWindowProc(window, message, wParam, lParam);
    default:
        break;
    }

    if (IsQueuedMessage(message)) {
        // mActive is updated before the system-dialog check, so it stays current even while a
        // system dialog passes messages straight to the default handling.
        if (message == WM_ACTIVATEAPP && window == mMainWindow)
            mActive = wParam != 0;
        if (mInSystemDialog)
            return DefWindowProc(window, message, wParam, lParam);

        // The modifier flags are tracked on every key message. AppKeyDown then gets a synchronous
        // first look at each key press; when it claims the key, the key is neither queued nor
        // handled by default.
        if (IsKeyMessage(message)) {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (wParam == VK_CONTROL)
                mCtrlDown = down;
            else if (wParam == VK_MENU)
                mAltDown = down;
            if (down && AppKeyDown(static_cast<int>(wParam), mCtrlDown, mAltDown))
                return 0;
        }

        // At most one close, one timer tick and one colour or display change wait at a time, so that a busy
        // loop builds up no backlog of repeated notices.
        bool queue = true;
        // Only the newest queued entry is compared for closes and timer ticks. Example: with
        // [MOUSEMOVE, TIMER] queued, a second TIMER is dropped, but with [TIMER, MOUSEMOVE] it is
        // queued.
        const uint32_t newest = mDeferredMessages.empty() ? WM_NULL : mDeferredMessages.back().message;
        // Once a close is the newest entry, nothing more is queued; the side effects below still
        // run.
        if (newest == WM_CLOSE) {
            queue = false;
        } else if (message == WM_TIMER && newest == WM_TIMER) {
            return DefWindowProc(window, message, wParam, lParam);
        } else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
            queue = std::none_of(mDeferredMessages.begin(), mDeferredMessages.end(), [](const WindowMessage& m) {
                return m.message == WM_SYSCOLORCHANGE || m.message == WM_DISPLAYCHANGE;
            });
        }
        if (queue) {
            // The tick time and pointer position are taken now, at arrival, not when the record is
            // handled later.
            WindowMessage record;
            record.hwnd = window;
            record.message = message;
            record.wParam = wParam;
            record.lParam = lParam;
            record.time = GetTickCount();
            record.pt = GetCursorPos();
            mDeferredMessages.push_back(record);
        }

        // mSizeMinimized is set at arrival, while mMinimized changes only when HandleSize runs
        // from the queue.
        if (message == WM_SIZE)
            mSizeMinimized = wParam == SIZE_MINIMIZED;
        if (message == WM_SYSKEYDOWN && wParam != VK_F4)
            return 0; // Alt+F4 still reaches the default handling and becomes a close
        if (message == WM_CLOSE) {
            HandleCloseRequest();
            return 0; // never destroyed by the default handling: the queued close shuts the program down
        }
        return DefWindowProc(window, message, wParam, lParam);
    }

    // mNotifyMessage is compared only when nonzero, so WM_NULL never matches it.
    if (message == mNotifyMessage && mNotifyMessage != 0 && window == mMainWindow) {
        RestoreMainWindow(wParam, lParam);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Handles queued messages in arrival order, either all of them or only the oldest one. It returns
// true when entries remain. The record is copied before pop_front, because a reference to the
// front would dangle after the pop.
bool PyxoAppBase::ProcessDeferredMessage(bool onlyOne)
{
    while (!mDeferredMessages.empty()) {
        const Platform::WindowMessage record = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        HandleDeferredMessage(record);
        if (onlyOne)
            break;
    }
    return !mDeferredMessages.empty();
}

// Dispatches one queued message to the widget manager or to the app's own handlers. Mouse input is
// dropped while the app is hidden. Size, activation and close messages act only for the app's own
// windows.
void PyxoAppBase::HandleDeferredMessage(const Platform::WindowMessage& record)
{
    using namespace Platform;
    const uint32_t message = record.message;
    const int key = static_cast<int>(record.wParam);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        HandleKeyDown(record);
    } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        mWidgetManager->KeyUp(key);
    } else if (message == WM_CHAR) {
        mWidgetManager->KeyChar(static_cast<wchar_t>(record.wParam & 0xFFFF));
    } else if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) {
        if (!mAppHidden)
            HandleMouseMessage(record);
    } else if (message == WM_MOUSEWHEEL) {
        // Whole wheel notches are passed on. Example: a delta of 240 gives 2 and -120 gives -1,
        // while a partial delta below WHEEL_DELTA truncates to 0.
        mWidgetManager->MouseWheel(static_cast<int8_t>(GetWheelDeltaWParam(record.wParam) / WHEEL_DELTA));
    } else if (message == WM_MOVE) {
        if (record.hwnd == mMainWindow && mWindowedRequested) {
            const auto placement = GetWindowPlacement(mMainWindow);
            // The position is saved only while the window is shown normally. A minimized or
            // maximized window therefore never overwrites the preferred windowed position.
            if (placement && (placement->showCommand == SW_SHOWNORMAL || placement->showCommand == SW_SHOW)) {
                mPreferredX = placement->normalPosition.left;
                mPreferredY = placement->normalPosition.top;
            }
        }
    } else if (message == WM_SIZE) {
        if (record.hwnd == mMainWindow && !mShutdown)
            HandleSize(record);
    } else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
        mWidgetManager->SystemColorsChangedAll();
        mWidgetManager->MarkAllDirty();
    } else if (message == WM_ACTIVATEAPP) {
        if (record.hwnd == mMainWindow && !mAppHidden && !mShutdown) {
            UpdateFocus();
            if (mActive && !mWindowedRequested)
                mWidgetManager->MarkAllDirty();
            // Losing activation while a URL is opening is taken as the browser having come up;
            // TimerTick covers the slower outcomes.
            if (mIsOpeningURL && !mActive)
                OnUrlOpened(mOpeningURL);
        }
    } else if (message == WM_TIMER) {
        if (!mAppHidden && mRunning)
            TimerTick(record.hwnd);
    } else if (message == WM_CLOSE) {
        // A queued close shuts down only for the main or invisible window. mCloseFromWindow
        // records that the shutdown came from a window.
        if (record.hwnd == mMainWindow || record.hwnd == mInvisibleWindow) {
            mCloseFromWindow = true;
            Shutdown();
        }
    }
}

// Alt+Enter switches the screen mode unless windowed mode is impossible or full screen has failed.
// The key table and modifier flags are then cleared, so no key stays marked as held after the
// switch.
void PyxoAppBase::HandleKeyDown(const Platform::WindowMessage& record)
{
    using namespace Platform;
    if (record.message == WM_SYSKEYDOWN && record.wParam == VK_RETURN && !mWindowedImpossible && !mFullScreenFailed) {
        SetScreenMode(!mWindowedRequested);
        mWidgetManager->mKeyDown.fill(false);
        mCtrlDown = false;
        mAltDown = false;
    }
    // Ctrl+Shift+D is read from the widget manager's key table, so the check tests the modifiers
    // as recorded before this press reaches KeyDown.
    if (record.wParam == 'D' && mWidgetManager->mKeyDown[VK_CONTROL] && mWidgetManager->mKeyDown[VK_SHIFT]) {
        // Toggled without a sound: the desktop offers no click that every system has.
        mDebugKeysOn = !mDebugKeysOn;
    }
    const int key = static_cast<int>(record.wParam);
    // While debug keys are on, DebugKeyDown may consume the key; otherwise, and whenever debug
    // keys are off, the widget manager gets it.
    if (!(mDebugKeysOn && DebugKeyDown(key)))
        mWidgetManager->KeyDown(key);
}

void PyxoAppBase::HandleMouseMessage(const Platform::WindowMessage& record)
{
    using namespace Platform;
    // Every mouse message is first mapped to screen coordinates and delivered as a move. Only then
    // is the button event sent, with clicks coded as 1 (left), 2 (left double), -1 (right), -2
    // (right double) and 3 (middle).
    int x = GetXLParam(record.lParam);
    int y = GetYLParam(record.lParam);
    mWidgetManager->MapPointerToScreen(x, y);
    mWidgetManager->MouseMove(x, y);
    if (!mMouseIn) {
        mMouseIn = true;
        ApplyCursor();
    }
    // Capture goes only when no other button is still held.
    const auto releaseUnlessHeld = [this](int bit) {
        // The released button's own bit is masked off before MouseUp runs. Example: with left and
        // right held, releasing left leaves the right bit set, so the capture is kept.
        if ((mWidgetManager->mActualDownButtons & ~bit) == 0)
            Platform::ReleaseCapture();
    };
    switch (record.message) {
    case WM_LBUTTONDOWN:
        Platform::SetCapture(record.hwnd);
        mWidgetManager->MouseDown(x, y, 1);
        break;
    case WM_LBUTTONDBLCLK:
        Platform::SetCapture(record.hwnd);
        mWidgetManager->MouseDown(x, y, 2);
        break;
    case WM_RBUTTONDOWN:
        Platform::SetCapture(record.hwnd);
        mWidgetManager->MouseDown(x, y, -1);
        break;
    case WM_RBUTTONDBLCLK:
        Platform::SetCapture(record.hwnd);
        mWidgetManager->MouseDown(x, y, -2);
        break;
    case WM_MBUTTONDOWN:
        Platform::SetCapture(record.hwnd);
        mWidgetManager->MouseDown(x, y, 3);
        break;
    case WM_LBUTTONUP:
        releaseUnlessHeld(WidgetManager::kLeftButtonBit);
        mWidgetManager->MouseUp(x, y, 1);
        break;
    case WM_RBUTTONUP:
        releaseUnlessHeld(WidgetManager::kRightButtonBit);
        mWidgetManager->MouseUp(x, y, -1);
        break;
    case WM_MBUTTONUP:
        releaseUnlessHeld(WidgetManager::kMiddleButtonBit);
        mWidgetManager->MouseUp(x, y, 3);
        break;
    default:
        break;
    }
}

// Mute and redraw act only when the minimized state actually changes. UpdateFocus then reconciles
// focus with the new state.
void PyxoAppBase::HandleSize(const Platform::WindowMessage& record)
{
    const bool minimized = record.wParam == Platform::SIZE_MINIMIZED;
    if (minimized != mMinimized) {
        mMinimized = minimized;
        if (minimized) {
            if (mMuteOnFocusLoss)
                Mute(true);
        } else {
            if (mMuteOnFocusLoss)
                Unmute(true);
            mWidgetManager->MarkAllDirty();
        }
    }
    UpdateFocus();
    // A maximize becomes SetScreenMode(false), the same call Alt+Enter makes when
    // mWindowedRequested is true.
    if (record.wParam == Platform::SIZE_MAXIMIZED)
        SetScreenMode(false);
}

// A gap of more than 500 ms between ticks starts a new run. Unsigned subtraction keeps the
// differences right across a wrap of the tick count.
void PyxoAppBase::TimerTick(Platform::WindowHandle window)
{
    using namespace Platform;
    const uint32_t now = GetTickCount();
    if (now - mLastTimerTick > kTimerRunGap)
        mTimerRunStart = now;
    mLastTimerTick = now;

    // A pending URL is judged only after 5000 ms of unbroken ticks. Example: opened at 0, ticking
    // since 0, at 9000 inactive gives opened, and at 13000 still active gives failed. Between 8000
    // and 12000 an active window is left pending.
    if (mIsOpeningURL && now - mTimerRunStart > kUrlSettleTime) {
        if (now - mOpeningURLTime > kUrlOpenedTime && !mActive)
            OnUrlOpened(mOpeningURL);
        else if (now - mOpeningURLTime > kUrlFailedTime && mActive)
            OnUrlOpenFailed(mOpeningURL);
    }

    // The pointer left the window without a message saying so (it moved fast, or over another window).
    const WindowRect client = GetClientRect(window);
    WindowPoint topLeft{0, 0};
    WindowPoint bottomRight{client.Width(), client.Height()};
    ClientToScreen(window, topLeft);
    ClientToScreen(window, bottomRight);
    const WindowPoint pointer = GetCursorPos();
    // The pointer counts as inside only over this window and within its client area; the right and
    // bottom edges are exclusive.
    const bool inside = WindowFromPoint(pointer) == window && pointer.x >= topLeft.x && pointer.y >= topLeft.y &&
                        pointer.x < bottomRight.x && pointer.y < bottomRight.y;
    if (inside != mMouseIn) {
        if (!inside) {
            int x = pointer.x - topLeft.x;
            int y = pointer.y - topLeft.y;
            mWidgetManager->MapPointerToScreen(x, y);
            mWidgetManager->MouseExit(x, y);
        }
        mMouseIn = inside;
        ApplyCursor();
    }
}

// Focus means active and not minimized, and it acts only on a change. Losing focus releases both
// the platform capture and the widget capture, so a held button cannot stay captured across the
// loss.
void PyxoAppBase::UpdateFocus()
{
    const bool focus = mActive && !mMinimized;
    if (focus == mHasFocus)
        return;
    mHasFocus = focus;
    if (focus) {
        if (mMuteOnFocusLoss)
            Unmute(true);
        mWidgetManager->AppGotFocus();
        AppGotFocus();
    } else {
        if (mMuteOnFocusLoss)
            Mute(true);
        mWidgetManager->AppLostFocus();
        AppLostFocus();
        Platform::ReleaseCapture();
        mWidgetManager->ReleaseCapture();
    }
}

// Shows the arrow whenever the app is hidden or the pointer is outside. Inside, it first tries the
// image for mCursorNumber, then the number switch, and then mOverrideCursor. Out-of-range numbers
// get no image and fall through to the arrow.
void PyxoAppBase::ApplyCursor()
{
    using Platform::SystemCursor;
    if (!mDisplay)
        return;
    Platform::CursorHandle cursor = Platform::LoadSystemCursor(SystemCursor::Arrow);
    if (!mAppHidden && mMouseIn) {
        const bool known = mCursorNumber >= 0 && mCursorNumber < kNumCursors;
        Image* image = known ? mCursorImages[static_cast<size_t>(mCursorNumber)] : nullptr;
        // Number 12 uses its image even with custom cursors off. On this path the system cursor is
        // hidden and the display draws the image, and a change in that image marks the widgets
        // dirty.
        if (image && (mCustomCursors || mCursorNumber == 12)) {
            if (mDisplay->SetCursorImage(image))
                mWidgetManager->MarkAllDirty();
            Platform::SetCursor({});
            mSystemCursorShown = false;
            return;
        }
        switch (mCursorNumber) {
        case 1:
            cursor = mHandCursor;
            break;
        case 2:
            cursor = mDragCursor;
            break;
        case 3:
            cursor = Platform::LoadSystemCursor(SystemCursor::IBeam);
            break;
        case 4:
            cursor = Platform::LoadSystemCursor(SystemCursor::No);
            break;
        case 5:
            cursor = Platform::LoadSystemCursor(SystemCursor::SizeAll);
            break;
        case 6:
            cursor = Platform::LoadSystemCursor(SystemCursor::SizeNESW);
            break;
        case 7:
            cursor = Platform::LoadSystemCursor(SystemCursor::SizeNS);
            break;
        case 8:
            cursor = Platform::LoadSystemCursor(SystemCursor::SizeNWSE);
            break;
        case 9:
            cursor = Platform::LoadSystemCursor(SystemCursor::SizeWE);
            break;
        case 10:
            cursor = Platform::LoadSystemCursor(SystemCursor::Wait);
            break;
        // Numbers 11 and 12 (12 only without an image) give an empty handle, which shows no
        // cursor.
        case 11:
        case 12:
            cursor = {};
            break;
        default:
            break;
        }
        // The override replaces any switch result but never the image cursor above.
        if (mOverrideCursor)
            cursor = mOverrideCursor;
    }
    Platform::SetCursor(cursor);
    if (mDisplay->SetCursorImage(nullptr))
        mWidgetManager->MarkAllDirty();
    mSystemCursorShown = true;
}

bool PyxoAppBase::QueueCursorChangeIfOffMainThread(std::function<void()> change)
{
    // The cursor calls reach SDL, which runs on the main thread only; the resource-loading thread selects
    // cursors too, so its calls are made by the main thread at its next update, in the order they were asked for.
    if (!mWidgetManager || Platform::IsMainThread())
        return false;
    mWidgetManager->QueueChange(std::move(change));
    return true;
}

void PyxoAppBase::SetCursor(int cursorNumber)
{
    if (QueueCursorChangeIfOffMainThread([this, cursorNumber] { SetCursor(cursorNumber); }))
        return;
    mCursorNumber = cursorNumber;
    ApplyCursor();
}

void PyxoAppBase::EnableCustomCursors(bool enabled)
{
    if (QueueCursorChangeIfOffMainThread([this, enabled] { EnableCustomCursors(enabled); }))
        return;
    mCustomCursors = enabled;
    ApplyCursor();
}

void PyxoAppBase::SetCursorImage(int cursorNumber, Image* image)
{
    if (QueueCursorChangeIfOffMainThread([this, cursorNumber, image] { SetCursorImage(cursorNumber, image); }))
        return;
    // The range check happens after the thread check, so an out-of-range number is ignored on
    // either thread. Only the pointer is stored.
    if (cursorNumber < 0 || cursorNumber >= kNumCursors)
        return;
    mCursorImages[static_cast<size_t>(cursorNumber)] = image;
    ApplyCursor();
}

void PyxoAppBase::HideAppWindow()
{
    if (mMainWindow)
        Platform::ShowWindow(mMainWindow, Platform::SW_HIDE);
    // Setting mAppHidden makes ApplyCursor fall back to the arrow and stops mouse, timer and paint
    // handling.
    mAppHidden = true;
    ApplyCursor();
}

// Only a notify with wParam 0 acts. It restores the main window if iconic, then brings it to the
// front.
void PyxoAppBase::RestoreMainWindow(uintptr_t wParam, intptr_t /*lParam*/)
{
    if (wParam != 0 || !mMainWindow)
        return;
    if (Platform::IsIconic(mMainWindow))
        Platform::ShowWindow(mMainWindow, Platform::SW_RESTORE);
    Platform::SetForegroundWindow(mMainWindow);
}

// Returning true swallows the system character. Alt+Enter's carriage return is acted on as a key
// press in HandleKeyDown instead.
bool PyxoAppBase::SysCharFilter(wchar_t character)
{
    return character == L'\r' || character == L'r';
}

// While the window is disabled, WM_QUERYOPEN gets 0, which refuses the restore.
bool PyxoAppBase::AllowRestoreWindow()
{
    return !mDisabled;
}

} // namespace Pyxo
