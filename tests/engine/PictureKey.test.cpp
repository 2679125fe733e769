// A picture key is equal to another exactly when the same bytes were added, whatever either held before: a key is
// cleared and filled again every frame, and swapped with the last frame's, so stale bytes must never count.
#include "engine/PictureKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

TEST(PictureKey, EqualExactlyWhenTheSameBytesWereAddedWhateverTheKeysHeldBefore)
{
    using Fill = std::function<void(PictureKey&)>;
    const Fill longOne = [](PictureKey& key) {
        for (int i = 0; i < 100; ++i)
            key.Add(i);
        key.Add(std::wstring(L"a long caption that makes the buffer grow"));
    };
    const struct {
        const char* name;
        Fill a;
        Fill b;
        bool equal;
    } cases[] = {
        {"empty", [](PictureKey&) {}, [](PictureKey&) {}, true},
        {"the same values", [](PictureKey& k) { k.Add(7), k.Add(true); }, [](PictureKey& k) { k.Add(7), k.Add(true); },
         true},
        {"a prefix", [](PictureKey& k) { k.Add(7); }, [](PictureKey& k) { k.Add(7), k.Add(0); }, false},
        {"one byte differs", [](PictureKey& k) { k.Add(int64_t{1} << 40); }, [](PictureKey& k) { k.Add(int64_t{1}); },
         false},
        {"texts that differ in length, not in the bytes added after",
         [](PictureKey& k) { k.Add(std::wstring(L"ab")), k.Add(std::wstring(L"c")); },
         [](PictureKey& k) { k.Add(std::wstring(L"a")), k.Add(std::wstring(L"bc")); }, false},
        {"past the first growth", longOne, longOne, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh keys, and keys that held a longer key, were cleared and swapped before being filled.
        PictureKey freshA;
        PictureKey freshB;
        c.a(freshA);
        c.b(freshB);
        EXPECT_EQ(freshA == freshB, c.equal);
        PictureKey usedA;
        PictureKey usedB;
        longOne(usedA);
        usedB.Add(uint8_t{0xFF});
        usedA.Swap(usedB);
        usedA.Clear();
        usedB.Clear();
        c.a(usedA);
        c.b(usedB);
        EXPECT_EQ(usedA == usedB, c.equal);
        EXPECT_TRUE(usedA == freshA);
        EXPECT_TRUE(usedB == freshB);
    }
}

} // namespace
