// The built content's pictures read as libpng reads them: the game's PNG reader gives the same pixels.
#include "graphics/PngCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Walks every .png under the data folder, at any depth, and decodes each file with both readers
// from the same bytes, so any difference comes from decoding alone.
TEST(BuiltPictures, DecodeAsLibpngDoes)
{
    // Counts the pictures checked, so an empty or misplaced data folder fails the final check
    // rather than passing with nothing compared.
    size_t pictures = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ILVANE_DATA_FOLDER)) {
        if (entry.path().extension() != ".png")
            continue;
        // Names the file in every failure raised below, including those from the ASSERTs.
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the whole file as raw bytes; the extra parentheses keep the declaration from being
        // parsed as a function.
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto reference = ImageLib::DecodePNGWithLibpng(file);
        const auto image = ImageLib::DecodePNG(file);
        // An ASSERT ends the whole test at the first file either reader rejects, so later pictures
        // go unchecked until that one decodes.
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetWidth(), reference->GetWidth());
        ASSERT_EQ(image->GetHeight(), reference->GetHeight());
        // One value per pixel; the sizes are cast before multiplying so a large width times height
        // cannot overflow int.
        const size_t count = size_t(image->GetWidth()) * size_t(image->GetHeight());
        // Matching width and height, asserted above, guarantee the reference holds at least count
        // values for std::equal to read.
        EXPECT_TRUE(std::equal(image->GetBits(), image->GetBits() + count, reference->GetBits()));
        ++pictures;
    }
    EXPECT_GT(pictures, 0u);
}

} // namespace
