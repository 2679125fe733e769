#pragma once

#include <atomic>
#include <cstdint>

namespace Platform {

/// The one record of the cooperative window losing its picture: the desktop does not keep what a window showed when
/// it exposes, moves, resizes, maps or restores it, changes its mode, or repaints its frame for a change of focus.
/// Kept by the DirectDraw stand-in as a count of the losses. Two listen and tell it: the presenter watches SDL's
/// events of its window (exposed, shown, restored, maximised, resized), and the application takes its window
/// messages (moved, sized, painted, activated, display changed) to the display (DDInterface::LosePicture), which
/// passes them on through DirectDraw::LosePicture. Those who send the window its picture ask it, each keeping the
/// count it last made good: the display, which then presents the whole frame to the primary, and the presenter,
/// which shows the window whole. A failed present is not a loss: the step that failed remembers it. Told on the
/// main thread, where SDL's window events arrive; read under the display's lock.
class WindowPicture {
public:
    void Lose() { mLosses.fetch_add(1, std::memory_order_relaxed); }
    /// How many times the window lost its picture so far: a count other than the one last made good means the
    /// window lacks its picture.
    [[nodiscard]] uint64_t Losses() const { return mLosses.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> mLosses = 0;
};

} // namespace Platform
