/*
 * Draws the engine's controls. InheritedAlpha works out a widget's alpha through its faded
 * ancestors. WriteLayeredText writes a label's shadow, outline and text layers into a cached image
 * sized to the control's layout, once FitCacheImage has decided whether that image must be made
 * anew. DrawThroughWorld puts the image on screen through the widget's world matrix plus its
 * shift, under a clip in screen coordinates. WorldArea applies the same matrix and shift, so the
 * area it reports is the one DrawThroughWorld clips to before the drawing region is applied.
 */
#include "engine/ControlDrawing.h"

#include "engine/EngineServices.h"
#include "engine/TMButton.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "shell/WidgetManager.h"

namespace ControlDrawing {

namespace {

/// Sets up g for each layer that has a font, shadow first, in its colour or its disabled colour, and writes it.
template <class Write>
void ForEachLayer(Pyxo::Graphics& g, const std::array<TextAttr, 3>& layers, bool disabled, Write write)
{
    // Layers are taken in array order, so whatever comes first is written underneath the layers
    // after it.
    for (const TextAttr& layer : layers) {
        if (!layer.font)
            continue;
        g.SetFont(layer.font);
        g.SetColor(disabled ? layer.disabledColor : layer.color);
        write(*layer.font);
    }
}

} // namespace

int InheritedAlpha(const TMCandyWidget& widget)
{
    // The product is built in float up the chain of logical parents; e.g. widget alpha 0.5 under a
    // parent at 0.5 gives 255 × 0.25 = 63.75, truncated to 63.
    float alpha = 255.0f * widget.mAlpha;
    for (const TMCandyWidget* ancestor = widget.GetLogicalParent(); ancestor; ancestor = ancestor->GetLogicalParent())
        alpha *= ancestor->mAlpha;
    return static_cast<int>(alpha);
}

void SetFadedWhite(Pyxo::Graphics* g, const TMCandyWidget& widget)
{
    g->SetColor(Pyxo::Color(255, 255, 255, InheritedAlpha(widget)));
    // Colourising is switched on so that the colour set here applies to the images drawn next.
    g->SetColorize(true);
}

void DrawThroughWorld(Pyxo::Graphics* g, TMCandyWidget& widget, Pyxo::Image* image)
{
    Pyxo::Matrix3 matrix = widget.GetWorldMatrix();
    // The shift is added to the translation column after the world matrix is built, so it moves
    // the widget in screen pixels whatever its scale or rotation.
    matrix.m[0][2] += static_cast<float>(widget.mShiftX);
    matrix.m[1][2] += static_cast<float>(widget.mShiftY);
    const Pyxo::Rect screen(0, 0, EngineServices::kScreenWidth, EngineServices::kScreenHeight);
    const Pyxo::Rect savedClip = g->mClipRect;
    // The clip is in screen coordinates like the matrix, so it is set directly rather than through ClipRect,
    // which would add the widget's translation. It stays inside the region of the screen being drawn.
    g->mClipRect = widget.GetBoundsThrough(matrix).Intersection(screen);
    // The region being drawn is applied only while the widget manager has a current graphics
    // (mCurG); otherwise only the screen bounds limit the clip.
    if (widget.mWidgetManager && widget.mWidgetManager->mCurG)
        g->mClipRect = g->mClipRect.Intersection(widget.mWidgetManager->mDrawingRegion);
    // The source rectangle starts at the image origin and spans the widget's width and height.
    g->DrawImageMatrix(image, matrix, Pyxo::Rect(0, 0, widget.mWidth, widget.mHeight), 0.0f, 0.0f);
    // The clip was overwritten directly, so it must be put back; otherwise later drawing through g
    // would stay cut to this widget.
    g->mClipRect = savedClip;
}

Pyxo::Rect WorldArea(TMCandyWidget& widget)
{
    Pyxo::Matrix3 matrix = widget.GetWorldMatrix();
    matrix.m[0][2] += static_cast<float>(widget.mShiftX);
    matrix.m[1][2] += static_cast<float>(widget.mShiftY);
    const Pyxo::Rect screen(0, 0, EngineServices::kScreenWidth, EngineServices::kScreenHeight);
    return widget.GetBoundsThrough(matrix).Intersection(screen);
}

bool FitCacheImage(std::unique_ptr<Pyxo::MemoryImage>& image, const Pyxo::Rect& layout, Pyxo::PyxoAppBase* app)
{
    // The image is kept only on an exact size match; e.g. a 200×40 cache for a 200×41 layout is
    // remade, losing its contents, and true tells the caller to write the text again.
    if (image && image->GetWidth() == layout.mWidth && image->GetHeight() == layout.mHeight)
        return false;
    image = app ? std::make_unique<Pyxo::MemoryImage>(app) : std::make_unique<Pyxo::MemoryImage>();
    image->Create(layout.mWidth, layout.mHeight);
    return true;
}

void WriteLayeredText(Pyxo::MemoryImage* image, const std::array<TextAttr, 3>& layers, const Pyxo::Rect& layout,
                      int hOffset, int vAlign, const std::wstring& text, int lineSpacing, int justify, bool disabled,
                      int maxChars)
{
    // The last layer's font measures the wrapped height, so without it nothing is written, even
    // when the shadow or outline layer has a font.
    Pyxo::Font* normalFont = layers.back().font;
    if (!normalFont)
        return;
    Pyxo::Graphics g(image);
    Pyxo::Rect block(0, hOffset, layout.mWidth, layout.mHeight);
    if (vAlign != -1) {
        g.SetFont(normalFont);
        const int h = g.GetWrappedTextHeight(layout.mWidth, text, lineSpacing, nullptr);
        // E.g. layout height 100, wrapped height 40, hOffset 5: vAlign 0 gives y = 5 + 30 = 35,
        // and any value other than -1 or 0 gives y = 5 + 60 = 65.
        const int y = vAlign == 0 ? hOffset + (layout.mHeight - h) / 2 : hOffset + layout.mHeight - h;
        block = Pyxo::Rect(0, y, layout.mWidth, h);
    }
    // Every layer is written into the same block, which is measured with the normal font only.
    ForEachLayer(g, layers, disabled,
                 [&](Pyxo::Font&) { g.DrawWrappedText(block, text, lineSpacing, justify, nullptr, maxChars); });
}

void WriteLayeredLine(Pyxo::Graphics& g, const std::array<TextAttr, 3>& layers, const std::wstring& text, int x,
                      int top, int rowHeight, bool disabled)
{
    ForEachLayer(g, layers, disabled, [&](Pyxo::Font& font) {
        // Each layer centres its own font in the row; e.g. top 100, row 30, font height 20, ascent
        // 16 puts the baseline at 100 + 16 + 5 = 121.
        g.WriteString(text, x, top + font.GetAscent() + (rowHeight - font.GetHeight()) / 2);
    });
}

void SetTexture(TMCandyWidget* widget, const TextureHandle& texture)
{
    // Texts and buttons are tested first because they take the texture in every state; a null
    // widget fails both casts and then yields no set, so nothing changes.
    if (auto* text = dynamic_cast<TMText*>(widget))
        text->SetTextureAll(texture);
    else if (auto* button = dynamic_cast<TMButton*>(widget))
        button->SetTextureAll(texture);
    else if (TMTexture* set = widget ? widget->GetNormalTextureSet() : nullptr)
        set->SetFrame(texture);
}

} // namespace ControlDrawing
