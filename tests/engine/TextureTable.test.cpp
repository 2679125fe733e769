// The texture table, its counted handles and the frame sets drawn from them: images load on the first
// acquisition and go at the last release, also when two threads acquire and release at once.
#include "engine/TextureTable.h"

#include "engine/TMTexture.h"
#include "graphics/DDImage.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace EngineTest;

/// An image that counts how many of its kind are alive, and the most that ever were.
class CountedImage : public Pyxo::DDImage {
public:
    // Number of CountedImage objects alive right now. The constructor raises it and the destructor
    // lowers it, so a test that expects 0 shows that every loaded image was deleted.
    static inline std::atomic<int> sLive = 0;
    // Highest value sLive has reached since the last SetUp. The threaded test expects 1, which
    // means two images of one record never existed at once.
    static inline std::atomic<int> sMostLive = 0;

    CountedImage() : Pyxo::DDImage(nullptr)
    {
        // The count after this construction. This value, not a fresh read of sLive, is what the
        // peak is raised to.
        const int live = ++sLive;
        int most = sMostLive.load();
        // On failure, compare_exchange_weak reloads most with the current peak, so the loop stops
        // once a higher or equal peak is seen. For example, if threads reach live 1 and live 2
        // together, the peak ends at 2 whichever writes first.
        while (live > most && !sMostLive.compare_exchange_weak(most, live)) {
        }
    }
    ~CountedImage() override { --sLive; }
};

/// An engine whose image loading counts its calls and makes counted images; files named "bad" do not decode
/// while failBad is set.
class CountingEngine : public EngineApp {
public:
    using EngineApp::EngineApp;

    // Each call is counted, whether it fails or succeeds. The file's bytes are never read, so any
    // readable file yields an image.
    std::unique_ptr<Pyxo::DDImage> GetImage(const std::string& fileName, bool commitBits) override
    {
        ++loads;
        // Every load these tests trigger is expected to ask for committed bits.
        EXPECT_TRUE(commitBits);
        // The failure path creates no CountedImage, so a failed decode leaves sLive unchanged.
        if (failBad && fileName.find("bad") != std::string::npos)
            return nullptr;
        // A load takes time: the other thread gets its chance to act on the record meanwhile.
        std::this_thread::yield();
        // Handing out a CountedImage makes each load and deletion by the table visible through
        // sLive.
        return std::make_unique<CountedImage>();
    }

    // Atomic because the threaded test may load from two threads.
    std::atomic<int> loads = 0;
    // Atomic and cleared partway through the failed-decode test, so the same record can load on
    // its retry.
    std::atomic<bool> failBad = true;
};

