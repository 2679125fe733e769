/*
 * Builds a text list from its XML description, keeps the first visible row in step with an
 * optional child scroll bar, and renders the visible rows into a cached image that Draw shows
 * through the world matrix. Load reads the spacing, text layers, textures and scroll bar, then
 * calls Resize, which works out how many rows fit and resets the scroll range. Any change to the
 * rows, selection, tick, text attributes or scroll position clears mImageValid, so the next Draw
 * renders the rows again. Resize and Deactivate drop the image itself, so Draw sizes a new one to
 * the layout.
 */
#include "engine/TMList.h"

#include "engine/ControlDrawing.h"
#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/TMButton.h"
#include "engine/TMScrollBar.h"
#include "engine/TextAttr.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <string>

TMList::TMList(TMCandyWidget* parent) : TMCandyWidget(parent) {}

TMList::~TMList() = default;

// Example: with no line_spacing (-1) and a normal font 18 pixels high, rows are 18 high; with no
// font either, they are 20.
int TMList::UsableRowHeight() const
{
    if (mLineHeight >= 1)
        return mLineHeight;
    const int fontHeight = mTextAttrs[2].font ? mTextAttrs[2].font->GetHeight() : 0;
    return fontHeight >= 1 ? fontHeight : kDefaultRowHeight;
}

void TMList::Load(pugi::xml_node node, Pyxo::PyxoAppBase* app)
{
    // -1 when the attribute is absent, so an unset spacing falls back in UsableRowHeight and
    // triggers the warning below.
    int32_t lineSpacing = -1;
    XmlGetAttrInt(node, "line_spacing", lineSpacing);
    mLineHeight = lineSpacing;
    mLeft = 0;
    XmlGetAttrInt(node, "left", mLeft);
    std::string selColor;
    if (XmlGetAttrString(node, "sel_color", selColor))
        mSelColor = ParseHexColor(selColor);

    LoadCommon(node);
    // Without a scroll bar the rows span the whole width right of the left margin.
    mRowWidth = mLayoutRect.mWidth - mLeft;

    if (const pugi::xml_node scrollNode = XmlSelectNode(node, "element[@name='scroll']")) {
        auto made = std::make_unique<TMScrollBar>(this);
        TMScrollBar* scrollBar = made.get();
        scrollBar->Load(scrollNode, app);
        // The child list takes ownership through release; mScrollBar only borrows the pointer.
        AddChild("scroll", made.release());
        mScrollBar = scrollBar;
        const int listWidth = mLayoutRect.mWidth;
        const int listHeight = mLayoutRect.mHeight;
        const int barWidth = scrollBar->mLayoutRect.mWidth;
        // The bar sits flush against the right edge and spans the full height, so the rows lose
        // its width.
        scrollBar->Resize(listWidth - barWidth, 0, barWidth, listHeight);
        mRowWidth = listWidth - barWidth - mLeft;
        // A button the description leaves out takes no room on the track.
        TMButton* up = scrollBar->GetButton(TMScrollBar::kUpId);
        TMButton* down = scrollBar->GetButton(TMScrollBar::kDownId);
        TMButton* slider = scrollBar->GetButton(TMScrollBar::kSliderId);
        const int upHeight = up ? up->mLayoutRect.mHeight : 0;
        const int downHeight = down ? down->mLayoutRect.mHeight : 0;
        const int sliderHeight = slider ? slider->mLayoutRect.mHeight : 0;
        if (up)
            up->Move(0, 0);
        if (down)
            down->Move(0, listHeight - downHeight);
        // Example: a list 200 high with up and down buttons 16 high and a slider 20 high gives a
        // track from 16 to 164.
        scrollBar->SetTrack(0, upHeight, 0, listHeight - downHeight - sliderHeight);
    }

    struct Layer {
        const char* query;
        int index;
    };
    static constexpr Layer kLayers[] = {
        {"textattr[@id='normal']", 2}, {"textattr[@id='stroke']", 1}, {"textattr[@id='shadow']", 0}};
    for (const Layer& layer : kLayers) {
        const pugi::xml_node attr = XmlSelectNode(node, layer.query);
        if (!attr)
            continue;
        const TextAttr read = TextAttr::Read(attr);
        SetTextAttr(layer.index, read.font, read.color, read.disabledColor);
    }

    // Runs after the text layers are read, so the fallback can use the normal font's height.
    if (mLineHeight < 1) {
        EngineContentWarning("list: \"line_spacing\" %d is not above 0; rows are %d pixels high",
                             static_cast<int>(lineSpacing), UsableRowHeight());
        mLineHeight = UsableRowHeight();
    }

    struct State {
        const char* query;
        int id;
    };
    static constexpr State kStates[] = {{"texture[@id='normal']", 0}, {"texture[@id='disabled']", 1}};
    for (const State& state : kStates) {
        if (const pugi::xml_node textureNode = XmlSelectNode(node, state.query)) {
            auto texture = std::make_unique<TMTexture>();
            // Index 0 is the normal set and 1 the disabled one; Update chooses between them.
            texture->Load(textureNode, mWidth, mHeight);
            AddTexture(state.id, std::move(texture));
        }
    }

    if (const pugi::xml_node check = XmlSelectNode(node, "texture[@id='check']")) {
        EngineServices* engine = EngineServices::Get();
        TextureTable* table = engine ? engine->GetTextureTable() : nullptr;
        mCheckTexture.SetFrame(table ? table->Find(XmlReadString(check, "texture")) : TextureHandle());
        mCheckTexture.AcquireAll();
        // The image's own size is the default source rectangle.
        const Pyxo::Image* image = mCheckTexture.GetCurrentImage();
        int32_t width = image ? image->mWidth : 0;
        int32_t height = image ? image->mHeight : 0;
        XmlGetAttrInt(check, "width", width);
        XmlGetAttrInt(check, "height", height);
        // u and v default to 0; width and height override the image size only when given.
        mCheckTexture.SetRect(XmlReadInt(check, "u"), XmlReadInt(check, "v"), width, height);
    }

    // Called with the current layout, so the row count, scroll range and cache image are all
    // derived from the finished description.
    Resize(mLayoutRect.mX, mLayoutRect.mY, mLayoutRect.mWidth, mLayoutRect.mHeight);
}

