/*
 * Forwards the engine's printf-style messages to the platform log at the debug or warning level.
 * It records the file of each level fault in a process-wide list under a mutex. A level load reads
 * EngineLevelFaultCount before it runs, then passes that number to EngineLevelFaultFiles
 * afterwards to get the files whose faults were told since.
 */
#include "engine/EngineLog.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cstdarg>
#include <mutex>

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

/// The file of every level fault told, in order; a count is a place in it.
struct LevelFaults {
    std::mutex lock;
    std::vector<std::string> files;
};

LevelFaults& TheLevelFaults()
{
    static LevelFaults faults;
    return faults;
}

} // namespace

void EngineLevelFault(const std::string& file, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Platform::LogV(Platform::LogLevel::Warning, kContentLogArea, format, arguments);
    va_end(arguments);
    // The fault is counted after its warning is written, so the message is already in the log by
    // the time the count changes.
    EngineNoteLevelFault(file);
}

void EngineNoteLevelFault(const std::string& file)
{
    LevelFaults& faults = TheLevelFaults();
    const std::lock_guard lock(faults.lock);
    faults.files.push_back(file);
}

unsigned EngineLevelFaultCount()
{
    LevelFaults& faults = TheLevelFaults();
    const std::lock_guard lock(faults.lock);
    return static_cast<unsigned>(faults.files.size());
}

std::vector<std::string> EngineLevelFaultFiles(unsigned since)
{
    LevelFaults& faults = TheLevelFaults();
    const std::lock_guard lock(faults.lock);
    std::vector<std::string> files;
    // since is a position in the list; e.g. with files a, b, a, c told and since 1, the result is
    // b, a, c, and a since at or past the size gives an empty list.
    for (size_t i = since; i < faults.files.size(); ++i) {
        if (std::find(files.begin(), files.end(), faults.files[i]) == files.end())
            files.push_back(faults.files[i]);
    }
    return files;
}
