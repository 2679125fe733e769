#include "platform/window/TerminationSignals.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {
namespace {

constexpr std::array<int, 2> kSignals = {SIGTERM, SIGINT};
constexpr char kSignalled = 1;
constexpr char kStop = 0;
// How often a box that outlives its first end is looked for again: its helper may start just after the request.
constexpr auto kBoxRecheck = std::chrono::milliseconds(50);

struct SignalState {
    std::mutex mutex;
    std::condition_variable boxDown;
    bool started = false;
    bool boxUp = false;
    std::vector<pid_t> childrenBefore; // of this process when the box went up: not the box's
    std::thread watcher;
    std::array<struct sigaction, kSignals.size()> previous{};
};

SignalState& TheSignalState()
{
    static SignalState state;
    return state;
}

std::atomic<bool> gRequested{false};
// Written by the handler, read by the watcher. Plain ints: the handler may touch nothing else.
int gPipe[2] = {-1, -1};

void OnSignal(int)
{
    const int saved = errno;
    gRequested = true;
    const char byte = kSignalled;
    if (gPipe[1] >= 0)
        (void)!write(gPipe[1], &byte, 1);
    errno = saved;
}

/// The processes whose parent is this one (the box helpers the video library starts are).
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold anything, so the fields count from its last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size())
            continue;
        const size_t ppidStart = line.find(' ', close + 2);
        if (ppidStart == std::string::npos)
            continue;
        const size_t ppidEnd = line.find(' ', ppidStart + 1);
        if (line.compare(ppidStart + 1, ppidEnd - ppidStart - 1, self) == 0)
            children.push_back(pid_t(std::atoi(name.c_str())));
    }
    return children;
}

void PostQuit()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return; // EnsureVideo posts it once the video starts
    SDL_Event event{};
    event.type = SDL_QUIT;
    if (SDL_PushEvent(&event) < 0)
        PLATFORM_LOG_WARNING("window", "cannot queue the quit asked for by a signal: %s", SDL_GetError());
}

/// Ends the helper of a box that is up, and of any box that follows it before the main thread takes it down.
void EndBoxes()
{
    SignalState& state = TheSignalState();
    std::unique_lock lock(state.mutex);
    while (state.boxUp) {
        for (const pid_t child : Children()) {
            if (std::find(state.childrenBefore.begin(), state.childrenBefore.end(), child) ==
                state.childrenBefore.end())
                kill(child, SIGKILL); // the helper carries the video library's handlers, which only note a SIGTERM
        }
        state.boxDown.wait_for(lock, kBoxRecheck);
    }
}

void Watch()
{
    for (;;) {
        char byte = kStop;
        const ssize_t got = read(gPipe[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == kStop)
            return;
        Log(LogLevel::Info, "window", "termination asked for by a signal: the program ends");
        PostQuit();
        EndBoxes();
    }
}

} // namespace

void TerminationSignals::Start()
{
    SignalState& state = TheSignalState();
    std::lock_guard lock(state.mutex);
    if (state.started)
        return;
    if (pipe2(gPipe, O_CLOEXEC) != 0) {
        PLATFORM_LOG_WARNING("window", "cannot watch for termination signals: %s", std::strerror(errno));
        return;
    }
    // A full pipe must not hold the handler up: one byte in it already wakes the watcher.
    fcntl(gPipe[1], F_SETFL, fcntl(gPipe[1], F_GETFL) | O_NONBLOCK);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    state.watcher = std::thread(Watch);
    for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(kSignals[i], &action, &state.previous[i]);
    }
    state.started = true;
}

void TerminationSignals::Stop()
{
    SignalState& state = TheSignalState();
    std::thread watcher;
    {
        std::lock_guard lock(state.mutex);
        if (!state.started)
            return;
        for (size_t i = 0; i < kSignals.size(); ++i)
            sigaction(kSignals[i], &state.previous[i], nullptr);
        const char byte = kStop;
        (void)!write(gPipe[1], &byte, 1);
        watcher = std::move(state.watcher);
        state.started = false;
    }
    if (watcher.joinable())
        watcher.join();
    std::lock_guard lock(state.mutex);
    for (int& fd : gPipe) {
        close(fd);
        fd = -1;
    }
}

bool TerminationSignals::Requested()
{
    return gRequested.load();
}

TerminationSignals::BoxScope::BoxScope()
{
    SignalState& state = TheSignalState();
    std::lock_guard lock(state.mutex);
    if (gRequested)
        return;
    mMayShow = true;
    if (!state.started)
        return;
    state.boxUp = true;
    state.childrenBefore = Children();
}

TerminationSignals::BoxScope::~BoxScope()
{
    SignalState& state = TheSignalState();
    {
        std::lock_guard lock(state.mutex);
        state.boxUp = false;
    }
    state.boxDown.notify_all();
}

} // namespace Platform
