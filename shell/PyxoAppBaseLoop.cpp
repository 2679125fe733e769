#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/log/Log.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/MainThread.h"
#include "platform/time/Clock.h"
#include "platform/window/DesktopDisplay.h"
#include "platform/window/MessageBox.h"
#include "platform/window/PointerWatch.h"
#include "platform/window/VideoSystem.h"
#include "platform/window/WindowSystem.h"
#include "shell/DamageRegion.h"
#include "shell/DebugOverlay.h"
#include "shell/MusicInterface.h"
#include "shell/PyxoAppBase.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace Pyxo {

namespace {

constexpr double kMaxElapsedTime = 200.0; // ms made up at most after a stall
constexpr uint32_t kRealTimeCheckLimit = 800;
constexpr int kRealTimeStrikesToBreak = 3;
constexpr int kMaxLoaderYield = 250;
constexpr std::chrono::milliseconds kCursorFollowUp{10};
constexpr std::chrono::milliseconds kLoaderPollPeriod{20};
// The longest sleep of a still screen: a second copy's call to the front and a loader's message box, which do not
// end the event wait, are looked at after this at the latest.
constexpr uint32_t kMaxStillWait = 500;

} // namespace

void PyxoAppBase::Start()
{
    if (mShutdown)
        return;

    if (!mCursorThreadRunning) {
        mCursorThreadRunning = true;
        mCursorThread = std::thread([this] {
            // The cursor follows the pointer between frames: the thread sleeps until the pointer moves, and
            // looks again after a short real-time wait only while a move waits for its frame.
            Platform::PointerWatch& watch = Platform::PointerWatch::Instance();
            while (true) {
                const Platform::PointerWatch::Mark mark = watch.Current();
                if (mShutdown)
                    break;
                const bool pending = CursorThreadStep();
                watch.WaitAfter(mark, pending ? std::optional(kCursorFollowUp) : std::nullopt);
            }
            mCursorThreadRunning = false;
        });
    }
    if (mUseLoadingThread && !mLoadingThreadStarted) {
        mYieldToLoader = true;
        mLoadingThreadStarted = true;
        mLoadingThread = std::thread([this] {
            LoadContent();
            Platform::Log(Platform::LogLevel::Debug, "app", "Resource Loading Time: %d",
                          static_cast<int>(Platform::GetTickCount() - mStartTick));
            {
                std::lock_guard lock(mThreadMutex);
                mLoadingThreadCompleted = true;
            }
            mThreadWake.notify_all();
        });
        if (mOnLoadStarted)
            mOnLoadStarted();
    }

    if (mMainWindow) {
        Platform::ShowWindow(mMainWindow, Platform::SW_SHOW);
        Platform::SetForegroundWindow(mMainWindow);
    }
    // The screen's renderer is made now, outside the display lock, while the loader reads the first pictures.
    if (mDisplay)
        mDisplay->PrepareScreen();

    const uint32_t t0 = Platform::GetTickCount();
    mRunning = true;
    mLastDrawTime = t0;
    mNextDrawTime = t0;
    mLastActivityTime = t0;

    RunMainLoop();
    ProcessDeferredDeletes();
    mRunning = false;
    WaitForLoadingThread();

    const uint32_t elapsed = Platform::GetTickCount() - t0;
    Platform::Log(Platform::LogLevel::Debug, "app", "Seconds       = %g", elapsed / 1000.0);
    Platform::Log(Platform::LogLevel::Debug, "app", "Sleep Count   = %u", mSleepCount);
    Platform::Log(Platform::LogLevel::Debug, "app", "Update Count  = %u", mUpdateCount);
    Platform::Log(Platform::LogLevel::Debug, "app", "Still Waits   = %u (%u updates made up)", mStillWaits,
                  mSkippedUpdates);
    Platform::Log(Platform::LogLevel::Debug, "app", "Draw Count    = %u", mDrawCount.load());
    Platform::Log(Platform::LogLevel::Debug, "app", "Draw Time     = %d", mDrawTime);
    Platform::Log(Platform::LogLevel::Debug, "app", "Screen Blt    = %d", mScreenBltTime);
    if (mDrawTime + mScreenBltTime > 0) {
        const int64_t fps = int64_t{mDrawCount.load()} * 1000 / (mDrawTime + mScreenBltTime);
        Platform::Log(Platform::LogLevel::Debug, "app", "Avg FPS       = %d", static_cast<int>(fps));
    }

    AfterMainLoop();
    WriteToRegistry();
}

