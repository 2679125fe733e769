/*
 * Turns integer draw calls into operations on a destination image: each call adds the float
 * translation to its position, truncates, cuts the result to the clip and passes one call to the
 * image. When mRegions is set, each public draw call first routes itself through InEachRegion,
 * which repeats the same call once per region with the clip narrowed and regions switched off, so
 * the repeat takes the plain path. All per-call settings live in the GraphicsState base, so
 * PushState, PopState and copies move them as one block; the nine-part box uses copies to clip its
 * strips separately. Text runs from DrawWrappedText, which chooses line breaks, through
 * WriteStringLimited and WriteString, which handle inline caret colour codes, to DrawString and
 * the font; GetWrappedTextHeight runs the same layout on a context with no destination to measure.
 */
#include "graphics/Graphics.h"

#include "graphics/DDImage.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/Matrix3.h"
#include "graphics/TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Pyxo {

namespace {

// Contexts made without a destination draw here: it has no pixels, so every clip against it is empty.
Image& EmptyImage()
{
    static Image sEmpty;
    return sEmpty;
}

// Any character outside 0-9, A-F and a-f counts as 0, so a malformed code still yields a colour
// instead of failing.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    return 0;
}

constexpr wchar_t kCodeMark = L'^';
constexpr size_t kCodeLength = 8; // a caret, six characters, a caret

// The RGB value (0x00RRGGBB) of the colour code at text[at], a caret with at least kCodeLength characters.
uint32_t ReadColorCode(const std::wstring& text, size_t at, uint32_t restoreColor)
{
    // A code starting with 'o' is either "oldclr", which gives back the RGB part of restoreColor
    // with its alpha dropped, or else black.
    if (text[at + 1] == L'o') {
        return text.compare(at + 1, 6, L"oldclr") == 0 ? (restoreColor & 0xFFFFFF) : 0;
    }
    uint32_t rgb = 0;
    // Digits shift in most significant first: "^12AB0F^" gives 0x12AB0F.
    for (size_t i = 1; i <= 6; ++i) {
        rgb = (rgb << 4) | uint32_t(HexDigit(text[at + i]));
    }
    return rgb;
}

} // namespace

Graphics::Graphics(Image* destImage)
{
    // The fallback keeps mDestImage non-null, so later calls never test it.
    mDestImage = destImage != nullptr ? destImage : &EmptyImage();
    mIs3D = destImage != nullptr && DDImage::Check3D(destImage);
    // The clip starts as the whole destination; for the empty image it is empty.
    mClipRect = Rect(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight());
}

// Only the GraphicsState base is copied; mStateStack starts empty.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

template <typename Draw>
void Graphics::InEachRegion(const Draw& draw)
{
    const std::vector<Rect>* regions = mRegions;
    if (regions == nullptr) {
        draw();
        return;
    }
    // Example: clip (0,0,100,100) with regions (10,10,20,20) and (200,0,10,10) draws once with
    // clip (10,10,20,20); the second region misses the clip and is skipped.
    const Rect clip = mClipRect;
    // With regions off, the nested call takes the direct path instead of looping again.
    mRegions = nullptr;
    for (const Rect& region : *regions) {
        mClipRect = clip.Intersection(region);
        if (mClipRect.mWidth > 0 && mClipRect.mHeight > 0) {
            draw();
        }
    }
    // Both are restored even when no region was drawn, so the caller sees its state unchanged.
    mClipRect = clip;
    mRegions = regions;
}

std::unique_ptr<Graphics> Graphics::Create() const
{
    return std::make_unique<Graphics>(*this);
}

void Graphics::PushState()
{
    // Pushes the GraphicsState part of this context; the stack itself is not saved.
    mStateStack.push_back(*this);
}

