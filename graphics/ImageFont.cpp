/*
 * Draws and measures text with bitmap font layers held in shared, reference-counted font data.
 * Each font picks the layers that match its point size and tags into an active list. When the size
 * or scale differs from a layer's own, the layer's glyphs are stretched into an owned strip image.
 * Setters only mark that list stale, and Prepare rebuilds it before any measuring or drawing.
 * Drawing runs under FontLock: it queues one command per glyph and layer into a shared bucketed
 * queue, then replays the buckets in ascending order, so draw order follows glyph and layer order
 * values rather than string order.
 */
#include "graphics/ImageFont.h"

#include "graphics/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/TruncToInt.h"
#include "platform/log/Log.h"
#include "shell/CritSect.h"
#include "shell/StringHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Pyxo {
namespace {

/// A strip image larger than this is not made: its glyphs would not fit any screen.
constexpr long long kMaxScaledWidth = 1 << 20;
// Together these bound MakeScaledImage: a strip wider than 2^20 pixels or holding more than 2^26
// pixels is not made, and its layer gets no scaled glyph rectangles.
constexpr long long kMaxScaledPixels = 1 << 26;

/// One queued glyph.
struct RenderCommand {
    // Borrowed from the active layer; a null image is skipped at replay.
    MemoryImage* mImage = nullptr;
    int mX = 0;
    int mY = 0;
    Rect mSrcRect;
    int mDrawMode = -1; // -1 keeps the context's mode
    Color mColor;
    // Index into mCommands, or -1 when this is the last command of its bucket.
    int mNext = -1; // next command of the same bucket
};

/// The glyph queue that every draw reuses, so that drawing allocates nothing. Guarded by FontLock.
struct RenderQueue {
    // Fixed capacity; DrawStringEx stops queuing once mCount reaches it, so Push never sees a full
    // array.
    std::array<RenderCommand, ImageFont::kMaxQueuedGlyphs> mCommands;
    int mCount = 0;
    // Per bucket, the first and last command index, or -1 when the bucket is empty; each bucket is
    // a singly linked list threaded through mNext.
    std::array<int, ImageFont::kOrderBuckets> mHeads;
    std::array<int, ImageFont::kOrderBuckets> mTails;

    // Must run before each draw. Commands are not cleared; resetting the heads to -1 is what makes
    // the old ones unreachable.
    void Reset()
    {
        mCount = 0;
        mHeads.fill(-1);
        mTails.fill(-1);
    }

    // The bucket must lie in 0..kOrderBuckets-1. Appending at the tail keeps commands of one
    // bucket in push order.
    void Push(int bucket, const RenderCommand& command)
    {
        const int index = mCount++;
        mCommands[size_t(index)] = command;
        // Reset here because the copied command may carry any mNext.
        mCommands[size_t(index)].mNext = -1;
        if (mTails[size_t(bucket)] < 0)
            mHeads[size_t(bucket)] = index;
        else
            mCommands[size_t(mTails[size_t(bucket)])].mNext = index;
        mTails[size_t(bucket)] = index;
    }
};

// Built on first use and shared by every font, so it is only touched while FontLock is held.
RenderQueue& TheRenderQueue()
{
    static RenderQueue queue;
    return queue;
}

// Scales the multiplier by given/255, adds the offset and clamps to 0..255; long long keeps the
// product from overflowing. Example: multiply 128, given 255, add 10 gives 138; multiply 255,
// given 200, add 100 gives 300, clamped to 255.
int MixChannel(int multiply, int given, int add)
{
    const long long value = (long long)multiply * given / 255 + add;
    return int(std::clamp<long long>(value, 0, 255));
}

// A single element appends its string as it is; a list appends its children recursively inside
// parentheses, separated by ", ". Example: a list of A and a list of B and C gives "(A, (B, C))".
void AppendDefine(const DataElement& element, std::wstring& out)
{
    if (!element.mIsList) {
        out += static_cast<const SingleDataElement&>(element).mString;
        return;
    }
    out += L'(';
    bool first = true;
    for (const auto& child : static_cast<const ListDataElement&>(element).mElementVector) {
        if (!first)
            out += L", ";
        first = false;
        AppendDefine(*child, out);
    }
    out += L')';
}

} // namespace

// One lock for all fonts, because they all share the one render queue.
CritSect& FontLock()
{
    static CritSect lock;
    return lock;
}

// Takes its own reference on the new data before loading. When the data is not initialised,
// GenerateActiveFontLayers returns early, so the list stays empty but is still marked valid.
ImageFont::ImageFont(PyxoAppBase* app, const std::string& fontDescFileName) : mFontData(new FontData)
{
    mFontData->AddRef();
    mFontData->Load(app, fontDescFileName);
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveFontLayers();
    mActiveListValid = true;
}

