#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "graphics/ImageLib.h"
#include "graphics/ImagePool.h"
#include "shell/CritSect.h"
#include "shell/PyxoAppBase.h"
#include "shell/TaskGroup.h"
#include "tests/SuiteLabels.h"
#include "tests/TestHelpers.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace {

using Pyxo::DDImage;
using Pyxo::ImagePoolRef;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

/// Counts the files the pool reads, and can hold a read until the test lets it go on.
class PoolApp : public Pyxo::PyxoAppBase {
public:
    PoolApp() { mDisplay = std::make_unique<Pyxo::DDInterface>(this); }

    std::unique_ptr<DDImage> GetImage(const std::string& fileName, bool commitBits) override
    {
        ++mReads;
        if (mHoldReads) {
            mReadStarted.set_value();
            mGoOn.wait();
        }
        return PyxoAppBase::GetImage(fileName, commitBits);
    }

    std::atomic<int> mReads = 0;
    bool mHoldReads = false;
    std::promise<void> mReadStarted;
    std::shared_future<void> mGoOn;
};

class PooledImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() / ("ilvane-pool-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        ImageLib::Image picture(2, 1);
        picture.GetBits()[0] = 0xFF112233;
        picture.GetBits()[1] = 0x80445566;
        mPicture = (mFolder / "tile.png").string();
        ASSERT_TRUE(ImageLib::WritePNGImage(mPicture, picture));
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    int RefCount(const std::string& path, const std::string& variant) const
    {
        return mApp.mImagePool.RefCount(path, variant);
    }

    std::filesystem::path mFolder;
    std::string mPicture;
    PoolApp mApp;
};

ILVANE_THREADED_SUITE(PooledImages);

TEST_F(PooledImages, GetImageReadsTheFileIntoASurfaceImage)
{
    std::unique_ptr<DDImage> image = mApp.GetImage(mPicture, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFilePath, mPicture);
    EXPECT_EQ(image->GetWidth(), 2);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF112233u);
    EXPECT_EQ(image->mBits[1], 0x80445566u);
    EXPECT_EQ(image->mBits[2], Pyxo::MemoryImage::kGuardWord) << "the decoded pixels kept, with the end mark";
    EXPECT_TRUE(image->mHasAlpha) << "committed on request";
    EXPECT_EQ(image->mDDInterface, mApp.mDisplay.get());
    EXPECT_EQ(mApp.GetImage((mFolder / "missing.png").string(), true), nullptr);
}

