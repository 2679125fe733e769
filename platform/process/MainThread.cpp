#include "platform/process/MainThread.h"

#include "platform/log/Log.h"

#include <thread>

namespace Platform {
namespace {

// Initialised before main runs, hence on the process's first thread.
const std::thread::id gMainThread = std::this_thread::get_id();

} // namespace

bool IsMainThread()
{
    return std::this_thread::get_id() == gMainThread;
}

bool WindowCallOnMainThread(const char* operation)
{
    if (IsMainThread())
        return true;
    PLATFORM_LOG_ERROR("window", "%s must run on the main thread", operation);
    return false;
}

} // namespace Platform
