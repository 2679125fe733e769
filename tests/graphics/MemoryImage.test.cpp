/*
 * Checks the memory image's pixel store and the stores derived from it. It covers creation with a
 * guard word after the last pixel, the transparency and partial-alpha flags found from the pixels,
 * and adopting a decoded buffer. It also covers palettising to at most 256 colours and back, the
 * run-length alpha and additive tables, native colour conversion for 8888 and 565 displays,
 * copying, and purging bits into native data. Images are built from pixel vectors through ImageOf
 * and read back through BitsOf. The last tests attach an application with a software 565 display
 * so purged bits can be rebuilt.
 */
#include "graphics/MemoryImage.h"

#include "graphics/DDInterface.h"
#include "graphics/NativeDisplay.h"
#include "shell/PyxoAppBase.h"
#include "tests/graphics/MemoryImageTestKit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Pyxo::MemoryImage;
using Pyxo::NativeDisplay;

// Describes a 32-bit display with 8 bits per channel laid out like the ARGB bits, so an opaque
// colour converts unchanged.
void SetFormat8888(NativeDisplay& d)
{
    d.mRGBBits = 32;
    d.mRedMask = 0xFF0000;
    d.mGreenMask = 0xFF00;
    d.mBlueMask = 0xFF;
    d.mRedBits = d.mGreenBits = d.mBlueBits = 8;
    d.mRedShift = 16;
    d.mGreenShift = 8;
    d.mBlueShift = 0;
}

// Describes a 16-bit display: red takes the top 5 bits (shift 11), green the middle 6 (shift 5)
// and blue the low 5, so conversion drops the low 3, 2 and 3 bits of each channel.
void SetFormat565(NativeDisplay& d)
{
    d.mRGBBits = 16;
    d.mRedMask = 0xF800;
    d.mGreenMask = 0x07E0;
    d.mBlueMask = 0x001F;
    d.mRedBits = 5;
    d.mGreenBits = 6;
    d.mBlueBits = 5;
    d.mRedShift = 11;
    d.mGreenShift = 5;
    d.mBlueShift = 0;
}

using MemoryImageTestKit::BitsOf;
using MemoryImageTestKit::ImageOf;

TEST(MemoryImage, CreatedImageReadsAsTransparentBlackWithTheGuardWord)
{
    MemoryImage image(nullptr);
    // A fresh image counts as both keyed and partially transparent, since every pixel starts as
    // zero.
    image.Create(3, 2);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    const uint32_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bits[i], 0u);
    }
    // Index 6 is one past the 3 x 2 pixels: the buffer holds width x height plus one word, and
    // that word holds kGuardWord.
    EXPECT_EQ(bits[6], MemoryImage::kGuardWord);
}

TEST(MemoryImage, CommitBitsFindsTransparencyAndPartialAlpha)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        bool trans;
        bool alpha;
    };
    // Alpha 0x00 sets mHasTrans, anything from 0x01 to 0xFE sets mHasAlpha, and 0xFF sets neither;
    // in "both", 0x01 and 0xFE are partial and 0x00 is transparent.
    const Case cases[] = {
        {"opaque", {0xFF000000, 0xFFFFFFFF}, false, false},
        {"one transparent", {0xFF000000, 0x00FFFFFF}, true, false},
        {"one partial", {0x80FFFFFF, 0xFFFFFFFF}, false, true},
        {"both", {0x01000000, 0x00000000, 0xFE000000}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage image(nullptr);
        image.Create(int(c.pixels.size()), 1); // starts with both flags set
        // Passing true re-derives both flags from the new pixels, so the ones Create set do not
        // survive.
        image.SetBits(c.pixels.data(), int(c.pixels.size()), 1, true);
        EXPECT_EQ(image.mHasTrans, c.trans);
        EXPECT_EQ(image.mHasAlpha, c.alpha);
    }
}