void PyxoAppBase::RunMainLoop()
{
    while (!mShutdown) {
        mExitLoopStep = false;
        RunLoopOnce();
    }
}

bool PyxoAppBase::RunLoopOnce()
{
    bool updated = false;
    while (!updated) {
        if (!RunLoopStep(&updated))
            return false;
    }
    return true;
}

bool PyxoAppBase::RunLoopStep(bool* updated)
{
    if (updated)
        *updated = false;
    if (mExitLoopStep)
        return false;
    if (mLoopState == 3)
        mLoopState = 0;
    ++mLoopDepth;

    if (mLoopState == 0) {
        Platform::WindowMessage message;
        while (!mShutdown && Platform::PeekMessage(message, true)) {
            // What a message does to the widgets is not known ahead: the quiet updates are learnt again. The update
            // timer's tick touches them only while a web page opens.
            if (message.message != Platform::WM_TIMER || mIsOpeningURL) {
                mQuietUpdates = 0;
                mMessageAwaitsUpdate = true;
            }
            Platform::DispatchMessage(message);
        }
        // A later copy of the program asks this one to come to the front.
        if (mInstanceMutex && mMainWindow && mNotifyMessage != 0) {
            while (auto notification = mInstanceMutex->Poll())
                Platform::PostMessage(mMainWindow, mNotifyMessage, static_cast<uintptr_t>(notification->wParam),
                                      static_cast<intptr_t>(notification->lParam));
        }
        // The cursor thread draws into the in-memory primary only; SDL may show that from the main thread alone.
        if (mDisplay)
            mDisplay->ShowScreenChanges();
        if (!ProcessDeferredMessage(true))
            mLoopState = 1;
    } else {
        const uint32_t before = mUpdateCount;
        ProcessFrame(true);
        if (updated)
            *updated = mUpdateCount != before;
    }

    --mLoopDepth;
    return true;
}

void PyxoAppBase::RestartElapsedTime()
{
    mElapsedTime = 0.0;
    mElapsedStamp = Platform::GetTickCount();
}

void PyxoAppBase::AddElapsedTime()
{
    const uint32_t now = Platform::GetTickCount();
    if (mElapsedStamp == 0) {
        mElapsedStamp = now;
        return;
    }
    const uint32_t delta = now - mElapsedStamp;
    mElapsedTime = std::min(mElapsedTime + delta, kMaxElapsedTime);
    mElapsedStamp = now;
}

