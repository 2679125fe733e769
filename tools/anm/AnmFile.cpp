/*
 * Writes and reads the animation file: a file header holding the magic, the saved base and the
 * image size, followed by an image of the sequence tables. Each pointer in the image is stored as
 * the saved base plus an offset from the image start. BuildAnm checks every sequence first, sizes
 * the image, then fills a zeroed buffer. ReadAnm checks the header and resolves each stored
 * pointer back to an offset before reading through it. All numbers are 32-bit little-endian.
 */
#include "tools/anm/AnmFile.h"

#include <cstring>
#include <limits>

namespace AnmTool {

namespace {

using namespace AnmLayout;

// Stores value least significant byte first at bytes[at] to bytes[at + 3]; the caller keeps that
// range inside the buffer.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Inverse of PutU32: assembles four bytes, least significant first, from bytes[at].
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    return value;
}

// Copies the name without a terminator. The buffer is zero-filled and CheckName limits names to
// kAnmMaxName bytes, so at least one zero byte follows.
void PutName(std::vector<uint8_t>& bytes, size_t at, const std::string& name)
{
    std::memcpy(bytes.data() + at, name.data(), name.size()); // the rest stays zero
}

// Refuses a name that is empty, longer than kAnmMaxName or holds a zero byte; the reader stops at
// the first zero, so such a name would not read back the same.
bool CheckName(const std::string& name, const char* what, std::string& error)
{
    if (name.empty() || name.size() > kAnmMaxName || name.find('\0') != std::string::npos) {
        error = std::string(what) + " \"" + name + "\" must be 1 to " + std::to_string(kAnmMaxName) +
                " bytes without a zero byte";
        return false;
    }
    return true;
}

} // namespace

bool BuildAnm(const std::vector<AnmSequence>& sequences, std::vector<uint8_t>& out, std::string& error,
              uint32_t savedBase)
{
    // Every sequence is checked before anything is laid out, so a failure leaves out untouched.
    size_t frames = 0;
    for (const AnmSequence& sequence : sequences) {
        if (!CheckName(sequence.sheet, "the sheet name", error) ||
            !CheckName(sequence.name, "the sequence name", error))
            return false;
        if (sequence.frames.empty()) {
            error = "sequence \"" + sequence.name + "\" has no frames";
            return false;
        }
        if (sequence.mode < kAnmLoop || sequence.mode > kAnmOnceBackward) {
            error = "sequence \"" + sequence.name + "\" has an unknown play mode " + std::to_string(sequence.mode);
            return false;
        }
        frames += sequence.frames.size();
    }
    // Offsets here are within the image: image header, sequence array, one frame block per
    // sequence, then all frames. With two sequences of 3 and 1 frames, imageSize is
    // kImageHeaderSize + 2 * (kSequenceSize + kFrameBlockSize) + 4 * kFrameSize.
    const size_t sequenceArray = kImageHeaderSize;
    const size_t blocks = sequenceArray + sequences.size() * kSequenceSize;
    const size_t frameArray = blocks + sequences.size() * kFrameBlockSize;
    const size_t imageSize = frameArray + frames * kFrameSize;
    // The count goes into a field the reader treats as signed 32-bit, and the highest pointer,
    // savedBase + imageSize, must not pass the 32-bit limit. The sum is done in 64 bits so it
    // cannot wrap.
    if (sequences.size() > size_t(std::numeric_limits<int32_t>::max()) ||
        uint64_t(savedBase) + imageSize > std::numeric_limits<uint32_t>::max()) {
        error = "the animation data do not fit in 32-bit pointers";
        return false;
    }

    // Zero-filled, which gives the names their terminators and leaves every unset field zero.
    std::vector<uint8_t> bytes(kFileHeaderSize + imageSize, 0);
    PutU32(bytes, kFileMagic, kMagic);
    PutU32(bytes, kFileSavedBase, savedBase);
    PutU32(bytes, kFileImageSize, uint32_t(imageSize));
    const size_t image = kFileHeaderSize;
    // Turns an image offset into its stored pointer form.
    const auto pointer = [savedBase](size_t offset) { return uint32_t(savedBase + offset); };
    PutU32(bytes, image + kImageSequenceCount, uint32_t(sequences.size()));
    PutU32(bytes, image + kImageSequenceArray, pointer(sequenceArray));

    // Each sequence's frames follow those of the sequence before, so nextFrame runs through the
    // frame array in sequence order.
    size_t nextFrame = frameArray;
    for (size_t i = 0; i < sequences.size(); ++i) {
        const AnmSequence& sequence = sequences[i];
        // record is a position in the buffer, while block and nextFrame are image offsets that
        // need image added when written.
        const size_t record = image + sequenceArray + i * kSequenceSize;
        const size_t block = blocks + i * kFrameBlockSize;
        PutName(bytes, record + kSequenceSheet, sequence.sheet);
        PutName(bytes, record + kSequenceName, sequence.name);
        PutU32(bytes, record + kSequenceFrameWidth, uint32_t(sequence.frameWidth));
        PutU32(bytes, record + kSequenceBlock, pointer(block));

        PutU32(bytes, image + block + kBlockMode, uint32_t(sequence.mode));
        PutU32(bytes, image + block + kBlockFps, uint32_t(sequence.fps));
        PutU32(bytes, image + block + kBlockFrameCount, uint32_t(sequence.frames.size()));
        PutU32(bytes, image + block + kBlockFrames, pointer(nextFrame));
        for (const AnmFrame& frame : sequence.frames) {
            // Six signed fields, stored in this order and read back in the same order by ReadAnm;
            // negative values keep their bits through the unsigned cast.
            const int32_t fields[kFrameFieldCount] = {frame.x,      frame.y,       frame.width,
                                                      frame.height, frame.offsetX, frame.offsetY};
            for (size_t k = 0; k < kFrameFieldCount; ++k)
                PutU32(bytes, image + nextFrame + k * 4, uint32_t(fields[k]));
            nextFrame += kFrameSize;
        }
    }
    out = std::move(bytes);
    return true;
}