// A decoded picture's buffer becomes the bits as it is when it has room for the guard word, and is copied when not;
// either way the palette of the old size goes, the derived stores are dropped and the flags follow the pixels.
TEST(MemoryImage, AdoptBitsKeepsABufferWithRoomAndCopiesOneWithout)
{
    const std::vector<uint32_t> pixels = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0xFF000000, 0xFFFFFFFF};
    // The first pass gives one word more than the six pixels, so the image can keep the buffer.
    // The second gives exactly six, which forces a copy into a buffer with room for the guard
    // word.
    for (const size_t room : {pixels.size() + 1, pixels.size()}) {
        SCOPED_TRACE(room);
        MemoryImage image(nullptr);
        // Palettising two pixels first leaves a palette of the old size, which AdoptBits must
        // discard along with its indices.
        image.SetBits(pixels.data(), 2, 1, false);
        ASSERT_TRUE(image.Palletize());
        auto buffer = std::make_unique<uint32_t[]>(room);
        std::copy(pixels.begin(), pixels.end(), buffer.get());
        const uint32_t* given = buffer.get();
        image.AdoptBits(std::move(buffer), room, 3, 2, true);
        EXPECT_EQ(image.mBits.get() == given, room > pixels.size()) << "kept only with room for the guard word";
        EXPECT_EQ(image.mColorIndices, nullptr);
        EXPECT_EQ(image.GetWidth(), 3);
        EXPECT_EQ(BitsOf(image), pixels);
        EXPECT_EQ(image.mBits[pixels.size()], MemoryImage::kGuardWord);
        // The pixels include alpha 0x00 and 0x80, so both flags come out set.
        EXPECT_TRUE(image.mHasTrans);
        EXPECT_TRUE(image.mHasAlpha);
    }
    MemoryImage untouched(nullptr);
    // A null buffer and a negative width are each refused without touching the image, which keeps
    // width 0.
    untouched.AdoptBits(nullptr, 7, 3, 2, true);
    untouched.AdoptBits(std::make_unique<uint32_t[]>(7), 7, -3, 2, true);
    EXPECT_EQ(untouched.GetWidth(), 0);
}

TEST(MemoryImage, ForcedModeKeepsTheFlags)
{
    const std::vector<uint32_t> pixels = {0x80FFFFFF};
    auto image = ImageOf(pixels, 1, 1);
    // Forcing both flags off makes CommitBits leave mHasAlpha false, even though the pixel's alpha
    // is 0x80.
    image->SetImageMode(false, false);
    image->BitsChanged();
    image->CommitBits();
    EXPECT_FALSE(image->mHasAlpha);
}

TEST(MemoryImage, BitsChangedDropsDerivedStores)
{
    const std::vector<uint32_t> pixels = {0xFF000000, 0x00000000};
    auto image = ImageOf(pixels, 2, 1);
    NativeDisplay display;
    SetFormat8888(display);
    // Each getter builds its store on demand, so all three exist before BitsChanged runs.
    ASSERT_NE(image->GetNativeAlphaData(&display), nullptr);
    ASSERT_NE(image->GetRLAlphaData(), nullptr);
    ASSERT_NE(image->GetRLAdditiveData(&display), nullptr);
    const int before = image->mBitsChangedCount;
    image->BitsChanged();
    // BitsChanged adds one to the change counter and frees every derived store, so the next getter
    // rebuilds it from the current bits.
    EXPECT_EQ(image->mBitsChangedCount, before + 1);
    EXPECT_EQ(image->mNativeAlphaData, nullptr);
    EXPECT_EQ(image->mRLAlphaData, nullptr);
    EXPECT_EQ(image->mRLAdditiveData, nullptr);
}

