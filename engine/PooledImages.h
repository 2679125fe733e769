#pragma once

#include "graphics/ImagePoolRef.h"

#include <memory>
#include <string>

namespace Pyxo {
class Image;
class PyxoAppBase;
class TaskGroup;
} // namespace Pyxo

/// The application's images as the engine's parts, animations and textures read them, so that these modules need
/// not know the application object: the shared pool of the current application, and an image read for one owner.

/// The shared image of the path in the current application's pool, for a caller that does not look at it yet (see
/// PyxoAppBase::GetPooledImageLater); an empty reference without an application.
[[nodiscard]] Pyxo::ImagePoolRef GetPooledImageLater(const std::string& path);

/// While it lives, the images this thread asks the pool for later are read by tasks of the group (borrowed; it must
/// outlive this), and are in place once the group has been waited for; the thread's previous group is back after.
class PooledImageReadsOn {
public:
    explicit PooledImageReadsOn(Pyxo::TaskGroup& group);
    ~PooledImageReadsOn();
    PooledImageReadsOn(const PooledImageReadsOn&) = delete;
    PooledImageReadsOn& operator=(const PooledImageReadsOn&) = delete;

private:
    Pyxo::TaskGroup* mPrevious; // borrowed
};

/// A new image of the file read by the given application, owned by the caller; null without one or when the file
/// cannot be read. Read under a TexturesAhead, it comes with its 3-D textures made. It is only drawn
/// (MemoryImage::mOnlyDrawn): on the 3-D path its textures become its one copy of the pixels.
[[nodiscard]] std::unique_ptr<Pyxo::Image> ReadAppImage(Pyxo::PyxoAppBase* app, const std::string& path);

/// While one lives on a thread, ReadAppImage there makes the new image's 3-D textures as well: for the helpers of a
/// level load, whose images no other thread reaches before they are read, so that the first frame only draws.
class TexturesAhead {
public:
    TexturesAhead();
    ~TexturesAhead();
    TexturesAhead(const TexturesAhead&) = delete;
    TexturesAhead& operator=(const TexturesAhead&) = delete;

private:
    bool mOuter;
};
