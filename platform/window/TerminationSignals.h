#pragma once

namespace Platform {

/// SIGTERM and SIGINT (a logout, a `kill`, Ctrl+C) end the program promptly whatever its main thread is doing: each
/// puts a quit in the event queue, which the window system hands every window as WM_ENDSESSION, so the program
/// saves what it may and ends as a user's close does. A message box that is up is closed (its helper process
/// ended), answering as a close of the box does, and no box is shown after the request. Without Start the video
/// library's own handlers stand, which wait for the main thread's next look at its queue, so a box up kept the
/// program running until someone answered it.
class TerminationSignals {
public:
    /// Installs the handlers in place of the video library's and starts the thread that acts on them. Main thread,
    /// before the video and audio libraries start. Calling it again changes nothing.
    static void Start();
    /// Stops that thread and puts the default handlers back (a signal then ends the process at once). Any thread.
    static void Stop();
    /// Whether a termination was asked for since Start.
    [[nodiscard]] static bool Requested();

    /// While one lives, the main thread shows a box: a termination request ends it. Main thread.
    class BoxScope {
    public:
        BoxScope();
        ~BoxScope();
        BoxScope(const BoxScope&) = delete;
        BoxScope& operator=(const BoxScope&) = delete;
        /// False when a termination was asked for already: the box is not to be shown.
        [[nodiscard]] bool MayShow() const { return mMayShow; }

    private:
        bool mMayShow = false;
    };
};

} // namespace Platform