bool ReadAnm(const std::vector<uint8_t>& bytes, std::vector<AnmSequence>& out, std::string& error)
{
    // The size test comes first so the header reads stay inside the buffer.
    if (bytes.size() < kFileHeaderSize || GetU32(bytes, kFileMagic) != kMagic) {
        error = "not an animation file";
        return false;
    }
    const uint32_t base = GetU32(bytes, kFileSavedBase);
    const uint64_t size = GetU32(bytes, kFileImageSize);
    // The stated size must equal the bytes after the header exactly and must cover the image
    // header, which is read next.
    if (size != bytes.size() - kFileHeaderSize || size < kImageHeaderSize) {
        error = "the stated size differs from the file's";
        return false;
    }
    const size_t image = kFileHeaderSize;
    // A pointer is good when the span it starts lies inside the image; gives the offset within the image.
    const auto resolve = [&](uint32_t stored, uint64_t span, size_t& offset) {
        if (stored < base || uint64_t(stored - base) + span > size)
            return false;
        offset = stored - base;
        return true;
    };
    // Read as signed, so a stored value of 2^31 or more comes out negative and is refused.
    const int32_t count = int32_t(GetU32(bytes, image + kImageSequenceCount));
    size_t array = 0;
    // Checking the whole array span at once keeps every record read in the loop below inside the
    // image.
    if (count < 0 || !resolve(GetU32(bytes, image + kImageSequenceArray), uint64_t(count) * kSequenceSize, array)) {
        error = "the sequence array lies outside the file";
        return false;
    }
    std::vector<AnmSequence> sequences;
    for (int32_t i = 0; i < count; ++i) {
        const size_t record = image + array + size_t(i) * kSequenceSize;
        AnmSequence sequence;
        const auto name = [&](size_t at) {
            const auto* start = reinterpret_cast<const char*>(bytes.data() + at);
            // A name fills at most kNameSize bytes; strnlen stops at the first zero, or at that
            // limit when there is no zero.
            return std::string(start, strnlen(start, kNameSize));
        };
        sequence.sheet = name(record + kSequenceSheet);
        sequence.name = name(record + kSequenceName);
        sequence.frameWidth = int32_t(GetU32(bytes, record + kSequenceFrameWidth));
        size_t block = 0;
        if (!resolve(GetU32(bytes, record + kSequenceBlock), kFrameBlockSize, block)) {
            error = "sequence " + std::to_string(i) + ": the frame block lies outside the file";
            return false;
        }
        sequence.mode = int32_t(GetU32(bytes, image + block + kBlockMode));
        sequence.fps = int32_t(GetU32(bytes, image + block + kBlockFps));
        const int32_t frames = int32_t(GetU32(bytes, image + block + kBlockFrameCount));
        size_t first = 0;
        // The whole span of frames is checked before any frame is read.
        if (frames < 0 || !resolve(GetU32(bytes, image + block + kBlockFrames), uint64_t(frames) * kFrameSize, first)) {
            error = "sequence " + std::to_string(i) + ": the frames lie outside the file";
            return false;
        }
        for (int32_t k = 0; k < frames; ++k) {
            const size_t at = image + first + size_t(k) * kFrameSize;
            AnmFrame frame;
            int32_t* fields[kFrameFieldCount] = {&frame.x,      &frame.y,       &frame.width,
                                                 &frame.height, &frame.offsetX, &frame.offsetY};
            for (size_t f = 0; f < kFrameFieldCount; ++f)
                *fields[f] = int32_t(GetU32(bytes, at + f * 4));
            sequence.frames.push_back(frame);
        }
        sequences.push_back(std::move(sequence));
    }
    // out is replaced only on success.
    out = std::move(sequences);
    return true;
}

} // namespace AnmTool
