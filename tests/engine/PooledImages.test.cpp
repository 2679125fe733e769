// An image read for one owner (the texture table's): on a display that draws in 3-D, read under TexturesAhead it
// comes with its textures, which then hold its pixels alone; read elsewhere it keeps them until its first draw.
#include "engine/PooledImages.h"

#include "graphics/D3DInterface.h"
#include "graphics/DDImage.h"
#include "graphics/ImageLib.h"
#include "tests/TestHelpers.h"
#include "tests/graphics/DisplayTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ReadAppImageIn3D : public DisplayTest::DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_EQ(StartWindowed3D("Ilvane Tests\\ReadAppImage3D"), Pyxo::DDInterface::RESULT_OK)
            << mDisplay->mErrorString;
        ImageLib::Image picture(3, 2);
        std::copy(mPixels.begin(), mPixels.end(), picture.GetBits());
        mPath = mFolder.Name("button.png");
        ASSERT_TRUE(ImageLib::WritePNGImage(mPath, picture));
    }
    const std::vector<uint32_t> mPixels = {0x80FF8040, 0x00000000, 0xFF123456, 0x01020304, 0xFFFFFFFF, 0x7F00FF00};
    TestHelpers::ScratchFolder mFolder{"appimage3d"};
    std::string mPath;
};

TEST_F(ReadAppImageIn3D, TexturesHoldTheImagesPixelsAloneAndGiveThemBack)
{
    std::unique_ptr<Pyxo::Image> ahead;
    {
        const TexturesAhead scope;
        ahead = ReadAppImage(mApp.get(), mPath);
    }
    auto* image = static_cast<Pyxo::DDImage*>(ahead.get());
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->mD3DData, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + 6), mPixels);

    const std::unique_ptr<Pyxo::Image> later = ReadAppImage(mApp.get(), mPath);
    auto* drawn = static_cast<Pyxo::DDImage*>(later.get());
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->mBits, nullptr) << "no textures yet";
    ASSERT_TRUE(mDisplay->mD3DInterface->PrepareTexture(drawn));
    EXPECT_EQ(drawn->mBits, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(drawn->GetBits(), drawn->GetBits() + 6), mPixels);
}

} // namespace