TEST(MemoryImage, RunLengthAlphaCountsPixelsOfTheSameClassToTheRowEnd)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        int width;
        std::vector<uint8_t> expected;
    };
    // 300 equal opaque pixels in one row. A byte caps a count at 255, so the first 46 bytes hold
    // 255 and the last 254 count down from 254 to 1 (46 + 254 = 300).
    std::vector<uint32_t> long_run(300, 0xFF123456);
    std::vector<uint8_t> long_bytes(46, 255);
    for (int n = 254; n >= 1; --n) {
        long_bytes.push_back(uint8_t(n));
    }
    // Each byte counts the pixels from that one to the end of its run, the classes being
    // transparent, partial and opaque. In the mixed row the three transparent pixels read 3, 2, 1,
    // then the opaque and the partial pixel read 1 each.
    const Case cases[] = {
        {"mixed row", {0x00000000, 0x00FFFFFF, 0x00000000, 0xFF000000, 0x80000000}, 5, {3, 2, 1, 1, 1}},
        {"runs stop at the row end", {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 2, {2, 1, 2, 1}},
        {"one pixel wide", {0xFF000000, 0xFF000000, 0x00000000}, 1, {1, 1, 1}},
        {"partial alphas form one class", {0x01000000, 0xFE000000, 0x80000000}, 3, {3, 2, 1}},
        {"a run longer than a byte", long_run, 300, long_bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Height is the pixel count over the width, so the second case is 2 x 2 and its runs
        // restart at each row.
        auto image = ImageOf(c.pixels, c.width, int(c.pixels.size()) / c.width);
        const uint8_t* runs = image->GetRLAlphaData();
        ASSERT_NE(runs, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(runs, runs + c.pixels.size()), c.expected);
    }
}

TEST(MemoryImage, RunLengthAdditiveSeparatesBlackFromColour)
{
    // Additive runs split pixels by whether their RGB is zero, ignoring alpha. The two black
    // pixels, one opaque and one transparent, read 2, 1, and the two with any colour, however
    // faint, read 2, 1.
    const std::vector<uint32_t> pixels = {0xFF000000, 0x00000000, 0xFF000001, 0x80100000};
    auto image = ImageOf(pixels, 4, 1);
    NativeDisplay display;
    SetFormat8888(display);
    const uint8_t* runs = image->GetRLAdditiveData(&display);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(runs, runs + 4), (std::vector<uint8_t>{2, 1, 2, 1}));
}

TEST(MemoryImage, NativeColoursPremultiplyAndRoundTrip)
{
    struct Case {
        const char* name;
        bool is565;
        uint32_t argb;
        uint32_t native;
        uint32_t back;
    };
    // Native 8888 colours are premultiplied: 0x80FF8000 gives red 255 x 128 / 255 = 128 (0x80) and
    // green 128 x 128 / 255 = 64 (0x40). Converting back cannot recover every value, so red
    // returns as 0xFE and green as 0x7F.
    const Case cases[] = {
        {"8888 opaque", false, 0xFF123456, 0xFF123456, 0xFF123456},
        {"8888 half", false, 0x80FF8000, 0x80804000, 0x80FE7F00},
        {"8888 almost transparent", false, 0x01FFFFFF, 0x01010101, 0x01808080},
        {"8888 transparent", false, 0x00FFFFFF, 0x00000000, 0x00000000},
        {"8888 near opaque", false, 0xFE102030, 0xFE0F1F2F, 0xFE0F1F2F},
        {"565 white", true, 0xFFFFFFFF, 0xFF00FFFF, 0xFFF8FCF8},
        {"565 opaque", true, 0xFF123456, 0xFF0011AA, 0xFF103450},
        {"565 half", true, 0x80FF8000, 0x80008200, 0x80F87C00},
        {"565 transparent", true, 0x00FFFFFF, 0x00000000, 0x00000000},
        {"565 near opaque", true, 0xFE102030, 0xFE0008E5, 0xFE081C28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeDisplay display;
        c.is565 ? SetFormat565(display) : SetFormat8888(display);
        // A 565 value keeps alpha in the top byte and the packed colour in the low 16 bits. For
        // 0xFF123456, red 0x12 >> 3 = 2, green 0x34 >> 2 = 13 and blue 0x56 >> 3 = 10 pack as (2
        // << 11) | (13 << 5) | 10 = 0x11AA. They return as 0x10, 0x34 and 0x50.
        EXPECT_EQ(Pyxo::ToNativeColor(c.argb, display), c.native);
        EXPECT_EQ(Pyxo::FromNativeColor(c.native, display), c.back);
    }
}

TEST(MemoryImage, NativeDataOfAPalettisedImageIsANativePalette)
{
    std::vector<uint32_t> pixels = {0xFF102030, 0x80FF8000, 0xFF102030};
    auto image = ImageOf(pixels, 3, 1);
    // Once palettised, the native data holds one native colour per palette entry. Entry 1,
    // 0x80FF8000, premultiplies to 0x80804000 and packs in 565 as (16 << 11) | (16 << 5) = 0x8200.
    ASSERT_TRUE(image->Palletize());
    NativeDisplay display;
    SetFormat565(display);
    const uint32_t* native = image->GetNativeAlphaData(&display);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native[0], Pyxo::ToNativeColor(0xFF102030, display));
    EXPECT_EQ(native[1], 0x80008200u);
    // The run tables still cover every pixel. All three have colour, so additive runs read 3, 2,
    // 1, while the alpha classes alternate opaque, partial, opaque and read 1, 1, 1.
    const uint8_t* runs = image->GetRLAdditiveData(&display);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(runs, runs + 3), (std::vector<uint8_t>{3, 2, 1}));
    const uint8_t* alphaRuns = image->GetRLAlphaData();
    ASSERT_NE(alphaRuns, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(alphaRuns, alphaRuns + 3), (std::vector<uint8_t>{1, 1, 1}));
}