bool PyxoAppBase::ProcessFrame(bool allowSleep)
{
    if (mShutdownRequested)
        Shutdown();

    if (mSpeedMultiplier <= 0.0) {
        // Stopped: the frame ends at once, so that the next step pumps messages again (a close still gets
        // through), and waits one interval instead of spinning.
        ProcessDeferredDeletes();
        mLoopState = 3;
        if (!allowSleep)
            return false;
        ++mSleepCount;
        Platform::Sleep(static_cast<uint32_t>(std::max(mUpdateInterval, 1)));
        return true;
    }

    const bool vsync =
        mVSyncUpdates && !mLastDrawSkipped && !mVSyncBroken && (!mIsWindowed || (mWaitForVSync && mAllowWindowedVSync));

    // Neither rate may divide by zero, whatever a caller stored.
    const int refreshRate = std::max(mRefreshRate, 1);
    const int updateInterval = std::max(mUpdateInterval, 1);
    double frameTime = 0.0;
    double fraction = 1.0;
    if (mVSyncUpdates) {
        frameTime = 1000.0 / refreshRate / mSpeedMultiplier;
        fraction = static_cast<float>(1000.0 / (static_cast<double>(updateInterval) * refreshRate));
    } else {
        frameTime = updateInterval / mSpeedMultiplier;
    }

    const uint32_t start = Platform::GetTickCount();
    uint32_t slept = 0;
    if (!vsync)
        AddElapsedTime();

    bool draw = false;
    if (mLoopState == 1) {
        ++mUpdatesSinceDraw;
        if (mUpdatesSinceDraw >= static_cast<int>(std::ceil(mSpeedMultiplier * 10.0)) && mLoadingFinishedHandled) {
            draw = true;
        } else if (vsync ? (mHasUpdated && mElapsedTime < static_cast<int>(frameTime * 0.75))
                         : mElapsedTime < frameTime) {
            draw = true;
        } else {
            if (mSpeedMultiplier == 1.0) {
                const uint32_t ticksPerSecond = static_cast<uint32_t>((updateInterval + 999) / updateInterval);
                if (++mRealTimeCheckTicks >= ticksPerSecond) {
                    if (start - mRealTimeCheckStamp <= kRealTimeCheckLimit) {
                        if (++mRealTimeStrikes >= kRealTimeStrikesToBreak)
                            mVSyncBroken = true;
                    } else {
                        mRealTimeStrikes = 0;
                    }
                    mRealTimeCheckStamp = start;
                    mRealTimeCheckTicks = 0;
                }
            }
            if (TryUpdateFrame())
                mLoopState = 2;
            mHasUpdated = true;
        }
    } else if (mLoopState == 2) {
        mLoopState = 3;
        mUpdateFraction += fraction - 1.0;
        ProcessDeferredDeletes();
        while (mUpdateFraction >= 1.0) {
            ++mUpdatesSinceDraw;
            if (!TryUpdateFrame())
                break;
            ProcessDeferredDeletes();
            mUpdateFraction -= 1.0;
        }
        UpdateFrameFraction(static_cast<float>(fraction));
        ProcessDeferredDeletes();
        mElapsedTime -= frameTime;
        if (vsync) {
            mElapsedTime -= 0.2f;
            if (mElapsedTime < 0.0)
                mElapsedTime = 0.0;
        }
    } else {
        draw = true;
    }

    if (draw) {
        mLoopState = 3;
        mUpdatesSinceDraw = 0;
        if (mHasUpdated) {
            DrawDirty();
        } else {
            // Rounded up: a frame time of a fraction of a millisecond (1000 / 60) would otherwise leave a wait of
            // 0 for the last fraction, and the loop would spin until the clock moved on.
            const int wait = static_cast<int>(std::ceil(frameTime - mElapsedTime));
            if (wait > 0) {
                if (!allowSleep)
                    return false;
                ++mSleepCount;
                // Asked only once a message's update ran: before it, the tree does not yet show what the message
                // started (a page turn, a pointer moved under the drawn cursor), and a wait would pass it unrun.
                if (mQuietUpdates == 0 && !mMessageAwaitsUpdate)
                    mQuietUpdates = QuietUpdatesAhead();
                if (!WaitWhileStill(wait, vsync)) {
                    Platform::Sleep(static_cast<uint32_t>(wait));
                    slept = static_cast<uint32_t>(wait);
                }
            }
        }
    }

    if (mYieldToLoader) {
        // Sleep about twice the time the frame worked, so that the loading thread gets most of the processor.
        const int64_t worked = static_cast<int64_t>(static_cast<uint32_t>(Platform::GetTickCount() - start - slept));
        const int64_t extra = std::min<int64_t>(2 * worked - slept, kMaxLoaderYield);
        if (extra >= 0) {
            if (!allowSleep)
                return false;
            Platform::Sleep(static_cast<uint32_t>(extra));
        }
    }

    ProcessDeferredDeletes();
    return true;
}

bool PyxoAppBase::TryUpdateFrame()
{
    if (mScreenSaverActive)
        return false;
    if (mLoadingThreadCompleted && !mLoadingFinishedHandled) {
        mQuietUpdates = 0;
        mLoadingFinishedHandled = true;
        mYieldToLoader = false;
        // Once the content is there, the screen saver may run, but only in a window.
        if (Platform::VideoRunning())
            Platform::AllowScreenSaver(mIsWindowed);
        OnLoadingFinished();
    }
    UpdateFrame();
    return true;
}

void PyxoAppBase::UpdateFrame()
{
    ++mUpdateCount;
    if (!mMinimized) {
        if (mQuietUpdates > 0)
            mWidgetManager->SkipUpdateFrames(1);
        else
            mWidgetManager->UpdateFrame();
    }
    if (mQuietUpdates > 0)
        --mQuietUpdates;
    else
        mMessageAwaitsUpdate = false;
    if (mMusicInterface)
        mMusicInterface->Update();
    mImagePool.Sweep();
}

