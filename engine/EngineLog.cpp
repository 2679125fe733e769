#include "engine/EngineLog.h"

#include "platform/log/Log.h"

#include <atomic>
#include <cstdarg>

void EngineLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Platform::LogV(Platform::LogLevel::Debug, "engine", format, arguments);
    va_end(arguments);
}

void EngineContentWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Platform::LogV(Platform::LogLevel::Warning, kContentLogArea, format, arguments);
    va_end(arguments);
}

namespace {

std::atomic<unsigned> gLevelFaults{0};

} // namespace

void EngineLevelFault(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Platform::LogV(Platform::LogLevel::Warning, kContentLogArea, format, arguments);
    va_end(arguments);
    EngineNoteLevelFault();
}

void EngineNoteLevelFault()
{
    gLevelFaults.fetch_add(1, std::memory_order_relaxed);
}

unsigned EngineLevelFaultCount()
{
    return gLevelFaults.load(std::memory_order_relaxed);
}
