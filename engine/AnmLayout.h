#pragma once

#include <cstddef>
#include <cstdint>

/// The byte layout of an animation file (anm\<name>.anm), in one place for the engine's reader (engine/AnmFile)
/// and the content tools' writer (tools/anm/AnmFile). Little-endian throughout.
///
/// File: magic, u32 saved base, u32 image size, then the image. The image is the memory image of a sequence table
/// whose 32-bit pointer fields hold "saved base + offset within the image": i32 sequence count and a pointer to the
/// sequence array first, then the sequences, frame blocks and frames wherever the writer put them.
namespace AnmLayout {

inline constexpr uint32_t kMagic = 0x214D4E41; // "ANM!"

// The file header, before the image.
inline constexpr size_t kFileHeaderSize = 12; // magic, saved base, image size
inline constexpr size_t kFileMagic = 0;
inline constexpr size_t kFileSavedBase = 4;
inline constexpr size_t kFileImageSize = 8;

// The image's own header, at offset 0 of the image.
inline constexpr size_t kImageHeaderSize = 8;
inline constexpr size_t kImageSequenceCount = 0;
inline constexpr size_t kImageSequenceArray = 4; // pointer

// A sequence record.
inline constexpr size_t kSequenceSize = 140;
inline constexpr size_t kNameSize = 64; // a name field: the name, zero-padded; a name of 64 bytes has no terminator
inline constexpr size_t kSequenceSheet = 0;
inline constexpr size_t kSequenceSlot = 64; // run-time slot; 0 in the file
inline constexpr size_t kSequenceName = 68;
inline constexpr size_t kSequenceFrameWidth = 132;
inline constexpr size_t kSequenceBlock = 136; // pointer to the frame block

// A frame block; its first 8 bytes are 0 in the file.
inline constexpr size_t kFrameBlockSize = 24;
inline constexpr size_t kBlockMode = 8;
inline constexpr size_t kBlockFps = 12;
inline constexpr size_t kBlockFrameCount = 16;
inline constexpr size_t kBlockFrames = 20; // pointer to the first frame

// A frame: i32 source x, y, width, height, offset x, offset y, in that order.
inline constexpr size_t kFrameFieldCount = 6;
inline constexpr size_t kFrameSize = 24;

static_assert(kSequenceSheet + kNameSize == kSequenceSlot && kSequenceSlot + 4 == kSequenceName);
static_assert(kSequenceName + kNameSize == kSequenceFrameWidth && kSequenceBlock + 4 == kSequenceSize);
static_assert(kBlockFrames + 4 == kFrameBlockSize && kFrameFieldCount * 4 == kFrameSize);

} // namespace AnmLayout