TEST(MemoryImage, PalletizeAtMostTwoHundredFiftySixColours)
{
    std::vector<uint32_t> pixels(512);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | uint32_t((i * 7919) % 256) << 8; // 256 colours in scrambled order, twice
    }
    auto image = ImageOf(pixels, 32, 16);
    ASSERT_TRUE(image->Palletize());
    // Palettising frees the bits and sets mWantPal, and the colours now live in mColorTable.
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_TRUE(image->mWantPal);
    ASSERT_NE(image->mColorTable, nullptr);
    EXPECT_EQ(image->mColorTable[0], pixels[0]) << "the palette keeps the order of first appearance";
    EXPECT_EQ(image->mColorTable[1], pixels[1]);
    EXPECT_TRUE(image->Palletize()) << "a palettised image stays so";
    // Reading the bits back rebuilds them from the palette and drops the colour table.
    EXPECT_EQ(BitsOf(*image), pixels);
    EXPECT_EQ(image->mColorTable, nullptr);

    pixels[300] = 0xFFABCDEF; // the 257th colour
    auto tooMany = ImageOf(pixels, 32, 16);
    // One colour past 256 makes Palletize fail and leave plain bits, with no table, no indices and
    // mWantPal unset.
    EXPECT_FALSE(tooMany->Palletize());
    EXPECT_EQ(tooMany->mColorTable, nullptr);
    EXPECT_EQ(tooMany->mColorIndices, nullptr);
    EXPECT_FALSE(tooMany->mWantPal);
    EXPECT_EQ(BitsOf(*tooMany), pixels);
}

TEST(MemoryImage, PalletizeOfAnEmptyImageDoesNothing)
{
    MemoryImage image(nullptr);
    // With no bits at all, and again at width 0, there is nothing to palettise, so Palletize
    // returns false.
    EXPECT_FALSE(image.Palletize());
    image.Create(0, 5);
    EXPECT_FALSE(image.Palletize());
    EXPECT_EQ(image.mColorTable, nullptr);
}

TEST(MemoryImage, SetBitsAfterTheBitsWereFreedAllocatesThem)
{
    const std::vector<uint32_t> first = {1, 2, 3, 4};
    auto image = ImageOf(first, 2, 2);
    ASSERT_TRUE(image->Palletize()); // frees the bits, keeps the size
    ASSERT_EQ(image->mBits, nullptr);
    const std::vector<uint32_t> second = {5, 6, 7, 8};
    // SetBits allocates bits of width x height plus the guard word and drops the palette, whose
    // indices no longer apply.
    image->SetBits(second.data(), 2, 2, false);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mColorTable, nullptr);
    EXPECT_EQ(BitsOf(*image), second);
    EXPECT_EQ(image->mBits[4], MemoryImage::kGuardWord);
}

TEST(MemoryImage, CreateAtANewSizeForgetsTheOldPalette)
{
    const std::vector<uint32_t> pixels = {1, 2, 3, 4};
    auto image = ImageOf(pixels, 2, 2);
    ASSERT_TRUE(image->Palletize());
    // Create at 10 x 10 must not keep indices sized for 2 x 2, so every one of the 100 pixels
    // reads as zero.
    image->Create(10, 10);
    EXPECT_EQ(BitsOf(*image), std::vector<uint32_t>(100, 0u));
}

