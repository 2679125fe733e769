#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

/// The bytes of what a widget draws, made anew for every frame and compared with the last frame's: equal keys
/// mean an equal picture. A key says more than the picture needs where that is simpler (a change that shows
/// nothing only costs a draw); it never says less.
class PictureKey {
public:
    template <class T>
    void Add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Append(&value, sizeof(T));
    }
    void Add(const std::wstring& text)
    {
        Add(text.size());
        Append(text.data(), text.size() * sizeof(wchar_t));
    }

    [[nodiscard]] bool operator==(const PictureKey& other) const
    {
        return mSize == other.mSize && (mSize == 0 || std::memcmp(mBytes.data(), other.mBytes.data(), mSize) == 0);
    }
    /// Keeps the memory, for the next frame's key.
    void Clear() { mSize = 0; }
    void Swap(PictureKey& other)
    {
        mBytes.swap(other.mBytes);
        std::swap(mSize, other.mSize);
    }

private:
    // Every frame describes every widget a value at a time: a value is copied in place, the buffer grows seldom.
    void Append(const void* data, size_t size)
    {
        if (size == 0)
            return;
        if (size > mBytes.size() - mSize)
            mBytes.resize(std::max({mBytes.size() * 2, mSize + size, size_t{64}}));
        std::memcpy(mBytes.data() + mSize, data, size);
        mSize += size;
    }

    std::vector<char> mBytes; // the first mSize are the key
    size_t mSize = 0;
};