uint32_t PyxoAppBase::QuietUpdatesAhead()
{
    if (mMusicInterface && !mMusicInterface->IsStill())
        return 0;
    if (mMinimized)
        return WidgetContainer::kQuietAlways; // the widgets are not updated
    return mWidgetManager->QuietUpdateFrames();
}

bool PyxoAppBase::WaitWhileStill(int wait, bool vsync)
{
    // Not on a clock whose sleeps are the time it keeps, unless it takes the waits too. The frames drawn after a
    // wait are checked as any others.
    if (!Platform::CurrentClock().AllowsStillWaits() || vsync || mYieldToLoader || !mLoadingFinishedHandled ||
        mSpeedMultiplier != 1.0 || mShowFPS || mIsOpeningURL || mScreenSaverActive)
        return false;
    const uint64_t interval = static_cast<uint64_t>(std::max(mUpdateInterval, 1));
    const uint64_t quietTime = mQuietUpdates * interval;
    // Not worth a wait of its own when the quiet updates end within the next frame.
    if (quietTime <= static_cast<uint64_t>(wait) + interval)
        return false;
    const auto horizon = static_cast<uint32_t>(std::min<uint64_t>(quietTime - interval, kMaxStillWait));
    ++mStillWaits;
    Platform::WaitMessage(horizon);

    // The updates that fell due meanwhile are made up at once: each would have changed only counts.
    const uint32_t now = Platform::GetTickCount();
    double elapsed = mElapsedTime + static_cast<double>(now - mElapsedStamp);
    const auto due = static_cast<uint32_t>(std::min<double>(elapsed / static_cast<double>(interval), mQuietUpdates));
    if (due > 0) {
        mUpdateCount += due;
        mSkippedUpdates += due;
        if (!mMinimized)
            mWidgetManager->SkipUpdateFrames(due);
        mQuietUpdates -= due;
        mImagePool.Sweep();
        elapsed -= static_cast<double>(due * interval);
    }
    mElapsedTime = std::min(elapsed, kMaxElapsedTime);
    mElapsedStamp = now;
    return true;
}

void PyxoAppBase::UpdateFrameFraction(float fraction)
{
    if (mVSyncUpdates && !mMinimized)
        mWidgetManager->UpdateFrameFraction(fraction);
}

