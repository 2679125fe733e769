#include "graphics/ImagePool.h"

#include "graphics/DDImage.h"
#include "shell/StringHelpers.h"
#include "shell/TaskGroup.h"

#include <iterator>
#include <vector>

namespace Pyxo {

ImagePool::~ImagePool()
{
    // No lock: the owner may be half gone by now, and no other thread runs at its end.
    mEntries.clear();
}

ImagePool::Key ImagePool::KeyOf(const std::string& path, const std::string& variant)
{
    return {StringToUpper(path), StringToUpper(variant)};
}

ImagePoolRef ImagePool::Get(const std::string& path, const std::string& variant, const Reader& read, bool* isNew,
                            TaskGroup* readOn)
{
    const Key key = KeyOf(path, variant);
    ImagePoolEntry* entry = nullptr;
    bool made = false;
    ImagePoolRef result;
    {
        std::lock_guard lock(mLock);
        auto [it, inserted] = mEntries.try_emplace(key);
        entry = &it->second;
        made = inserted;
        // Written once, before any reference exists: releases read it without the lock.
        if (made)
            entry->mPool = this;
        // Counted under the lock, so that a sweep never frees the entry between the look-up and the count.
        result = entry;
        if (made) {
            std::lock_guard reading(mReadingMutex);
            mReading.emplace(entry, read ? readOn : nullptr);
        }
    }
    if (isNew)
        *isNew = made;

    if (!made) {
        // Another caller made the entry and may still be reading its file. A caller that reads on a group does not
        // need the image yet: the group waits for it instead, so the image is in place once the group is done.
        const auto readDone = [this, entry] {
            std::unique_lock reading(mReadingMutex);
            mRead.wait(reading, [&] { return mReading.count(entry) == 0; });
        };
        if (readOn) {
            // Read by a task of the same group: the group's wait covers it already.
            bool elsewhere = false;
            {
                std::lock_guard reading(mReadingMutex);
                const auto it = mReading.find(entry);
                elsewhere = it != mReading.end() && it->second != readOn;
            }
            if (elsewhere)
                readOn->Post([readDone, held = result] { readDone(); });
        } else {
            readDone();
        }
        return result;
    }

    if (readOn && read) {
        // The task holds a reference of its own: the entry outlives the read whatever the caller does meanwhile.
        readOn->Post([this, entry, read, held = result] { Fill(entry, read()); });
        return result;
    }
    Fill(entry, read ? read() : nullptr);
    return result;
}

void ImagePool::Fill(ImagePoolEntry* entry, std::unique_ptr<DDImage> image)
{
    {
        std::lock_guard lock(mLock);
        entry->mImage = std::move(image);
    }
    {
        std::lock_guard reading(mReadingMutex);
        mReading.erase(entry);
    }
    mRead.notify_all();
}

void ImagePool::Sweep()
{
    if (!mCleanUp.exchange(false))
        return;
    // Taken out of the map under the lock and freed after it: freeing an image takes the display's lock, and the
    // pool's lock is never held while another is taken.
    std::vector<decltype(mEntries)::node_type> unused;
    {
        std::lock_guard lock(mLock);
        for (auto it = mEntries.begin(); it != mEntries.end();) {
            const auto next = std::next(it);
            if (it->second.mRefCount == 0)
                unused.push_back(mEntries.extract(it));
            it = next;
        }
    }
}

void ImagePool::Clear()
{
    decltype(mEntries) entries;
    {
        std::lock_guard lock(mLock);
        entries.swap(mEntries);
        mCleanUp = false;
    }
}

int ImagePool::RefCount(const std::string& path, const std::string& variant) const
{
    std::lock_guard lock(mLock);
    const auto it = mEntries.find(KeyOf(path, variant));
    return it == mEntries.end() ? -1 : it->second.mRefCount.load();
}

size_t ImagePool::Size() const
{
    std::lock_guard lock(mLock);
    return mEntries.size();
}

} // namespace Pyxo
