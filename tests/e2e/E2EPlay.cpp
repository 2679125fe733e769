// e2e_play: the whole program, played in this process by a bot on the headless back-end.
//
//   e2e_play --data <folder holding data.pak> [--name <profile>] [--open <level>] [--career <level>[-<level>]]
//            [--survival <cafe>[-<cafe>]] [--click-gap <ms>] [--reaction <ms>] [--out <folder>]
//            [--bounds <dialog>/<child>/...] [--stray-clicks] [--watch <seconds>] [--skip-drawing]
//            [--full-frames] [--check-frames] [--frame-digests <file>] [--draw 2d|3d] [--real-clock]
//
// The game's entry runs as the real program runs it, with dummy video and audio, the user folders of the
// environment (XDG_DATA_HOME, XDG_CONFIG_HOME), message boxes answered by the bot, and a virtual clock whose sleep
// advances time at once. Each time the main loop sleeps, the bot takes one turn: it reads the screen and posts
// mouse and key messages to the main window, no click sooner than --click-gap (400) ms of game time after the one
// before and none on something shown for less than --reaction (300) ms. Each career day and survival cafe of the
// ranges is played in turn, the career first opened up to it as for a player who got that far; each prints a line
//   e2e: career <L> goal <g> expert <e> money <m> result <expert|goal|fail>
//   e2e: survival <C> goal <g> money <m> time <seconds> stage <day reached>
// and the last line printed is
//   e2e: career <L> money <m> result <expert|goal|fail>; ...; survival <C> money <m> place <p>
// Exit status 0 only when the entry ended with 0 and every phase ended as stated (a day below its goal still
// ends as stated); else 1, with the last frame (last_frame.png) and the bot's log (e2e_log.txt) in --out. A box
// saying that the player file cannot be saved ends the run as failed. --out also gets every input the bot gave,
// with its game time (inputs.txt). With
// --bounds it prints "x y w h", the layout bounds of that control, and exits. --open first opens the career up to
// that level.
//
// The program draws a frame only where something changed. --full-frames draws every frame in full instead;
// --check-frames draws each frame as the program does, then again in full, and compares the two byte for byte:
// it prints "e2e: frames checked <n> differing <d> drawn in <2-D|3-D>", and a frame that differs fails the run.
// --frame-digests writes a line "<update count> <digest of the screen>" to the file for each frame the loop was
// due to draw, whether it drew it or found it unchanged: two builds playing the same session (the clock is virtual)
// show the same frames when the files are equal. The main thread waits out each load as it starts, with the clock
// standing still, so that the frames depend neither on how long the load took nor on where the loop stood then.
// --draw keeps the program on the 2-D or the 3-D drawing path (switched as in the options once the display is up).
//
// With --skip-drawing every update runs but the program draws no frame (play that nobody watches, to spare the
// processor); the frames the bot saves in --out are drawn as they are saved. It is refused with --watch,
// --full-frames and --check-frames.
//
// With --watch (and --career) the program runs on the display of the environment ($DISPLAY) with the real clock:
// the bot goes into the career level, stops playing once guests wait, prints an "e2e: watch" line with the level's
// state every 200 ms for that many seconds, and then closes the window. Scripts act on the window meanwhile.
// Without --career it stays at the main menu, touching nothing, says "e2e: watching the main menu drawn in
// <2-D|3-D>" once it shows, and closes the window after that many seconds. --draw holds in a watch too.
//
// With --real-clock the play runs headless on the process's own time, as a player's program does: the loop sleeps
// for real and waits out a still screen in its event wait, making up the updates due meanwhile at once; the bot
// keeps its pace in real milliseconds. It prints "e2e: still waits <n> (<m> updates made up)" and fails a tour that
// never waited so (a running day is never still: it may wait only on the menus before it). With --check-frames every
// frame, those drawn after a wait among them, is compared with its full redraw. A page turn the bot asks for (the help
// book's arrows) must show its leaf in a drawn frame within 40 updates of the click, and the help book at rest never
// shows without its page and its Close, on any clock.

#include "game/GameEntry.h"
#include "game/TMEngine3.h"
#include "platform/log/Log.h"
#include "platform/process/MainThread.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStorage.h"
#include "platform/time/Clock.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowSystem.h"
#include "shell/ProcessExit.h"
#include "shell/WidgetManager.h"
#include "tests/e2e/PlayBot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The frame checks' counts, as the application last had them.
int gFramesChecked = 0;
int gFramesInRegions = 0;
int gFramesDiffering = 0;
bool gDrawsIn3D = false;

