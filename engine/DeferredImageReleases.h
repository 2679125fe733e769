#pragma once

#include "graphics/ImagePoolRef.h"

#include <cstddef>
#include <vector>

/// Sheets that a level lets go of while its board may still draw them this frame: the board owns the list and
/// releases them when the level is torn down. Filled on the level-loading thread or the main thread, never both
/// at once (the board does not step while a load runs).
class DeferredImageReleases {
public:
    /// Takes the reference; the given one is left empty.
    void Defer(Pyxo::ImagePoolRef& image);
    void ReleaseAll();
    [[nodiscard]] size_t Count() const { return mImages.size(); }

private:
    std::vector<Pyxo::ImagePoolRef> mImages;
};
