/*
 * Implements the one-line text entry. Keys and characters edit mText through ProcessKey, which
 * afterwards keeps the caret, the anchor-based selection, the undo copy and the length and width
 * limits consistent, refreshes the display text (masked or not) and scrolls to the caret. Drawing
 * goes through a cached MemoryImage that RebuildTextImage fills whenever MarkDirty or a text
 * attribute change has cleared mImageValid. The image is dropped on a resize, on Deactivate and on
 * every key, and Draw then recreates it at the layout size. Mouse presses, drags and double clicks
 * set the caret and anchor through GetCharIndexAt and SelectWord, while Update flips the caret
 * phase each blink period during focus.
 */
#include "engine/TMEditWidget.h"

#include "engine/CursorTable.h"
#include "engine/EngineServices.h"
#include "engine/TextAttr.h"
#include "engine/XmlConfig.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/window/Utf16Conversion.h"
#include "platform/window/VirtualKeys.h"
#include "shell/PyxoAppBase.h"
#include "shell/WidgetManager.h"

namespace {

constexpr int kNormal = 2; // the text attribute that measures the text
constexpr int kMargin = 4; // the text starts 4 pixels in and ends 4 pixels before the right edge

const Pyxo::Color kOpaqueBlack(0, 0, 0, 255);

// Does nothing when the engine services or their cursor table are absent.
void SelectEngineCursor(const char* name)
{
    EngineServices* engine = EngineServices::Get();
    if (engine && engine->GetCursorTable())
        engine->GetCursorTable()->Set(name);
}

} // namespace

// Every colour starts opaque black until Load or SetTextAttr supplies real ones; the fonts stay
// null, so nothing is drawn or measured before then.
TMEditWidget::TMEditWidget(TMCandyWidget* parent) : TMCandyWidget(parent)
{
    mColors.fill(kOpaqueBlack);
    mHighlightColors.fill(kOpaqueBlack);
    mHiliteColor = kOpaqueBlack;
}

TMEditWidget::~TMEditWidget() = default;

// Every path that changes what is shown goes through here, so the cached text image is rendered
// again on the next Draw.
void TMEditWidget::MarkDirty()
{
    TMCandyWidget::MarkDirty();
    mImageValid = false;
}

void TMEditWidget::Update()
{
    TMCandyWidget::Update();
    if (!mHasFocus)
        return;
    // With the default period of 40 the counter reaches 41 on the 41st focused update, so each
    // caret phase lasts 41 updates; focus and caret moves restart the count at 0.
    if (++mBlinkCounter > mBlinkPeriod) {
        MarkDirty();
        mBlinkCounter = 0;
        mCaretOn = !mCaretOn;
    }
}

void TMEditWidget::Draw(Pyxo::Graphics* g)
{
    // The opacity is the product of this widget's alpha and every logical parent's, e.g. 0.5
    // inside a dialog at 0.5 gives 0.25, drawn as alpha 63.
    float alpha = 1.0f;
    for (const TMCandyWidget* widget = this; widget; widget = widget->GetLogicalParent())
        alpha *= widget->mAlpha;
    g->SetColor(Pyxo::Color(255, 255, 255, static_cast<int>(255.0f * alpha)));
    g->SetColorize(true);
    // The disabled background is used only while disabled and only if it has frames; otherwise the
    // normal one stands in.
    TMTexture& disabled = mBackgrounds[1];
    TMTexture& background = mDisabled && !disabled.mFrames.empty() ? disabled : mBackgrounds[0];
    background.Draw(g, Pyxo::Rect(0, 0, mWidth, mHeight));

    // The text image takes the layout size and is stretched onto the widget's own size; an empty
    // layout draws only the background.
    const int imageWidth = mLayoutRect.mWidth;
    const int imageHeight = mLayoutRect.mHeight;
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    // A changed layout size, or an image dropped by a key, a resize or Deactivate, makes a fresh
    // image that must be rendered again.
    if (!mTextImage || mTextImage->mWidth != imageWidth || mTextImage->mHeight != imageHeight) {
        mTextImage = std::make_unique<Pyxo::MemoryImage>();
        mTextImage->Create(imageWidth, imageHeight);
        mImageValid = false;
    }
    if (!mImageValid)
        RebuildTextImage();
    g->DrawImageStretchedSrcRect(mTextImage.get(), Pyxo::Rect(0, 0, mWidth, mHeight),
                                 Pyxo::Rect(0, 0, imageWidth, imageHeight));
}