/// Writes each frame due as "<update count> <digest>" to the file; an unchanged frame repeats the last digest.
std::function<void(bool)> FrameDigests(const fs::path& file)
{
    auto out = std::make_shared<std::ofstream>(file, std::ios::trunc);
    auto last = std::make_shared<uint64_t>(0);
    return [out, last](bool drawn) {
        if (drawn || *last == 0) {
            // FNV-1a over the pixels, a word at a time.
            uint64_t digest = 14695981039346656037ull;
            for (const uint32_t pixel : gApp->CopyScreenPixels())
                digest = (digest ^ pixel) * 1099511628211ull;
            *last = digest;
        }
        *out << gApp->mUpdateCount << ' ' << std::hex << *last << std::dec << '\n';
    };
}

/// Blocks the main thread until the running load ends (at most two minutes), showing the message boxes it asks for.
void WaitOutLoad()
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (gApp->mLoadingThreadStarted && !gApp->mLoadingThreadCompleted && std::chrono::steady_clock::now() < giveUp) {
        Platform::ServiceMessageBoxRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// The drawing path asked for (2 or 3; 0 leaves it), as a player switches it in the options, once the content has
/// loaded. Main thread, between frames.
void KeepDrawPath(int draw)
{
    const bool loading = gApp && gApp->mLoadingThreadStarted && !gApp->mLoadingThreadCompleted;
    if (draw != 0 && gApp && !loading && gApp->mDisplay && gApp->Is3DAccelerated() != (draw == 3))
        gApp->Set3DAcceleration(draw == 3, true);
}

int gStillWaits = 0;
uint32_t gUpdatesMadeUp = 0;

/// Follows the application as it comes and goes: the frame checks and the frame hook (the bot's checks of what a
/// frame shows, and the digests) set on it, the drawing path kept, and the checks' counts read. Main thread, between
/// frames.
void FollowApplication(PlayBot& bot)
{
    if (!gApp)
        return;
    const PlayOptions& options = bot.Options();
    gApp->mCheckFrames = options.checkFrames;
    if (!gApp->mOnFrameDue) {
        std::function<void(bool)> digests = options.frameDigests.empty() ? nullptr : FrameDigests(options.frameDigests);
        gApp->mOnFrameDue = [&bot, digests](bool drawn) {
            bot.FrameDue(drawn);
            if (digests)
                digests(drawn);
        };
        if (digests)
            gApp->mOnLoadStarted = WaitOutLoad;
    }
    if (gApp->mWidgetManager && options.fullFrames)
        gApp->mWidgetManager->mFrameDrawing = Pyxo::WidgetManager::FrameDrawing::Full;
    KeepDrawPath(options.drawPath);
    gFramesChecked = gApp->mFramesChecked;
    gFramesInRegions = gApp->mFramesCheckedInRegions;
    gFramesDiffering = gApp->mFramesDiffering;
    gDrawsIn3D = gApp->Is3DAccelerated();
    gStillWaits = static_cast<int>(gApp->mStillWaits);
    gUpdatesMadeUp = gApp->mSkippedUpdates;
}

/// Virtual time: the main thread's sleep advances the clock at once and gives the bot its turn; other threads
/// (the cursor, the loaders) sleep a little real time and leave the clock alone. Each of the main thread's sleeps
/// lasts kOversleep longer than asked, as on a machine that draws about ten frames a second: the loop catches up
/// with its fixed-step updates and skips the draws between, so a day plays on a fraction of the processor time
/// that drawing every update would take, with every update still run. While content loads (a thread of its own, in
/// real time) the main thread sleeps in real time too and the clock follows it, so that a slow machine's load
/// neither spins the main thread against the loader nor counts against the bot's phases.
class BotClock : public Platform::ManualClock {
public:
    BotClock(PlayBot& bot) : Platform::ManualClock(1000), mBot(bot), mMainThread(std::this_thread::get_id()) {}

    void Sleep(uint32_t milliseconds) override
    {
        if (std::this_thread::get_id() != mMainThread) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<uint32_t>(milliseconds, 1, 5)));
            return;
        }
        const bool loading = gApp && gApp->mLoadingThreadStarted && !gApp->mLoadingThreadCompleted;
        FollowApplication(mBot);
        if (loading && !mBot.Options().frameDigests.empty()) {
            // Frames compared between builds must not depend on how long the load took, nor on where the loop stood
            // when it ended: each load is waited out as it starts, and the clock stands still meanwhile. The
            // content's load starts before the hook is set: the loop's first sleep, before its first update, waits
            // that one out.
            WaitOutLoad();
        } else if (loading) {
            const uint32_t real = std::clamp<uint32_t>(milliseconds, 1, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(real));
            Advance(real);
        } else {
            Advance(milliseconds > 0 ? milliseconds + kOversleep : 0);
            if (milliseconds == 0)
                std::this_thread::yield();
        }
        if (mInside)
            return;
        mInside = true;
        mBot.Step(TickCount(), loading);
        mInside = false;
    }

