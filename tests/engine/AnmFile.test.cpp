// Animation files: stored pointers read as offsets from the saved base, and every damaged or hostile file
// refused whole before anything is read through a pointer; the players of one load share each parsed file.
#include "engine/AnmFile.h"

#include "engine/AnimPlayer.h"
#include "tests/engine/AnmFixture.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace EngineTest;

// Stored pointers hold this base plus an offset into the image, so a base near the top of the
// 32-bit range checks that they are read as offsets rather than addresses.
constexpr uint32_t kFarBase = 0xF0001000; // far from any address the loader could have

std::vector<AnmFixtureSequence> TwoSequences()
{
    // Both sequences use one sheet and 40-wide frames: bosswalk has three frames with offsets 2
    // and −3, bossstand a single frame whose fps of 12 parsing sets to 0.
    return {
        {"images\\boss.png", "bosswalk", 40, 0, 12, StripFrames(3, 40, 50, 2, -3)},
        {"images\\boss.png", "bossstand", 40, 1, 12, StripFrames(1, 40, 50)},
    };
}

TEST(AnmFile, RelocatesFromAFarSavedBaseAndClearsFpsBelowTwoFrames)
{
    // The same content saved at three different bases has to parse to the same values.
    for (const uint32_t base : {0u, 0x1000u, kFarBase}) {
        SCOPED_TRACE(base);
        std::string error;
        // Parse returns null when it refuses, with the reason written into the error string.
        const auto file = AnmFile::Parse(WriteAnmFixture(TwoSequences(), base), &error);
        ASSERT_NE(file, nullptr) << error;
        ASSERT_EQ(file->Count(), 2);
        const AnmSequence& walk = *file->Sequence(0);
        EXPECT_EQ(walk.fileName, "images\\boss.png");
        EXPECT_EQ(walk.name, "bosswalk");
        EXPECT_EQ(walk.width, 40);
        ASSERT_NE(walk.block, nullptr);
        EXPECT_EQ(walk.block->mode, AnmFrameBlock::Loop);
        EXPECT_EQ(walk.block->fps, 12);
        ASSERT_EQ(walk.block->count, 3);
        // Frame 2 of a 40-wide strip lies at x = 2 × 40 = 80.
        EXPECT_EQ(walk.block->frames[2].x, 80);
        EXPECT_EQ(walk.block->frames[2].offsetX, 2);
        EXPECT_EQ(walk.block->frames[2].offsetY, -3);
        EXPECT_EQ(file->Sequence(1)->block->fps, 0) << "one frame: fps forced to 0";
        EXPECT_EQ(file->Find("bossstand"), 1);
        EXPECT_EQ(file->Find("BossStand"), -1) << "names compare exactly";
        EXPECT_EQ(file->Sequence(2), nullptr);
    }
}

TEST(AnmFile, AnEmptyFileOfNoSequencesLoads)
{
    const auto file = AnmFile::Parse(WriteAnmFixture({}, kFarBase));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Count(), 0);
}

TEST(AnmFile, ANameOfSixtyFourBytesWithoutTerminatorIsFoundByItsSixtyFourBytes)
{
    AnmFixtureLayout layout;
    std::vector<uint8_t> bytes = WriteAnmFixture(TwoSequences(), kFarBase, &layout);
    const std::string longName(64, 'q');
    std::memcpy(&bytes[layout.sequences[0] + 68], longName.data(), 64); // runs into the width field
    std::memcpy(&bytes[layout.sequences[0]], longName.data(), 64);      // runs into the run-time slot
    const auto file = AnmFile::Parse(bytes);
    ASSERT_NE(file, nullptr);
    // Both 64-byte fields are filled with no terminator, yet the name matches all 64 bytes and the
    // width still reads 40.
    EXPECT_EQ(file->Find(longName), 0);
    EXPECT_EQ(file->Sequence(0)->fileName, longName);
    EXPECT_EQ(file->Sequence(0)->width, 40);
}

TEST(AnmFile, SequencesSharingAFrameBlockShareIt)
{
    AnmFixtureLayout layout;
    std::vector<uint8_t> bytes = WriteAnmFixture(TwoSequences(), kFarBase, &layout);
    // Offset 136 of a 140-byte sequence record holds its frame-block pointer; copying sequence 0's
    // pointer into sequence 1 makes both name one block.
    PutU32(bytes, layout.sequences[1] + 136, GetU32(bytes, layout.sequences[0] + 136));
    const auto file = AnmFile::Parse(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Sequence(0)->block, file->Sequence(1)->block);
    EXPECT_EQ(file->Sequence(1)->block->frames[1].x, 40) << "read once, not relocated twice";
}