// The flag is set first. The text from the first visible character is drawn once in the normal
// colours inside the margins, then again in the highlight colours clipped to the caret or
// selection span.
void TMEditWidget::RebuildTextImage()
{
    mImageValid = true;
    mTextImage->Clear();
    Pyxo::Graphics ig(mTextImage.get());
    // The start index is limited to the text length, so substr cannot throw when the text has
    // shrunk under mFirstVisible.
    const std::wstring shown = mDisplayText.substr(static_cast<size_t>(std::min(mFirstVisible, Length())));
    const auto drawLayers = [&](const std::array<Pyxo::Color, 3>& colors) {
        for (int i = 0; i < 3; ++i) {
            Pyxo::Font* font = mFonts[static_cast<size_t>(i)];
            if (!font)
                continue;
            ig.SetFont(font);
            ig.SetColor(colors[static_cast<size_t>(i)]);
            // Each layer is drawn at the same origin and centred vertically by its own font's
            // height; layers without a font are skipped, so shadow, stroke and normal stack in
            // that order.
            ig.DrawString(shown, kMargin, font->GetAscent() + (mHeight - font->GetHeight()) / 2);
        }
    };

    ig.SetClipRect(kMargin, 0, mWidth - 2 * kMargin, mHeight);
    drawLayers(mColors);

    // The caret and the selection: the same text in the highlight colours over a filled span. A caret in its
    // off phase is a span of width 0.
    Pyxo::Font* normal = mFonts[kNormal];
    if (!normal)
        return;
    // The span ends are pixel offsets from the first visible character, clamped to the room inside
    // the margins, so an end scrolled out of view sits at an edge.
    const int limit = std::max(0, mWidth - 2 * kMargin);
    const int firstX = DisplayWidth(0, mFirstVisible);
    const int caretX = DisplayWidth(0, mCaret) - firstX;
    // Without a selection, the on phase gives the span caretX to caretX+2, a 2-pixel caret. With
    // one, s is the anchor: a caret at 30 and an anchor at 10 give 10 to 30, or 10 to 32 in the
    // off phase.
    const int c = std::clamp(caretX + (mCaretOn ? 0 : 2), 0, limit);
    const int s = std::clamp(HasSelection() ? DisplayWidth(0, mAnchor) - firstX : caretX + 2, 0, limit);
    const int left = std::min(c, s);
    // The clip is only as tall as the normal font. The fill is drawn only while focused, so an
    // unfocused selection shows its highlight colours with no background.
    ig.SetClipRect(kMargin + left, (mHeight - normal->GetHeight()) / 2, std::max(c, s) - left, normal->GetHeight());
    if (mHasFocus) {
        ig.SetColor(mHiliteColor);
        ig.FillRect(kMargin + left, 0, std::max(c, s) - left, mHeight);
    }
    drawLayers(mHighlightColors);
}

// The image is dropped so that Draw builds it at the new size, and the first visible character
// moves one step at a time until the caret is back in view.
void TMEditWidget::Resize(int x, int y, int width, int height)
{
    TMCandyWidget::Resize(x, y, width, height);
    mTextImage.reset();
    ScrollToCaret(false);
}

void TMEditWidget::GotFocus()
{
    // Showing the caret at once and restarting the count keeps it visible for a whole phase after
    // focus arrives.
    Widget::GotFocus();
    // A Tablet PC's system caret would follow the control here; this system has none.
    mCaretOn = true;
    mBlinkCounter = 0;
    MarkDirty();
}

void TMEditWidget::LostFocus()
{
    Widget::LostFocus();
    // Update blinks only with focus, so the caret stays hidden until focus returns.
    mCaretOn = false;
    MarkDirty();
}

// Characters arrive apart from their keys; with key 0 only the character branch of ProcessKey
// runs.
void TMEditWidget::KeyChar(wchar_t character)
{
    ProcessKey(0, character);
}

// These are the keys that also send a character: space, digits, letters, the numeric keypad range
// and the punctuation keys.
bool TMEditWidget::IsTypingKey(int key) const
{
    using namespace Platform;
    const auto in = [key](uint32_t first, uint32_t last) {
        return key >= static_cast<int>(first) && key <= static_cast<int>(last);
    };
    return key == static_cast<int>(VK_SPACE) || in('0', '9') || in('A', 'Z') || in(VK_NUMPAD0, VK_DIVIDE) ||
           in(VK_OEM_1, VK_OEM_3) || in(VK_OEM_4, VK_OEM_7) || key == static_cast<int>(VK_OEM_102);
}