void Graphics::PopState()
{
    if (mStateStack.empty()) {
        return;
    }
    // Only the base part is assigned, so the stack is not overwritten by the saved copy.
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::Translate(int x, int y)
{
    mTransX += float(x);
    mTransY += float(y);
}

void Graphics::SetClipRect(int x, int y, int width, int height)
{
    mClipRect = Rect(TruncToInt(mTransX + float(x)), TruncToInt(mTransY + float(y)), width, height)
                    .Intersection(Rect(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight()));
}

void Graphics::ClipRect(int x, int y, int width, int height)
{
    mClipRect =
        mClipRect.Intersection(Rect(TruncToInt(mTransX + float(x)), TruncToInt(mTransY + float(y)), width, height));
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { FillRect(x, y, width, height); });
        return;
    }
    // A fully transparent colour draws nothing, so the destination call is skipped.
    if (mColor.mAlpha == 0) {
        return;
    }
    // Example: mTransX 10.0, x -3, width 20 gives a rectangle from 7 to 27 before clipping.
    const Rect rect =
        Rect(TruncToInt(mTransX + float(x)), TruncToInt(mTransY + float(y)), width, height).Intersection(mClipRect);
    if (rect.mWidth <= 0 || rect.mHeight <= 0) {
        return;
    }
    mDestImage->FillRect(rect, mColor, mDrawMode);
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { DrawRect(x, y, width, height); });
        return;
    }
    if (mColor.mAlpha == 0) {
        return;
    }
    // The outline is one pixel larger each way because the destination's DrawRect covers both end
    // columns and rows.
    const Rect outline(TruncToInt(mTransX + float(x)), TruncToInt(mTransY + float(y)), width + 1, height + 1);
    // When the outline lies wholly inside the clip, one destination call draws it; otherwise four
    // clipped fills draw it.
    if (outline.Intersection(mClipRect) == outline) {
        mDestImage->DrawRect(Rect(outline.mX, outline.mY, width, height), mColor, mDrawMode);
        return;
    }
    // Top and bottom span width + 1; the sides start at y + 1 with height - 1, so no corner is
    // covered twice. With width 4 and height 3, the sides cover rows y+1 and y+2.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

const Color& Graphics::ImageColor() const
{
    return mColorizeImages ? mColor : Color::White;
}

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { DrawImage(image, x, y); });
        return;
    }
    if (image == nullptr) {
        return;
    }
    // Any scale goes through DrawImageSrcRect, which applies it to the whole image.
    if (mScaleX != 1.0f || mScaleY != 1.0f) {
        DrawImageSrcRect(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
        return;
    }
    const int destX = TruncToInt(float(x) + mTransX);
    const int destY = TruncToInt(float(y) + mTransY);
    const Rect rect = Rect(destX, destY, image->GetWidth(), image->GetHeight()).Intersection(mClipRect);
    if (rect.mWidth < 1 || rect.mHeight < 1) {
        return;
    }
    // The source offset is what the clip cut from the left and top: destX -5 against a clip
    // starting at 0 gives source x 5.
    mDestImage->Blt(image, rect.mX, rect.mY, Rect(rect.mX - destX, rect.mY - destY, rect.mWidth, rect.mHeight),
                    ImageColor(), mDrawMode);
}

void Graphics::DrawImageSrcRect(Image* image, int x, int y, const Rect& srcRect)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { DrawImageSrcRect(image, x, y, srcRect); });
        return;
    }
    if (image == nullptr) {
        return;
    }
    // A source rectangle outside the image would make the blit read outside its pixels.
    if (srcRect.mX < 0 || srcRect.mY < 0 || srcRect.mX + srcRect.mWidth > image->GetWidth() ||
        srcRect.mY + srcRect.mHeight > image->GetHeight()) {
        return;
    }
    const int destX = TruncToInt(float(x) + mTransX);
    const int destY = TruncToInt(float(y) + mTransY);
    // Unscaled, the source rectangle is cut by the clip and moved by the same amount.
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        const Rect rect = Rect(destX, destY, srcRect.mWidth, srcRect.mHeight).Intersection(mClipRect);
        if (rect.mWidth <= 0 || rect.mHeight <= 0) {
            return;
        }
        mDestImage->Blt(image, rect.mX, rect.mY,
                        Rect(srcRect.mX + rect.mX - destX, srcRect.mY + rect.mY - destY, rect.mWidth, rect.mHeight),
                        ImageColor(), mDrawMode);
        return;
    }
    // Position scales about the scale origin and rounds down; size rounds up. With origin 100 and
    // scale 2, destX 110 becomes 120; with scale 1.5, width 15 becomes 23.
    const Rect destRect(TruncToInt(std::floor((float(destX) - mScaleOrigX) * mScaleX) + mScaleOrigX),
                        TruncToInt(std::floor((float(destY) - mScaleOrigY) * mScaleY) + mScaleOrigY),
                        TruncToInt(std::ceil(float(srcRect.mWidth) * mScaleX)),
                        TruncToInt(std::ceil(float(srcRect.mHeight) * mScaleY)));
    // The stretch receives the clip itself rather than a pre-clipped rectangle.
    mDestImage->StretchBlt(image, destRect, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageStretched(Image* image, int x, int y, int width, int height)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { DrawImageStretched(image, x, y, width, height); });
        return;
    }
    if (image == nullptr) {
        return;
    }
    // Only the translation applies here; mScaleX and mScaleY are not used.
    mDestImage->StretchBlt(image, Rect(TruncToInt(mTransX + float(x)), TruncToInt(mTransY + float(y)), width, height),
                           Rect(0, 0, image->GetWidth(), image->GetHeight()), mClipRect, ImageColor(), mDrawMode,
                           mFastStretch);
}