TEST(AnmFile, DamagedFilesAreRefused)
{
    using Patch = std::function<void(std::vector<uint8_t>&, const AnmFixtureLayout&)>;
    const uint32_t base = kFarBase;
    // Each patch damages one field of a sound fixture (magic, image size at byte 8, count or a
    // pointer), most by one step out of bounds; a block pointer at base + size − 23, for example,
    // leaves only 23 of the block's 24 bytes inside the image.
    const struct {
        const char* name;
        Patch patch;
    } cases[] = {
        {"bad magic", [](auto& b, auto&) { b[3] = '?'; }},
        {"shorter than its header", [](auto& b, auto&) { b.resize(10); }},
        {"size beyond the file", [](auto& b, auto&) { PutU32(b, AnmFixtureLayout::kSizeField, GetU32(b, 8) + 1); }},
        {"size beyond the file, huge", [](auto& b, auto&) { PutU32(b, AnmFixtureLayout::kSizeField, 0xFFFFFFF0); }},
        {"file cut short", [](auto& b, auto&) { b.pop_back(); }},
        {"image too small for its header", [](auto& b, auto&) { PutU32(b, AnmFixtureLayout::kSizeField, 4); }},
        {"negative count", [](auto& b, auto&) { PutU32(b, AnmFixtureLayout::kCountField, 0xFFFFFFFF); }},
        {"count too large", [](auto& b, auto&) { PutU32(b, AnmFixtureLayout::kCountField, 4); }},
        {"count of the integer limit", [](auto& b, auto&) { PutU32(b, AnmFixtureLayout::kCountField, 0x7FFFFFFF); }},
        {"sequence array below the base", [base](auto& b, auto& l) { PutU32(b, l.sequenceArrayPointer, base - 4); }},
        {"sequence array outside the image",
         [base](auto& b, auto& l) { PutU32(b, l.sequenceArrayPointer, base + GetU32(b, 8)); }},
        {"sequence array past the end by one byte",
         [base](auto& b, auto& l) { PutU32(b, l.sequenceArrayPointer, base + GetU32(b, 8) - 2 * 140 + 1); }},
        {"frame block below the base", [base](auto& b, auto& l) { PutU32(b, l.sequences[1] + 136, base - 1); }},
        {"frame block outside the image",
         [base](auto& b, auto& l) { PutU32(b, l.sequences[1] + 136, base + GetU32(b, 8) - 23); }},
        {"frame block pointer wrapping", [](auto& b, auto& l) { PutU32(b, l.sequences[0] + 136, 0xFFFFFFFF); }},
        {"frames below the base", [base](auto& b, auto& l) { PutU32(b, l.blocks[0] + 20, base - 24); }},
        {"frames outside the image", [base](auto& b, auto& l) { PutU32(b, l.blocks[1] + 20, base + GetU32(b, 8)); }},
        {"frames running past the end",
         [base](auto& b, auto& l) {
             // The offset in the image at which block 1's frames begin.
             const uint32_t framesAt = GetU32(b, l.blocks[1] + 20) - base;
             // One record more than the 24-byte records that fit between there and the image's
             // end.
             PutU32(b, l.blocks[1] + 16, (GetU32(b, 8) - framesAt) / 24 + 1);
         }},
        {"negative frame count", [](auto& b, auto& l) { PutU32(b, l.blocks[0] + 16, 0x80000000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnmFixtureLayout layout;
        std::vector<uint8_t> bytes = WriteAnmFixture(TwoSequences(), base, &layout);
        // Parsing the unpatched bytes first shows that each refusal comes from its patch alone.
        ASSERT_NE(AnmFile::Parse(bytes), nullptr) << "sound before the patch";
        c.patch(bytes, layout);
        std::string error;
        // A refusal has to return null and leave a reason in the error text.
        EXPECT_EQ(AnmFile::Parse(bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

/// S sequences, each with its own frame block, every block claiming the same F frame records.
std::vector<uint8_t> OverlappingBlocks(uint32_t sequences, uint32_t frames)
{
    // The image holds the count and sequence-array pointer in 8 bytes, then S records of 140
    // bytes, S blocks of 24 bytes and F frame records of 24 bytes.
    const uint32_t base = 0x1000;
    const uint32_t sequencesAt = 8;
    const uint32_t blocksAt = sequencesAt + sequences * 140;
    const uint32_t framesAt = blocksAt + sequences * 24;
    const uint32_t size = framesAt + frames * 24;
    std::vector<uint8_t> bytes(12 + size);
    // The 12-byte header holds the magic, the base and the image size at bytes 0, 4 and 8; the
    // image starts at byte 12.
    PutU32(bytes, 0, AnmFile::kMagic);
    PutU32(bytes, 4, base);
    PutU32(bytes, 8, size);
    const size_t image = 12;
    PutU32(bytes, image, sequences);
    PutU32(bytes, image + 4, base + sequencesAt);
    for (uint32_t i = 0; i < sequences; ++i) {
        PutU32(bytes, image + sequencesAt + i * 140 + 136, base + blocksAt + i * 24);
        const size_t block = image + blocksAt + i * 24;
        // Each block gets fps 10 and F frames, and its frames pointer names the same first record,
        // so every block claims the same frames.
        PutU32(bytes, block + 12, 10);
        PutU32(bytes, block + 16, frames);
        PutU32(bytes, block + 20, base + framesAt);
    }
    return bytes;
}

TEST(AnmFile, OverlappingBlocksHoldNoMoreFramesThanTheImageHasRoomForOneInTwentyFourBytes)
{
    // 4 blocks of 5 shared frames fit in the room of the image; 400 blocks of 1000 would be 400,000 frames
    // from a file of 90 KB, and are refused.
    const auto fits = AnmFile::Parse(OverlappingBlocks(4, 5));
    // For 4 sequences and 5 frames the image is 8 + 560 + 96 + 120 = 784 bytes, room for 32
    // records, and the 20 claimed frames fit.
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->Sequence(3)->block->frames.size(), 5u);

    // For 400 and 1000 the image is 8 + 56,000 + 9,600 + 24,000 = 89,608 bytes, room for 3,733
    // records against 400,000 claimed.
    const std::vector<uint8_t> hostile = OverlappingBlocks(400, 1000);
    ASSERT_LT(hostile.size(), 100'000u);
    std::string error;
    EXPECT_EQ(AnmFile::Parse(hostile, &error), nullptr);
    EXPECT_NE(error.find("more frames than the image"), std::string::npos) << error;
}

class AnmFileLoad : public EngineFixture {};

TEST_F(AnmFileLoad, FrameRatesAboveAThousandAreLoweredToAThousandAndLogged)
{
    // Load resolves the relative path from the working directory, so the fixture folder is made
    // current first.
    fs::current_path(mFolder);
    AnmFixtureLayout layout;
    std::vector<uint8_t> bytes = WriteAnmFixture(TwoSequences(), kFarBase, &layout);
    // Offset 12 of block 0 is its fps, set to the largest int32; Load lowers it to kMaxFps, counts
    // one clamp and logs it.
    PutU32(bytes, layout.blocks[0] + 12, 0x7FFFFFFF);
    WriteBytes(mFolder / "anm" / "fast.anm", bytes);
    const auto file = AnmFile::Load("anm\\fast.anm");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Sequence(0)->block->fps, AnmFile::kMaxFps);
    EXPECT_EQ(file->ClampedFrameRates(), 1);
    EXPECT_TRUE(ContentWarningHas("anm\\fast.anm: 1 frame rates above 1000"));
}

TEST_F(AnmFileLoad, ReadsThroughThePackLayerAndLogsARefusal)
{
    fs::current_path(mFolder);
    WriteBytes(mFolder / "anm" / "boss.anm", WriteAnmFixture(TwoSequences(), kFarBase));
    std::vector<uint8_t> bad = WriteAnmFixture(TwoSequences(), kFarBase);
    // Dropping 30 bytes leaves the recorded image size past the end of the file.
    bad.resize(bad.size() - 30);
    WriteBytes(mFolder / "anm" / "cut.anm", bad);

    const auto file = AnmFile::Load("anm\\boss.anm");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Count(), 2);
    // Every part of a scene loads its file: each missing or damaged one is named once in the run.
    for (int load = 0; load < 3; ++load) {
        EXPECT_EQ(AnmFile::Load("anm\\missing.anm"), nullptr);
        EXPECT_EQ(AnmFile::Load("anm\\cut.anm"), nullptr);
    }
    EXPECT_EQ(ContentWarningCount("anm\\cut.anm: image size beyond the end of the file"), 1);
    EXPECT_EQ(ContentWarningCount("anm\\missing.anm: missing or cannot be opened; the part it animates draws nothing"),
              1);

    // Damaged otherwise, under the same name, it is another file to name.
    bad.resize(bad.size() - 30);
    WriteBytes(mFolder / "anm" / "cut.anm", bad);
    EXPECT_EQ(AnmFile::Load("anm\\cut.anm"), nullptr);
    EXPECT_EQ(ContentWarningCount("anm\\cut.anm: "), 2);
}

TEST_F(AnmFileLoad, PlayersOfOneShareParseEachFileOnceAndKeepTheirOwnSequencesAndSheets)
{
    fs::current_path(mFolder);
    WriteBytes(mFolder / "anm" / "desk.anm", WriteAnmFixture(TwoSequences(), kFarBase));
    std::vector<uint8_t> torn = WriteAnmFixture(TwoSequences(), kFarBase);
    torn.resize(torn.size() - 40);
    WriteBytes(mFolder / "anm" / "torn.anm", torn);

    AnimPlayer alone(nullptr, nullptr);
    ASSERT_TRUE(alone.Load("desk"));
    AnimPlayer first(nullptr, nullptr);
    AnimPlayer second(nullptr, nullptr);
    AnimPlayer brokenFirst(nullptr, nullptr);
    AnimPlayer brokenSecond(nullptr, nullptr);
    {
        // While the Share lives, loads of one name get a single parsed file, and the torn file's
        // refusal is logged once for both players.
        const AnmFile::Share share;
        ASSERT_TRUE(first.Load("desk"));
        ASSERT_TRUE(second.Load("desk"));
        EXPECT_FALSE(brokenFirst.Load("torn"));
        EXPECT_FALSE(brokenSecond.Load("torn"));
    }
    EXPECT_EQ(first.GetData(), second.GetData()) << "read and parsed once";
    EXPECT_NE(first.GetData(), alone.GetData()) << "outside a share each load reads its own";
    AnimPlayer after(nullptr, nullptr);
    ASSERT_TRUE(after.Load("desk"));
    EXPECT_NE(after.GetData(), first.GetData()) << "the share ended with its scope";
    EXPECT_EQ(brokenFirst.GetData(), nullptr);
    EXPECT_EQ(brokenSecond.GetData(), nullptr);
    EXPECT_EQ(ContentWarningCount("anm\\torn.anm: image size beyond the end of the file"), 1);

    // The shared file holds what a file read alone holds.
    const auto frames = [](const AnmSequence& sequence) {
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>> out;
        for (const AnmFrame& f : sequence.block->frames)
            out.emplace_back(f.x, f.y, f.width, f.height, f.offsetX, f.offsetY);
        return out;
    };
    ASSERT_EQ(first.GetData()->Count(), alone.GetData()->Count());
    for (int i = 0; i < alone.GetData()->Count(); ++i) {
        const AnmSequence& shared = *first.GetData()->Sequence(i);
        const AnmSequence& own = *alone.GetData()->Sequence(i);
        EXPECT_EQ(shared.name, own.name);
        EXPECT_EQ(shared.fileName, own.fileName);
        EXPECT_EQ(shared.width, own.width);
        EXPECT_EQ(shared.block->mode, own.block->mode);
        EXPECT_EQ(shared.block->fps, own.block->fps);
        EXPECT_EQ(frames(shared), frames(own));
    }

    // Each player plays and holds its sheets on its own.
    ASSERT_TRUE(first.Play("bosswalk", false));
    ASSERT_TRUE(second.Play("bossstand", false));
    EXPECT_EQ(first.GetCurrentSequence()->name, "bosswalk");
    EXPECT_EQ(second.GetCurrentSequence()->name, "bossstand");
    EXPECT_EQ(first.GetCurrentFrame()->offsetX, 2);
    EXPECT_EQ(second.GetCurrentFrame()->offsetX, 0);
    EXPECT_TRUE(first.GetSheets()[0].requested);
    EXPECT_FALSE(first.GetSheets()[1].requested);
    EXPECT_FALSE(second.GetSheets()[0].requested);
    EXPECT_TRUE(second.GetSheets()[1].requested);
}

} // namespace
