// The application's images: the set of live memory images, single image files, the pool of shared images and
// image copies.
#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "shell/CritSect.h"
#include "shell/PyxoAppBase.h"
#include "shell/TaskGroup.h"

#include <utility>

namespace Pyxo {
namespace {

/// The group on which this thread's pooled images are read, or null (read at once).
thread_local TaskGroup* tPoolReadGroup = nullptr;

/// Stands in for the display lock while there is no display yet.
CritSect& NoDisplayLock()
{
    static CritSect lock;
    return lock;
}

} // namespace

CritSect& PyxoAppBase::ImageLock()
{
    return mDisplay ? mDisplay->mCritSect : NoDisplayLock();
}

void PyxoAppBase::AddMemoryImage(MemoryImage* image)
{
    // Without the display's lock: the load's helpers make images while one of them makes textures under it.
    AutoCrit lock(mMemoryImageSetLock);
    mMemoryImageSet.insert(image);
}

void PyxoAppBase::RemoveMemoryImage(MemoryImage* image)
{
    AutoCrit lock(ImageLock());
    AutoCrit setLock(mMemoryImageSetLock);
    mMemoryImageSet.erase(image);
    if (mDisplay)
        mDisplay->DropTextureData(image);
}

void PyxoAppBase::RemoveImageTextures(MemoryImage* image)
{
    if (mDisplay)
        mDisplay->DropTextureData(image);
}

void PyxoAppBase::RecreateImageSurfaces()
{
    AutoCrit lock(ImageLock());
    AutoCrit setLock(mMemoryImageSetLock);
    for (MemoryImage* image : mMemoryImageSet)
        image->ReInit();
}

void PyxoAppBase::FreeImageCaches()
{
    AutoCrit lock(ImageLock());
    AutoCrit setLock(mMemoryImageSetLock);
    for (MemoryImage* image : mMemoryImageSet)
        image->DeleteNativeData();
}

void PyxoAppBase::DropImageSurfaces()
{
    AutoCrit lock(ImageLock());
    AutoCrit setLock(mMemoryImageSetLock);
    for (MemoryImage* image : mMemoryImageSet)
        image->DeleteExtraBuffers();
}

std::unique_ptr<DDImage> PyxoAppBase::GetImage(const std::string& fileName, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> decoded = ImageLib::GetImage(fileName, true);
    if (!decoded || !decoded->GetBits())
        return nullptr;
    auto image = std::make_unique<DDImage>(mDisplay.get());
    image->mFilePath = fileName;
    // The decoded pixels become the image's own: no second picture's worth of fresh memory and copy.
    image->AdoptBits(std::move(decoded->mBits), decoded->mAllocatedWords, decoded->GetWidth(), decoded->GetHeight(),
                     commitBits);
    image->mPixelCharge = std::move(decoded->mCharge);
    return image;
}

TaskGroup* PyxoAppBase::ReadPooledImagesOn(TaskGroup* group)
{
    return std::exchange(tPoolReadGroup, group);
}

ImagePoolRef PyxoAppBase::GetPooledImage(const std::string& path, const std::string& variant, bool* isNew)
{
    return mImagePool.Get(
        path, variant,
        [&]() -> std::unique_ptr<DDImage> {
            if (!path.empty() && path[0] == '!')
                return std::make_unique<DDImage>(mDisplay.get());
            return GetImage(path, false);
        },
        isNew);
}

ImagePoolRef PyxoAppBase::GetPooledImageLater(const std::string& path, const std::string& variant)
{
    TaskGroup* const group = tPoolReadGroup;
    // The reader holds its own copy of the path: it may run later on another thread.
    const auto read = [this, path, ahead = group != nullptr]() -> std::unique_ptr<DDImage> {
        if (!path.empty() && path[0] == '!')
            return std::make_unique<DDImage>(mDisplay.get());
        std::unique_ptr<DDImage> image = GetImage(path, false);
        if (!image)
            return image;
        // Only drawn: on the 3-D path, once its textures hold its pixels unchanged, they are its one copy.
        image->mOnlyDrawn = true;
        // Read by a task, its textures are made there too, before the pool hands it out: the first frame that
        // draws it only draws.
        if (ahead && mDisplay)
            mDisplay->mD3DInterface->PrepareTextureAhead(image.get());
        return image;
    };
    return mImagePool.Get(path, variant, read, nullptr, group);
}

std::unique_ptr<DDImage> PyxoAppBase::CopyImage(Image* image)
{
    if (!image)
        return nullptr;
    auto copy = std::make_unique<DDImage>(mDisplay.get());
    copy->Create(image->GetWidth(), image->GetHeight());
    {
        Graphics g(copy.get());
        g.DrawImage(image, 0, 0);
    }
    copy->CopyAttributes(*image);
    return copy;
}

} // namespace Pyxo