TEST_F(PooledImages, OneEntryPerPathAndVariantWhateverTheCase)
{
    const std::string upper = Upper(mPicture);
    bool isNew = false;
    ImagePoolRef first = mApp.GetPooledImage(mPicture, "", &isNew);
    EXPECT_TRUE(isNew);
    ImagePoolRef second = mApp.GetPooledImage(upper, "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(mApp.mReads.load(), 1);
    DDImage* image = first;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(static_cast<DDImage*>(second), image);
    EXPECT_EQ(RefCount(upper, ""), 2);

    ImagePoolRef variant = mApp.GetPooledImage(mPicture, "small", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(mApp.mReads.load(), 2);
    EXPECT_NE(static_cast<DDImage*>(variant), image);

    // An entry whose last reference went stays until the sweep, and is handed out again as it is.
    first.Release();
    second.Release();
    EXPECT_EQ(RefCount(upper, ""), 0);
    EXPECT_TRUE(mApp.mImagePool.NeedsSweep());
    ImagePoolRef again = mApp.GetPooledImage(mPicture, "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(static_cast<DDImage*>(again), image);
    EXPECT_EQ(mApp.mReads.load(), 2);
}

TEST_F(PooledImages, BangPathsAndUnreadableFiles)
{
    bool isNew = false;
    ImagePoolRef blank = mApp.GetPooledImage("!scratch", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(mApp.mReads.load(), 0) << "no file for a '!' path";
    DDImage* image = blank;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 0);
    ImagePoolRef same = mApp.GetPooledImage("!SCRATCH", "", nullptr);
    EXPECT_EQ(static_cast<DDImage*>(same), image);

    const std::string missing = (mFolder / "missing.png").string();
    ImagePoolRef none = mApp.GetPooledImage(missing, "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(static_cast<DDImage*>(none), nullptr);
    ImagePoolRef stillNone = mApp.GetPooledImage(missing, "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(static_cast<DDImage*>(stillNone), nullptr);
    EXPECT_EQ(mApp.mReads.load(), 1);
}

// A second request for an image that is still being read waits for it instead of taking the empty entry.
TEST_F(PooledImages, ASecondRequestWaitsForTheImageBeingRead)
{
    std::promise<void> goOn;
    mApp.mGoOn = goOn.get_future().share();
    mApp.mHoldReads = true;
    std::future<void> started = mApp.mReadStarted.get_future();

    DDImage* readByFirst = nullptr;
    std::thread loader([&] {
        ImagePoolRef ref = mApp.GetPooledImage(mPicture, "", nullptr);
        readByFirst = ref;
    });
    started.wait();
    ASSERT_EQ(RefCount(mPicture, ""), 1);

    DDImage* readBySecond = nullptr;
    bool secondIsNew = true;
    std::thread second([&] {
        ImagePoolRef ref = mApp.GetPooledImage(mPicture, "", &secondIsNew);
        readBySecond = ref;
    });
    // Once the second request holds its reference it is past the look-up; the read is still held.
    while (RefCount(mPicture, "") < 2)
        std::this_thread::yield();
    goOn.set_value();
    loader.join();
    second.join();
    EXPECT_FALSE(secondIsNew);
    ASSERT_NE(readBySecond, nullptr);
    EXPECT_EQ(readBySecond, readByFirst);
    EXPECT_EQ(mApp.mReads.load(), 1);
    EXPECT_EQ(RefCount(mPicture, ""), 0);
}

TEST_F(PooledImages, ReferencesCountAcrossTwoThreads)
{
    const std::string keys[] = {"!one", "!two", "!three"};
    ImagePoolRef held = mApp.GetPooledImage("!one", "", nullptr);
    constexpr int kRounds = 2000;
    auto work = [&](int offset) {
        for (int i = 0; i < kRounds; ++i) {
            ImagePoolRef ref = mApp.GetPooledImage(keys[(i + offset) % 3], "", nullptr);
            ImagePoolRef copy = ref;
            ImagePoolRef other;
            other = copy;
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(mApp.mImagePool.Size(), 3u);
    EXPECT_EQ(RefCount("!one", ""), 1);
    EXPECT_EQ(RefCount("!two", ""), 0);
    EXPECT_EQ(RefCount("!three", ""), 0);
    EXPECT_NE(static_cast<DDImage*>(held), nullptr);
}

TEST_F(PooledImages, CopyImageMakesASurfaceImageWithTheSourcesAttributes)
{
    Pyxo::MemoryImage source(&mApp);
    const uint32_t pixels[] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    source.SetBits(pixels, 3, 2, true);
    source.mNumCols = 3;
    std::unique_ptr<DDImage> copy = mApp.CopyImage(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 3);
    EXPECT_EQ(copy->GetHeight(), 2);
    EXPECT_EQ(copy->mNumCols, 3);
    EXPECT_TRUE(source.mDrawn);
    EXPECT_EQ(mApp.CopyImage(nullptr), nullptr);
}

} // namespace

namespace {

/// Reads the pooled images asked for on this thread on the group, for the scope.
class ReadOn {
public:
    explicit ReadOn(Pyxo::TaskGroup* group) : mPrevious(Pyxo::PyxoAppBase::ReadPooledImagesOn(group)) {}
    ~ReadOn() { Pyxo::PyxoAppBase::ReadPooledImagesOn(mPrevious); }
    ReadOn(const ReadOn&) = delete;
    ReadOn& operator=(const ReadOn&) = delete;

private:
    Pyxo::TaskGroup* mPrevious;
};

// The load's way: pictures asked for while a group is set are read by its tasks, each once, and are in place, with
// the file's pixels, once the group is done; the caller's reference comes back while the read is held.
TEST_F(PooledImages, ReadOnAGroupReadsEachPictureOnceOnItsTasks)
{
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        ImageLib::Image picture(3 + i, 2);
        for (int p = 0; p < picture.GetWidth() * 2; ++p)
            picture.GetBits()[p] = 0xFF000000u | uint32_t(i * 4096 + p);
        files.push_back((mFolder / ("sheet" + std::to_string(i) + ".png")).string());
        ASSERT_TRUE(ImageLib::WritePNGImage(files.back(), picture));
    }
    std::promise<void> goOn;
    mApp.mGoOn = goOn.get_future().share();
    mApp.mHoldReads = true;
    std::future<void> started = mApp.mReadStarted.get_future();

    Pyxo::TaskGroup group(3);
    std::vector<ImagePoolRef> refs;
    {
        const ReadOn scope(&group);
        refs.push_back(mApp.GetPooledImageLater(mPicture, ""));
        started.wait(); // a worker holds the first read
        mApp.mHoldReads = false;
        refs.push_back(mApp.GetPooledImageLater(Upper(mPicture), "")); // the same entry: not read again
        for (const std::string& file : files) {
            refs.push_back(mApp.GetPooledImageLater(file, ""));
            refs.push_back(mApp.GetPooledImageLater(file, ""));
        }
        // Released before its read ends: the read's task keeps the entry.
        mApp.GetPooledImageLater((mFolder / "missing.png").string(), "").Release();
    }
    goOn.set_value();
    group.Wait();

    EXPECT_EQ(mApp.mReads.load(), 14);
    DDImage* tile = refs[0];
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(static_cast<DDImage*>(refs[1]), tile);
    EXPECT_EQ(tile->mBits[1], 0x80445566u);
    for (size_t i = 0; i < files.size(); ++i) {
        DDImage* sheet = refs[2 + 2 * i];
        ASSERT_NE(sheet, nullptr) << files[i];
        EXPECT_EQ(static_cast<DDImage*>(refs[3 + 2 * i]), sheet);
        ASSERT_EQ(sheet->GetWidth(), int(3 + i));
        for (int p = 0; p < sheet->GetWidth() * 2; ++p)
            ASSERT_EQ(sheet->mBits[p], 0xFF000000u | uint32_t(i * 4096 + p)) << files[i] << " pixel " << p;
    }
    EXPECT_EQ(RefCount(mPicture, ""), 2);
    EXPECT_EQ(RefCount((mFolder / "missing.png").string(), ""), 0) << "the task let go of it after the read";
}

// A picture that another thread is reading at once is waited for by the group, not by the caller.
TEST_F(PooledImages, ReadOnAGroupWaitsForAReadOfAnotherThread)
{
    std::promise<void> goOn;
    mApp.mGoOn = goOn.get_future().share();
    mApp.mHoldReads = true;
    std::future<void> started = mApp.mReadStarted.get_future();
    std::thread reader([&] { ImagePoolRef ref = mApp.GetPooledImage(mPicture, "", nullptr); });
    started.wait();

    Pyxo::TaskGroup group(2);
    ImagePoolRef ref;
    {
        const ReadOn scope(&group);
        ref = mApp.GetPooledImageLater(mPicture, "");
    }
    std::thread opener([&] { goOn.set_value(); });
    group.Wait();
    EXPECT_NE(static_cast<DDImage*>(ref), nullptr) << "in place once the group is done";
    EXPECT_EQ(mApp.mReads.load(), 1);
    opener.join();
    reader.join();
}

// A load's thread asks for its next sheet while a helper holds the display's lock to make another's textures: the
// pool's entries have a lock of their own, and the request does not wait for the display's.
TEST_F(PooledImages, ARequestDoesNotWaitForTheDisplaysLock)
{
    std::promise<void> held;
    std::promise<void> asked;
    std::atomic<bool> askedWhileHeld = false;
    std::thread holder([&] {
        Pyxo::AutoCrit lock(mApp.ImageLock());
        held.set_value();
        // Bounded only so that a request that does wait fails the test instead of hanging it.
        askedWhileHeld = asked.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    held.get_future().wait();
    Pyxo::TaskGroup group(1);
    ImagePoolRef ref;
    {
        const ReadOn scope(&group);
        ref = mApp.GetPooledImageLater(mPicture, "");
    }
    asked.set_value();
    holder.join();
    EXPECT_TRUE(askedWhileHeld.load()) << "the request waited for the display's lock";
    group.Wait();
    EXPECT_NE(static_cast<DDImage*>(ref), nullptr);
}

/// The pool on a display that draws in 3-D.
class PooledImagesIn3D : public DisplayTest::DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_EQ(StartWindowed3D("Ilvane Tests\\Pool3D"), Pyxo::DDInterface::RESULT_OK) << mDisplay->mErrorString;
        ASSERT_TRUE(mApp->Is3DAccelerated());
    }

    std::string Write(const std::string& name, const std::vector<uint32_t>& pixels, int width)
    {
        ImageLib::Image picture(width, int(pixels.size()) / width);
        std::copy(pixels.begin(), pixels.end(), picture.GetBits());
        const std::string path = mFolder.Name(name);
        EXPECT_TRUE(ImageLib::WritePNGImage(path, picture));
        return path;
    }

    TestHelpers::ScratchFolder mFolder{"pool3d"};
};

ILVANE_THREADED_SUITE(PooledImagesIn3D);

// A pooled picture is only drawn: once its 3-D textures hold its pixels unchanged they are its one copy, and the
// pixels come back from them, the same, whenever someone asks (a software draw, a switch to 2-D). Textures that
// would change the pixels (R5G6B5 for an opaque picture, where the device has it) leave the bits in place, and so
// does the 2-D path.
TEST_F(PooledImagesIn3D, DrawnPicturesKeepTheirPixelsInTheirTexturesAlone)
{
    const std::vector<uint32_t> translucent = {0x80FF8040, 0x00000000, 0xFF123456, 0x01020304, 0xFFFFFFFF, 0x7F00FF00};
    const std::vector<uint32_t> opaque = {0xFFFF8047, 0xFF000001, 0xFF123456, 0xFFFFFFFF};
    const std::string ahead = Write("ahead.png", translucent, 3);
    const std::string later = Write("later.png", translucent, 2);
    const std::string solid = Write("solid.png", opaque, 2);

    Pyxo::TaskGroup group(2);
    ImagePoolRef aheadRef, solidRef;
    {
        const ReadOn scope(&group);
        aheadRef = mApp->GetPooledImageLater(ahead, "");
        solidRef = mApp->GetPooledImageLater(solid, "");
    }
    group.Wait();
    DDImage* image = aheadRef;
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->mD3DData, nullptr) << "read by a task: its textures are made there";
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + 6), translucent);

    DDImage* opaqueImage = solidRef;
    ASSERT_NE(opaqueImage, nullptr);
    EXPECT_EQ(opaqueImage->mBits == nullptr, Pyxo::D3DInterface::TexturesHoldBits(*opaqueImage));
    EXPECT_EQ(std::vector<uint32_t>(opaqueImage->GetBits(), opaqueImage->GetBits() + 4), opaque);

    // Read at once (no group): the bits stay until the first draw makes the textures.
    ImagePoolRef laterRef = mApp->GetPooledImageLater(later, "");
    DDImage* drawn = laterRef;
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->mBits, nullptr);
    ASSERT_TRUE(mDisplay->mD3DInterface->PrepareTexture(drawn));
    EXPECT_EQ(drawn->mBits, nullptr);

    // The display restarts (as for a switch to 2-D): the pixels come back into the bits before the textures go.
    ASSERT_EQ(StartWindowed(), Pyxo::DDInterface::RESULT_OK);
    mApp->RecreateImageSurfaces();
    ASSERT_NE(drawn->mBits, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(drawn->mBits.get(), drawn->mBits.get() + 6), translucent);

    // Drawn in 2-D, the bits stay: they are not given up for the display's premultiplied copy.
    mDisplay->mIs3D = false;
    ASSERT_EQ(StartWindowed(), Pyxo::DDInterface::RESULT_OK);
    mApp->RecreateImageSurfaces();
    ASSERT_FALSE(mApp->Is3DAccelerated());
    for (DDImage* shown : {image, drawn}) {
        ASSERT_NE(shown->GetNativeAlphaData(mDisplay), nullptr);
        ASSERT_NE(shown->mBits, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(shown->mBits.get(), shown->mBits.get() + 6), translucent);
    }
}

} // namespace
