/*
 * Loads images by file name through a table of format decoders and counts decoded pixels against
 * one process-wide budget. ReadWith reads the whole file and exposes a thread-local admission
 * record while the decoder runs. A decoder that calls AdmitPicture after its header can then be
 * refused before it allocates; one that never asks is charged after decoding. Refused names are
 * remembered until ForgetRefusedPictures. GetImage tries extensions in table order and can merge
 * an underscore-named alpha companion into the colour image's top byte.
 */
#include "graphics/ImageLib.h"

#include "graphics/GifDecoder.h"
#include "graphics/Jpeg2000Decoder.h"
#include "graphics/JpegCodec.h"
#include "graphics/PakFile.h"
#include "graphics/PngCodec.h"
#include "graphics/TgaDecoder.h"
#include "platform/files/FileSystem.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace ImageLib {

// GetImage reads the first to decide whether to look for alpha companions, and the second for the
// RGB given to an image that has only a companion.
std::atomic<bool> gAutoLoadAlpha{true};
std::atomic<uint32_t> gAlphaComposeColor{0xFFFFFF};
std::atomic<bool> gIgnoreJPEG2000Alpha{true};

namespace {

// No image file of the game comes near this; a larger one is damaged or not an image.
constexpr size_t kMaxFileBytes = size_t(256) << 20;

using Reader = std::unique_ptr<Image> (*)(const std::string&);

struct ReaderEntry {
    const char* extension;
    Reader reader;
};

// The order in which a name without extension tries them.
constexpr ReaderEntry kReaders[] = {
    {".tga", GetTGAImage}, {".jpg", GetJPEGImage},     {".png", GetPNGImage},
    {".gif", GetGIFImage}, {".j2k", GetJPEG2000Image}, {".jp2", GetJPEG2000Image},
};

// ASCII case-insensitive comparison; the cast to unsigned char keeps tolower defined for bytes
// above 127.
bool EqualsIgnoreCase(const std::string& a, const char* b)
{
    const std::string_view other(b);
    if (a.size() != other.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i]))) {
            return false;
        }
    }
    return true;
}

/// The share of the budget one read through ReadWith asks for, granted or refused from the picture's header.
struct Admission {
    // Moved into the image when granted. asked tells a decoder that never called AdmitPicture
    // apart from a refused one.
    PixelCharge charge;
    bool asked = false;
    bool granted = false;
    int width = 0;
    int height = 0;
};

// Thread-local, so concurrent loads on different threads each see their own record; outside
// ReadWith it is null and AdmitPicture admits everything.
thread_local Admission* tAdmission = nullptr;

/// Files refused for the budget, not read again until ForgetRefusedPictures.
struct RefusedPictures {
    std::mutex mutex;
    std::set<std::string> names;
};

RefusedPictures& Refused()
{
    static RefusedPictures refused;
    return refused;
}

bool IsRefused(const std::string& fileName)
{
    RefusedPictures& refused = Refused();
    std::lock_guard lock(refused.mutex);
    return refused.names.count(fileName) != 0;
}

// A name refused before returns null without reading the file. A refusal either during or after
// decoding logs, remembers the name and drops any decoded image.
std::unique_ptr<Image> ReadWith(const std::string& fileName, std::unique_ptr<Image> (*decode)(std::span<const uint8_t>))
{
    if (IsRefused(fileName)) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(fileName, bytes)) {
        return nullptr;
    }
    Admission admission;
    tAdmission = &admission;
    std::unique_ptr<Image> image = decode(bytes);
    tAdmission = nullptr;
    // The image holds the charge from here on.
    if (image != nullptr && admission.granted) {
        image->mCharge = std::move(admission.charge);
    } else if (image != nullptr && !admission.asked) {
        // A decoder that allocates without asking first: the picture is charged once decoded.
        admission.asked = true;
        admission.granted =
            PixelCharge::Take(uint64_t(image->GetWidth()) * uint64_t(image->GetHeight()), image->mCharge);
        admission.width = image->GetWidth();
        admission.height = image->GetHeight();
        if (!admission.granted) {
            image.reset();
        }
    }
    // Covers both a refusal at the header and a refusal after decoding.
    if (admission.asked && !admission.granted) {
        Platform::Log(Platform::LogLevel::Warning, "image",
                      "%s: %d x %d pixels would pass the %llu all pictures may hold together; refused",
                      fileName.c_str(), admission.width, admission.height,
                      static_cast<unsigned long long>(kPictureBudgetPixels));
        RefusedPictures& refused = Refused();
        std::lock_guard lock(refused.mutex);
        refused.names.insert(fileName);
        return nullptr;
    }
    // A plain decode failure is not remembered, so the file is read again on the next request.
    if (image == nullptr) {
        Platform::Log(Platform::LogLevel::Warning, "image", "%s: cannot be decoded", fileName.c_str());
    }
    return image;
}

