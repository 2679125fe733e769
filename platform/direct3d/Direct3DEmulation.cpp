/*
 * Keeps process-wide settings and counters for the emulated Direct3D device: the capabilities and
 * texture formats it reports, counts of live Direct3D objects and devices, and an optional log of
 * device calls. Caps, formats and the log live in one function-local static guarded by its mutex,
 * while the live counts and the recording switch are atomics that can be read without the lock.
 * RecordDeviceCalls turns recording on or off and empties the log either way.
 * ResetDirect3DEmulation returns caps, formats and recording to their defaults and leaves the live
 * counts alone.
 */
#include "platform/direct3d/Direct3DEmulation.h"

#include <atomic>
#include <mutex>

namespace Platform {
namespace {

std::vector<PixelFormat> DefaultTextureFormats()
{
    // The list that ResetDirect3DEmulation restores; EmulatedTextureFormats hands it back in this
    // order.
    return {kFormat8888, kFormat4444, kFormat565};
}

struct DeviceEmulation {
    std::mutex mutex;
    DeviceDesc7 caps = DefaultDeviceCaps();
    std::vector<PixelFormat> formats = DefaultTextureFormats();
    std::vector<RecordedDeviceCall> recorded;
};

DeviceEmulation& TheDeviceEmulation()
{
    // A function-local static is built on first use, so it is ready even when another file's
    // static initialiser is the first to reach it.
    static DeviceEmulation emulation;
    return emulation;
}

std::atomic<int> gLiveDirect3Ds = 0;
std::atomic<int> gLiveDevices = 0;
std::atomic<bool> gRecording = false; // read on every device call: the recording costs nothing when off

} // namespace

DeviceDesc7 DefaultDeviceCaps()
{
    DeviceDesc7 caps;
    caps.triCaps.textureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;
    caps.lineCaps = caps.triCaps;
    caps.minTextureWidth = 1;
    caps.minTextureHeight = 1;
    caps.maxTextureWidth = 2048;
    caps.maxTextureHeight = 2048;
    caps.maxTextureAspectRatio = 0;
    return caps;
}

void SetEmulatedDeviceCaps(const DeviceDesc7& caps)
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    emulation.caps = caps;
}

DeviceDesc7 EmulatedDeviceCaps()
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    return emulation.caps;
}

void SetEmulatedTextureFormats(const std::vector<PixelFormat>& formats)
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    emulation.formats = formats;
}

std::vector<PixelFormat> EmulatedTextureFormats()
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    return emulation.formats;
}

int LiveDirect3DCount()
{
    return gLiveDirect3Ds.load();
}

int LiveDirect3DDeviceCount()
{
    return gLiveDevices.load();
}

void CountDirect3D(int delta)
{
    gLiveDirect3Ds += delta;
}

void CountDirect3DDevice(int delta)
{
    gLiveDevices += delta;
}

void RecordDeviceCalls(bool on)
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    // Switching recording either way drops the earlier log, so each recording starts empty.
    emulation.recorded.clear();
    gRecording = on;
}

bool RecordingDeviceCalls()
{
    // A relaxed read is enough here: RecordDeviceCall reads the flag again under the mutex before
    // it appends anything.
    return gRecording.load(std::memory_order_relaxed);
}

void RecordDeviceCall(RecordedDeviceCall call)
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    // Checked under the same lock that RecordDeviceCalls holds while it clears and switches, so a
    // call can never land in a log that has just been cleared and switched off.
    if (gRecording)
        emulation.recorded.push_back(std::move(call));
}

std::vector<RecordedDeviceCall> RecordedDeviceCalls()
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    // Returns a copy, so the caller can go through it while devices keep recording.
    return emulation.recorded;
}

void ResetDirect3DEmulation()
{
    DeviceEmulation& emulation = TheDeviceEmulation();
    std::lock_guard lock(emulation.mutex);
    // The live counts are not touched: they follow objects that are still alive.
    emulation.recorded.clear();
    gRecording = false;
    emulation.caps = DefaultDeviceCaps();
    emulation.formats = DefaultTextureFormats();
}

} // namespace Platform
