#include "platform/directdraw/DirectDrawEmulation.h"

#include "platform/direct3d/Direct3DEmulation.h"
#include "platform/process/MainThread.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace Platform {
namespace {

// A fault lets `skip` calls through and then fails `times` calls; with times 0 (the default) it
// does nothing.
struct Fault {
    HResult result = S_OK;
    int skip = 0;
    int times = 0; // -1: for ever
};

constexpr size_t kCallCount = static_cast<size_t>(DirectDrawCall::Count);

// Counted without the lock and outside the emulation's state, which is made on first use: every drawing call
// takes its turn here, and a lock (or the first-use check) per call would cost the frame more than some of its
// draws.
constinit std::array<std::atomic<int>, kCallCount> gCalls{};
// Set under the lock after a fault is stored; while it is false, TakeInjectedFailure returns
// without touching the lock or making the Emulation.
constinit std::atomic<bool> gAnyFault = false; // some fault was injected since the last reset

struct Emulation {
    std::mutex mutex;
    std::array<Fault, kCallCount> faults{};
    std::optional<DisplayMode> desktop;     // chosen by a test
    std::optional<DisplayMode> realDesktop; // asked once
    std::optional<DisplayMode> fullScreenMode;
    SurfaceLayout layout;
    VideoMemory videoMemory;
    DeviceIdentifier adapter = DefaultAdapter();
};

// A function-local static, so it is made on the first call and the language makes its construction
// thread-safe.
Emulation& TheEmulation()
{
    static Emulation emulation;
    return emulation;
}

// Not touched by ResetDirectDrawEmulation, so objects still alive across a reset stay counted.
std::atomic<int> gLiveSurfaces = 0;
std::atomic<int> gLiveDirectDraws = 0;

DisplayMode FallbackDesktop()
{
    DisplayMode mode;
    mode.width = 1024;
    mode.height = 768;
    mode.bitsPerPixel = 32;
    mode.refreshRate = 60;
    mode.redMask = 0x00FF0000;
    mode.greenMask = 0x0000FF00;
    mode.blueMask = 0x000000FF;
    return mode;
}

// The caller holds the lock.
DisplayMode DesktopLocked(Emulation& emulation)
{
    if (emulation.desktop)
        return *emulation.desktop;
    // Only the main thread asks the window system. An answer with a zero size or depth is not
    // stored, so the main thread asks again on a later call, and until then every thread gets the
    // fallback.
    if (!emulation.realDesktop && IsMainThread()) {
        // Asked once: the window system's answer does not change while we run.
        std::optional<DisplayMode> real = GetDesktopMode();
        if (real && real->width > 0 && real->height > 0 && real->bitsPerPixel > 0)
            emulation.realDesktop = real;
    }
    // realDesktop survives ResetDirectDrawEmulation; a test's desktop always takes precedence over
    // it.
    return emulation.realDesktop ? *emulation.realDesktop : FallbackDesktop();
}

} // namespace

void InjectDirectDrawFailure(DirectDrawCall call, HResult result, int skip, int times)
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    // A negative skip becomes 0; `times` is stored as given, and -1 is never counted down.
    emulation.faults[static_cast<size_t>(call)] = {result, skip < 0 ? 0 : skip, times};
    gAnyFault.store(true, std::memory_order_release);
}

// Example: skip 2, times 1: calls one and two succeed, call three returns the fault, and from then
// on times is 0 and calls succeed. The call is counted whether or not it fails.
HResult TakeInjectedFailure(DirectDrawCall call)
{
    const auto index = static_cast<size_t>(call);
    gCalls[index].fetch_add(1, std::memory_order_relaxed);
    if (!gAnyFault.load(std::memory_order_acquire))
        return S_OK;
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    Fault& fault = emulation.faults[index];
    if (fault.times == 0)
        return S_OK;
    if (fault.skip > 0) {
        --fault.skip;
        return S_OK;
    }
    if (fault.times > 0)
        --fault.times;
    return fault.result;
}

int DirectDrawCallCount(DirectDrawCall call)
{
    return gCalls[static_cast<size_t>(call)].load(std::memory_order_relaxed);
}

void SetEmulatedDesktop(const DisplayMode& mode)
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    emulation.desktop = mode;
}

DisplayMode EmulatedDesktop()
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    return DesktopLocked(emulation);
}

DisplayMode CurrentDisplayMode()
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    return emulation.fullScreenMode ? *emulation.fullScreenMode : DesktopLocked(emulation);
}

void SetCurrentDisplayMode(const DisplayMode& mode, bool restore)
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    if (restore)
        emulation.fullScreenMode.reset();
    else
        emulation.fullScreenMode = mode;
}

void SetSurfaceLayout(const SurfaceLayout& layout)
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    emulation.layout = layout;
    // A negative padding is clamped to 0, so a row never holds fewer bytes than its pixels need.
    if (emulation.layout.rowPadding < 0)
        emulation.layout.rowPadding = 0;
}

SurfaceLayout CurrentSurfaceLayout()
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    return emulation.layout;
}

int LiveDirectDrawSurfaceCount()
{
    return gLiveSurfaces.load();
}

int LiveDirectDrawCount()
{
    return gLiveDirectDraws.load();
}

void CountDirectDrawSurface(int delta)
{
    gLiveSurfaces += delta;
}

void CountDirectDraw(int delta)
{
    gLiveDirectDraws += delta;
}

void SetEmulatedVideoMemory(const VideoMemory& memory)
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    emulation.videoMemory = memory;
}

VideoMemory EmulatedVideoMemory()
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    return emulation.videoMemory;
}

DeviceIdentifier DefaultAdapter()
{
    DeviceIdentifier adapter;
    adapter.driver = "/proc/self/exe";
    adapter.description = "Software rasterizer 3-D device";
    adapter.deviceIdentifier = {0x1f0a6b32, 0x5c11, 0x4e2d, {0x9a, 0x47, 0x3b, 0x80, 0x6e, 0x21, 0xd4, 0x05}};
    return adapter;
}

void SetEmulatedAdapter(const DeviceIdentifier& adapter)
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    emulation.adapter = adapter;
}

DeviceIdentifier EmulatedAdapter()
{
    Emulation& emulation = TheEmulation();
    std::lock_guard lock(emulation.mutex);
    return emulation.adapter;
}

void ResetDirectDrawEmulation()
{
    {
        Emulation& emulation = TheEmulation();
        std::lock_guard lock(emulation.mutex);
        // Faults and call counts are cleared under one lock, so no call is counted against a fault
        // from before the reset.
        emulation.faults.fill({});
        for (std::atomic<int>& count : gCalls)
            count.store(0, std::memory_order_relaxed);
        gAnyFault.store(false, std::memory_order_release);
        emulation.desktop.reset();
        emulation.fullScreenMode.reset();
        emulation.layout = {};
        emulation.videoMemory = {};
        emulation.adapter = DefaultAdapter();
    }
    // Called after the lock is released, so the Direct3D reset never runs while this mutex is
    // held.
    ResetDirect3DEmulation();
}

} // namespace Platform
