/*
 * A push button that draws itself either as a bevelled box or from images (normal, over, down,
 * disabled) with a text label, and reports the mouse to a ButtonListener under its id. Draw reads
 * the mIsDown and mIsOver flags of the widget base, together with mOverAlpha. Update steps
 * mOverAlpha towards 1 while the mouse is over and towards 0 after it leaves, which cross-fades
 * the over image. MouseEnter and MouseLeave set the starting point of that fade.
 */
#include "shell/ButtonWidget.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/SysFont.h"
#include "shell/ButtonListener.h"
#include "shell/PyxoAppBase.h"
#include "shell/WidgetManager.h"

namespace Pyxo {

namespace {

// Rows handed to SetColorsRGB in this order; the comment on each row names the colour slot it
// fills.
constexpr int kButtonColors[][3] = {
    {0, 0, 0},       // label
    {0, 0, 0},       // label while over
    {0, 0, 0},       // dark bevel edge
    {255, 255, 255}, // light bevel edge
    {132, 132, 132}, // inner shadow
    {212, 212, 212}, // body
};

} // namespace

ButtonWidget::ButtonWidget(intptr_t id, ButtonListener* listener) : mId(id), mButtonListener(listener)
{
    mHasAlpha = true;
    SetColorsRGB(kButtonColors, int(std::size(kButtonColors)));
}

ButtonWidget::~ButtonWidget() = default;

// While the button is held with the mouse over it, the listener gets ButtonHeldTick on every
// update. Fade-out example: alpha 1.0 at speed 0.3 gives 0.7, then 0.4, then 0.1, then 0, because
// 0.1 - 0.3 would go below zero. With a speed of 0, alpha drops to 0 at once. Fade-in example:
// speed 0.4 gives 0.4, then 0.8, then 1.0 (clamped).
void ButtonWidget::Update()
{
    Widget::Update();
    if (mIsDown && mIsOver && mButtonListener != nullptr) {
        mButtonListener->ButtonHeldTick(mId);
    }
    if (!mIsDown && !mIsOver && mOverAlpha > 0.0) {
        if (mOverAlphaSpeed > 0.0 && mOverAlpha - mOverAlphaSpeed >= 0.0) {
            mOverAlpha -= mOverAlphaSpeed;
        } else {
            mOverAlpha = 0.0;
        }
        MarkDirty();
    }
    if (mIsOver && mOverAlphaFadeInSpeed > 0.0 && mOverAlpha < 1.0) {
        mOverAlpha += mOverAlphaFadeInSpeed;
        if (mOverAlpha > 1.0) {
            mOverAlpha = 1.0;
        }
        MarkDirty();
    }
}

// Makes a font only when none is set and there is a label to draw. mOwnedFont keeps that font
// alive; a font given to SetFont is only pointed to, not owned.
void ButtonWidget::EnsureFont(int pointSize, int charSet)
{
    if (mFont == nullptr && !mLabel.empty()) {
        mOwnedFont = std::make_unique<SysFont>(GetApp(), "Arial Unicode MS", pointSize, charSet, false, false, false);
        mFont = mOwnedFont.get();
    }
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mBtnNoDraw) {
        return;
    }
    EnsureFont(10, 0);
    // mInverted flips the look, so an inverted button draws pressed while it is not held.
    const bool pressed = IsButtonDown() != mInverted;

    int labelX = 0;
    int labelY = 0;
    // With no font, the label is drawn at 0,0. Centred example: width 100 and label width 40 give
    // x 30. The baseline is the vertical centre plus the ascent: height 30, font height 14 and
    // ascent 11 give y 8 + 11 = 19.
    if (mFont != nullptr) {
        const int labelWidth = mFont->StringWidth(mLabel);
        if (mLabelJustify == kJustifyCenter) {
            labelX = (mWidth - labelWidth) / 2;
        } else if (mLabelJustify == kJustifyRight) {
            labelX = mWidth - labelWidth;
        }
        labelY = (mHeight - mFont->GetHeight()) / 2 + mFont->GetAscent();
        g->SetFont(mFont);
    }