void TMEditWidget::KeyDown(int key)
{
    // A key that types a character leaves the work to its character, which follows: handling the key here would
    // end the selection first, and the character would then be appended instead of replacing it.
    if (!IsTypingKey(key))
        ProcessKey(key, 0);
    // Every key, typing or not, still reaches the base widget.
    Widget::KeyDown(key);
}

void TMEditWidget::MouseEnter()
{
    SelectEngineCursor("text");
}

void TMEditWidget::MouseLeave()
{
    SelectEngineCursor("normal");
}

// A press drops any selection and puts the caret at a character boundary. A double click selects
// the word there and marks it, so the release selects the word again at the release point.
void TMEditWidget::MouseDown(int x, int y, int /*button*/, int clickCount)
{
    mAnchor = -1;
    mCaret = GetCharIndexAt(x, y);
    if (clickCount > 1) {
        mWordSelectPending = true;
        SelectWord();
    }
    MarkDirty();
    ScrollToCaret(false);
}

// A click without a drag leaves the anchor equal to the caret, which counts as no selection and is
// cleared.
void TMEditWidget::MouseUp(int x, int y, int /*button*/, int /*clickCount*/)
{
    if (mAnchor == mCaret)
        mAnchor = -1;
    if (mWordSelectPending) {
        mAnchor = -1;
        mCaret = GetCharIndexAt(x, y);
        mWordSelectPending = false;
        SelectWord();
    }
    MarkDirty();
}

// The first drag step anchors the selection where the press left the caret; later steps move only
// the caret end.
void TMEditWidget::MouseDrag(int x, int y)
{
    if (mAnchor < 0)
        mAnchor = mCaret;
    mCaret = GetCharIndexAt(x, y);
    MarkDirty();
    ScrollToCaret(false);
}

// Both backgrounds acquire their frames here, and Deactivate releases them.
void TMEditWidget::Activate()
{
    for (TMTexture& background : mBackgrounds)
        background.AcquireAll();
}

void TMEditWidget::Deactivate()
{
    for (TMTexture& background : mBackgrounds)
        background.ReleaseAll();
    mTextImage.reset();
}

// Needs a selection. The caret lands at its start, e.g. anchor 5 and caret 2 erase characters 2 to
// 4 and leave the caret at 2. The display text is refreshed later by ProcessKey.
void TMEditWidget::RemoveSelection()
{
    const int start = SelectionStart();
    mText.erase(static_cast<size_t>(start), static_cast<size_t>(SelectionEnd() - start));
    mCaret = start;
    mAnchor = -1;
}

// Copies from the display text, so a masked control puts mask characters on the clipboard.
void TMEditWidget::CopySelection()
{
    Pyxo::PyxoAppBase* app = GetApp();
    if (!app)
        return;
    const int start = SelectionStart();
    const std::wstring part =
        mDisplayText.substr(static_cast<size_t>(start), static_cast<size_t>(SelectionEnd() - start));
    app->CopyToClipboard(Platform::Utf16ToUtf8(part));
}

// Only the first line of the clipboard is taken, and characters the normal font gives no width are
// dropped.
bool TMEditWidget::Paste()
{
    Pyxo::PyxoAppBase* app = GetApp();
    Pyxo::Font* font = mFonts[kNormal];
    if (!app || !font)
        return false;
    std::wstring pasted;
    for (const wchar_t character : Platform::Utf8ToUtf16(app->GetClipboardText())) {
        if (character == L'\r' || character == L'\n')
            break;
        if (font->CharWidth(character) > 0)
            pasted += character;
    }
    // With a selection the paste replaces it, even when empty, and the length is trimmed later by
    // ProcessKey. Without one, an empty paste or one reaching kMaxLength is refused, e.g. 10
    // characters plus 5 makes 15 and is refused.
    if (HasSelection()) {
        RemoveSelection();
    } else if (pasted.empty() || Length() + static_cast<int>(pasted.size()) >= kMaxLength) {
        return false;
    }
    mText.insert(static_cast<size_t>(mCaret), pasted);
    mCaret += static_cast<int>(pasted.size());
    return true;
}