void TMList::Resize(int x, int y, int width, int height)
{
    // One more row than fit whole, for the partly visible one: height 100 with rows 20 high gives
    // 6.
    mRowsShown = height / UsableRowHeight() + 1;
    TMCandyWidget::Resize(x, y, width, height);
    UpdateScrollRange();
    if (mScrollBar)
        mScrollBar->SetPosition(0);
    // The cache image is created again at the new size on the next Draw.
    mListImage.reset();
}

void TMList::UpdateScrollRange()
{
    if (!mScrollBar)
        return;
    const int count = static_cast<int>(mItems.size());
    // A last row that is only partly visible counts as one more to scroll.
    int maximum = UsableRowHeight() * mRowsShown > mLayoutRect.mHeight ? count - mRowsShown + 1 : count - mRowsShown;
    if (maximum < 0)
        maximum = 0;
    mScrollBar->SetMax(maximum);
    if (mScrollBar->GetPosition() > maximum)
        mScrollBar->SetPosition(maximum);
}

void TMList::MouseDown(int /*x*/, int y, int /*button*/, int /*clickCount*/)
{
    const int rowHeight = UsableRowHeight();
    // y is taken against the list's top; a click past the last item leaves the selection as it
    // was.
    const int row = y / rowHeight;
    if (row >= 0 && mFirstRow + row < static_cast<int>(mItems.size()))
        mSelected = mFirstRow + row;
    // Example: rows 20 high in a list 90 high; selecting the fifth visible row puts its bottom at
    // 100, so the list scrolls down one row.
    if ((mSelected - mFirstRow + 1) * rowHeight > mLayoutRect.mHeight) {
        ++mFirstRow;
        if (mScrollBar)
            mScrollBar->SetPosition(mFirstRow);
    }
    mImageValid = false;
}