bool WriteFile(const std::string& fileName, const std::vector<uint8_t>& bytes)
{
    if (!Platform::WriteFileAtomic(fileName, bytes)) {
        Platform::Log(Platform::LogLevel::Warning, "image", "%s: cannot be written", fileName.c_str());
        return false;
    }
    return true;
}

std::atomic<uint64_t> gChargedPixels{0};
std::atomic<uint64_t> gPixelAllocations{0};

} // namespace

// Only the first call per read takes a charge. Negative sizes count as 0; for example 2048 x 1024
// asks for 2,097,152 pixels.
bool AdmitPicture(int width, int height)
{
    Admission* admission = tAdmission;
    if (admission == nullptr) {
        return true;
    }
    if (admission->asked) {
        // A decoder that falls back to another after the header was admitted asks again for the same picture.
        return admission->granted;
    }
    admission->asked = true;
    admission->width = width;
    admission->height = height;
    const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    admission->granted = PixelCharge::Take(pixels, admission->charge);
    return admission->granted;
}

void ForgetRefusedPictures()
{
    RefusedPictures& refused = Refused();
    std::lock_guard lock(refused.mutex);
    refused.names.clear();
}

// The compare-exchange loop reloads the charged total on each failure and retries. The min keeps
// the subtraction from wrapping when the total already exceeds the budget. Only after the new
// charge is taken is any charge out already held released. Example: 100 pixels under the budget,
// asking for 100 is granted and 101 is refused.
bool PixelCharge::Take(uint64_t pixels, PixelCharge& out)
{
    uint64_t charged = gChargedPixels.load();
    do {
        if (pixels > kPictureBudgetPixels - std::min(charged, kPictureBudgetPixels)) {
            return false;
        }
    } while (!gChargedPixels.compare_exchange_weak(charged, charged + pixels));
    out.Release();
    out.mPixels = pixels;
    return true;
}

uint64_t Image::PixelAllocations()
{
    return gPixelAllocations.load();
}

uint64_t PixelCharge::Charged()
{
    return gChargedPixels.load();
}

// exchange zeroes the amount, so a second Release takes nothing off.
void PixelCharge::Release()
{
    gChargedPixels -= std::exchange(mPixels, 0);
}

// Non-positive sizes leave an empty image. The buffer is zero-filled and holds one word beyond
// width x height.
Image::Image(int width, int height)
{
    if (width > 0 && height > 0) {
        ++gPixelAllocations;
        mAllocatedWords = size_t(width) * size_t(height) + 1;
        mBits = std::make_unique<uint32_t[]>(mAllocatedWords);
        mWidth = width;
        mHeight = height;
    }
}

// The buffer is left uninitialised and holds width x height + 1 words plus workingWords more for
// the decoder. Returns null for non-positive sizes.
std::unique_ptr<Image> Image::ForDecoder(int width, int height, size_t workingWords)
{
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    ++gPixelAllocations;
    auto image = std::make_unique<Image>();
    image->mAllocatedWords = size_t(width) * size_t(height) + 1 + workingWords;
    image->mBits = std::make_unique_for_overwrite<uint32_t[]>(image->mAllocatedWords);
    image->mWidth = width;
    image->mHeight = height;
    return image;
}

