// game_bench: what the whole game costs, measured on the built content in this process on the headless back-end.
//
//   game_bench [--data <folder holding data.pak>] [--frames <n>] [--loads-only 1] [--path 2d|3d]
//
// Reports: the wall time from the entry's start to the splash on screen; the load time of career days 1 and 36 and
// survival cafe 3, from StartLoadThread until the first frame of the running level is drawn (wall time, the CPU time
// of every thread but the main one, and the main thread's CPU time in that first frame); and, on survival cafe 3 made
// busy, the time per frame split into update and draw (wall, and the main thread's CPU time beside it), with 3-D off
// (the software path) and on (the 3-D stand-in), each as a ratio to one memcpy of the 800 x 600 x 4-byte frame measured
// in the same run. The clock is virtual: the loop's sleeps take no time. --path times one path only (for a profile of
// it).
//
// Busy means, set up through the game's own public calls while the level runs: the stages that open the sixth
// counter place and the second ice-cream maker reached with money (AddMoney), every counter place taken by the
// clients the queue brings and every guest table by a seated client (SeatSitClient, as a standing client that wants
// a seat is seated), no client losing patience, every worker at work (its workplace cleaned, as the boss cleans it,
// before it breaks down), the mini-game tray full, each taken place paying in turn (Pay: the coins on the place and
// the rising amount) and the day's splash with its stars shown again whenever it has gone.

#include "engine/TMBoard_Game.h"
#include "engine/TMItemPart.h"
#include "engine/TMPickItem.h"
#include "game/TBoard_Hud.h"
#include "game/TMBoard_Briefing.h"
#include "game/TMBoard_Game3.h"
#include "game/TMBoard_Splash.h"
#include "game/TMClient.h"
#include "game/TMEngine3.h"
#include "game/TMItemBonus.h"
#include "game/TMMiniGame.h"
#include "game/TMWorker.h"
#include "graphics/ImageMemoryUse.h"
#include "graphics/MemoryImage.h"
#include "platform/directdraw/DirectDrawEmulation.h"
#include "platform/time/Clock.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowMessage.h"
#include "platform/window/WindowSystem.h"
#include "shell/CrashCatcher.h"
#include "shell/CritSect.h"
#include "shell/ProcessExit.h"
#include "shell/WidgetManager.h"

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef ILVANE_BENCH_DATA
#define ILVANE_BENCH_DATA "."
#endif

