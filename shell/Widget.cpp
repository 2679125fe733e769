/*
 * Gives the base widget its behaviour. Setters for visibility, enabled state and geometry wake
 * parked subtrees, mark dirty areas through the container's marking, and ask the manager to
 * re-check what the pointer is over. Mouse handlers decode the manager's signed click count and
 * forward to the four-argument handlers. The text helpers call Graphics with the coloured-string
 * flag set only for the duration of the call. The colour table grows on demand and is read with
 * range-checked defaults.
 */
#include "shell/Widget.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/window/VirtualKeys.h"
#include "shell/PyxoAppBase.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace Pyxo {

namespace {

// Widgets interpret inline colour codes in the text they write.
constexpr bool kWriteColoredString = true;

// Puts the context's coloured-string flag back when the call returns.
class ColoredStringScope {
public:
    // The flag is saved and then set; the destructor puts it back even when the drawing call
    // throws.
    explicit ColoredStringScope(Graphics* g) : mG(g), mOld(g->mWriteColoredString)
    {
        g->mWriteColoredString = kWriteColoredString;
    }
    ~ColoredStringScope() { mG->mWriteColoredString = mOld; }
    ColoredStringScope(const ColoredStringScope&) = delete;
    ColoredStringScope& operator=(const ColoredStringScope&) = delete;

private:
    Graphics* mG;
    bool mOld;
};

} // namespace

Widget::Widget() = default;

Widget::~Widget()
{
    // A widget deleted while still in a tree would leave its parent and the manager pointing at freed memory.
    if (mParent != nullptr) {
        mParent->RemoveWidget(this);
    }
}

PyxoAppBase* Widget::GetApp() const
{
    // Falls back to the global application for widgets that have no manager, or whose manager has
    // no application.
    return mWidgetManager != nullptr && mWidgetManager->mApp != nullptr ? mWidgetManager->mApp : gPyxoAppBase;
}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible) {
        return;
    }
    // What it shows or hides may be parked below it.
    WakeParkedWithin(this);
    mVisible = visible;
    if (visible) {
        MarkDirty();
    } else {
        // Hiding needs the full overlap marking because the widgets below and above it must redraw
        // the area it leaves.
        MarkDirtyFull(); // the area it covered
    }
    if (mWidgetManager != nullptr) {
        mWidgetManager->RecheckPointer();
    }
}

void Widget::SetColors(const int (*colors)[4], int count)
{
    mColors.clear();
    // A null table or a count of 0 leaves the colour table empty.
    for (int i = 0; colors != nullptr && i < count; ++i) {
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    }
    MarkDirty();
}

void Widget::SetColorsRGB(const int (*colors)[3], int count)
{
    mColors.clear();
    for (int i = 0; colors != nullptr && i < count; ++i) {
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2]));
    }
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0) {
        return;
    }
    if (mColors.size() <= static_cast<size_t>(index)) {
        // SetColor(3, red) on an empty table gives [black, black, black, red].
        mColors.resize(static_cast<size_t>(index) + 1, Color::Black);
    }
    mColors[static_cast<size_t>(index)] = color;
    MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& defaultColor) const
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size()) {
        return defaultColor;
    }
    return mColors[static_cast<size_t>(index)];
}

const Color& Widget::GetColor(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size()) {
        // This returns a reference to the shared constant, so the caller never holds a reference
        // into the vector past its end.
        return Color::Black;
    }
    return mColors[static_cast<size_t>(index)];
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled) {
        return;
    }
    // Only the ancestors are woken; a disabled state does not change what the widget's children
    // update.
    WakeParkedAround(this);
    mDisabled = disabled;
    if (disabled && mWidgetManager != nullptr) {
        mWidgetManager->DisableWidget(this);
    }
    MarkDirty();
    if (!disabled && mWidgetManager != nullptr) {
        // The pointer is kept in screen coordinates; Contains takes the parent's.
        WidgetManager* manager = mWidgetManager;
        const Point origin = mParent != nullptr ? mParent->GetAbsPos() : Point();
        // With the parent at (100, 50) and the pointer at (130, 70), Contains(30, 20) is tested,
        // which matches mX and mY in the parent's space.
        if (Contains(manager->mLastMouseX - origin.mX, manager->mLastMouseY - origin.mY)) {
            manager->TrackPointer(manager->mLastMouseX, manager->mLastMouseY);
        }
    }
}

void Widget::ShowFinger(bool on)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr) {
        mWidgetManager->mApp->SetCursor(on ? PyxoAppBase::kCursorHand : PyxoAppBase::kCursorArrow);
    }
}

void Widget::ResizeRect(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    // An unchanged rectangle marks nothing dirty and skips the pointer re-check.
    if (mX == x && mY == y && mWidth == width && mHeight == height) {
        return;
    }
    // The old rectangle is marked before the fields change and the new one after, so both areas
    // are redrawn.
    MarkDirtyFull(); // the old area
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mWidgetManager != nullptr) {
        mWidgetManager->RecheckPointer();
    }
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