void Graphics::DrawImageStretchedSrcRect(Image* image, const Rect& destRect, const Rect& srcRect)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { DrawImageStretchedSrcRect(image, destRect, srcRect); });
        return;
    }
    if (image == nullptr) {
        return;
    }
    const Rect moved(TruncToInt(mTransX + float(destRect.mX)), TruncToInt(mTransY + float(destRect.mY)),
                     destRect.mWidth, destRect.mHeight);
    mDestImage->StretchBlt(image, moved, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { DrawImageMirror(image, destRect, srcRect, mirror); });
        return;
    }
    if (!mirror) {
        // Regions were already handled above, so this call sees mRegions null.
        DrawImageStretchedSrcRect(image, destRect, srcRect);
        return;
    }
    if (image == nullptr) {
        return;
    }
    const Rect moved(TruncToInt(mTransX + float(destRect.mX)), TruncToInt(mTransY + float(destRect.mY)),
                     destRect.mWidth, destRect.mHeight);
    mDestImage->StretchBltMirrored(image, moved, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x, float y)
{
    if (image != nullptr) {
        InEachRegion([&] {
            // The clip is passed by address, so each region's narrowed clip set by InEachRegion is
            // the one used.
            mDestImage->BltTransformed(image, &mClipRect, ImageColor(), mDrawMode, srcRect, matrix, mLinearBlend, x, y,
                                       false);
        });
    }
    // Even with no image, the translation is snapped to its truncated whole value, e.g. 3.75
    // becomes 3.0.
    mTransX = float(TruncToInt(mTransX));
    mTransY = float(TruncToInt(mTransY));
}

void Graphics::DrawImageTiledBox(const Rect& destRect, Image* image)
{
    if (image == nullptr) {
        return;
    }
    // The whole image is the source of the nine parts.
    DrawImageTiledBoxSrcRect(Rect(0, 0, image->GetWidth(), image->GetHeight()), destRect, image);
}