// Shares the font data under an extra reference. Active layers are copied only when valid;
// otherwise the list stays empty and the false flag makes Prepare rebuild it.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid), mScale(other.mScale)
{
    mFontData->AddRef();
    if (mActiveListValid) {
        for (const ActiveFontLayer& active : other.mActiveLayerList)
            mActiveLayerList.emplace_back(active);
    }
}

// Active layers point into the shared data's layer list, so they are cleared before the reference
// is dropped.
ImageFont::~ImageFont()
{
    mActiveLayerList.clear();
    mFontData->Release();
}

std::unique_ptr<Font> ImageFont::Duplicate() const
{
    return std::make_unique<ImageFont>(*this);
}

int ImageFont::GetDefaultPointSize() const
{
    return mFontData->mDefaultPointSize;
}

// Only marks the list stale; the rebuild waits for Prepare.
void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    mActiveListValid = false;
}

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveListValid = false;
}

bool ImageFont::AddTag(const std::string& tag)
{
    // The stored form is compared, so that the same tag in another case is not stored twice.
    const std::string upper = StringToUpper(tag);
    // Returns false for a duplicate; an accepted tag is stored uppercase and makes the active list
    // stale.
    if (HasTag(tag) || HasTag(upper))
        return false;
    mTagVector.push_back(upper);
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    // Searches for the uppercase form, so a tag can be removed in any case.
    const auto it = std::find(mTagVector.begin(), mTagVector.end(), StringToUpper(tag));
    if (it == mTagVector.end())
        return false;
    mTagVector.erase(it);
    mActiveListValid = false;
    return true;
}

// Exact, case-sensitive match against the stored uppercase tags: after AddTag("bold"),
// HasTag("BOLD") is true and HasTag("bold") is false.
bool ImageFont::HasTag(const std::string& tag) const
{
    return std::find(mTagVector.begin(), mTagVector.end(), tag) != mTagVector.end();
}

// Empty when the name has no definition; otherwise the element is flattened by AppendDefine.
std::wstring ImageFont::GetDefine(const std::wstring& name) const
{
    std::wstring text;
    if (const DataElement* element = mFontData->Dereference(name))
        AppendDefine(*element, text);
    return text;
}

void ImageFont::Prepare()
{
    if (!mActiveListValid) {
        GenerateActiveFontLayers();
        mActiveListValid = true;
    }
}

// With uninitialised data this returns before clearing, so the previous list and metrics stay. A
// layer is taken when the point size lies in its range (a max of -1 means no upper bound), every
// required tag is present, and none of the font's tags is excluded by it.
void ImageFont::GenerateActiveFontLayers()
{
    if (!mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;

    const auto hasTag = [this](const std::string& tag) { return HasTag(tag); };
    bool firstLayer = true;
    for (FontLayer& layer : mFontData->mFontLayerList) {
        if (mPointSize < layer.mMinPointSize || (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize))
            continue;
        if (!std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(), hasTag))
            continue;
        const auto excluded = [&layer](const std::string& tag) {
            return std::find(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), tag) != layer.mExcludedTags.end();
        };
        if (std::any_of(mTagVector.begin(), mTagVector.end(), excluded))
            continue;

        ActiveFontLayer& active = mActiveLayerList.emplace_back();
        active.mBaseFontLayer = &layer;
        double factor = 1.0;
        // A layer with point size 0 fits any size, so at scale 1 it is shared as is: its image is
        // borrowed and its glyph rectangles are copied.
        if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize)) {
            active.mScaledImage = layer.mImage;
            for (const auto& [character, data] : layer.mCharDataMap)
                active.mScaledCharImageRects[character] = data.mImageRect;
        } else {
            // Example: layer point size 12, font 18, scale 1 gives 1.5; with layer point size 0
            // the factor is the scale alone.
            factor = layer.mPointSize != 0 ? double(mPointSize) * mScale / double(layer.mPointSize) : mScale;
            MakeScaledImage(active, layer, factor);
        }

        // A layer height of 0 falls back to the layer's default height.
        const int height = layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight;
        const int ascentPadding = TruncToInt(layer.mAscentPadding * factor);
        const int lineSpacingOffset = TruncToInt(layer.mLineSpacingOffset * factor);
        mAscent = std::max(mAscent, TruncToInt(layer.mAscent * factor));
        mHeight = std::max(mHeight, TruncToInt(height * factor));
        // The first layer seeds the minimum and the maximum; otherwise the starting 0 would pin
        // the padding minimum at 0 for any positive padding.
        mAscentPadding = firstLayer ? ascentPadding : std::min(mAscentPadding, ascentPadding);
        mLineSpacingOffset = firstLayer ? lineSpacingOffset : std::max(mLineSpacingOffset, lineSpacingOffset);
        firstLayer = false;
    }
}