class TextureTest : public EngineFixture {
protected:
    // The counters are static and shared by every test, so they are reset before anything is
    // loaded. missing.png is deliberately not written, which drops "gone" from the table.
    void SetUp() override
    {
        EngineFixture::SetUp();
        CountedImage::sLive = 0;
        CountedImage::sMostLive = 0;
        for (const char* name : {"a.png", "b.png", "bad.png", "smoke00.png", "smoke01.png", "smoke02.png"})
            WriteBytes(mFolder / "images" / name, {1, 2, 3});
        // The engine is created only after the image files exist on disk.
        mEngine = &MakeEngine<CountingEngine>();
        // Six entries survive: a (its first definition), b, bad and smoke00 to smoke02. The second
        // "a" is a duplicate, "gone" names no file, and "other" is not a texture element.
        ASSERT_TRUE(mDocument.load_string(R"(<root>
            <texture id="a" file="images\a.png"/>
            <texture id="a" file="images\b.png"/>
            <texture id="b" file="images\B.PNG"/>
            <texture id="bad" file="images\bad.png"/>
            <texture id="gone" file="images\missing.png"/>
            <texture id="smoke00" file="images\smoke00.png"/>
            <texture id="smoke01" file="images\smoke01.png"/>
            <texture id="smoke02" file="images\smoke02.png"/>
            <other id="other" file="images\a.png"/>
        </root>)"));
        mTable = mEngine->GetTextureTable();
        // Load reads the definitions but, as the first test checks, loads no image.
        mTable->Load(mDocument.child("root"));
    }

    CountingEngine* mEngine = nullptr;
    TextureTable* mTable = nullptr;
    pugi::xml_document mDocument;
};

ILVANE_THREADED_SUITE(TextureTest);

TEST_F(TextureTest, TableHoldsReadableFilesAndTheFirstDefinition)
{
    EXPECT_EQ(mTable->Size(), 6u) << "the missing file and the foreign element are left out";
    TextureHandle a = mTable->Find("a");
    // Find returns an unacquired handle that points at the table's record.
    ASSERT_NE(a.GetRecord(), nullptr);
    EXPECT_EQ(a.GetRecord()->path, "images\\a.png") << "the first definition stays";
    EXPECT_FALSE(a.IsAcquired());
    // The definition says B.PNG while the file on disk is b.png.
    EXPECT_NE(mTable->Find("b").GetRecord(), nullptr) << "file names are found without regard to case";
    EXPECT_EQ(mTable->Find("gone").GetRecord(), nullptr);
    EXPECT_EQ(mEngine->loads, 0) << "Find loads nothing";

    // For an unknown name the handle has no record. GetImage gives null, IsAcquired still reports
    // true, and Release is expected to do no harm.
    TextureHandle unknown = mTable->Find("unknown");
    EXPECT_EQ(unknown.GetImage(), nullptr);
    EXPECT_TRUE(unknown.IsAcquired()) << "an empty handle can be acquired and released harmlessly";
    unknown.Release();
}

TEST_F(TextureTest, HandlesShareOneImageUntilTheLastRelease)
{
    TextureHandle first = mTable->Find("a");
    TextureHandle second = mTable->Find("a");
    TextureRecord* record = first.GetRecord();
    first.Acquire();
    second.Acquire();
    // referenceCount counts acquiring handles, not Acquire calls: three calls on two handles leave
    // it at 2.
    first.Acquire(); // a second acquisition of one handle counts nothing
    EXPECT_EQ(mEngine->loads, 1);
    EXPECT_EQ(record->referenceCount, 2u);
    EXPECT_NE(first.GetImage(), nullptr);
    EXPECT_EQ(first.GetImage(), second.GetImage());

    // A copy starts unacquired, so releasing it must not lower the shared count.
    TextureHandle copy(first);
    EXPECT_FALSE(copy.IsAcquired()) << "copies are not acquired";
    copy.Release();
    EXPECT_EQ(record->referenceCount, 2u) << "releasing the copy changes nothing";

    TextureHandle assigned;
    // Assigning from an acquired handle acquires the target, raising the count from 2 to 3.
    assigned = first;
    EXPECT_TRUE(assigned.IsAcquired()) << "assignment takes the acquired state";
    EXPECT_EQ(record->referenceCount, 3u);
    // Reset must also release. Otherwise the count would stop at 1 after the two releases below
    // and the image would never be deleted.
    assigned.Reset();
    EXPECT_EQ(assigned.GetRecord(), nullptr);

    // Count 2 to 1: the image stays.
    first.Release();
    EXPECT_NE(record->image, nullptr);
    // Count 1 to 0: the image is deleted.
    second.Release();
    EXPECT_EQ(record->image, nullptr) << "deleted at the last release";
    EXPECT_EQ(CountedImage::sLive, 0);

    {
        TextureHandle scoped = mTable->Find("a");
        // GetImage acquires from count 0, which loads the image again; leaving the scope releases
        // it back to 0.
        EXPECT_NE(scoped.GetImage(), nullptr) << "GetImage acquires";
    }
    EXPECT_EQ(record->referenceCount, 0u) << "the destructor releases";
    EXPECT_EQ(CountedImage::sLive, 0);
}

TEST_F(TextureTest, AFailedDecodeIsRetriedFromCountZero)
{
    TextureHandle first = mTable->Find("bad");
    TextureHandle second = mTable->Find("bad");
    // The first GetImage acquires from 0 and tries a load, which fails. The second raises the
    // count from 1 to 2 without loading.
    EXPECT_EQ(first.GetImage(), nullptr);
    EXPECT_EQ(second.GetImage(), nullptr);
    EXPECT_EQ(mEngine->loads, 1) << "not retried while the count stays above 0";
    first.Release();
    second.Release();

    // With the count back at 0 and the file now decodable, the next acquisition loads once more.
    mEngine->failBad = false;
    EXPECT_NE(first.GetImage(), nullptr) << "the next acquisition from 0 tries again";
    EXPECT_EQ(mEngine->loads, 2);
}

TEST_F(TextureTest, TwoThreadsAcquireAndReleaseOneRecord)
{
    // The temporary handle was never acquired, so dropping it leaves the record untouched; the
    // record pointer stays usable because the table holds the record.
    TextureRecord* record = mTable->Find("a").GetRecord();
    constexpr int kRounds = 20000;
    std::atomic<int> ready = 0;
    auto churn = [this, &ready] {
        // Both threads start together, so that their rounds overlap.
        ++ready;
        // Spin until both threads have arrived, so their rounds overlap from the start.
        while (ready < 2) {
        }
        for (int i = 0; i < kRounds; ++i) {
            // Each round acquires from 0 or 1 and releases back, so the record is loaded and
            // deleted many times. An acquisition must not return before the image exists, even
            // while the other thread is releasing.
            TextureHandle handle = mTable->Find("a");
            handle.Acquire();
            if (handle.GetImage() == nullptr)
                ADD_FAILURE() << "an acquired record has its image";
            handle.Release();
        }
    };
    // The main thread runs the same churn, so two threads compete for one record.
    std::thread other(churn);
    churn();
    other.join();

    EXPECT_EQ(record->referenceCount, 0u);
    EXPECT_EQ(record->image, nullptr);
    EXPECT_EQ(CountedImage::sLive, 0) << "every load was deleted once";
    EXPECT_EQ(CountedImage::sMostLive, 1) << "never loaded twice at once";
}

TEST_F(TextureTest, FrameSetsReadTheirDescription)
{
    pugi::xml_document description;
    ASSERT_TRUE(description.load_string(R"(<t>
        <texture texture="smoke" fps="10" count="3" u="4" v="5" width="6" oneshot="0" mode="additive"/>
        <texture texture="a" mode="Additive"/>
        <texture texture="smoke" fps="5" count="0"/>
    </t>)"));
    // A single iterator walks the three texture elements in document order; each Load consumes one
    // through node++.
    auto node = description.child("t").children("texture").begin();

    TMTexture animated;
    // The two numbers serve as the default width and height of the source rectangle.
    animated.Load(*node++, 100, 50);
    ASSERT_EQ(animated.mFrames.size(), 3u);
    EXPECT_EQ(animated.mFrames[2].GetRecord(), mTable->Find("smoke02").GetRecord()) << "frames are named %s%02d";
    // u, v and width come from the element; the missing height takes 50 from the second argument.
    EXPECT_EQ(animated.mSourceRect, Pyxo::Rect(4, 5, 6, 50)) << "a missing height takes the default";
    EXPECT_EQ(animated.mFps, 10);
    EXPECT_EQ(animated.mFrameCount, 3);
    EXPECT_EQ(animated.mOneShot, 0);
    EXPECT_TRUE(animated.mAdditive);
    // Load looks frames up but does not acquire them.
    EXPECT_FALSE(animated.mFrames[0].IsAcquired());

    TMTexture single;
    // Without a count, the texture id names a single frame directly, and the rectangle takes the
    // defaults (0, 0, 100, 50).
    single.Load(*node++, 100, 50);
    ASSERT_EQ(single.mFrames.size(), 1u);
    EXPECT_EQ(single.mFrames[0].GetRecord(), mTable->Find("a").GetRecord());
    EXPECT_EQ(single.mSourceRect, Pyxo::Rect(0, 0, 100, 50));
    EXPECT_FALSE(single.mAdditive) << "the mode is case-sensitive";

    TMTexture empty;
    // A count of 0 gives no frames, so Advance has nothing to move between.
    empty.Load(*node++, 1, 1);
    EXPECT_TRUE(empty.mFrames.empty());
    empty.Advance(1.0f);
    EXPECT_EQ(empty.mCurrentFrame, 0) << "no frames: nothing to step to";

    // Acquiring the three frames loads smoke00 to smoke02, once each.
    animated.AcquireAll();
    EXPECT_EQ(mEngine->loads, 3);
    TMTexture copy(animated);
    EXPECT_FALSE(copy.mFrames[0].IsAcquired());
    // SetFrame releases the three acquired frames and holds b unacquired, so no image is left
    // alive.
    animated.SetFrame(mTable->Find("b"));
    EXPECT_EQ(CountedImage::sLive, 0) << "SetFrame releases the frames it drops";
    EXPECT_EQ(animated.mFrames.size(), 1u);
    EXPECT_EQ(animated.mFps, 0);
    EXPECT_EQ(animated.mFrameCount, 1);
}

TEST_F(TextureTest, ACountOf2147483647StopsAtTheFirstFrameMissingFromTheTable)
{
    // smoke00 to smoke02 are in the table; the rest of a count only looks up one missing id.
    const struct {
        const char* count;
        size_t frames;
        bool logged;
    } cases[] = {{"5", 3, false}, {"2147483647", 3, true}, {"2", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        pugi::xml_document description;
        const std::string text = std::string(R"(<texture texture="smoke" fps="10" count=")") + c.count + "\"/>";
        ASSERT_TRUE(description.load_string(text.c_str()));
        {
            // The log is shared with other threads of the suite, so it is cleared under its lock.
            const std::lock_guard lock(mLogLock);
            mLog.clear();
            mContentWarnings.clear();
        }
        TMTexture texture;
        texture.Load(description.child("texture"), 1, 1);
        EXPECT_EQ(texture.mFrames.size(), c.frames);
        EXPECT_EQ(texture.mFrameCount, int(c.frames));
        EXPECT_EQ(ContentWarningHas("asks for 2147483647 frames; only the first"), c.logged);
    }
}

TEST(TMTexture, AdvanceStepsOneFrameAtMostPerCall)
{
    struct Case {
        const char* name;
        int oneShot;
        float step;
        std::vector<int> frames;
    };
    // At 10 frames per second a frame lasts 0.1 s. Steps of 0.07 cross a frame boundary on the
    // 2nd, 3rd and 5th calls; the 5th crossing wraps a looping texture to 0 and leaves a one-shot
    // texture on 2. A step of 1.0 spans ten frames but moves only one.
    const Case kCases[] = {
        {"one-shot stops on the last frame", 1, 0.07f, {0, 1, 2, 2, 2}},
        {"looping wraps to the first", 0, 0.07f, {0, 1, 2, 2, 0}},
        {"a long frame moves one frame", 1, 1.0f, {1, 2, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TMTexture texture;
        // The three frames are empty handles, so Advance is tested without a table or images.
        texture.mFrames.resize(3);
        texture.mFps = 10;
        texture.mFrameCount = 3;
        texture.mOneShot = c.oneShot;
        std::vector<int> frames;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            texture.Advance(c.step);
            frames.push_back(texture.mCurrentFrame);
        }
        EXPECT_EQ(frames, c.frames);
    }
}

} // namespace