TEST(MemoryImage, ClearMakesEveryPixelTransparentBlack)
{
    const std::vector<uint32_t> pixels = {0xFFFFFFFF, 0x80808080};
    auto image = ImageOf(pixels, 2, 1);
    // Clear zeroes every pixel but rewrites nothing past them, so the guard word stays.
    image->Clear();
    EXPECT_EQ(BitsOf(*image), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(image->mBits[2], MemoryImage::kGuardWord);
}

TEST(MemoryImage, CopyDuplicatesEveryStore)
{
    const std::vector<uint32_t> pixels = {0xFF000000, 0x80FFFFFF, 0x00000000, 0xFF00FF00};
    auto source = ImageOf(pixels, 2, 2);
    // Set by hand so the test can see the copy carry mNumCols.
    source->mNumCols = 2;
    ASSERT_NE(source->GetRLAlphaData(), nullptr);
    // The copy owns new stores: its run-length table sits at another address, and writing its bits
    // leaves the source unchanged.
    MemoryImage copy(*source);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(copy.mNumCols, 2);
    EXPECT_TRUE(copy.mHasAlpha);
    ASSERT_NE(copy.mRLAlphaData, nullptr);
    EXPECT_NE(copy.mRLAlphaData.get(), source->mRLAlphaData.get());
    EXPECT_EQ(copy.mBits[4], MemoryImage::kGuardWord);
    copy.GetBits()[0] = 0x12345678;
    EXPECT_EQ(BitsOf(*source), pixels);

    ASSERT_TRUE(source->Palletize());
    // A palettised source yields a palettised copy with no bits of its own, whose pixels still
    // read back the same.
    MemoryImage palettised(*source);
    EXPECT_EQ(palettised.mBits, nullptr);
    EXPECT_EQ(BitsOf(palettised), pixels);
}

// With an application whose display describes its pixel format, native data can stand in for the bits.
class MemoryImageWithDisplay : public ::testing::Test {
protected:
    MemoryImageWithDisplay()
    {
        mApp.mDisplay = std::make_unique<Pyxo::DDInterface>(&mApp);
        mApp.mDisplay->mIs3D = false; // software drawing: purged bits are rebuilt from native data
        SetFormat565(*mApp.mDisplay);
    }
    Pyxo::PyxoAppBase mApp;
};

TEST_F(MemoryImageWithDisplay, ImagesJoinAndLeaveTheApplicationSet)
{
    {
        MemoryImage image(&mApp);
        // The constructed image and the copied one both register in mMemoryImageSet, and each
        // leaves it when destroyed.
        MemoryImage copy(image);
        EXPECT_EQ(mApp.mMemoryImageSet.count(&image), 1u);
        EXPECT_EQ(mApp.mMemoryImageSet.count(&copy), 1u);
    }
    EXPECT_TRUE(mApp.mMemoryImageSet.empty());
}

TEST_F(MemoryImageWithDisplay, PurgedBitsComeBackFromTheNativeData)
{
    const std::vector<uint32_t> pixels = {0xFFFFFFFF, 0x80FF8000, 0x00000000};
    MemoryImage image(&mApp);
    image.SetBits(pixels.data(), 3, 1, true);
    // With a software display, PurgeBits frees the bits and sets mPurgeBits, leaving the native
    // 565 data as the only form of the pixels.
    image.PurgeBits();
    EXPECT_TRUE(image.mPurgeBits);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativeAlphaData, nullptr);

    MemoryImage copy(image); // the source lends bits for the copy and drops them again
    EXPECT_EQ(image.mBits, nullptr);
    // Rebuilt bits carry 565 precision: white returns as 0xFFF8FCF8, since 31 << 3 = 0xF8 and 63
    // << 2 = 0xFC.
    EXPECT_EQ(BitsOf(copy), (std::vector<uint32_t>{0xFFF8FCF8, 0x80F87C00, 0x00000000}));
    // Reading the source afterwards also rebuilds its bits from the native data, giving the same
    // values.
    EXPECT_EQ(BitsOf(image), (std::vector<uint32_t>{0xFFF8FCF8, 0x80F87C00, 0x00000000}));
}

TEST(MemoryImage, PurgeWithoutADisplayKeepsTheBits)
{
    const std::vector<uint32_t> pixels = {0xFF010203};
    auto image = ImageOf(pixels, 1, 1);
    // Without a display to hold a native copy, the bits have to stay for the pixels to remain
    // readable.
    image->PurgeBits();
    EXPECT_EQ(BitsOf(*image), pixels);
}

} // namespace
