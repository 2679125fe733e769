/*
 * Tests the image pool's sharing. Get reads an image only for a new path and variant pair, and
 * paths match regardless of case. It hands out counted references. A last release only marks the
 * pool as needing a sweep, and Sweep or Clear destroys entries nobody refers to. The fixture's
 * reader counts its calls in mReads, and each image it makes counts its destruction in mDeaths.
 */
#include "graphics/ImagePool.h"

#include "graphics/DDImage.h"
#include "tests/SuiteLabels.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Pyxo::DDImage;
using Pyxo::ImagePool;
using Pyxo::ImagePoolRef;

// Counts its own destruction, so the tests see when the pool frees an image.
struct CountedImage : DDImage {
    int* deaths;
    explicit CountedImage(int* counter) : DDImage(nullptr), deaths(counter) {}
    ~CountedImage() override { ++*deaths; }
};

class ImagePoolTest : public ::testing::Test {
protected:
    // Returns a new reader on each call. The pool runs it only when the entry is new, so mReads
    // counts actual reads, not calls to Get.
    ImagePool::Reader Counted()
    {
        return [this] {
            ++mReads;
            return std::make_unique<CountedImage>(&mDeaths);
        };
    }

    ImagePool mPool;
    int mReads = 0;
    int mDeaths = 0;
};

ILVANE_THREADED_SUITE(ImagePoolTest);

TEST_F(ImagePoolTest, ReadsOncePerPathAndVariantWhateverTheCase)
{
    bool isNew = false;
    // The first Get for a path and variant reports isNew and runs the reader.
    ImagePoolRef first = mPool.Get("a.png", "", Counted(), &isNew);
    EXPECT_TRUE(isNew);
    ImagePoolRef second = mPool.Get("A.PNG", "", Counted(), &isNew);
    EXPECT_FALSE(isNew);
    ImagePoolRef variant = mPool.Get("a.png", "small", Counted(), nullptr);
    EXPECT_EQ(mReads, 2);
    EXPECT_EQ(static_cast<DDImage*>(first), static_cast<DDImage*>(second));
    EXPECT_NE(static_cast<DDImage*>(first), static_cast<DDImage*>(variant));
    // RefCount gives 2 for the two references to the plain entry. The variant is a separate entry
    // and does not add to it.
    EXPECT_EQ(mPool.RefCount("a.png", ""), 2);

    ImagePoolRef none = mPool.Get(
        "missing.png", "", [] { return std::unique_ptr<DDImage>(); }, nullptr);
    EXPECT_EQ(static_cast<DDImage*>(none), nullptr) << "an unreadable file leaves the entry empty";
    // A path that was never requested yields -1 rather than 0.
    EXPECT_EQ(mPool.RefCount("other.png", ""), -1);
}

TEST_F(ImagePoolTest, SweepFreesOnlyEntriesNobodyRefersTo)
{
    ImagePoolRef kept = mPool.Get("kept", "", Counted(), nullptr);
    ImagePoolRef let = mPool.Get("let", "", Counted(), nullptr);
    // Nothing has been released yet, so a sweep would find nothing to free.
    EXPECT_FALSE(mPool.NeedsSweep());
    mPool.Sweep();
    EXPECT_EQ(mPool.Size(), 2u);

    // Released, then taken again before the sweep: handed out as it is and kept.
    DDImage* image = let;
    let.Release();
    EXPECT_TRUE(mPool.NeedsSweep()) << "the last release tells the pool";
    // Getting a released entry again before the sweep returns the same image without running the
    // reader.
    let = mPool.Get("let", "", Counted(), nullptr);
    EXPECT_EQ(static_cast<DDImage*>(let), image);
    mPool.Sweep();
    EXPECT_EQ(mDeaths, 0);

    let.Release();
    mPool.Sweep();
    // Only the entry with no references is destroyed. The other stays with one reference, and the
    // pool no longer needs a sweep.
    EXPECT_EQ(mDeaths, 1);
    EXPECT_EQ(mPool.RefCount("let", ""), -1);
    EXPECT_EQ(mPool.RefCount("kept", ""), 1);
    EXPECT_FALSE(mPool.NeedsSweep());

    kept.Release();
    mPool.Clear();
    EXPECT_EQ(mDeaths, 2) << "the owner's end frees what the sweep has not";
}

} // namespace