namespace {

using WallClock = std::chrono::steady_clock;

double Seconds(WallClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// The game with its update and draw timed.
class TimedGame : public TMEngine3 {
public:
    using TMEngine3::TMEngine3;

    void UpdateFrame() override
    {
        const auto start = WallClock::now();
        const double cpuStart = mMeasuring ? CpuSeconds(CLOCK_THREAD_CPUTIME_ID) : 0.0;
        TMEngine3::UpdateFrame();
        if (mMeasuring) {
            mUpdateSeconds += Seconds(WallClock::now() - start);
            mUpdateCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
            ++mUpdates;
        }
    }

    bool DrawDirty() override
    {
        const auto start = WallClock::now();
        const bool timeCpu = mMeasuring || mAwaitFirstFrame;
        const double cpuStart = timeCpu ? CpuSeconds(CLOCK_THREAD_CPUTIME_ID) : 0.0;
        const bool drawn = TMEngine3::DrawDirty();
        mLastDrawEnd = WallClock::now();
        mLastDrawCpu = timeCpu ? CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart : 0.0;
        ++mAllDraws;
        if (mAwaitFirstFrame) {
            // The level's first frame: the first draw after the level began, in the finishing step or after it.
            mAwaitFirstFrame = false;
            mFirstFrameEnd = mLastDrawEnd;
            mFirstFrameCpu = mLastDrawCpu;
        }
        if (mMeasuring) {
            mDrawSeconds += Seconds(mLastDrawEnd - start);
            mDrawCpu += mLastDrawCpu;
            mDamagedPixels += double(mWidgetManager->LastDamage().Area());
            ++mDraws;
        }
        return drawn;
    }

    bool RunLoopStep(bool* updated) override
    {
        // The step that finishes a level load on the main thread (the level's begin) is timed on its own.
        const bool finishing = mLoadingThreadCompleted && gCurrentBoard && gCurrentBoard->IsWaitingForLoad();
        if (!finishing)
            return TMEngine3::RunLoopStep(updated);
        const auto start = WallClock::now();
        const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        // The step begins the level before anything else it does, so any draw from here on is the level's.
        mAwaitFirstFrame = true;
        const bool result = TMEngine3::RunLoopStep(updated);
        mFinishSeconds = Seconds(WallClock::now() - start);
        mFinishCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        return result;
    }

    void ResetTimes()
    {
        mUpdateSeconds = mDrawSeconds = mUpdateCpu = mDrawCpu = mDamagedPixels = 0.0;
        mUpdates = mDraws = 0;
    }

    bool mMeasuring = false;
    double mUpdateSeconds = 0.0;
    double mDamagedPixels = 0.0; // the regions drawn, summed over the measured draws
    double mDrawSeconds = 0.0;
    double mUpdateCpu = 0.0; // the main thread's CPU seconds in the measured updates and draws
    double mDrawCpu = 0.0;
    int mUpdates = 0;
    int mDraws = 0;
    long mAllDraws = 0;
    WallClock::time_point mLastDrawEnd;
    double mLastDrawCpu = 0.0;   // the main thread's CPU seconds in the last draw
    double mFinishSeconds = 0.0; // wall and CPU time of the last loop step that finished a level load
    double mFinishCpu = 0.0;
    bool mAwaitFirstFrame = false; // a level began and has not been drawn yet
    WallClock::time_point mFirstFrameEnd;
    double mFirstFrameCpu = 0.0; // the main thread's CPU seconds in the level's first frame
};

TimedGame* gGame = nullptr;

/// The loop's sleep on the main thread advances virtual time and runs the driver's next step.
class StepClock : public Platform::ManualClock {
public:
    explicit StepClock(std::function<void()> step)
        : Platform::ManualClock(1000), mStep(std::move(step)), mMain(std::this_thread::get_id())
    {
    }

    void Sleep(uint32_t milliseconds) override
    {
        if (std::this_thread::get_id() != mMain) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<uint32_t>(milliseconds, 1, 5)));
            return;
        }
        Advance(milliseconds);
        if (mInside)
            return;
        mInside = true;
        mStep();
        mInside = false;
    }

private:
    std::function<void()> mStep;
    std::thread::id mMain;
    bool mInside = false;
};

/// The board's child of that name and type, found in its widget tree as the game's own code finds it; null while
/// there is none.
template <class Child>
Child* ChildOf(TMCandyWidget* parent, const char* name)
{
    return parent ? dynamic_cast<Child*>(parent->FindChild(name)) : nullptr;
}

TBoard_Hud* HudOf(TMBoard_Game3* board)
{
    return ChildOf<TBoard_Hud>(board, "hud");
}

double MemcpySeconds()
{
    const size_t bytes = 800 * 600 * 4;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    std::vector<double> runs;
    for (int i = 0; i < 200; ++i) {
        const auto start = WallClock::now();
        std::memcpy(to.data(), from.data(), bytes);
        runs.push_back(Seconds(WallClock::now() - start));
        from[size_t(i) % bytes] = to[(size_t(i) * 7) % bytes];
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

/// What the process holds at one moment: its anonymous resident memory, malloc's memory in use, and the images'
/// pixels (their memory bits, and their 3-D textures) as the image set counts them.
struct Memory {
    double anonMb = 0.0;
    double mallocMb = 0.0;
    double bitsMb = 0.0;
    double textureMb = 0.0;
    double otherImageMb = 0.0; // palettes, surfaces, native and run-length copies
    int images = 0;

    static Memory Now(Pyxo::PyxoAppBase& app)
    {
        Memory memory;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("RssAnon:", 0) == 0)
                memory.anonMb = std::atof(line.c_str() + 8) / 1024.0;
        }
        const struct mallinfo2 info = mallinfo2();
        memory.mallocMb = double(info.uordblks + info.hblkhd) / 1048576.0;
        Pyxo::AutoCrit lock(app.ImageLock());
        Pyxo::AutoCrit setLock(app.mMemoryImageSetLock);
        for (const Pyxo::MemoryImage* image : app.mMemoryImageSet) {
            const Pyxo::ImageMemoryUse use = Pyxo::ImageMemoryUse::Of(*image);
            memory.bitsMb += double(use.bits) / 1048576.0;
            memory.textureMb += double(use.texture) / 1048576.0;
            memory.otherImageMb += double(use.Total() - use.bits - use.texture) / 1048576.0;
            ++memory.images;
        }
        return memory;
    }

    void Print(const char* when) const
    {
        std::printf("memory %s: anonymous resident %.1f MB, malloc in use %.1f MB; %d images: bits %.1f MB, "
                    "textures %.1f MB, other copies %.1f MB\n",
                    when, anonMb, mallocMb, images, bitsMb, textureMb, otherImageMb);
    }
};