bool PyxoAppBase::DrawDirty()
{
    uint32_t now = Platform::GetTickCount();
    // The pause between frames that leaves the loading thread the processor lapses once the loader is done, so the
    // hand-over never waits on a pause that has lost its reason.
    if (static_cast<int32_t>(now - mNextDrawTime) < 0 && !mLoadingThreadCompleted) {
        mLastDrawSkipped = true;
        return false;
    }
    if (mSkipDrawing) {
        // The frame counts as drawn, so that the loop paces its updates as it would with a screen.
        mLastDrawTime = now;
        mNextDrawTime = now;
        mHasUpdated = false;
        mLastDrawSkipped = false;
        return true;
    }
    if (!mDisplay || !mWidgetManager->mImage) {
        // The surfaces are gone; presenting tries to get them back. Until then nothing is drawn, and the loop
        // waits out its frames instead of coming straight back here.
        Redraw(nullptr);
        mLastDrawSkipped = true;
        mHasUpdated = false;
        return false;
    }

    if (mWaitForVSync && mIsWindowed && mSoftVSyncWait) {
        // A window has no vertical blank of its own to wait for: draws start a refresh period apart.
        const int sinceLastDraw = static_cast<int>(now - mLastDrawTime);
        const int period = mDisplay->mMillisecondsPerFrame;
        if (sinceLastDraw < period) {
            Platform::Sleep(static_cast<uint32_t>(period - sinceLastDraw));
            now = Platform::GetTickCount();
        }
    }
    if (mShowFPS) {
        if (!mDebugOverlay)
            mDebugOverlay = std::make_unique<DebugOverlay>(mDisplay.get());
        mDebugOverlay->Update(mShowFPSMode, mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
    }
    mInDraw = true;
    const DamageRegion& drawn = mWidgetManager->DrawScreen();
    if (mCheckFrames)
        CheckFrame(drawn);
    if (mOnFrameDue)
        mOnFrameDue(!drawn.IsEmpty());
    if (mShowFPS) {
        Graphics g(mWidgetManager->mImage);
        mDebugOverlay->Draw(&g, mWidth, mHeight);
    }
    mInDraw = false;
    const uint32_t drawnTick = Platform::GetTickCount();
    // A frame that changed nothing is presented only where the window lost its picture, or once a second.
    if (drawn.IsEmpty() && !mDisplay->OwesPicture() && now - mLastDrawTime < 1000) {
        mLastDrawSkipped = true;
        mHasUpdated = false;
        return false;
    }

    ++mDrawCount;
    const int drawDuration = static_cast<int>(drawnTick - now);
    mDrawTime += drawDuration;
    mLastDrawTime = now;
    // The regions the draw made go to the window; the debug overlay draws over all of it.
    if (drawn.IsEmpty() || mShowFPS)
        RedrawParts({});
    else
        RedrawParts(drawn.Rects());
    AddElapsedTime();
    const uint32_t presented = Platform::GetTickCount();
    mScreenBltTime = static_cast<int>(presented - drawnTick);
    if (mLoadingThreadStarted && !mLoadingThreadCompleted)
        mNextDrawTime = presented + static_cast<uint32_t>(std::max(drawDuration, 15) + 35);
    else
        mNextDrawTime = presented;
    mHasUpdated = false;
    mLastDrawSkipped = false;
    return true;
}

void PyxoAppBase::CheckFrame(const DamageRegion& drawn)
{
    std::vector<uint32_t>& built = mCheckedFrame;
    CopyScreenPixels(built);
    const Rect screen = mWidgetManager->ScreenArea();
    if (drawn.Area() < int64_t{screen.mWidth} * screen.mHeight)
        ++mFramesCheckedInRegions;
    mWidgetManager->RedrawScreenInFull();
    std::vector<uint32_t>& full = mCheckedFullFrame;
    CopyScreenPixels(full);
    ++mFramesChecked;
    if (built == full)
        return;
    ++mFramesDiffering;
    size_t differing = 0;
    size_t first = built.size();
    for (size_t i = 0; i < std::min(built.size(), full.size()); ++i) {
        if (built[i] != full[i]) {
            first = std::min(first, i);
            ++differing;
        }
    }
    const int width = std::max(mWidth, 1);
    Platform::Log(Platform::LogLevel::Error, "app",
                  "frame %d (update %u) as drawn differs from its full redraw: %zu pixels, the first at (%d, %d), "
                  "sizes %zu and %zu",
                  mFramesChecked, mUpdateCount, differing, static_cast<int>(first % size_t(width)),
                  static_cast<int>(first / size_t(width)), built.size(), full.size());
}

double PyxoAppBase::GetLoadingProgress()
{
    return mLoadingFinishedHandled ? 1.0 : 0.0;
}

void PyxoAppBase::WaitForLoadingThread()
{
    const bool mainThread = Platform::IsMainThread();
    std::unique_lock lock(mThreadMutex);
    while (mLoadingThreadStarted && !mLoadingThreadCompleted) {
        if (mainThread) {
            // The loader may be waiting for a message box that only this thread can show.
            lock.unlock();
            Platform::ServiceMessageBoxRequests();
            lock.lock();
        }
        mThreadWake.wait_for(lock, kLoaderPollPeriod, [this] { return mLoadingThreadCompleted.load(); });
    }
}

bool PyxoAppBase::CursorThreadStep()
{
    const Platform::WindowHandle window{mCursorWindowId.load()};
    if (!window || !mDisplay)
        return false;
    Platform::WindowPoint position = Platform::GetCursorPos();
    if (!Platform::ScreenToClient(window, position))
        return false;
    if (mDrawCount > 0)
        mCursorReference = {mDisplay->mCursorX.load(), mDisplay->mCursorY.load()};
    if (position == mCursorReference)
        return false;
    const uint32_t sinceDraw = Platform::GetTickCount() - mLastDrawTime;
    if (sinceDraw <= static_cast<uint32_t>(std::max(mDisplay->mMillisecondsPerFrame.load(), 0) + 5)) {
        // The next frame is close: it draws the cursor there, or the thread does once the frame is overdue.
        mDisplay->mNextCursorX = position.x;
        mDisplay->mNextCursorY = position.y;
        return true;
    }
    mDisplay->SetCursorPos(position.x, position.y);
    mCursorReference = position;
    return false;
}

} // namespace Pyxo