bool TMEditWidget::TypeCharacter(wchar_t character)
{
    Pyxo::PyxoAppBase* app = GetApp();
    // Characters below 32 are refused; without Unicode windows so is anything above 127, and so is
    // any character the normal font cannot draw.
    const wchar_t last = app && app->mUnicodeWindows ? wchar_t(0xFFFF) : wchar_t(127);
    Pyxo::Font* font = mFonts[kNormal];
    if (character < 32 || character > last || !font || font->CharWidth(character) <= 0)
        return false;
    if (HasSelection())
        RemoveSelection();
    else if (Length() >= kMaxLength)
        return false;
    mText.insert(static_cast<size_t>(mCaret), 1, character);
    ++mCaret;
    mAnchor = -1;
    return true;
}

// Dropping the image makes Draw create a new one at the layout size on the next frame.
void TMEditWidget::ProcessKey(int key, wchar_t character)
{
    using namespace Platform;
    mTextImage.reset();
    // Shift or Control alone returns here, so pressing it neither ends a selection nor records an
    // undo step.
    if (key == static_cast<int>(VK_SHIFT) || key == static_cast<int>(VK_CONTROL))
        return;
    // Enter and Escape go to the grandparent widget and then still run through the common steps
    // below.
    if (key == static_cast<int>(VK_RETURN) || key == static_cast<int>(VK_ESCAPE)) {
        // The screen holding this control's dialog decides what Enter and Escape do.
        if (auto* screen = mParent ? dynamic_cast<Pyxo::Widget*>(mParent->mParent) : nullptr)
            screen->KeyDown(key);
    }

    const bool shift = mWidgetManager && mWidgetManager->mKeyDown[VK_SHIFT];
    const bool ctrl = mWidgetManager && mWidgetManager->mKeyDown[VK_CONTROL];
    // The state before the key is kept so that an undo copy is taken only when this key really
    // changed the text.
    const std::wstring beforeText = mText;
    const int beforeCaret = mCaret;
    const int beforeAnchor = mAnchor;
    // Shift without a selection starts one at the caret, so the arrow branches below extend it.
    if (shift && mAnchor < 0)
        mAnchor = mCaret;

    bool newStep = false;
    if (character != 0) {
        // Ctrl+C (3) and Ctrl+X (24) act only with a selection; without one they fall to the
        // typing branch, which refuses characters below 32.
        if ((character == 3 || character == 24) && HasSelection()) {
            CopySelection();
            if (character == 24) {
                RemoveSelection();
                newStep = true;
            }
        } else if (character == 22) {
            newStep = Paste();
        } else if (character == 26) {
            // Undo swaps the current and saved states, so a second Ctrl+Z redoes. The typing run
            // is broken, so the next character starts a new step.
            std::swap(mText, mUndoText);
            std::swap(mCaret, mUndoCaret);
            std::swap(mAnchor, mUndoAnchor);
            mLastTypedAt = -1;
        } else {
            const bool overSelection = HasSelection();
            const int at = mCaret;
            if (TypeCharacter(character)) {
                // A character joins the current step only when typed one place after the previous
                // one, e.g. at 3 after 2. Typing elsewhere or over a selection starts a new step.
                newStep = overSelection || at != mLastTypedAt + 1;
                mLastTypedAt = overSelection ? mCaret - 1 : at;
            }
        }
    } else if (key == static_cast<int>(VK_LEFT)) {
        // Ctrl+Left skips the non-word characters before the caret and then the word, landing at
        // the word's start.
        if (ctrl) {
            while (mCaret > 0 && !IsWordChar(mText[static_cast<size_t>(mCaret - 1)]))
                --mCaret;
            while (mCaret > 0 && IsWordChar(mText[static_cast<size_t>(mCaret - 1)]))
                --mCaret;
        } else if (!shift && HasSelection()) {
            mCaret = SelectionStart();
        } else {
            // May reach -1 or pass the end; the clamp after the branches brings it back into
            // range.
            --mCaret;
        }
    } else if (key == static_cast<int>(VK_RIGHT)) {
        if (ctrl) {
            while (mCaret < Length() && IsWordChar(mText[static_cast<size_t>(mCaret)]))
                ++mCaret;
            while (mCaret < Length() && !IsWordChar(mText[static_cast<size_t>(mCaret)]))
                ++mCaret;
        } else if (!shift && HasSelection()) {
            mCaret = SelectionEnd();
        } else {
            ++mCaret;
        }
    } else if (key == static_cast<int>(VK_BACK) && !mText.empty()) {
        if (HasSelection()) {
            RemoveSelection();
            newStep = true;
            mLastTypedAt = mCaret - 1;
        } else if (mCaret > 0 && mCaret <= Length()) {
            --mCaret;
            mText.erase(static_cast<size_t>(mCaret), 1);
            // Successive Backspaces join one step: one at caret 5 leaves the mark at 3, and the
            // next lands on 3.
            newStep = mCaret != mLastTypedAt;
            mLastTypedAt = mCaret - 1;
        }
    } else if (key == static_cast<int>(VK_DELETE) && !mText.empty()) {
        if (HasSelection()) {
            RemoveSelection();
            newStep = true;
            mLastTypedAt = mCaret;
        } else if (mCaret >= 0 && mCaret < Length()) {
            mText.erase(static_cast<size_t>(mCaret), 1);
            // Successive Deletes at the same caret join one step, since the mark stays at the
            // caret.
            newStep = mCaret != mLastTypedAt;
            mLastTypedAt = mCaret;
        }
    } else if (key == static_cast<int>(VK_HOME)) {
        mCaret = 0;
    } else if (key == static_cast<int>(VK_END)) {
        mCaret = Length();
    }

    // The limits hold after every key, whichever way the text changed.
    if (mMaxChars >= 0 && Length() > mMaxChars)
        mText.resize(static_cast<size_t>(mMaxChars));
    // Characters are dropped from the end until the normal font measures the whole text at
    // mMaxWidth or less.
    if (mMaxWidth >= 1 && mFonts[kNormal]) {
        while (!mText.empty() && mFonts[kNormal]->StringWidth(mText) > mMaxWidth)
            mText.pop_back();
    }
    if (Length() > kMaxLength)
        mText.resize(kMaxLength);
    UpdateDisplayText();
    // The caret is clamped only after the text is final, since the trims above may leave it past
    // the end.
    mCaret = std::clamp(mCaret, 0, Length());
    if (mAnchor > Length())
        mAnchor = Length();
    if (mCaret != beforeCaret) {
        mBlinkCounter = 0;
        mCaretOn = true;
    }
    ScrollToCaret(true);
    // Without Shift every key ends the selection, and an empty selection is cleared as well.
    if (!shift || mAnchor == mCaret)
        mAnchor = -1;
    // A key whose edit the limits took back again is no step of its own.
    if (newStep && mText != beforeText) {
        mUndoText = beforeText;
        mUndoCaret = beforeCaret;
        mUndoAnchor = beforeAnchor;
    }
    MarkDirty();
}

