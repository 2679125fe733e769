/*
 * Reads the bar's track ends and up to three optional buttons from its description, and each
 * button is built with the bar as its listener and added as its child. Presses on the arrow
 * buttons step the position by one, and Update clamps the position to the range from 0 to the
 * maximum and moves the slider along the straight line between the track's two ends. SetMax also
 * switches the buttons on or off, disabling them whenever the maximum is 0 or less.
 */
#include "engine/TMScrollBar.h"

#include "engine/TMButton.h"
#include "engine/XmlConfig.h"

TMScrollBar::~TMScrollBar() = default;

void TMScrollBar::Load(pugi::xml_node node, Pyxo::PyxoAppBase* app)
{
    LoadCommon(node);
    // A track end the description leaves out is 0.
    mDistX1 = XmlReadInt(node, "distx1");
    mDistY1 = XmlReadInt(node, "disty1");
    mDistX2 = XmlReadInt(node, "distx2");
    mDistY2 = XmlReadInt(node, "disty2");
    mUpButton = LoadButton(node, "up", kUpId, app);
    mDownButton = LoadButton(node, "down", kDownId, app);
    mSliderButton = LoadButton(node, "slider", kSliderId, app);
}

TMButton* TMScrollBar::LoadButton(pugi::xml_node node, const char* name, intptr_t id, Pyxo::PyxoAppBase* app)
{
    // The name is passed as a bound variable of the query, so it matches the element whose name
    // attribute equals it.
    const pugi::xml_node buttonNode = XmlSelectNode(node, "element[@name=$name]", {{"name", name}});
    if (!buttonNode)
        return nullptr;
    // The unique_ptr owns the button until AddChild takes it, so if Load throws, the button is
    // freed. The raw pointer is read before release because the child list owns the button
    // afterwards.
    auto button = std::make_unique<TMButton>(this, id, this);
    button->Load(buttonNode, app);
    TMButton* view = button.get();
    AddChild(name, button.release());
    return view;
}

void TMScrollBar::Update()
{
    TMCandyWidget::Update();
    // SetPosition accepts any value, so the clamp happens here, once per frame.
    if (mPosition < 0)
        mPosition = 0;
    if (mPosition > mMaximum)
        mPosition = mMaximum;
    if (mMaximum != 0 && mSliderButton) {
        // A maximum of 0 is skipped, so there is no division by zero. Example: with position 3,
        // maximum 10 and a track in y from 20 to 120, f is 0.3 and the slider's y is int(100 *
        // 0.3) + 20 = 50.
        const float f = static_cast<float>(mPosition) / static_cast<float>(mMaximum);
        mSliderButton->Move(static_cast<int>(f * static_cast<float>(mDistX2 - mDistX1)) + mDistX1,
                            static_cast<int>(static_cast<float>(mDistY2 - mDistY1) * f) + mDistY1);
    }
}

void TMScrollBar::Draw(Pyxo::Graphics* /*g*/) {}

void TMScrollBar::SetDisabled(bool disabled)
{
    if (mUpButton)
        mUpButton->SetDisabled(disabled);
    if (mDownButton)
        mDownButton->SetDisabled(disabled);
    if (mSliderButton) {
        if (disabled)
            mSliderButton->Hide();
        else
            mSliderButton->Show();
    }
}

void TMScrollBar::ButtonPress(intptr_t id)
{
    // The slider's own id changes nothing here. At either end of the range, an arrow press is
    // ignored.
    if (id == kUpId && mPosition > 0)
        --mPosition;
    else if (id == kDownId && mPosition < mMaximum)
        ++mPosition;
}

void TMScrollBar::SetMax(int maximum)
{
    mMaximum = maximum;
    // The position is not clamped here; the next Update brings it within the new maximum.
    SetDisabled(maximum <= 0);
}

void TMScrollBar::SetTrack(int x1, int y1, int x2, int y2)
{
    // The slider moves to the new track at the next Update.
    mDistX1 = x1;
    mDistY1 = y1;
    mDistX2 = x2;
    mDistY2 = y2;
}

TMButton* TMScrollBar::GetButton(intptr_t id) const
{
    switch (id) {
    case kUpId:
        return mUpButton;
    case kDownId:
        return mDownButton;
    case kSliderId:
        return mSliderButton;
    default:
        return nullptr;
    }
}