void Widget::KeyDown(int key)
{
    if (key != static_cast<int>(Platform::VK_TAB) || mWidgetManager == nullptr) {
        return;
    }
    // With Shift held the focus goes back to mTabPrev; a null neighbour leaves the focus where it
    // is.
    Widget* target = mWidgetManager->mKeyDown[Platform::VK_SHIFT] ? mTabPrev : mTabNext;
    if (target != nullptr) {
        mWidgetManager->SetFocus(target);
    }
}

void Widget::MouseDownClicks(int x, int y, int encodedClickCount)
{
    const ButtonClicks clicks = DecodeClickCount(encodedClickCount);
    MouseDown(x, y, clicks.mButton, clicks.mClickCount);
}

void Widget::MouseUpClicks(int x, int y, int encodedClickCount)
{
    // MouseUpXY sees the release before the decoded MouseUp does.
    MouseUpXY(x, y);
    const ButtonClicks clicks = DecodeClickCount(encodedClickCount);
    MouseUp(x, y, clicks.mButton, clicks.mClickCount);
}

Rect Widget::DrawCenteredLineColors(Graphics* g, int y, const std::wstring& text, const Color& color,
                                    const Color& shadowColor, const Point& shadowOffset)
{
    Font* font = g->GetFont();
    const int width = font != nullptr ? font->StringWidth(text) : 0;
    // With mWidth 200 and a text width of 80, x is 60. With no font the width is 0 and the text
    // starts at the centre.
    const int x = (mWidth - width) / 2;
    g->SetColor(shadowColor);
    g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(color);
    g->DrawString(text, x, y);
    const int ascent = font != nullptr ? font->GetAscent() : 0;
    const int height = font != nullptr ? font->GetHeight() : 0;
    // The rectangle covers both the text and its shadow. With x 60, y 40, width 80, ascent 10,
    // height 14 and offset (2, -3), the result is Rect(60, 27, 82, 17).
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - ascent,
                width + std::abs(shadowOffset.mX), height + std::abs(shadowOffset.mY));
}

Rect Widget::DrawCenteredLine(Graphics* g, int y, const std::wstring& text)
{
    Font* font = g->GetFont();
    const int width = font != nullptr ? font->StringWidth(text) : 0;
    const int x = (mWidth - width) / 2;
    g->DrawString(text, x, y);
    const int ascent = font != nullptr ? font->GetAscent() : 0;
    const int height = font != nullptr ? font->GetHeight() : 0;
    return Rect(x, y - ascent, width, height);
}

int Widget::WriteString(Graphics* g, const std::wstring& text, int x, int y, int width, int justification, bool draw,
                        int offset, int length)
{
    const ColoredStringScope scope(g);
    return g->WriteString(text, x, y, width, justification, draw, offset, length, -1);
}

int Widget::DrawWrappedText(Graphics* g, const Rect& rect, const std::wstring& text, int lineSpacing, int justification)
{
    const ColoredStringScope scope(g);
    return g->DrawWrappedText(rect, text, lineSpacing, justification, nullptr, -1, nullptr);
}

int Widget::GetWrappedTextHeight(Graphics* g, int width, const std::wstring& text, int lineSpacing, int* widest)
{
    return g->GetWrappedTextHeight(width, text, lineSpacing, widest);
}

int Widget::GetNumDigits(int number) const
{
    int digits = 1;
    // The 64-bit power cannot overflow before it passes any int. For example, 0 and 9 give 1, 10
    // gives 2, and any negative number gives 1.
    for (int64_t power = 10; number >= power; power *= 10) {
        ++digits;
    }
    return digits;
}

void Widget::DrawNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing)
{
    if (strip == nullptr || number < 0) {
        return;
    }
    // The strip holds ten cells of equal width for the digits 0 to 9 in order. A strip 200 wide
    // gives cells 20 wide.
    const int digitWidth = strip->GetWidth() / 10;
    const std::string digits = std::to_string(number);
    int offset = 0;
    for (const char digit : digits) {
        // Only the one digit shows through the clip.
        const std::unique_ptr<Graphics> clipped = g->Create();
        clipped->ClipRect(x + offset, y, digitWidth, strip->GetHeight());
        // The strip is shifted left by the digit's cell. A '7' is drawn at x + offset - 140, which
        // puts cell 7 inside the clip.
        clipped->DrawImage(strip, x + offset - (digit - '0') * digitWidth, y);
        offset += digitWidth + spacing;
    }
}

bool Widget::Contains(int x, int y) const
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInsetRect() const
{
    // Positive insets shrink the rectangle. With mX 10, mWidth 100 and left and right insets of 5,
    // the result spans x 15 with width 90.
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop, mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

} // namespace Pyxo
