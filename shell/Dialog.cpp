/*
 * A draggable box with a header, wrapped body text, an optional footer and up to two buttons,
 * drawn with a tiled component image or a plain frame. The dialog owns its buttons but puts them
 * into its widget manager alongside itself, keeps them in front of itself and places them along
 * its bottom in Resize. Releasing a button stores its id as mResult and tells the listener, which
 * is the application unless changed. WaitForResult runs the application's loop until a result
 * arrives, and each running wait is linked into mWaits so that the destructor can hand the result
 * to any wait still pending. Draw and GetPreferredHeight use the same layout arithmetic, and both
 * create the default fonts when none are set.
 */
#include "shell/Dialog.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/SysFont.h"
#include "shell/Defaults.h"
#include "shell/DialogButton.h"
#include "shell/DialogListener.h"
#include "shell/PyxoAppBase.h"
#include "shell/WidgetManager.h"

#include <cstring>

namespace Pyxo {

namespace {

// Dragging keeps this much of the dialog past the screen edge at most, and the grab point this far inside.
constexpr int kDragMargin = 8;

// Rows follow the dialog's colour indices in the order the labels give; the constructor copies
// them into SetColorsRGB, and Draw falls back to the frame rows.
constexpr int kDialogColors[Dialog::kNumColors][3] = {
    {255, 255, 255}, // header text
    {255, 255, 0},   // body text
    {255, 255, 255}, // footer text
    {255, 255, 255}, // button label
    {255, 255, 255}, // button label while over
    {80, 80, 80},    // body fill of the drawn frame
    {255, 255, 255}, // outline of the drawn frame
};

// Low is tested first, so when high is below low (a dialog larger than its manager) the value is
// pinned to low or high: Clamp(-1, 0, -3) gives 0, while Clamp(5, 0, -3) gives -3.
int Clamp(int value, int low, int high)
{
    if (value < low) {
        return low;
    }
    return value > high ? high : value;
}

} // namespace

// Without a button image the buttons are 24 pixels high.
Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, intptr_t dialogId, bool isModal,
               const std::wstring& header, const std::wstring& lines, const std::wstring& footer, int buttonMode)
    : mDialogListener(gPyxoAppBase), mComponentImage(componentImage), mDialogHeader(header), mDialogFooter(footer),
      mDialogLines(lines), mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->GetHeight() : 24), mId(dialogId),
      mIsModal(isModal)
{
    mHasTransparencies = true;
    mHasAlpha = true;
    mPriority = 1;

    // Any other mode makes no buttons. In footer mode the footer text becomes the single button's
    // label, so Draw and GetPreferredHeight leave it out as text.
    if (buttonMode == kButtonModeYesNo || buttonMode == kButtonModeOkCancel) {
        mYesButton = std::make_unique<DialogButton>(buttonComponentImage, kYesButtonId, this);
        mNoButton = std::make_unique<DialogButton>(buttonComponentImage, kNoButtonId, this);
        mYesButton->mLabel = buttonMode == kButtonModeYesNo ? kDialogYesLabel : kDialogOkLabel;
        mNoButton->mLabel = buttonMode == kButtonModeYesNo ? kDialogNoLabel : kDialogCancelLabel;
    } else if (buttonMode == kButtonModeFooter) {
        mYesButton = std::make_unique<DialogButton>(buttonComponentImage, kYesButtonId, this);
        mYesButton->mLabel = footer;
    }

    // A copy per dialog: one dialog's colours never change another's.
    int colors[kNumColors][3];
    std::memcpy(colors, kDialogColors, sizeof(colors));
    if (buttonComponentImage == nullptr) {
        // Labels on the plain grey buttons are black.
        for (const int index : {kColorButtonText, kColorButtonTextHilite}) {
            colors[index][0] = colors[index][1] = colors[index][2] = 0;
        }
    }
    // After the buttons exist, so that they take the label colours.
    SetColorsRGB(colors, kNumColors);
}

// Walks outward through nested waits so that every WaitForResult still looping returns this result
// without touching the freed dialog.
Dialog::~Dialog()
{
    for (Wait* wait = mWaits; wait != nullptr; wait = wait->mOuter) {
        wait->mResult = mResult;
        wait->mDeleted = true;
    }
}

// The buttons are separate widgets in the same manager; RemovedFromManager takes them out again
// the same way.
void Dialog::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    for (DialogButton* button : {mYesButton.get(), mNoButton.get()}) {
        if (button != nullptr) {
            manager->AddWidget(button);
        }
    }
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    for (DialogButton* button : {mYesButton.get(), mNoButton.get()}) {
        if (button != nullptr) {
            manager->RemoveWidget(button);
        }
    }
}

void Dialog::Update()
{
    Widget::Update();
}