struct Load {
    int level;
    bool survival;
    double seconds = -1.0;      // wall, to the end of the first frame of the running level
    double otherCpu = 0.0;      // CPU seconds of every thread but the main one (the loading threads)
    double firstFrameCpu = 0.0; // the main thread's CPU seconds in that first frame
    double finishWall = 0.0;    // the loop step that begins the level on the main thread
    double finishCpu = 0.0;
};

struct Path {
    const char* name;
    bool is3D;
    double update = 0.0; // seconds per frame
    double draw = 0.0;
    double updateCpu = 0.0; // the main thread's CPU seconds per frame
    double drawCpu = 0.0;
    double damaged = 0.0; // pixels drawn again per frame
    int frames = 0;
    bool active3D = false;
    // Calls of the 3-D device per frame: what the drawing asks of it around the pictures' pixels.
    std::array<double, 5> deviceCalls{};
};

/// The device calls counted per frame, in the order of Path::deviceCalls.
constexpr std::array<Platform::DirectDrawCall, 5> kDeviceCalls = {
    Platform::DirectDrawCall::DrawPrimitive, Platform::DirectDrawCall::SetTexture,
    Platform::DirectDrawCall::SetRenderState, Platform::DirectDrawCall::SetTextureStageState,
    Platform::DirectDrawCall::SetViewport};

std::array<int, 5> DeviceCallCounts()
{
    std::array<int, 5> counts{};
    for (size_t i = 0; i < kDeviceCalls.size(); ++i)
        counts[i] = Platform::DirectDrawCallCount(kDeviceCalls[i]);
    return counts;
}

/// The bench's steps, one per loop sleep.
class Driver {
public:
    Driver(WallClock::time_point start, int frames, bool loadsOnly, int onlyPath)
        : mStart(start), mFrames(frames), mLoadsOnly(loadsOnly), mOnlyPath(onlyPath)
    {
    }