void TMList::Update()
{
    if (mScrollBar && mScrollBar->GetPosition() != mFirstRow) {
        mFirstRow = mScrollBar->GetPosition();
        mImageValid = false;
    }
    TMTexture* normal = GetTexture(0, 0);
    TMTexture* disabled = GetTexture(1, 0);
    // The disabled set replaces the normal one only when it actually has an image; otherwise a
    // disabled list keeps its normal look.
    const bool showDisabled = mDisabled && disabled && disabled->GetCurrentImage();
    if (normal)
        normal->mShown = !showDisabled;
    if (disabled)
        disabled->mShown = showDisabled;
    TMCandyWidget::Update();
}

void TMList::Activate()
{
    TMCandyWidget::Activate();
    for (TMTexture& texture : mSpareTextures)
        texture.AcquireAll();
    mCheckTexture.AcquireAll();
}

void TMList::Deactivate()
{
    TMCandyWidget::Deactivate();
    for (TMTexture& texture : mSpareTextures)
        texture.ReleaseAll();
    mCheckTexture.ReleaseAll();
    mListImage.reset();
}

void TMList::SetTextAttr(int index, Pyxo::Font* font, const Pyxo::Color& color, const Pyxo::Color& disabledColor)
{
    if (index < 0 || index > 2)
        return;
    // The colour fills two slots of TextAttr; the disabled colour goes in the last.
    mTextAttrs[static_cast<size_t>(index)] = TextAttr{font, color, color, disabledColor};
    mImageValid = false;
}

void TMList::SetTextureAll(const TextureHandle& texture)
{
    for (TMTexture& spare : mSpareTextures)
        spare.SetFrame(texture);
}

void TMList::AddItem(const std::wstring& text)
{
    mItems.push_back(text);
    UpdateScrollRange();
    mImageValid = false;
}

void TMList::Clear()
{
    mItems.clear();
    UpdateScrollRange();
    mImageValid = false;
}

void TMList::SetCheckedItem(int row)
{
    mTickedRow = row;
    mImageValid = false;
}

void TMList::SetSelection(int row)
{
    mSelected = row;
    mImageValid = false;
}

void TMList::Draw(Pyxo::Graphics* g)
{
    ControlDrawing::SetFadedWhite(g, *this);
    TMCandyWidget::Draw(g);
    if (mLayoutRect.mWidth <= 0 || mLayoutRect.mHeight <= 0)
        return;
    if (!mListImage) {
        ControlDrawing::FitCacheImage(mListImage, mLayoutRect, nullptr);
        mImageValid = false;
    }
    if (!mImageValid)
        RenderRows();
    ControlDrawing::DrawThroughWorld(g, *this, mListImage.get());
}

void TMList::RenderRows()
{
    // Marked valid before drawing, so anything that invalidates the image while it is being drawn
    // is not lost.
    mImageValid = true;
    mListImage->Clear();
    const int width = mLayoutRect.mWidth;
    const int height = mLayoutRect.mHeight;
    const int rowHeight = UsableRowHeight();
    const int count = static_cast<int>(mItems.size());
    Pyxo::Graphics g(mListImage.get());
    // Stops at the last item or at the bottom of the image, whichever comes first; a row that is
    // only partly inside is drawn too.
    for (int row = mFirstRow, y = 0; row < count && y < height; ++row, y += rowHeight) {
        if (row < 0)
            continue;
        if (row == mSelected) {
            g.SetColor(mSelColor);
            // The fill stops short of the scroll bar, since mRowWidth already excludes its width.
            g.FillRect(0, y, mRowWidth + mLeft, rowHeight);
        }
        if (row == mTickedRow) {
            const Pyxo::Rect& check = mCheckTexture.mSourceRect;
            // Centred vertically: a check 12 high in a row 20 high is drawn 4 pixels down.
            mCheckTexture.Draw(&g, Pyxo::Rect(0, y + (rowHeight - check.mHeight) / 2, check.mWidth, check.mHeight));
        }
        // The clip is reset to the whole image before each line of text.
        g.SetClipRect(0, 0, width, height);
        ControlDrawing::WriteLayeredLine(g, mTextAttrs, mItems[static_cast<size_t>(row)], mLeft, y, rowHeight,
                                         mDisabled);
    }
}

Pyxo::Rect TMList::UnclippedArea()
{
    return ControlDrawing::WorldArea(*this);
}