// out is always cleared first and is left empty on failure.
bool ReadImageFile(const std::string& fileName, std::vector<uint8_t>& out)
{
    out.clear();
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // Read to the end rather than trusting a size: the fallback may be any stream.
    uint8_t chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        const size_t got = PakFRead(chunk, 1, sizeof(chunk), file);
        out.insert(out.end(), chunk, chunk + got);
        if (out.size() > kMaxFileBytes) {
            Platform::Log(Platform::LogLevel::Warning, "image", "%s: file too large", fileName.c_str());
            ok = false;
            break;
        }
        // A short read ends the loop, so a file that is an exact multiple of the chunk size needs
        // one more read that returns nothing.
        if (got < sizeof(chunk)) {
            break;
        }
    }
    PakFClose(file);
    if (!ok) {
        out.clear();
    }
    return ok;
}

std::unique_ptr<Image> GetTGAImage(const std::string& fileName)
{
    return ReadWith(fileName, DecodeTGA);
}

std::unique_ptr<Image> GetGIFImage(const std::string& fileName)
{
    return ReadWith(fileName, DecodeGIF);
}

std::unique_ptr<Image> GetPNGImage(const std::string& fileName)
{
    return ReadWith(fileName, DecodePNG);
}

std::unique_ptr<Image> GetJPEGImage(const std::string& fileName)
{
    return ReadWith(fileName, DecodeJPEG);
}

std::unique_ptr<Image> GetJPEG2000Image(const std::string& fileName)
{
    return ReadWith(fileName, DecodeJPEG2000);
}

// The extension is the text from the last dot after the last separator. The table's own lowercase
// extension is appended to the base, so "ui/button.PNG" opens "ui/button.png". A name without
// extension, such as "ui/button", tries ui/button.tga, then .jpg, .png, .gif, .j2k and .jp2, in
// that order.
std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlphaImage)
{
    const size_t separator = fileName.find_last_of("\\/");
    const size_t dot = fileName.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
    const std::string base = hasExtension ? fileName.substr(0, dot) : fileName;

    std::unique_ptr<Image> image;
    for (const ReaderEntry& entry : kReaders) {
        if (!hasExtension || EqualsIgnoreCase(extension, entry.extension)) {
            image = entry.reader(base + entry.extension);
            if (image != nullptr) {
                break;
            }
        }
    }

    if (!lookForAlphaImage || !gAutoLoadAlpha) {
        return image;
    }
    // The companion is first looked for with "_" before the file name part ("ui/button" becomes
    // "ui/_button"), then with "_" after the whole name ("ui/button_").
    const std::string folder = separator == std::string::npos ? std::string() : fileName.substr(0, separator + 1);
    const std::string rest = separator == std::string::npos ? fileName : fileName.substr(separator + 1);
    std::unique_ptr<Image> alpha = GetImage(folder + "_" + rest, false);
    if (alpha == nullptr) {
        alpha = GetImage(fileName + "_", false);
    }
    if (alpha == nullptr) {
        return image;
    }

    // The lowest byte of each companion pixel becomes the colour image's alpha; a companion of
    // another size is ignored.
    const size_t count = size_t(alpha->mWidth) * size_t(alpha->mHeight);
    if (image != nullptr) {
        if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
            for (size_t i = 0; i < count; ++i) {
                image->mBits[i] = (image->mBits[i] & 0x00FFFFFF) | (alpha->mBits[i] & 0xFF) << 24;
            }
        }
        return image;
    }
    // With no colour image, the companion becomes a solid image of the compose colour, with its
    // lowest byte as alpha.
    const uint32_t colour = gAlphaComposeColor & 0x00FFFFFF;
    for (size_t i = 0; i < count; ++i) {
        alpha->mBits[i] = (alpha->mBits[i] & 0xFF) << 24 | colour;
    }
    return alpha;
}

bool WritePNGImage(const std::string& fileName, const Image& image)
{
    std::vector<uint8_t> bytes;
    if (!EncodePNG(image, bytes)) {
        Platform::Log(Platform::LogLevel::Warning, "image", "%s: cannot encode PNG", fileName.c_str());
        return false;
    }
    return WriteFile(fileName, bytes);
}

bool WriteJPEGImage(const std::string& fileName, const Image& image)
{
    std::vector<uint8_t> bytes;
    if (!EncodeJPEG(image, 80, bytes)) {
        Platform::Log(Platform::LogLevel::Warning, "image", "%s: cannot encode JPEG", fileName.c_str());
        return false;
    }
    return WriteFile(fileName, bytes);
}

} // namespace ImageLib
