#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

/// Image files: TGA, GIF, PNG, JPEG and JPEG-2000 readers (files read through the pack layer) and the PNG and
/// JPEG writers. The readers may run on several threads at once.
namespace ImageLib {

/// What all pictures read from files and alive at once may hold together, in pixels: a few bytes of a file can ask
/// for a picture of kMaxPixels, and many of them for more memory than the machine has. The game's own pictures
/// hold some 17 million at once.
inline constexpr uint64_t kPictureBudgetPixels = uint64_t(32) << 20;

/// A share of kPictureBudgetPixels, given back when it goes. Any thread.
class PixelCharge {
public:
    PixelCharge() = default;
    ~PixelCharge() { Release(); }
    PixelCharge(PixelCharge&& other) noexcept : mPixels(std::exchange(other.mPixels, 0)) {}
    PixelCharge& operator=(PixelCharge&& other) noexcept
    {
        if (this != &other) {
            Release();
            mPixels = std::exchange(other.mPixels, 0);
        }
        return *this;
    }

    /// Takes the pixels into `out` (giving back what it held) when the budget has room; false and nothing taken
    /// otherwise.
    [[nodiscard]] static bool Take(uint64_t pixels, PixelCharge& out);
    /// The pixels all live charges hold.
    [[nodiscard]] static uint64_t Charged();

private:
    void Release();

    uint64_t mPixels = 0;
};

/// Decoders call it once the header has given the picture's size, before any pixel is decoded or allocated: false
/// when a read through the readers below finds no room for it in kPictureBudgetPixels (the picture is refused; the
/// decoder returns null), true otherwise. Its share is held for the picture the read returns. A decoder called on
/// bytes outside such a read admits every size. The reading thread only.
[[nodiscard]] bool AdmitPicture(int width, int height);

/// Forgets the pictures refused for the budget: each is refused once, with one warning, and then read as missing
/// without being read again until this is called (when a new level loads, and the budget has room again).
void ForgetRefusedPictures();

/// A decoded picture: width × height pixels 0xAARRGGBB, rows top to bottom, no padding. Owns its pixels.
class Image {
public:
    Image() = default;
    /// Allocates width × height pixels, all 0, and the spare word.
    Image(int width, int height);
    /// Allocates width × height pixels and the spare word, all left unset: for a decoder that writes every pixel,
    /// so that fresh memory is not cleared only to be written again. workingWords more words after them give a
    /// decoder that unpacks in place the room its packed data needs. Null for an empty size.
    [[nodiscard]] static std::unique_ptr<Image> ForDecoder(int width, int height, size_t workingWords = 0);
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() { return mBits.get(); }
    const uint32_t* GetBits() const { return mBits.get(); }

    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<uint32_t[]> mBits;
    /// Words allocated in mBits by the constructors: the pixels and one spare word after them, which lets an owner
    /// that marks the end of its pixels take them as they are (MemoryImage::AdoptBits). 0 when mBits was set from
    /// outside.
    size_t mAllocatedWords = 0;
    /// Of a picture read from a file: its share of kPictureBudgetPixels, which goes with its pixels.
    PixelCharge mCharge;

    /// How many pictures' pixels the constructors have allocated in this process: what a decode costs is counted
    /// here, what a refusal from the header costs is not.
    [[nodiscard]] static uint64_t PixelAllocations();
};

/// Largest picture the readers accept, so that a few bytes of header cannot ask for gigabytes.
inline constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

/// When false, GetImage never looks for an alpha image.
extern std::atomic<bool> gAutoLoadAlpha;
/// 0x00RRGGBB given to the pixels of a picture that exists only as an alpha image. The resource manager sets it
/// around one load and puts 0xFFFFFF back.
extern std::atomic<uint32_t> gAlphaComposeColor;
/// When true, every pixel decoded from JPEG-2000 is made opaque.
extern std::atomic<bool> gIgnoreJPEG2000Alpha;

/// Reads an image file, choosing the reader by extension (".tga", ".jpg", ".png", ".gif", ".j2k", ".jp2", case
/// ignored) or, for a name without extension, trying them in that order. With lookForAlphaImage (and
/// gAutoLoadAlpha) an alpha image "_name" or "name_" is merged in from its blue channel, or stands alone
/// recoloured to gAlphaComposeColor. Null when nothing loads, or when a picture would pass kPictureBudgetPixels:
/// that one is refused from its header, before its pixels are decoded, with a warning naming the file, and is
/// read as missing until ForgetRefusedPictures.
std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlphaImage = true);

/// The readers, each on the full file name; null when the file is missing or not a (supported) file of its kind.
std::unique_ptr<Image> GetTGAImage(const std::string& fileName);
std::unique_ptr<Image> GetGIFImage(const std::string& fileName);
std::unique_ptr<Image> GetPNGImage(const std::string& fileName);
std::unique_ptr<Image> GetJPEGImage(const std::string& fileName);
/// Needs the JPEG-2000 codec (LoadJ2KCodec); null without it.
std::unique_ptr<Image> GetJPEG2000Image(const std::string& fileName);

/// The writers replace the file as a whole (written aside, then renamed), so a failure leaves the old file.
/// False when the picture is empty, the library reports an error or the file cannot be written.
bool WritePNGImage(const std::string& fileName, const Image& image);
/// Quality 80; alpha is dropped.
bool WriteJPEGImage(const std::string& fileName, const Image& image);

/// Loads the JPEG-2000 codec library; the application calls it once at start.
void LoadJ2KCodec();
/// Unloads it; JPEG-2000 files then read as null until it is loaded again.
void FreeJ2KCodec();

/// The whole file through the pack layer; false when it cannot be opened or is implausibly large.
bool ReadImageFile(const std::string& fileName, std::vector<uint8_t>& out);

} // namespace ImageLib