    void Step()
    {
        TimedGame* game = gGame;
        if (!game || mDone)
            return;
        TMBoard_Game3* board = game->GetBoards().game;
        // The headless window never gets the focus of its own; a level steps only in the active application.
        if (!game->mActive && game->mMainWindow && ++mActivationWait % 100 == 1)
            Platform::PostMessage(game->mMainWindow, Platform::WM_ACTIVATEAPP, 1);
        switch (mState) {
        case 0: // the splash on screen
            if (game->mLoadingFinishedHandled && game->GetBoards().splash && game->GetBoards().splash->mVisible) {
                mSplashSeconds = Seconds(WallClock::now() - mStart);
                mSplashMemory = Memory::Now(*game);
                mState = 1;
            }
            return;
        case 1: // the loads, one after another
            if (mLoad >= mLoads.size()) {
                mState = mLoadsOnly ? 4 : 2;
                return;
            }
            if (!mLoadStarted) {
                mLoadStart = WallClock::now();
                mLoadProcessCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
                mLoadMainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                board->StartLoadThread(mLoads[mLoad].level, mLoads[mLoad].survival);
                mLoadStarted = true;
                mLoadDone = false;
                return;
            }
            if (!mLoadDone) {
                if (board->IsWaitingForLoad() || board->IsLoadingInProgress() || board->mLevel != mLoads[mLoad].level)
                    return;
                mLoads[mLoad].finishWall = game->mFinishSeconds;
                mLoads[mLoad].finishCpu = game->mFinishCpu;
                // The level runs; its first frame may have been drawn in the step that began it.
                mLoadDone = true;
                return;
            }
            if (game->mAwaitFirstFrame)
                return;
            mLoads[mLoad].seconds = Seconds(game->mFirstFrameEnd - mLoadStart);
            mLoads[mLoad].otherCpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - mLoadProcessCpu) -
                                     (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mLoadMainCpu);
            mLoads[mLoad].firstFrameCpu = game->mFirstFrameCpu;
            mLoadMemory[mLoad] = Memory::Now(*game);
            mLoadStarted = false;
            ++mLoad;
            return;
        case 2: // survival cafe 3 is loaded: past the briefing, then busy
            if (TMBoard_Briefing* briefing = ChildOf<TMBoard_Briefing>(board, "briefingdlg");
                briefing && briefing->mVisible) {
                if (TMCandyWidget* start = briefing->FindChild("start")) {
                    const Pyxo::Rect r = start->GetScreenBounds();
                    const intptr_t at = Platform::MakeLParam(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
                    if (++mWait % 50 == 1) {
                        Platform::PostMessage(game->mMainWindow, Platform::WM_MOUSEMOVE, 0, at);
                        Platform::PostMessage(game->mMainWindow, Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, at);
                        Platform::PostMessage(game->mMainWindow, Platform::WM_LBUTTONUP, 0, at);
                    }
                }
                return;
            }
            if (!mStagesOpened) {
                OpenStages(board);
                mStagesOpened = true;
            }
            KeepBusy(board);
            // At least about 30 s of the level, then until every place is taken (bounded: the queue may stall).
            ++mWarm;
            if (mWarm < 3000 || (mWarm < kWarmLimit && CountTakenPlaces() < CountPlaces()))
                return;
            mState = 3;
            mPath = 0;
            mWarm = 0;
            return;
        case 3: // the frames of each path
            KeepBusy(board);
            if (mOnlyPath >= 0 && mPath != static_cast<size_t>(mOnlyPath) && mPath < std::size(mPaths)) {
                ++mPath;
                return;
            }
            if (mPath >= std::size(mPaths)) {
                mState = 4;
                return;
            }
            if (mWarm == 0) {
                game->Set3DAcceleration(mPaths[mPath].is3D, true);
                game->mMeasuring = false;
            }
            if (++mWarm < 100)
                return;
            if (!game->mMeasuring) {
                game->ResetTimes();
                game->mMeasuring = true;
                mDeviceCallsAtStart = DeviceCallCounts();
                return;
            }
            if (game->mDraws < mFrames) {
                mPopUpSum += CountMoneyPopUps();
                mStarSum += StarsShown(board) ? 1 : 0;
                ++mSamples;
                return;
            }
            game->mMeasuring = false;
            mPaths[mPath].frames = game->mDraws;
            mPaths[mPath].update = game->mUpdateSeconds / game->mDraws;
            mPaths[mPath].draw = game->mDrawSeconds / game->mDraws;
            mPaths[mPath].updateCpu = game->mUpdateCpu / game->mDraws;
            mPaths[mPath].drawCpu = game->mDrawCpu / game->mDraws;
            mPaths[mPath].damaged = game->mDamagedPixels / game->mDraws;
            mPaths[mPath].active3D = game->Is3DAccelerated();
            for (size_t i = 0; i < kDeviceCalls.size(); ++i)
                mPaths[mPath].deviceCalls[i] = double(DeviceCallCounts()[i] - mDeviceCallsAtStart[i]) / game->mDraws;
            mTaken = CountTakenPlaces();
            mPlaces = CountPlaces();
            mStage = board->GetStageCounter();
            ++mPath;
            mWarm = 0;
            return;
        default:
            mDone = true;
            Platform::PostMessage(game->mMainWindow, Platform::WM_CLOSE);
            return;
        }
    }

