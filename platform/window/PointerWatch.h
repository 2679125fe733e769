#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace Platform {

/// Lets a thread other than the main one sleep until the pointer moves, instead of looking at it on a period. The
/// event pump reports every position it publishes; a waiter takes a mark, looks at the pointer, then waits for
/// what came after that mark, so a move between its look and its wait is never missed. Thread-safe.
class PointerWatch {
public:
    struct Mark {
        uint64_t moves = 0;
        uint64_t wakes = 0;
    };

    /// The process's watch, fed by the window system's event pump.
    static PointerWatch& Instance();

    [[nodiscard]] Mark Current();
    /// A new pointer position was published.
    void NotifyMove();
    /// Ends every wait from an earlier mark, as a move would (a waiter's thread is asked to stop).
    void WakeAll();
    /// Waits for a move or a WakeAll after `mark`, at most `timeout` (none: without bound). True when one came.
    bool WaitAfter(const Mark& mark, std::optional<std::chrono::milliseconds> timeout);

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    Mark mCurrent; // guarded by mMutex
};

} // namespace Platform