// Lays out the rectangles, checks the size limits, then creates the strip, stretches each glyph
// into it and palletizes it.
void ImageFont::MakeScaledImage(ActiveFontLayer& active, const FontLayer& layer, double factor)
{
    // Glyphs side by side from x = 0 in character order, each stretched by the factor.
    long long runningX = 0;
    int tallest = 0;
    for (const auto& [character, data] : layer.mCharDataMap) {
        const int width = std::max(0, TruncToInt(data.mImageRect.mWidth * factor));
        const int height = std::max(0, TruncToInt(data.mImageRect.mHeight * factor));
        // Clamping x keeps the int cast in range even after runningX passes the limit; such a
        // layer is refused below anyway.
        active.mScaledCharImageRects[character] =
            Rect(int(std::min<long long>(runningX, kMaxScaledWidth)), 0, width, height);
        runningX += width;
        tallest = std::max(tallest, height);
    }
    // Example: 100 glyphs 30 wide and 40 tall give a 3000 x 40 strip of 120,000 pixels, within
    // both limits.
    if (runningX > kMaxScaledWidth || runningX * tallest > kMaxScaledPixels) {
        PLATFORM_LOG_WARNING("font", "%s: glyphs at scale %g too large (%lld x %d); layer not drawn",
                             layer.mFontData->mSourceFile.c_str(), factor, runningX, tallest);
        // The layer stays active and still counts for metrics and widths, but has no scaled
        // rectangles.
        active.mScaledCharImageRects.clear();
        return;
    }

    active.mOwnedImage = std::make_unique<MemoryImage>(layer.mFontData->mApp);
    active.mOwnedImage->Create(int(runningX), tallest);
    // Without a source image the strip stays as Create left it.
    if (MemoryImage* source = layer.mImage) {
        Graphics g(active.mOwnedImage.get());
        for (const auto& [character, data] : layer.mCharDataMap) {
            const Rect& dest = active.mScaledCharImageRects[character];
            if (dest.mWidth > 0 && dest.mHeight > 0)
                g.DrawImageStretchedSrcRect(source, dest, data.mImageRect);
        }
    }
    active.mOwnedImage->Palletize();
    // Points into the owned image, so it stays valid as long as this active layer does.
    active.mScaledImage = active.mOwnedImage.get();
}

// Each layer's advance is scaled by font size over layer size (or by the scale alone for point
// size 0). The kerning (layer spacing plus the previous glyph's offset toward this one) applies
// only when previous is nonzero. The result is the widest over all layers, 0 with no active
// layers, capped at INT_MAX. Example: width 10, layer 12, size 18 gives 15.
int ImageFont::CharWidthKern(wchar_t character, wchar_t previous)
{
    Prepare();
    const double size = double(mPointSize) * mScale;
    long long widest = 0;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayer& layer = *active.mBaseFontLayer;
        const CharData& data = layer.FindCharData(character);
        const int kerning =
            previous != 0 ? layer.mSpacing + layer.FindCharData(previous).GetKerningOffset(character) : 0;
        int width = 0;
        int kern = 0;
        if (layer.mPointSize != 0) {
            width = TruncToInt(data.mWidth * size / layer.mPointSize);
            if (previous != 0)
                kern = TruncToInt(kerning * size / layer.mPointSize);
        } else {
            width = TruncToInt(data.mWidth * mScale);
            if (previous != 0)
                kern = TruncToInt(kerning * mScale);
        }
        widest = std::max(widest, (long long)width + kern);
    }
    return int(std::min<long long>(widest, std::numeric_limits<int>::max()));
}

int ImageFont::CharWidth(wchar_t character)
{
    return CharWidthKern(character, 0);
}