    void Report() const
    {
        const double unit = MemcpySeconds();
        std::printf("memcpy of the 800 x 600 x 4-byte frame: %.3f ms\n", unit * 1000.0);
        std::printf("entry start to splash on screen: %.3f s\n", mSplashSeconds);
        for (const Load& load : mLoads)
            std::printf("load of %s %d: %.1f ms to the first frame drawn; CPU %.1f ms on other threads; the level's "
                        "begin on the main thread %.1f ms (CPU %.1f); CPU %.1f ms in the first frame\n",
                        load.survival ? "survival cafe" : "career day", load.level, load.seconds * 1000.0,
                        load.otherCpu * 1000.0, load.finishWall * 1000.0, load.finishCpu * 1000.0,
                        load.firstFrameCpu * 1000.0);
        mSplashMemory.Print("at the splash");
        for (size_t i = 0; i < mLoads.size(); ++i)
            mLoadMemory[i].Print((std::string("in ") + (mLoads[i].survival ? "survival cafe " : "career day ") +
                                  std::to_string(mLoads[i].level))
                                     .c_str());
        if (mLoadsOnly)
            return;
        std::printf(
            "busy frame: survival cafe 3 at stage %d, %d workers at work, %d of %d client places taken, tray %d "
            "parts, %.1f money amounts rising and the day's stars on %.0f %% of the frames\n",
            mStage, mWorkers, mTaken, mPlaces, mTrayParts, mSamples ? double(mPopUpSum) / mSamples : 0.0,
            mSamples ? 100.0 * mStarSum / mSamples : 0.0);
        // Wall time, and beside it the main thread's CPU time, which other work on the machine moves less.
        std::printf("| path | frames | update ms | update / memcpy | draw ms | draw / memcpy | frame / memcpy | update "
                    "CPU ms | draw CPU ms | frame CPU / memcpy | damaged area |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
        for (const Path& path : mPaths) {
            if (path.frames == 0)
                continue;
            std::printf("| %s%s | %d | %.3f | %.1f | %.3f | %.1f | %.1f | %.3f | %.3f | %.1f | %.1f %% |\n", path.name,
                        path.is3D && !path.active3D ? " (3-D refused)" : "", path.frames, path.update * 1000.0,
                        path.update / unit, path.draw * 1000.0, path.draw / unit, (path.update + path.draw) / unit,
                        path.updateCpu * 1000.0, path.drawCpu * 1000.0, (path.updateCpu + path.drawCpu) / unit,
                        100.0 * path.damaged / (800.0 * 600.0));
        }
        for (const Path& path : mPaths) {
            if (path.frames == 0 || !path.active3D)
                continue;
            std::printf("3-D device calls per frame (%s): DrawPrimitive %.1f, SetTexture %.1f, SetRenderState %.1f, "
                        "SetTextureStageState %.1f, SetViewport %.1f\n",
                        path.name, path.deviceCalls[0], path.deviceCalls[1], path.deviceCalls[2], path.deviceCalls[3],
                        path.deviceCalls[4]);
        }
    }

private:
    /// Money reaches the stage goals until the stage that opens the last place and worker; AddMoney advances one
    /// stage a call.
    static void OpenStages(TMBoard_Game3* board)
    {
        for (int guard = 0; board->GetStageCounter() < kBusyStage && guard < 2 * kBusyStage; ++guard)
            board->AddMoney(std::max(1, board->mEvents.GetMoneyGoal() - board->mMoney));
    }

    void KeepBusy(TMBoard_Game3* board)
    {
        mWorkers = 0;
        for (auto& [name, worker] : gWorkersByName) {
            if (!worker->mPresent)
                continue;
            // Cleaned as the boss cleans a workplace, before it would break down: a broken worker set back to work
            // would break again at once, every step.
            if (worker->GetTidiness() <= gWorkerTuning.tidinessRLevel) {
                worker->AddTidiness(100.0f);
                worker->PlayCleaning();
            }
            if (worker->GetState() != 3)
                worker->SetState(3);
            ++mWorkers;
        }
        if (TMMiniGame* tray = ChildOf<TMMiniGame>(HudOf(board), "minigame")) {
            for (int guard = 0; tray->GetPartCount() < TMMiniGame::kMaxParts && guard < TMMiniGame::kMaxParts; ++guard)
                tray->AddPart(guard % TMMiniGame::kKindCount, true, false);
            mTrayParts = tray->GetPartCount();
        }
        // Clients keep waiting: their patience stays full.
        for (auto& [name, config] : gClientConfigs)
            config.patienceSpeed = 0.0f;
        // Free guest tables take seated clients with the orders of waiting standing ones, in turn (an order is then
        // shared, one reference each), as the game seats a standing client that wants a seat.
        std::vector<TMClient*> standing;
        for (auto& [name, client] : gStandClientsByName) {
            if (client->GetState() != 0 && client->GetOrder())
                standing.push_back(client);
        }
        for (size_t i = 0, free = gSitClientPool.size(); i < free && !standing.empty(); ++i) {
            if (!SeatSitClient(standing[i % standing.size()]->GetOrder(), 0, 100.0f))
                break;
        }
        // One taken place pays at each step of the round, so that every place's coins and amount keep rising.
        const int slot = int(board->mLevelTime / kPayStep);
        if (slot != mPaySlot && !gClientsByName.empty()) {
            mPaySlot = slot;
            auto at = gClientsByName.begin();
            std::advance(at, size_t(slot) % gClientsByName.size());
            TMClient* client = at->second;
            if (client->mPresent && client->IsVisible() && client->GetState() != 0 && client->IsPatient())
                client->Pay();
        }
        if (TBoard_Hud* hud = HudOf(board); hud && !StarsShown(board))
            hud->ShowGoalSplash();
    }

    /// The day's splash (with its star bursts) is on screen.
    static bool StarsShown(TMBoard_Game3* board)
    {
        TBoard_Hud* hud = HudOf(board);
        TMCandyWidget* splash = hud ? hud->FindChild("goal_splash") : nullptr;
        return splash && splash->mVisible;
    }

    static int CountMoneyPopUps()
    {
        int shown = 0;
        if (TMItemBonus* bonus = GetBonusItem()) {
            for (const auto& part : bonus->GetParts())
                shown += part->GetName() == "cash" && part->IsVisible() ? 1 : 0;
        }
        return shown;
    }

    static int CountPlaces()
    {
        int places = 0;
        for (auto& [name, client] : gClientsByName)
            places += client->mPresent ? 1 : 0;
        return places;
    }

    static int CountTakenPlaces()
    {
        int taken = 0;
        for (TMClient* client : gClients)
            taken += client->IsVisible() && client->GetState() != 0 ? 1 : 0;
        return taken;
    }

    /// Survival cafe 3's third stage brings the second ice-cream maker; the second, the sixth counter place.
    static constexpr int kBusyStage = 3;
    /// Loop steps of the level before the frames are measured, at most.
    static constexpr int kWarmLimit = 30000;
    /// Seconds of level time between two payments.
    static constexpr float kPayStep = 0.16f;

    WallClock::time_point mStart;
    int mFrames;
    bool mLoadsOnly;
    int mOnlyPath; // the index in mPaths of the one path timed, or -1 for both
    int mState = 0;
    bool mDone = false;
    int mActivationWait = 0;
    double mSplashSeconds = -1.0;
    Memory mSplashMemory;
    std::vector<Load> mLoads = {{1, false}, {36, false}, {3, true}};
    std::vector<Memory> mLoadMemory = std::vector<Memory>(mLoads.size()); // after each load's first frame
    size_t mLoad = 0;
    bool mLoadStarted = false;
    bool mLoadDone = false;
    WallClock::time_point mLoadStart;
    double mLoadProcessCpu = 0.0;
    double mLoadMainCpu = 0.0;
    int mWait = 0;
    int mWarm = 0;
    Path mPaths[2] = {{"3-D off (software)", false}, {"3-D on (3-D stand-in)", true}};
    size_t mPath = 0;
    std::array<int, 5> mDeviceCallsAtStart{};
    bool mStagesOpened = false;
    int mPaySlot = -1;
    int mWorkers = 0;
    int mTaken = 0;
    int mPlaces = 0;
    int mStage = 0;
    int mTrayParts = 0;
    long mPopUpSum = 0;
    long mStarSum = 0;
    long mSamples = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path data = ILVANE_BENCH_DATA;
    int frames = 300;
    bool loadsOnly = false;
    int onlyPath = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--data") == 0)
            data = argv[i + 1];
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--loads-only") == 0)
            loadsOnly = std::atoi(argv[i + 1]) != 0;
        else if (std::strcmp(argv[i], "--path") == 0) {
            if (std::strcmp(argv[i + 1], "2d") != 0 && std::strcmp(argv[i + 1], "3d") != 0) {
                std::fprintf(stderr, "game_bench: --path takes 2d or 3d, not %s\n", argv[i + 1]);
                return 2;
            }
            onlyPath = std::strcmp(argv[i + 1], "2d") == 0 ? 0 : 1;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // User folders of the bench's own, so that no player file of a real player is touched.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("ilvane-game-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch / "data");
    std::filesystem::create_directories(scratch / "config");
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    // The single-instance lock of its own too: another game or bench of this user would make this one leave at
    // once, with nothing measured.
    std::filesystem::create_directories(scratch / "run");
    std::filesystem::permissions(scratch / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (scratch / "run").c_str(), 1);

    const auto start = WallClock::now();
    Driver driver(start, frames, loadsOnly, onlyPath);
    StepClock clock([&driver] { driver.Step(); });
    Platform::SetClock(&clock);
    Platform::MessageBoxScript messageBoxes;
    Pyxo::CrashCatcher::Install();
    {
        auto game = std::make_unique<TimedGame>(std::filesystem::absolute(data));
        gGame = game.get();
        gApp = game.get();
        game->Init();
        game->Start();
        gApp = nullptr;
        gGame = nullptr;
    }
    Pyxo::CrashCatcher::Uninstall();
    Platform::SetClock(nullptr);
    driver.Report();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    Pyxo::ExitProcess(0);
}