// The anchor runs back to the word's start and the caret forward to its end, both read from the
// display text.
void TMEditWidget::SelectWord()
{
    mAnchor = mCaret;
    while (mAnchor > 0 && IsWordChar(mDisplayText[static_cast<size_t>(mAnchor - 1)]))
        --mAnchor;
    // To the end of the word the caret stands in; a caret just past a word stays there instead of running on
    // into the next word.
    while (mCaret < static_cast<int>(mDisplayText.size()) && IsWordChar(mDisplayText[static_cast<size_t>(mCaret)]))
        ++mCaret;
}

void TMEditWidget::Load(pugi::xml_node node, Pyxo::PyxoAppBase* /*app*/)
{
    LoadCommon(node);
    std::string hilite;
    // A missing hilite colour falls back to opaque black.
    mHiliteColor = XmlGetAttrString(node, "hilite_color", hilite) ? ParseHexColor(hilite) : kOpaqueBlack;
    static const struct {
        const char* query;
        int index;
    } kAttrs[] = {
        {"textattr[@id='normal']", 2},
        {"textattr[@id='stroke']", 1},
        {"textattr[@id='shadow']", 0},
    };
    // Each text attribute element fills its layer; an absent element leaves that layer without a
    // font, so drawing skips it.
    for (const auto& attr : kAttrs) {
        const pugi::xml_node textAttr = XmlSelectNode(node, attr.query);
        if (!textAttr)
            continue;
        const TextAttr read = TextAttr::Read(textAttr);
        SetTextAttr(attr.index, read.font, read.color, read.hoverColor);
    }
    if (const pugi::xml_node texture = XmlSelectNode(node, "texture[@id='normal']"))
        mBackgrounds[0].Load(texture, mWidth, mHeight);
    if (const pugi::xml_node texture = XmlSelectNode(node, "texture[@id='disabled']"))
        mBackgrounds[1].Load(texture, mWidth, mHeight);
}

