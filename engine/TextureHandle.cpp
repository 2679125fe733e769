/*
 * Keeps a texture record's reference count in step with the handles that hold it. The first
 * acquisition loads the image and the last release deletes it, and each count or image change
 * happens under the record's lock.
 */
#include "engine/TextureHandle.h"

#include "engine/PooledImages.h"
#include "engine/TextureTable.h"
#include "graphics/DDImage.h"

#include <mutex>

TextureHandle& TextureHandle::operator=(const TextureHandle& other)
{
    // The copy holds a reference only when the source does, and the old reference is released
    // first.
    if (this != &other) {
        Release();
        mRecord = other.mRecord;
        if (other.mAcquired)
            Acquire();
    }
    return *this;
}

TextureHandle::~TextureHandle()
{
    Release();
}

void TextureHandle::Acquire()
{
    if (mAcquired)
        return;
    // Set even without a record, so Acquire and Release stay paired for an empty handle.
    mAcquired = true;
    if (!mRecord)
        return;
    const std::lock_guard guard(mRecord->lock);
    // A failed decode leaves the image null, so the next acquisition from 0 tries again.
    if (mRecord->referenceCount++ == 0 && mRecord->app)
        mRecord->image = ReadAppImage(mRecord->app, mRecord->path);
}

void TextureHandle::Release()
{
    if (!mAcquired)
        return;
    mAcquired = false;
    if (!mRecord)
        return;
    const std::lock_guard guard(mRecord->lock);
    if (mRecord->referenceCount > 0 && --mRecord->referenceCount == 0)
        mRecord->image.reset();
}

Pyxo::Image* TextureHandle::GetImage()
{
    Acquire();
    if (!mRecord)
        return nullptr;
    const std::lock_guard guard(mRecord->lock);
    return mRecord->image.get();
}

void TextureHandle::Reset()
{
    Release();
    mRecord = nullptr;
}