private:
    static constexpr uint32_t kOversleep = 90;

    PlayBot& mBot;
    std::thread::id mMainThread;
    bool mInside = false;
};

PlayBot* gBot = nullptr;
std::mutex gProgramLogLock;
std::vector<std::string> gProgramLog;
const PlayOptions* gOptions = nullptr;

/// The process's own time, as a player's program keeps it: the loop sleeps for real, and a still screen waits in the
/// event wait, making up the updates due meanwhile; for a watch on a real display, and for play on the headless
/// back-end (--real-clock). A busy loop may never sleep and a still one sleeps in its event wait, so the bot takes its
/// turns at the ticks of a timer of its own window (a window without screen presence, served between the loop's
/// frames); the first sleep of the main thread, while the content loads, makes that window.
class RealClock : public Platform::Clock {
public:
    explicit RealClock(PlayBot& bot) : mBot(bot), mMainThread(std::this_thread::get_id()) {}

    uint32_t TickCount() override { return Platform::SystemClock().TickCount(); }
    int64_t PerformanceCounter() override { return Platform::SystemClock().PerformanceCounter(); }
    int64_t PerformanceFrequency() override { return Platform::SystemClock().PerformanceFrequency(); }
    int64_t CalendarTime() override { return Platform::SystemClock().CalendarTime(); }
    bool FollowsWallClock() override { return true; }
    void Sleep(uint32_t milliseconds) override
    {
        Platform::SystemClock().Sleep(milliseconds);
        if (std::this_thread::get_id() != mMainThread || mTimerWindow)
            return;
        Platform::RegisterWindowClass(
            "E2EWatch", [this](Platform::WindowHandle, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
                if (message == Platform::WM_TIMER && !mInside) {
                    mInside = true;
                    FollowApplication(mBot);
                    mBot.Step(TickCount(), gApp && gApp->mLoadingThreadStarted && !gApp->mLoadingThreadCompleted);
                    mInside = false;
                }
                return 0;
            });
        Platform::WindowCreateInfo info;
        info.className = "E2EWatch";
        mTimerWindow = Platform::CreateWindow(info);
        Platform::SetTimer(mTimerWindow, 1, kTurnMs);
    }

private:
    static constexpr uint32_t kTurnMs = 20;

    PlayBot& mBot;
    std::thread::id mMainThread;
    Platform::WindowHandle mTimerWindow;
    bool mInside = false;
};

/// The settings go to the usual files. The program writes them when it shuts down, with its last frame still on
/// the screen: that frame is saved then, unless the bot has already saved the one it failed on, so that a run the
/// program ended early, or whose entry then returns a failure status, leaves it behind.
class ShutdownWatch : public Platform::RegistryStorage {
public:
    ShutdownWatch() : mFiles(Platform::SetRegistryStorage(this)) {}
    ~ShutdownWatch() override { Platform::SetRegistryStorage(mFiles); }
    ShutdownWatch(const ShutdownWatch&) = delete;
    ShutdownWatch& operator=(const ShutdownWatch&) = delete;

    const Platform::RegistryKeyNode* Find(const Platform::RegistryStoredKeyPath& path) override
    {
        return mFiles->Find(path);
    }
    bool Save(const Platform::RegistryStoredKeyPath& path, Platform::RegistryKeyNode key) override
    {
        if (!mSeen && gBot && gApp && gApp->mShutdown && Platform::IsMainThread()) {
            mSeen = true;
            if (gBot->FailedPhase().empty())
                gBot->SaveFrame("last_frame");
        }
        return mFiles->Save(path, std::move(key));
    }

private:
    Platform::RegistryStorage* mFiles; // the process's storage before this one
    bool mSeen = false;
};

void WriteLog()
{
    if (!gBot || !gOptions || gOptions->out.empty())
        return;
    std::error_code error;
    fs::create_directories(gOptions->out, error);
    std::ofstream(gOptions->out / "inputs.txt", std::ios::trunc) << gBot->InputText();
    std::ofstream file(gOptions->out / "e2e_log.txt", std::ios::trunc);
    file << "--- bot ---\n" << gBot->LogText();
    const std::lock_guard lock(gProgramLogLock);
    file << "--- program log ---\n";
    for (const std::string& line : gProgramLog)
        file << line << "\n";
}