void TMEditWidget::SetStateTexture(int state, const TextureHandle& texture, const Pyxo::Rect& rect)
{
    if (state != 0 && state != 1)
        return;
    TMTexture& background = mBackgrounds[static_cast<size_t>(state)];
    background.SetFrame(texture);
    background.mSourceRect = rect;
}

void TMEditWidget::SetTextureAll(const TextureHandle& texture)
{
    for (TMTexture& background : mBackgrounds)
        background.SetFrame(texture);
}

// Any change to a layer marks the cached image for rebuilding.
void TMEditWidget::SetTextAttr(int index, Pyxo::Font* font, const Pyxo::Color& color, const Pyxo::Color& highlightColor)
{
    if (index < 0 || index > 2)
        return;
    const auto i = static_cast<size_t>(index);
    mFonts[i] = font;
    mColors[i] = color;
    mHighlightColors[i] = highlightColor;
    mImageValid = false;
}

// The text is cut to kMaxLength. The anchor at 0 and the caret at the end select all of it, and
// the undo copy is left as it was.
void TMEditWidget::SetText(const std::wstring& text, bool keepScroll)
{
    mText = text.substr(0, kMaxLength);
    UpdateDisplayText();
    mCaret = Length();
    mAnchor = 0;
    if (keepScroll)
        mFirstVisible = 0;
    else
        ScrollToCaret(true);
    mImageValid = false;
    MarkDirty();
}

void TMEditWidget::SetMaskChar(wchar_t maskChar)
{
    mMaskChar = maskChar;
    UpdateDisplayText();
    MarkDirty();
}

void TMEditWidget::UpdateDisplayText()
{
    // Masking keeps one character per text character, so indexes into mText and mDisplayText
    // agree.
    mDisplayText = mMaskChar != 0 ? std::wstring(mText.size(), mMaskChar) : mText;
}

bool TMEditWidget::IsWordChar(wchar_t character) const
{
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z') ||
           (character >= L'0' && character <= L'9') || (character >= 0x0410 && character <= 0x044F) ||
           character == L'_';
}

// Both ends are clamped to the display text, so an index past the end, such as a stale
// mFirstVisible, is accepted.
int TMEditWidget::DisplayWidth(int from, int to)
{
    Pyxo::Font* font = mFonts[kNormal];
    from = std::clamp(from, 0, static_cast<int>(mDisplayText.size()));
    to = std::clamp(to, 0, static_cast<int>(mDisplayText.size()));
    if (!font || to <= from)
        return 0;
    return font->StringWidth(mDisplayText.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

// A point maps past character i once x is at least 5 pixels beyond its middle, counted from the
// first visible character. With 10-pixel characters, x 10 gives index 1; points further left give
// 0, even when scrolled.
int TMEditWidget::GetCharIndexAt(int x, int /*y*/)
{
    int index = 0;
    for (int i = mFirstVisible; i < static_cast<int>(mDisplayText.size()); ++i) {
        const int a = DisplayWidth(mFirstVisible, i);
        const int b = DisplayWidth(mFirstVisible, i + 1);
        if (x >= (a + b) / 2 + 5)
            index = i + 1;
    }
    return index;
}

// Moves back in steps of 1, or 10 when fast, until the caret is at or after the first visible
// character. It then moves forward while the text from there to the caret fills the room inside
// the margins; without the normal font only the backward move happens.
void TMEditWidget::ScrollToCaret(bool fast)
{
    const int step = fast ? 10 : 1;
    while (mCaret < mFirstVisible) {
        mFirstVisible = std::max(0, mFirstVisible - step);
        MarkDirty();
    }
    if (!mFonts[kNormal])
        return;
    const int room = mWidth - 2 * kMargin;
    // The first shown character stays at or before the caret, so the caret stays in view, and the loop ends
    // when it cannot advance, however wide the glyph before the caret.
    const int last = std::min(Length() - 1, mCaret);
    while (room > 0 && DisplayWidth(mFirstVisible, mCaret) >= room && mFirstVisible < last) {
        mFirstVisible = std::min(mFirstVisible + step, last);
        MarkDirty();
    }
}
