/*
 * Reads the slider's mouse zone, its dead zones and its optional parts "back", "bar" and "thumb",
 * and AddChild records each part by name. A press in the zone sets the value. SetMax and SetValue
 * pass their numbers on to the bar. While the slider is visible, Update clamps the value and moves
 * the thumb along a track that is inset by the thumb's loaded x on both sides.
 */
#include "engine/TMSlider.h"

#include "engine/TMBar.h"
#include "engine/TMText.h"
#include "engine/XmlConfig.h"

void TMSlider::Load(pugi::xml_node node, Pyxo::PyxoAppBase* app)
{
    LoadCommon(node);
    mZoneX = XmlReadInt(node, "mz_x");
    mZoneY = XmlReadInt(node, "mz_y");
    mZoneWidth = XmlReadInt(node, "mz_width");
    mZoneHeight = XmlReadInt(node, "mz_height");
    mDeadZoneLeft = XmlReadInt(node, "mz_dz1");
    mDeadZoneRight = XmlReadInt(node, "mz_dz2");
    // Each part is optional, and a missing one leaves its pointer null, so every later use checks
    // it.
    if (const pugi::xml_node backNode = XmlSelectNode(node, "element[@name='back']")) {
        auto back = std::make_unique<TMText>(this, app);
        back->Load(backNode, app);
        AddChild("back", back.release());
    }
    if (const pugi::xml_node barNode = XmlSelectNode(node, "element[@name='bar']")) {
        auto bar = std::make_unique<TMBar>(this);
        bar->Load(barNode, app);
        AddChild("bar", bar.release());
    }
    if (const pugi::xml_node thumbNode = XmlSelectNode(node, "element[@name='thumb']")) {
        auto thumb = std::make_unique<TMText>(this, app);
        thumb->Load(thumbNode, app);
        // The thumb's loaded x becomes the margin, so the track begins where the thumb sits in the
        // description and ends the same distance from the right edge.
        mMargin = thumb->mLayoutRect.mX;
        AddChild("thumb", thumb.release());
    }
}

void TMSlider::AddChild(const std::string& name, TMCandyWidget* child)
{
    if (!child)
        return;
    // A child of another type under one of these names casts to null: it is still added, but the
    // part stays empty.
    if (name == "back")
        mBack = dynamic_cast<TMText*>(child);
    else if (name == "bar")
        mBar = dynamic_cast<TMBar*>(child);
    else if (name == "thumb")
        mThumb = dynamic_cast<TMText*>(child);
    // Presses on the parts reach the slider.
    child->mMouseVisible = false;
    TMCandyWidget::AddChild(name, child);
}

void TMSlider::SetMax(int maximum)
{
    mMaximum = maximum;
    if (mBar)
        mBar->SetMax(maximum);
}

void TMSlider::SetValue(int value)
{
    mValue = value;
    if (mBar)
        mBar->SetValue(value);
}

void TMSlider::MouseDown(int x, int y, int /*button*/, int /*clickCount*/)
{
    // The zone's bounds are inclusive: a zone at x 10 with width 100 takes presses from 10 to 110.
    if (y < mZoneY || y > mZoneY + mZoneHeight || x < mZoneX || x > mZoneX + mZoneWidth)
        return;
    // The right dead zone is measured from the widget's width, and the left one from x 0, not from
    // the zone. The right one is tested first, so where the two overlap the maximum wins. Example:
    // with width 200 and mz_dz2 15, any x above 185 gives the maximum.
    if (x > mWidth - mDeadZoneRight) {
        SetValue(mMaximum);
    } else if (x < mDeadZoneLeft) {
        SetValue(0);
    } else if (mZoneWidth != 0) {
        // A zone without width has no proportion: the value stays.
        const float along = static_cast<float>(x - mZoneX) / static_cast<float>(mZoneWidth);
        // Example: for a zone at x 10 with width 100, a press at x 60 and a maximum of 20, along
        // is 0.5 and the value is 10. The result is truncated and is only clamped later, by
        // Update.
        SetValue(static_cast<int>(along * static_cast<float>(mMaximum)));
    }
}

void TMSlider::Update()
{
    TMCandyWidget::Update();
    // A hidden slider skips the clamp, so a value outside the range stays until the slider is
    // visible again.
    if (!IsVisibleWithParents())
        return;
    if (mValue < 0)
        mValue = 0;
    if (mValue > mMaximum)
        mValue = mMaximum;
    if (mMaximum == 0 || !mThumb)
        return;
    // Example: with width 200, margin 10 and a thumb 20 wide, the track is 180. A value of 5 out
    // of 10 gives 90 - 10 = 80, which places the thumb at x 90, centred on the value. The second
    // clamp wins when the track is narrower than the thumb.
    const int track = mWidth - 2 * mMargin;
    const float along = static_cast<float>(mValue) / static_cast<float>(mMaximum);
    int p = static_cast<int>(static_cast<float>(track) * along) - mThumb->mWidth / 2;
    if (p < 0)
        p = 0;
    if (p > track - mThumb->mWidth)
        p = track - mThumb->mWidth;
    // Only x follows the value; the thumb keeps its loaded y.
    mThumb->Move(mMargin + p, mThumb->mLayoutRect.mY);
}