// The game ended the process itself (a start-up that could not go on): the run failed.
void OnProcessExit(int code)
{
    if (gBot) {
        gBot->Log("the program ended the process with status %d", code);
        if (gBot->FailedPhase().empty())
            gBot->SaveFrame("last_frame");
        WriteLog();
        std::printf("%s; the program exited with status %d\n", gBot->ResultLine().c_str(), code);
        std::fflush(stdout);
    }
    std::_Exit(code != 0 ? code : 1);
}

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "e2e_play: %s\nusage: e2e_play --data <folder holding data.pak> [--name <profile>] [--open <level>] "
                 "[--career <level>[-<level>]] [--survival <cafe>[-<cafe>]] [--click-gap <ms>] [--reaction <ms>] "
                 "[--out <folder>] [--bounds <dialog>/<child>/...] "
                 "[--stray-clicks] [--tour] [--watch <seconds>] [--skip-drawing] [--full-frames] [--check-frames] "
                 "[--frame-digests <file>] [--draw 2d|3d] [--real-clock]\n",
                 why);
    return 2;
}

bool ParseNumber(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || end == text || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

/// "<n>" or "<first>-<last>", each from low to high, first not above last.
bool ParseRange(const std::string& text, int low, int high, int& first, int& last)
{
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseNumber(text.c_str(), low, high, first))
            return false;
        last = first;
        return true;
    }
    return ParseNumber(text.substr(0, dash).c_str(), low, high, first) &&
           ParseNumber(text.substr(dash + 1).c_str(), low, high, last) && first <= last;
}