// Each character is kerned against the one before it, so the first is never kerned; the sum is
// clamped to int.
int ImageFont::StringWidth(const std::wstring& text)
{
    long long width = 0;
    wchar_t previous = 0;
    for (const wchar_t character : text) {
        width += CharWidthKern(character, previous);
        previous = character;
    }
    return int(std::clamp<long long>(width, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                           const Rect& clipRect)
{
    DrawStringEx(g, x, y, text, color, clipRect, nullptr, nullptr);
}

// The pen advances per character to the furthest advance-plus-kern over all layers. Kerning here
// pairs the current glyph with the next character, so the last character is not kerned.
void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                             const Rect& /*clipRect*/, std::vector<Rect>* drawnRects, int* width)
{
    AutoCrit lock(FontLock());
    RenderQueue& queue = TheRenderQueue();
    queue.Reset();
    if (drawnRects != nullptr)
        drawnRects->clear();
    if (!mFontData->mInitialized) {
        if (width != nullptr)
            *width = 0;
        return;
    }

    Prepare();
    long long pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t character = text[i];
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : 0;
        long long furthest = pen;
        for (const ActiveFontLayer& active : mActiveLayerList) {
            const FontLayer& layer = *active.mBaseFontLayer;
            const CharData& data = layer.FindCharData(character);
            const double scale =
                layer.mPointSize != 0 ? mScale * double(mPointSize) / double(layer.mPointSize) : mScale;
            const int kerning = next != 0 ? layer.mSpacing + data.GetKerningOffset(next) : 0;
            long long glyphX = 0;
            long long glyphY = 0;
            long long advance = 0;
            long long kern = 0;
            // At scale 1 the offsets are used as they are; otherwise the combined offsets and the
            // ascent are scaled together. y is the baseline, and the layer ascent lifts the glyph
            // above it.
            if (scale == 1.0) {
                glyphX = pen + layer.mOffset.mX + data.mOffset.mX;
                glyphY = (long long)y + layer.mOffset.mY - layer.mAscent + data.mOffset.mY;
                advance = data.mWidth;
                kern = kerning;
            } else {
                glyphX = pen + TruncToInt(((long long)data.mOffset.mX + layer.mOffset.mX) * scale);
                glyphY =
                    y - (long long)TruncToInt(((long long)layer.mAscent - layer.mOffset.mY - data.mOffset.mY) * scale);
                advance = TruncToInt(data.mWidth * scale);
                kern = next != 0 ? TruncToInt(kerning * scale) : 0;
            }

            // A full queue ends this character's layers; the pen stops where it is.
            if (queue.mCount >= kMaxQueuedGlyphs)
                break;
            RenderCommand command;
            command.mImage = active.mScaledImage;
            command.mX = int(glyphX);
            command.mY = int(glyphY);
            command.mSrcRect = active.GetCharRect(character);
            command.mDrawMode = layer.mDrawMode;
            command.mColor = Color(MixChannel(layer.mColorMult.mRed, color.mRed, layer.mColorAdd.mRed),
                                   MixChannel(layer.mColorMult.mGreen, color.mGreen, layer.mColorAdd.mGreen),
                                   MixChannel(layer.mColorMult.mBlue, color.mBlue, layer.mColorAdd.mBlue),
                                   MixChannel(layer.mColorMult.mAlpha, color.mAlpha, layer.mColorAdd.mAlpha));
            // Adding 128 maps order -128 to bucket 0; for example data order 0 and base order 0
            // land in bucket 128. Out-of-range sums are clamped to the first or last bucket.
            const long long order = (long long)data.mOrder + layer.mBaseOrder + 128;
            queue.Push(int(std::clamp<long long>(order, 0, kOrderBuckets - 1)), command);
            // Rectangles are recorded for every queued glyph, even when g is null.
            if (drawnRects != nullptr)
                drawnRects->push_back(Rect(command.mX, command.mY, command.mSrcRect.mWidth, command.mSrcRect.mHeight));
            furthest = std::max(furthest, pen + advance + kern);
        }
        pen = furthest;
    }
    if (width != nullptr)
        *width = int(pen - x);
    // With no graphics context the call only measures and collects rectangles.
    if (g == nullptr)
        return;

    // Colorize and colour are restored after the loop, and the draw mode after each command, so
    // the caller's context is left unchanged.
    const bool oldColorize = g->GetColorize();
    const Color oldColor = g->GetColor();
    // Colorize must be on so that each command's mixed colour tints its glyph.
    g->SetColorize(true);
    for (int bucket = 0; bucket < kOrderBuckets; ++bucket) {
        for (int index = queue.mHeads[size_t(bucket)]; index >= 0; index = queue.mCommands[size_t(index)].mNext) {
            const RenderCommand& command = queue.mCommands[size_t(index)];
            const int oldDrawMode = g->GetDrawMode();
            if (command.mDrawMode != -1)
                g->SetDrawMode(command.mDrawMode);
            g->SetColor(command.mColor);
            if (command.mImage != nullptr)
                g->DrawImageSrcRect(command.mImage, command.mX, command.mY, command.mSrcRect);
            g->SetDrawMode(oldDrawMode);
        }
    }
    g->SetColor(oldColor);
    g->SetColorize(oldColorize);
}

} // namespace Pyxo