// Only a missing font is made, so a font from SetHeaderFont or SetLinesFont stays; setting null
// brings the default back here.
void Dialog::EnsureFonts()
{
    if (mHeaderFont == nullptr) {
        mHeaderFont = std::make_unique<SysFont>(GetApp(), "Arial Unicode MS", 14, 0, false, false, false);
    }
    if (mLinesFont == nullptr) {
        mLinesFont = std::make_unique<SysFont>(GetApp(), "Arial Unicode MS", 12, 0, false, false, false);
    }
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    const Insets& frame = mBackgroundInsets;
    const Insets& content = mContentInsets;
    // The plain frame is inset 12 pixels; a half-transparent shadow 12 pixels thick lies along the
    // right and bottom, starting 24 in so that it looks offset.
    if (mComponentImage == nullptr) {
        g->SetColor(GetColorOr(kColorOutline, Color(kDialogColors[kColorOutline])));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColorOr(kColorBkg, Color(kDialogColors[kColorBkg])));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        g->SetColor(Color(0, 0, 0, 128)); // shadow
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    } else {
        g->DrawImageTiledBox(
            Rect(frame.mLeft, frame.mTop, mWidth - frame.mRight - frame.mLeft, mHeight - frame.mBottom - frame.mTop),
            mComponentImage);
    }

    Font* headerFont = mHeaderFont.get();
    Font* linesFont = mLinesFont.get();
    // y is the running top of the next section, in the dialog's own coordinates.
    int y = content.mTop + frame.mTop;
    if (!mDialogHeader.empty()) {
        const int baseline = y - headerFont->GetAscentPadding() + headerFont->GetAscent();
        g->SetFont(headerFont);
        g->SetColor(GetColor(kColorHeader));
        DrawCenteredLine(g, baseline, mDialogHeader);
        // This moves y by the header's height less its ascent padding plus mSpaceAfterHeader, the
        // same amount GetPreferredHeight counts.
        y = baseline - headerFont->GetAscent() + headerFont->GetHeight() + mSpaceAfterHeader;
    }

    g->SetFont(linesFont);
    g->SetColor(GetColor(kColorLines));
    // The zero height leaves the height to the wrapping; the returned height drawn moves y down.
    // The width is the inner width less 4, matching GetPreferredHeight.
    y += DrawWrappedText(g,
                         Rect(frame.mLeft + content.mLeft + 2, y,
                              mWidth - content.mRight - frame.mLeft - content.mLeft - frame.mRight - 4, 0),
                         mDialogLines, linesFont->GetLineSpacing() + mLineSpacingOffset, mTextAlign);

    if (!mDialogFooter.empty() && mButtonMode != kButtonModeFooter) {
        y += headerFont->GetLineSpacing() + 8;
        g->SetFont(headerFont);
        g->SetColor(GetColor(kColorFooter));
        DrawCenteredLine(g, y, mDialogFooter);
    }
}

// Without this the dialog could be raised over its own buttons and hide them.
void Dialog::OnOrderChanged()
{
    if (mWidgetManager == nullptr) {
        return;
    }
    for (DialogButton* button : {mYesButton.get(), mNoButton.get()}) {
        if (button != nullptr) {
            mWidgetManager->MoveInFront(button, this);
        }
    }
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    // Only the two label colours reach the buttons, mapped to their own label indices; all other
    // colours stay on the dialog.
    const int buttonIndex = index == kColorButtonText         ? ButtonWidget::kColorLabel
                            : index == kColorButtonTextHilite ? ButtonWidget::kColorLabelHilite
                                                              : -1;
    if (buttonIndex < 0) {
        return;
    }
    for (DialogButton* button : {mYesButton.get(), mNoButton.get()}) {
        if (button != nullptr) {
            button->SetColor(buttonIndex, color);
        }
    }
}

void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const Insets& frame = mBackgroundInsets;
    const Insets& content = mContentInsets;
    // Buttons are positioned in the manager's coordinates, hence the absolute x and y.
    const int buttonY = y + height - content.mBottom - frame.mBottom - mButtonHeight;
    if (mYesButton != nullptr && mNoButton != nullptr) {
        // With all insets 0, side padding 10 and spacing 20, a width of 300 gives (300 - 20 - 20)
        // / 2 = 130, so yes sits at x + 10 and no at x + 160; an odd remainder is dropped.
        const int buttonWidth = (width - 2 * mButtonSidePadding - content.mRight - frame.mRight - frame.mLeft -
                                 content.mLeft - mButtonHorzSpacing) /
                                2;
        const int yesX = x + frame.mLeft + content.mLeft + mButtonSidePadding;
        mYesButton->Resize(yesX, buttonY, buttonWidth, mButtonHeight);
        mNoButton->Resize(yesX + buttonWidth + mButtonHorzSpacing, buttonY, buttonWidth, mButtonHeight);
    } else if (mYesButton != nullptr) {
        mYesButton->Resize(x + frame.mLeft + content.mLeft, buttonY,
                           width - content.mRight - frame.mRight - frame.mLeft - content.mLeft, mButtonHeight);
    }
}

void Dialog::MouseDown(int x, int y, int /*button*/, int clickCount)
{
    // A double click neither starts a drag nor changes the cursor.
    if (clickCount != 1) {
        return;
    }
    if (PyxoAppBase* app = GetApp()) {
        app->SetCursor(PyxoAppBase::kCursorDragging);
    }
    mDragging = true;
    mDragMouseX = x;
    mDragMouseY = y;
}

