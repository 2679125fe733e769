/*
 * Draws a dialog button from a component image. With no source rectangles the whole image is tiled
 * over the button; otherwise the disabled, down, normal or over rectangle is tiled, with a blend
 * from normal to over while mOverAlpha is set. The centred label is drawn last. A pressed button
 * is shifted by the translate offsets until the end of Draw. Without an image, the base button
 * draws itself.
 */
#include "shell/DialogButton.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <iterator>

namespace Pyxo {

namespace {

constexpr int kDialogButtonColors[][3] = {
    {255, 255, 255}, // label
    {255, 255, 255}, // label while over
    {0, 0, 0},       // dark bevel edge
    {255, 255, 255}, // light bevel edge
    {132, 132, 132}, // inner shadow
    {212, 212, 212}, // body
};

} // namespace

DialogButton::DialogButton(Image* componentImage, intptr_t id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage)
{
    mDoFinger = true;
    SetColorsRGB(kDialogButtonColors, int(std::size(kDialogButtonColors)));
}

void DialogButton::Draw(Graphics* g)
{
    if (mBtnNoDraw) {
        return;
    }
    if (mComponentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    EnsureFont(12, 1);
    const bool pressed = IsButtonDown();
    const Rect box(0, 0, mWidth, mHeight);
    // A zero-width normal rectangle means there are no source rectangles, so the shift comes
    // before the body and a pressed button moves the whole image.
    if (mNormalRect.mWidth == 0) {
        if (pressed) {
            g->Translate(mTranslateX, mTranslateY);
        }
        g->DrawImageTiledBox(box, mComponentImage);
    } else {
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawImageTiledBoxSrcRect(mDisabledRect, box, mComponentImage);
        } else if (pressed) {
            g->DrawImageTiledBoxSrcRect(mDownRect, box, mComponentImage);
        } else if (mOverAlpha <= 0.0) {
            g->DrawImageTiledBoxSrcRect(mIsOver ? mOverRect : mNormalRect, box, mComponentImage);
        } else {
            // Partly faded in, the over image is blended over the normal one; for example,
            // mOverAlpha 0.5 draws it with alpha 127.
            if (mOverAlpha < 1.0) {
                g->DrawImageTiledBoxSrcRect(mNormalRect, box, mComponentImage);
            }
            g->SetColorize(true);
            g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255.0)));
            g->DrawImageTiledBoxSrcRect(mOverRect, box, mComponentImage);
            // The label must not be tinted by the fade colour.
            g->SetColorize(false);
        }
        // Here the shift comes after the body, so only the label moves.
        if (pressed) {
            g->Translate(mTranslateX, mTranslateY);
        }
    }
    if (mFont != nullptr) {
        g->SetFont(mFont);
        g->SetColor(GetColor(mIsOver ? kColorLabelHilite : kColorLabel));
        const int ascent = mFont->GetAscent();
        const int labelX = mTextOffsetX + (mWidth - mFont->StringWidth(mLabel)) / 2;
        // Example: height 24, ascent 12 and padding 0 give (12 + 22 - 1) / 2 = 16 for the
        // baseline.
        const int labelY = mTextOffsetY + (ascent + (mHeight - ascent / 6 - mFont->GetAscentPadding()) - 1) / 2;
        g->DrawString(mLabel, labelX, labelY);
    }
    // Undoes the shift so that the caller's graphics state is left as it was.
    if (pressed) {
        g->Translate(-mTranslateX, -mTranslateY);
    }
}

} // namespace Pyxo
