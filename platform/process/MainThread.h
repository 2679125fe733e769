#pragma once

namespace Platform {

/// True on the thread that started the process (the thread of static initialisation): the one thread that may
/// call SDL, run the application's loop and touch the widget tree.
[[nodiscard]] bool IsMainThread();
/// IsMainThread for a window operation: on another thread, logs that the operation must run on the main thread.
[[nodiscard]] bool WindowCallOnMainThread(const char* operation);

} // namespace Platform