void Graphics::DrawImageTiledBoxSrcRect(const Rect& srcRect, const Rect& destRect, Image* image)
{
    if (image == nullptr || srcRect.mWidth < 1 || srcRect.mHeight < 1) {
        return;
    }
    // Corners take a third of the source each way and the middle takes the rest. Width 10 gives
    // corners 3 and middle 4; width 2 gives corners 0 and middle 2.
    const int cw = srcRect.mWidth / 3;
    const int ch = srcRect.mHeight / 3;
    const int mw = srcRect.mWidth - 2 * cw; // at least 1
    const int mh = srcRect.mHeight - 2 * ch;
    const int sx = srcRect.mX;
    const int sy = srcRect.mY;
    const int dx = destRect.mX;
    const int dy = destRect.mY;
    const int dw = destRect.mWidth;
    const int dh = destRect.mHeight;

    // The four corners are placed at the corners of destRect at their source size.
    DrawImageSrcRect(image, dx, dy, Rect(sx, sy, cw, ch));
    DrawImageSrcRect(image, dx + dw - cw, dy, Rect(sx + cw + mw, sy, cw, ch));
    DrawImageSrcRect(image, dx, dy + dh - ch, Rect(sx, sy + ch + mh, cw, ch));
    DrawImageSrcRect(image, dx + dw - cw, dy + dh - ch, Rect(sx + cw + mw, sy + ch + mh, cw, ch));

    // The last tile of each run overhangs; the clip of each copy cuts it to the box.
    const int columns = (dw - 2 * cw + mw - 1) / mw;
    // Ceiling division: dw 50, cw 3, mw 4 gives (44 + 3) / 4 = 11 columns covering 44 pixels. A
    // box narrower than two corners gives a count of zero or less, and the loops draw nothing.
    const int rows = (dh - 2 * ch + mh - 1) / mh;

    // Each copy has its own clip, so this context's clip is untouched; the copies keep the same
    // mRegions, so every tile is still drawn per region.
    Graphics edges(*this);
    edges.ClipRect(dx + cw, dy, dw - 2 * cw, dh);
    for (int i = 0; i < columns; ++i) {
        edges.DrawImageSrcRect(image, dx + cw + i * mw, dy, Rect(sx + cw, sy, mw, ch));
        edges.DrawImageSrcRect(image, dx + cw + i * mw, dy + dh - ch, Rect(sx + cw, sy + ch + mh, mw, ch));
    }

    Graphics sides(*this);
    sides.ClipRect(dx, dy + ch, dw, dh - 2 * ch);
    for (int j = 0; j < rows; ++j) {
        sides.DrawImageSrcRect(image, dx, dy + ch + j * mh, Rect(sx, sy + ch, cw, mh));
        sides.DrawImageSrcRect(image, dx + dw - cw, dy + ch + j * mh, Rect(sx + cw + mw, sy + ch, cw, mh));
    }

    Graphics middle(*this);
    middle.ClipRect(dx + cw, dy + ch, dw - 2 * cw, dh - 2 * ch);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            middle.DrawImageSrcRect(image, dx + cw + i * mw, dy + ch + j * mh, Rect(sx + cw, sy + ch, mw, mh));
        }
    }
}

void Graphics::DrawString(const std::wstring& text, int x, int y)
{
    if (mRegions != nullptr) {
        InEachRegion([&] { DrawString(text, x, y); });
        return;
    }
    if (mFont == nullptr) {
        return;
    }
    // The font receives this context and the clip to draw the text.
    mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::WriteString(const std::wstring& text, int x, int y, int width, int justification, bool draw, int offset,
                          int length, int restoreColor)
{
    if (mFont == nullptr) {
        return 0;
    }
    // -1 selects the current colour, which "oldclr" then restores.
    if (restoreColor == -1) {
        restoreColor = int(mColor.ToInt());
    }
    if (draw && (justification == 0 || justification == 1)) {
        // A left-aligned measuring pass (draw false) cannot reach this branch again. Width 100 and
        // measured 40 move x by 30 when centred and by 60 when right-aligned.
        const int measured = WriteString(text, 0, 0, -1, -1, false, offset, length, restoreColor);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }

    // The offset is clamped to the text; a negative or oversized length runs to the end. Size 10,
    // offset 4, length 20 gives end 10.
    const size_t start = size_t(std::clamp(offset, 0, int(std::min<size_t>(text.size(), INT_MAX))));
    size_t end = text.size();
    if (length >= 0 && size_t(length) < end - start) {
        end = start + size_t(length);
    }

    int runWidth = 0;
    std::wstring piece;
    const auto flush = [&] {
        // The width is added even when nothing is drawn, so measuring and drawing return the same
        // total.
        if (draw && !piece.empty()) {
            DrawString(piece, x + runWidth, y);
        }
        runWidth += mFont->StringWidth(piece);
        piece.clear();
    };
    size_t i = start;
    while (i < end) {
        const wchar_t c = text[i];
        // With colour codes off, a caret is an ordinary character.
        if (c != kCodeMark || !mWriteColoredString) {
            piece += c;
            ++i;
            continue;
        }
        // "^^" writes one literal caret.
        if (i + 1 < end && text[i + 1] == kCodeMark) {
            piece += kCodeMark;
            i += 2;
            continue;
        }
        if (end - i < kCodeLength) {
            break; // an unfinished code ends the text
        }
        const uint32_t rgb = ReadColorCode(text, i, uint32_t(restoreColor));
        // Flushing first keeps the text before the code in the previous colour.
        flush();
        // Measuring leaves the colour alone. When drawing, the last colour code stays in force
        // after the call; DrawWrappedText restores its own colour.
        if (draw) {
            // The code sets red, green and blue; the alpha in force stays.
            SetColor(Color(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), mColor.mAlpha));
        }
        i += kCodeLength;
    }
    flush();
    return runWidth;
}