void Dialog::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    if (!mDragging) {
        return;
    }
    if (PyxoAppBase* app = GetApp()) {
        app->SetCursor(PyxoAppBase::kCursorArrow);
    }
    mDragging = false;
}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging || mWidgetManager == nullptr) {
        return;
    }
    // The dialog moves by how far the mouse is from its grab point. For a manager width of 800 and
    // a dialog width of 200, newX stays within -8 to 608.
    const int newX = Clamp(mX - mDragMouseX + x, -kDragMargin, mWidgetManager->mWidth - mWidth + kDragMargin);
    const int newY = Clamp(mY - mDragMouseY + y, -kDragMargin, mWidgetManager->mHeight - mHeight + kDragMargin);
    // The grab point is taken again from the new position, so at an edge the point slides under
    // the mouse instead of the dialog moving; it stays between 8 and the size less 9.
    mDragMouseX = Clamp(mX - newX + x, kDragMargin, mWidth - kDragMargin - 1);
    mDragMouseY = Clamp(mY - newY + y, kDragMargin, mHeight - kDragMargin - 1);
    Move(newX, newY);
}

void Dialog::SetButtonFont(Font* font)
{
    for (DialogButton* button : {mYesButton.get(), mNoButton.get()}) {
        if (button != nullptr) {
            button->SetFont(font);
        }
    }
}

void Dialog::SetHeaderFont(Font* font)
{
    // The dialog keeps its own duplicate, so the caller's font may go away.
    mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

// This mirrors Draw: each section after the first adds its gap (mSpaceAfterHeader, then 8 before
// the footer and 8 before the buttons), and the buttons add 8 more plus their height. The Graphics
// object only measures text.
int Dialog::GetPreferredHeight(int width)
{
    EnsureFonts();
    const Insets& frame = mBackgroundInsets;
    const Insets& content = mContentInsets;
    int height = frame.mTop + frame.mBottom + content.mTop + content.mBottom;
    bool needSpace = false;
    if (!mDialogHeader.empty()) {
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        needSpace = true;
    }
    if (!mDialogLines.empty()) {
        if (needSpace) {
            height += mSpaceAfterHeader;
        }
        Graphics g;
        g.SetFont(mLinesFont.get());
        height += GetWrappedTextHeight(&g, width - content.mRight - frame.mRight - content.mLeft - frame.mLeft - 4,
                                       mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset, nullptr);
        needSpace = true;
    }
    if (!mDialogFooter.empty() && mButtonMode != kButtonModeFooter) {
        if (needSpace) {
            height += 8;
        }
        height += mHeaderFont->GetLineSpacing();
        needSpace = true;
    }
    if (mYesButton != nullptr) {
        if (needSpace) {
            height += 8;
        }
        height += 8 + mButtonHeight;
    }
    return height;
}

intptr_t Dialog::WaitForResult(bool autoClose)
{
    PyxoAppBase* app = GetApp();
    // Without an application no loop can run, so the current result is returned at once.
    if (app == nullptr) {
        return mResult;
    }
    // Unlinked however the wait ends, a throwing step included, unless the dialog is gone.
    struct Linked {
        Dialog& dialog;
        Wait wait;
        explicit Linked(Dialog& d) : dialog(d), wait{kNoResult, false, d.mWaits} { dialog.mWaits = &wait; }
        ~Linked()
        {
            if (!wait.mDeleted)
                dialog.mWaits = wait.mOuter;
        }
    };
    // This is copied because the dialog may be deleted while the loop runs.
    const intptr_t id = mId;
    intptr_t result = kNoResult;
    {
        Linked linked(*this);
        bool updated = false;
        // The loop stops when a loop step reports false, the dialog is destroyed, it leaves its
        // manager, or a button sets the result.
        while (app->RunLoopStep(&updated) && !linked.wait.mDeleted && mWidgetManager != nullptr &&
               mResult == kNoResult) {
        }
        if (linked.wait.mDeleted) {
            return linked.wait.mResult; // already closed; the id may name a newer dialog by now
        }
        result = mResult;
    }
    // The block has already ended, so this wait is unlinked before CloseDialogBox can delete the
    // dialog and walk mWaits.
    if (autoClose) {
        app->CloseDialogBox(id); // may delete the dialog
    }
    return result;
}

void Dialog::ButtonPress(intptr_t id)
{
    // Pressing only notifies; the result is set on release.
    if ((id == kYesButtonId || id == kNoButtonId) && mDialogListener != nullptr) {
        mDialogListener->DialogButtonPress(mId, id);
    }
}

void Dialog::ButtonRelease(intptr_t id)
{
    if (id != kYesButtonId && id != kNoButtonId) {
        return;
    }
    mResult = id;
    if (mDialogListener != nullptr) {
        mDialogListener->DialogButtonRelease(mId, id);
    }
}

} // namespace Pyxo