std::wstring FromUtf8(const std::string& text)
{
    // Names typed by the bot are UTF-16 units; the command line is UTF-8.
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t length = 1;
        if (c >= 0xF0 && i + 3 < text.size()) {
            code = (c & 0x07u) << 18 | (text[i + 1] & 0x3Fu) << 12 | (text[i + 2] & 0x3Fu) << 6 | (text[i + 3] & 0x3Fu);
            length = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            code = (c & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            code = (c & 0x1Fu) << 6 | (text[i + 1] & 0x3Fu);
            length = 2;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(code));
        }
        i += length;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    PlayOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--stray-clicks") {
            options.strayClicks = true;
            continue;
        }
        if (option == "--skip-drawing") {
            options.skipDrawing = true;
            continue;
        }
        if (option == "--tour") {
            options.tour = true;
            continue;
        }
        if (option == "--real-clock") {
            options.realClock = true;
            continue;
        }
        if (option == "--frame-digests" && i + 1 < argc) {
            options.frameDigests = argv[++i];
            continue;
        }
        if (option == "--full-frames" || option == "--check-frames") {
            (option == "--full-frames" ? options.fullFrames : options.checkFrames) = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage(("no value after " + option).c_str());
        const char* value = argv[++i];
        if (option == "--data") {
            options.data = value;
        } else if (option == "--name") {
            options.name = FromUtf8(value);
            if (options.name.empty())
                return Usage("an empty --name");
        } else if (option == "--career") {
            if (!ParseRange(value, 1, 59, options.careerFirst, options.careerLast))
                return Usage("--career takes a level or a range of levels from 1 to 59");
        } else if (option == "--open") {
            if (!ParseNumber(value, 1, 59, options.open))
                return Usage("--open takes a level from 1 to 59");
        } else if (option == "--survival") {
            if (!ParseRange(value, 1, 3, options.survivalFirst, options.survivalLast))
                return Usage("--survival takes a cafe or a range of cafes from 1 to 3");
        } else if (option == "--click-gap" || option == "--reaction") {
            int ms = 0;
            if (!ParseNumber(value, 0, 10000, ms))
                return Usage((option + " takes milliseconds from 0 to 10000").c_str());
            (option == "--click-gap" ? options.clickGapMs : options.reactionMs) = static_cast<uint32_t>(ms);
        } else if (option == "--out") {
            options.out = value;
        } else if (option == "--bounds") {
            options.bounds = value;
        } else if (option == "--draw") {
            const std::string path = value;
            if (path != "2d" && path != "3d")
                return Usage("--draw takes 2d or 3d");
            options.drawPath = path == "3d" ? 3 : 2;
        } else if (option == "--watch") {
            if (!ParseNumber(value, 1, 3600, options.watch))
                return Usage("--watch takes seconds from 1 to 3600");
        } else {
            return Usage(("unknown option " + option).c_str());
        }
    }
    if (options.data.empty())
        return Usage("--data is needed");
    if (options.tour && (options.watch > 0 || options.strayClicks || !options.bounds.empty()))
        return Usage("--tour visits the screens; it goes with no watch, stray clicks or bounds");
    if (options.watch > 0 && (options.survivalFirst > 0 || options.careerLast > options.careerFirst))
        return Usage("--watch takes one career level or none (the main menu)");
    if (options.watch > 0 && options.skipDrawing)
        return Usage("--skip-drawing is for headless play, not for a watch on a display");
    if (options.skipDrawing && (options.fullFrames || options.checkFrames || !options.frameDigests.empty()))
        return Usage("--skip-drawing draws no frame to draw in full or to compare");
    if (options.realClock && (options.watch > 0 || options.skipDrawing || !options.frameDigests.empty()))
        return Usage("--real-clock plays headless with its frames drawn; its frames depend on the machine's pace, "
                     "so it goes with no watch, skipped drawing or frame digests");
    std::error_code error;
    options.data = fs::absolute(options.data, error);
    if (!fs::exists(options.data / "data.pak", error))
        return Usage(("no data.pak in " + options.data.string()).c_str());
    if (!options.out.empty())
        options.out = fs::absolute(options.out, error);

    // The headless back-end: no display and no sound card needed; a watch shows the window on the real display.
    if (options.watch == 0)
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    PlayBot bot(options);
    gBot = &bot;
    gOptions = &options;
    BotClock botClock(bot);
    RealClock realClock(bot);
    Platform::SetClock(options.watch > 0 || options.realClock ? static_cast<Platform::Clock*>(&realClock) : &botClock);
    ShutdownWatch shutdownWatch;
    Platform::MessageBoxScript messageBoxes;
    bot.WatchMessageBoxes(&messageBoxes);
    Platform::SetLogSink([](Platform::LogLevel level, const char* area, const std::string& text) {
        static const char* const kLevels[] = {"debug", "info", "warning", "error"};
        const char* name = kLevels[static_cast<int>(level)];
        if (level != Platform::LogLevel::Debug)
            std::fprintf(stderr, "[%s] %s: %s\n", name, area, text.c_str());
        const std::lock_guard lock(gProgramLogLock);
        gProgramLog.push_back(std::string("[") + name + "] " + area + ": " + text);
    });
    Pyxo::SetExitHandler(&OnProcessExit);

    const int status = RunGame(options.data);

    Pyxo::SetExitHandler(nullptr);
    for (const Platform::MessageBoxCall& call : messageBoxes.Calls()) {
        std::string text;
        for (const wchar_t unit : call.text)
            text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        bot.Log("message box answered %d: %s", call.answer, text.c_str());
    }
    bot.Log("the entry returned %d", status);

    int exitCode = 0;
    if (!options.bounds.empty()) {
        if (bot.BoundsLine().empty()) {
            std::fprintf(stderr, "e2e_play: no bounds for %s\n", options.bounds.c_str());
            exitCode = 1;
        } else {
            std::printf("%s\n", bot.BoundsLine().c_str());
        }
    } else {
        std::string line = bot.ResultLine();
        if (status != 0 || !bot.Succeeded()) {
            exitCode = 1;
            if (bot.FailedPhase().empty())
                line += status != 0 ? "; the entry ended with status " + std::to_string(status)
                                    : "; the program ended in phase " + bot.CurrentPhase();
        }
        std::printf("%s\n", line.c_str());
        if (options.checkFrames) {
            std::printf("e2e: frames checked %d (%d in damaged regions) differing %d drawn in %s\n", gFramesChecked,
                        gFramesInRegions, gFramesDiffering, gDrawsIn3D ? "3-D" : "2-D");
            if (gFramesChecked == 0 || gFramesDiffering != 0)
                exitCode = 1;
        }
        if (options.realClock) {
            // A tour is about the sleeping loop: one that never waited out a still screen proved nothing of it.
            std::printf("e2e: still waits %d (%u updates made up)\n", gStillWaits, gUpdatesMadeUp);
            if (options.tour && gStillWaits == 0)
                exitCode = 1;
        }
    }
    std::fflush(stdout);
    if (exitCode != 0)
        WriteLog();
    else if (!options.out.empty())
        WriteLog();
    // The frame of the shutdown stays only for a failed run.
    if (exitCode == 0 && !options.out.empty())
        fs::remove(options.out / "last_frame.png", error);
    Platform::SetLogSink(nullptr);
    Platform::SetClock(nullptr);
    gBot = nullptr;
    Pyxo::ExitProcess(exitCode);
}