int Graphics::WriteStringLimited(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                                 int offset, int length, int restoreColor, int limit)
{
    // Length -1 runs to the end of the text, so the limit applies to that length too.
    const int64_t wanted = length < 0 ? int64_t(text.size()) - int64_t(offset) : int64_t(length);
    // Example: offset 5, length 10, limit 12 gives 15 > 12, so the length is cut to 7. An offset
    // at or past the limit returns -1 without drawing.
    if (int64_t(offset) + wanted > int64_t(limit)) {
        const int64_t allowed = int64_t(limit) - int64_t(offset);
        if (allowed < 1) {
            return -1;
        }
        length = int(std::min<int64_t>(allowed, INT_MAX));
    }
    return WriteString(text, x, y, width, justification, draw, offset, length, restoreColor);
}

int Graphics::DrawWrappedText(const Rect& rect, const std::wstring& text, int lineSpacing, int justification,
                              int* widest, int maxChars, int* lineOffset)
{
    if (mRegions != nullptr) {
        // Each region lays the text out afresh from the same start; which lines it draws follows its own clip.
        const int firstOffset = lineOffset != nullptr ? *lineOffset : 0;
        const auto wrap = [&] {
            // Each region starts from the same first-line offset. The returned height and final
            // *lineOffset come from the last region drawn.
            if (lineOffset != nullptr) {
                *lineOffset = firstOffset;
            }
            return DrawWrappedText(rect, text, lineSpacing, justification, widest, maxChars, lineOffset);
        };
        bool laidOut = false;
        int height = 0;
        InEachRegion([&] {
            height = wrap();
            laidOut = true;
        });
        if (!laidOut) {
            // Reaching no region it draws nothing, but still measures.
            const std::vector<Rect>* regions = std::exchange(mRegions, nullptr);
            // The clip is swapped for a default Rect during this measuring pass.
            const Rect clip = std::exchange(mClipRect, Rect());
            height = wrap();
            mClipRect = clip;
            mRegions = regions;
        }
        return height;
    }
    if (mFont == nullptr) {
        return 0;
    }
    Font& font = *mFont;
    if (lineSpacing == -1) {
        lineSpacing = font.GetLineSpacing();
    }
    // Colour codes in the text change mColor; the saved colour is both the "oldclr" target and
    // what is restored at the end.
    const Color savedColor = mColor;
    const int restoreColor = int(savedColor.ToInt());
    const int limit = maxChars < 0 ? INT_MAX : maxChars;
    // Capped because offsets are passed on as int.
    const size_t length = std::min<size_t>(text.size(), INT_MAX);

    // The first baseline sits the font's ascent, less its padding, below the rectangle's top.
    int baseline = rect.mY + font.GetAscent() - font.GetAscentPadding();
    int lineX = lineOffset != nullptr ? *lineOffset : 0; // where the current line starts
    int lineWidth = 0;                                   // of the characters since the line start
    int maxWidth = 0;
    int lastWidth = 0;
    size_t lineStart = 0;
    size_t breakAt = SIZE_MAX;
    bool forceBreak = false;
    wchar_t previous = 0;
    bool endedByLimit = false;
    bool endsWithLineFeed = false;

    // A line is drawn only when its screen baseline falls in the clip extended one line spacing
    // downward; lines outside it are still measured.
    const auto lineVisible = [&] {
        const int screenY = TruncToInt(float(baseline) + mTransY);
        return screenY >= mClipRect.mY && screenY < mClipRect.mY + mClipRect.mHeight + lineSpacing;
    };

    size_t i = 0;
    while (i < length) {
        wchar_t c = text[i];
        size_t step = 1;
        if (c == kCodeMark && mWriteColoredString) {
            if (i + 1 < length && text[i + 1] == kCodeMark) {
                step = 2; // one literal caret
            } else {
                // A colour code adds no width; a code cut short by the end of the text skips to
                // the end.
                i = std::min(i + kCodeLength, length);
                continue;
            }
        }
        // A space marks a possible break. A newline forces a break at the check below, after its
        // own width is added.
        if (c == L' ') {
            breakAt = i;
        } else if (c == L'\n') {
            breakAt = i;
            forceBreak = true;
        }
        lineWidth += font.CharWidthKern(c, previous);
        previous = c;

        // While the line still fits and nothing forces a break, the next character is taken.
        if (!forceBreak && lineX + lineWidth <= rect.mWidth) {
            i += step;
            continue;
        }

        int candidate = 0;
        if (breakAt != SIZE_MAX) {
            // The line from lineStart up to, but not including, the break character is written.
            if (lineVisible()) {
                (void)WriteStringLimited(text, rect.mX + lineX, baseline, rect.mWidth, justification, true,
                                         int(lineStart), int(breakAt - lineStart), restoreColor, limit);
            }
            // Deliberate: the candidate counts the characters after the break up to the overflowing one.
            candidate = lineX + lineWidth;
            // After a space break, the next line skips its leading spaces; after a newline, it
            // keeps them.
            endsWithLineFeed = text[breakAt] == L'\n';
            lineStart = breakAt + 1;
            if (!endsWithLineFeed) {
                while (lineStart < length && text[lineStart] == L' ') {
                    ++lineStart;
                }
            }
        } else {
            // One word wider than the line: cut it at the character that overflows, at least one character.
            const size_t count = std::max<size_t>(i - lineStart, 1);
            const int written = WriteStringLimited(text, rect.mX + lineX, baseline, rect.mWidth, justification, true,
                                                   int(lineStart), int(count), restoreColor, limit);
            // A negative result means the character limit is reached, so layout stops there.
            if (written < 0) {
                endedByLimit = true;
                break;
            }
            candidate = lineX + written;
            lastWidth = candidate;
            endsWithLineFeed = false;
            lineStart += count;
        }
        maxWidth = std::max(maxWidth, candidate);
        // Only the first line starts at the caller's offset. i rewinds to lineStart, so characters
        // after a break are measured again on the new line.
        lineX = 0;
        lineWidth = 0;
        previous = 0;
        baseline += lineSpacing;
        breakAt = SIZE_MAX;
        forceBreak = false;
        i = lineStart;
    }

    if (!endedByLimit) {
        // The text after the last break is written without the visibility test.
        if (lineStart < length) {
            const int written = WriteStringLimited(text, rect.mX + lineX, baseline, rect.mWidth, justification, true,
                                                   int(lineStart), int(length - lineStart), restoreColor, limit);
            if (written >= 0) {
                maxWidth = std::max(maxWidth, lineX + written);
                lastWidth = lineX + written;
            }
            baseline += lineSpacing;
        } else if (endsWithLineFeed) {
            lastWidth = 0;
            baseline += lineSpacing;
        }
    }

    SetColor(savedColor);
    if (widest != nullptr) {
        *widest = maxWidth;
    }
    if (lineOffset != nullptr) {
        *lineOffset = lastWidth;
    }
    // The baseline has advanced one spacing past the last line, so that spacing is taken back and
    // the descent added. Ascent 20, padding 2, spacing 24, descent 5 and one line at mY 0 give
    // baseline 42, then 5 + 42 - 24 = 23.
    return font.GetDescent() + baseline - lineSpacing - rect.mY;
}

int Graphics::GetWrappedTextHeight(int width, const std::wstring& text, int lineSpacing, int* widest)
{
    // A context with no destination; only the font is copied, and its layout is used purely for
    // measuring. Left justification, no character limit and no first-line offset apply.
    Graphics measure(nullptr);
    measure.SetFont(mFont);
    return measure.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1, widest, -1, nullptr);
}

} // namespace Pyxo
