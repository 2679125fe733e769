/*
 * Loads up to six check box textures from the description, filing every one under texture id 0 and
 * keeping a pointer to each in its slot. Each Update first hides all slots, then shows the one
 * that matches the checked, disabled and mouse-over states. Clicks and SetChecked flip or set the
 * state, and MarkDirty forces a repaint.
 */
#include "engine/TMCheckBox.h"

#include "engine/ControlDrawing.h"
#include "engine/TMTexture.h"
#include "engine/XmlConfig.h"
#include "graphics/Graphics.h"

void TMCheckBox::Load(pugi::xml_node node, Pyxo::PyxoAppBase* /*app*/)
{
    LoadCommon(node);
    struct Entry {
        const char* query;
        Slot slot;
    };
    static constexpr Entry kEntries[] = {
        {"texture[@id='normal']", Normal},        {"texture[@id='over']", Over},
        {"texture[@id='disabled']", Disabled},    {"texture[@id='check_normal']", CheckNormal},
        {"texture[@id='check_over']", CheckOver}, {"texture[@id='check_disabled']", CheckDisabled},
    };
    for (const Entry& entry : kEntries) {
        const pugi::xml_node textureNode = XmlSelectNode(node, entry.query);
        if (!textureNode)
            continue;
        auto texture = std::make_unique<TMTexture>();
        texture->Load(textureNode, mWidth, mHeight);
        // Every slot sits under id 0, so the normal set is the first texture loaded.
        mSlots[entry.slot] = AddTexture(0, std::move(texture));
    }
}

void TMCheckBox::Update()
{
    TMCandyWidget::Update();
    for (TMTexture* texture : mSlots) {
        if (texture)
            texture->mShown = false;
    }
    // The checked slots follow the unchecked ones by three, so group + Over picks the right state:
    // checked and over gives 3 + 1 = CheckOver.
    const int group = mChecked ? CheckNormal : Normal;
    TMTexture* shown = nullptr;
    if (mDisabled) {
        shown = mSlots[group + Disabled];
    } else if (!mIsOver) {
        shown = mSlots[group + Normal];
    } else {
        TMTexture* over = mSlots[group + Over];
        // An over texture with no current image falls back to the group's normal texture.
        shown = over && over->GetCurrentImage() ? over : mSlots[group + Normal];
    }
    if (shown)
        shown->mShown = true;
}

void TMCheckBox::Draw(Pyxo::Graphics* g)
{
    ControlDrawing::SetFadedWhite(g, *this);
    TMCandyWidget::Draw(g);
}

void TMCheckBox::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    // A release counts only while the pointer is over the box.
    if (!mIsOver)
        return;
    mChecked = !mChecked;
    MarkDirty();
}

void TMCheckBox::SetChecked(bool checked)
{
    mChecked = checked;
    MarkDirty();
}