    const bool haveNormal = HaveButtonImage(mButtonImage, mNormalRect);
    const bool haveOver = HaveButtonImage(mOverImage, mOverRect);
    const bool haveDown = HaveButtonImage(mDownImage, mDownRect);
    Color labelColor;
    // The bevel is drawn unless there is a normal or a down image; an over image alone does not
    // replace it.
    if (!haveNormal && !haveDown) {
        // The plain bevelled box.
        if (!mFrameNoDraw) {
            g->SetColor(GetColor(kColorBkg));
            g->FillRect(0, 0, mWidth, mHeight);
        }
        // Pressed: the dark edge goes top-left, the light edge bottom-right, with an inner shadow,
        // and the label moves one pixel right and down so it looks pushed in. The up state swaps
        // the edges.
        if (pressed) {
            if (!mFrameNoDraw) {
                g->SetColor(GetColor(kColorDarkOutline));
                g->FillRect(0, 0, mWidth - 1, 1);
                g->FillRect(0, 0, 1, mHeight - 1);
                g->SetColor(GetColor(kColorLightOutline));
                g->FillRect(0, mHeight - 1, mWidth, 1);
                g->FillRect(mWidth - 1, 0, 1, mHeight);
                g->SetColor(GetColor(kColorMediumOutline));
                g->FillRect(1, 1, mWidth - 3, 1);
                g->FillRect(1, 1, 1, mHeight - 3);
            }
            ++labelX;
            ++labelY;
        } else if (!mFrameNoDraw) {
            g->SetColor(GetColor(kColorLightOutline));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColor(kColorDarkOutline));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColor(kColorMediumOutline));
            g->FillRect(1, mHeight - 2, mWidth - 2, 1);
            g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
        }
        labelColor = GetColor(mIsOver ? kColorLabelHilite : kColorLabel);
    } else if (pressed) {
        // If there is no down image, the over image is used; failing that, the normal image is
        // shifted by 1,1.
        if (haveDown) {
            DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
        } else if (haveOver) {
            DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        } else {
            DrawButtonImage(g, mButtonImage, mNormalRect, 1, 1);
        }
        labelColor = GetColor(kColorLabelHilite);
    } else {
        if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect)) {
            DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
        } else if (mOverAlpha > 0.0 && haveOver) {
            // While the fade is partway, the normal image lies beneath and the over image is drawn
            // tinted white at alpha times 255. For example, 0.5 gives 127.
            if (haveNormal && mOverAlpha < 1.0) {
                DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
            }
            g->SetColorize(true);
            g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255.0)));
            DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
            g->SetColorize(false);
        } else if ((mIsOver || mIsDown) && haveOver) {
            DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        } else if (haveNormal) {
            DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
        }
        labelColor = GetColor(mIsOver ? kColorLabelHilite : kColorLabel);
    }

    g->SetColor(labelColor);
    g->DrawString(mLabel, labelX, labelY);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // The repaint happens only when a disabled image is set.
    if (HaveButtonImage(mDisabledImage, mDisabledRect)) {
        MarkDirty();
    }
}

void ButtonWidget::RepaintForHover()
{
    // Nothing visible changes for a button that is up, has no hover image and one label colour.
    if (!mIsDown && !HaveButtonImage(mOverImage, mOverRect) && GetColor(kColorLabel) == GetColor(kColorLabelHilite)) {
        return;
    }
    MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    // With no fade-in speed, alpha left from a fade-out is cleared, so Draw takes the plain
    // over-image branch and shows it at full strength at once.
    if (mOverAlphaFadeInSpeed == 0.0 && mOverAlpha > 0.0) {
        mOverAlpha = 0.0;
    }
    RepaintForHover();
    if (mButtonListener != nullptr) {
        mButtonListener->ButtonMouseEnter(mId);
    }
}

void ButtonWidget::MouseLeave()
{
    // With no fade-out speed the hover look ends at once. With one, an alpha of 0 means no fade-in
    // ran, so it starts from 1.0 and Update lowers it step by step.
    if (mOverAlphaSpeed == 0.0 && mOverAlpha > 0.0) {
        mOverAlpha = 0.0;
    } else if (mOverAlphaSpeed > 0.0 && mOverAlpha == 0.0) {
        mOverAlpha = 1.0; // the hover image fades out from full strength
    }
    RepaintForHover();
    if (mButtonListener != nullptr) {
        mButtonListener->ButtonMouseLeave(mId);
    }
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (mButtonListener != nullptr) {
        mButtonListener->ButtonMouseMove(mId, x, y);
    }
}

void ButtonWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clickCount)
{
    if (mButtonListener != nullptr) {
        mButtonListener->ButtonPressClicks(mId, clickCount);
    }
    // The repaint shows the pressed look.
    MarkDirty();
}

void ButtonWidget::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    // The release counts as a click only when the mouse is still over the button and the widget
    // manager has focus, so letting go outside the button cancels it.
    if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mHasFocus && mButtonListener != nullptr) {
        mButtonListener->ButtonRelease(mId);
    }
    MarkDirty();
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& srcRect, int x, int y)
{
    // A source rect of zero width means the whole image.
    if (srcRect.mWidth == 0) {
        g->DrawImage(image, x, y);
    } else {
        g->DrawImageSrcRect(image, x, y, srcRect);
    }
}

void ButtonWidget::SetFont(Font* font)
{
    mFont = font;
}

bool ButtonWidget::IsButtonDown() const
{
    // Dragging off the button while it is held makes it draw as up again.
    return mIsDown && mIsOver && !mDisabled;
}

bool ButtonWidget::HaveButtonImage(const Image* image, const Rect& srcRect) const
{
    return image != nullptr || srcRect.mWidth != 0;
}

} // namespace Pyxo
