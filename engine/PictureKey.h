#pragma once

#include <string>
#include <type_traits>

/// The bytes of what a widget draws, made anew for every frame and compared with the last frame's: equal keys
/// mean an equal picture. A key says more than the picture needs where that is simpler (a change that shows
/// nothing only costs a draw); it never says less.
class PictureKey {
public:
    template <class T>
    void Add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        mBytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void Add(const std::wstring& text)
    {
        Add(text.size());
        mBytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    }

    [[nodiscard]] bool operator==(const PictureKey&) const = default;
    void Clear() { mBytes.clear(); }
    void Swap(PictureKey& other) { mBytes.swap(other.mBytes); }

private:
    std::string mBytes;
};
