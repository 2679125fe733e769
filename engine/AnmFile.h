#pragma once

#include "engine/AnmLayout.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

/// One frame of a sequence: its rectangle in the sprite sheet and where it is drawn relative to the part.
struct AnmFrame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

/// How a sequence plays.
struct AnmFrameBlock {
    enum Mode : int32_t { Loop = 0, OnceForward = 1, OnceBackward = 2 };

    int32_t mode = Loop;
    int32_t fps = 0; // 0 when count is below 2
    int32_t count = 0;
    std::vector<AnmFrame> frames; // count records
};

/// One named sequence of frames cut from one sprite sheet.
struct AnmSequence {
    std::string fileName; // the sprite sheet
    std::string name;
    int32_t width = 0;                    // frame width of the sequence, used to mirror frames
    const AnmFrameBlock* block = nullptr; // borrowed from the file; sequences may share a block
};

/// An animation file, anm\<name>.anm: the sequences of one item part. The file is a memory image whose 32-bit
/// pointer fields hold addresses as they were when it was written; each is read as an offset from the saved base
/// and checked against the image before anything is read through it, so a damaged or hostile file is refused
/// whole instead of being read outside its bytes. Loaded on the level-loading thread, used on the main thread;
/// read-only once parsed, so the parts that name one file may share it (each player keeps its own sheets).
class AnmFile {
public:
    /// While one lives on a thread, Load there reads and parses each path once and hands every later caller the
    /// same file (or the same refusal): the parts of a level load that name one file share it. Nests; the outer
    /// share is back when it ends. The files outlive it in their holders.
    class Share {
    public:
        Share();
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        friend class AnmFile;
        std::map<std::string, std::shared_ptr<const AnmFile>> mFiles; // by path as named; null: missing or refused
        Share* mOuter;                                                // borrowed
    };

    static constexpr uint32_t kMagic = AnmLayout::kMagic;
    static constexpr size_t kHeaderSize = AnmLayout::kFileHeaderSize;
    static constexpr size_t kSequenceSize = AnmLayout::kSequenceSize;
    static constexpr size_t kFrameBlockSize = AnmLayout::kFrameBlockSize;
    static constexpr size_t kFrameSize = AnmLayout::kFrameSize;
    static constexpr size_t kNameSize = AnmLayout::kNameSize;
    /// Higher frame rates are lowered to it when read.
    static constexpr int32_t kMaxFps = 1000;

    AnmFile() = default;
    AnmFile(const AnmFile&) = delete;
    AnmFile& operator=(const AnmFile&) = delete;

    /// The file's sequences from its bytes (the whole file, header included); null, with the reason in error when
    /// given, when the bytes do not make a well-formed animation file, or when its frame blocks together claim more
    /// frames than the image holds (overlapping blocks would make a small file ask for huge memory).
    [[nodiscard]] static std::unique_ptr<AnmFile> Parse(std::span<const uint8_t> bytes, std::string* error = nullptr);
    /// Reads the file through the pack layer and parses it (or takes it from the thread's Share); null on failure.
    /// A missing or refused file, and one whose frame rates were lowered, is a content warning the first time in
    /// the run.
    [[nodiscard]] static std::shared_ptr<const AnmFile> Load(const std::string& path);

    [[nodiscard]] int Count() const { return static_cast<int>(mSequences.size()); }
    [[nodiscard]] const AnmSequence* Sequence(int index) const
    {
        return index >= 0 && index < Count() ? &mSequences[static_cast<size_t>(index)] : nullptr;
    }
    /// Index of the first sequence of exactly that name, or -1.
    [[nodiscard]] int Find(const std::string& name) const;
    /// Frame blocks whose frame rate was above kMaxFps.
    [[nodiscard]] int ClampedFrameRates() const { return mClampedFrameRates; }

    std::vector<AnmSequence> mSequences;

private:
    std::vector<std::unique_ptr<AnmFrameBlock>> mBlocks; // owned; one per distinct block of the file
    int mClampedFrameRates = 0;
};
