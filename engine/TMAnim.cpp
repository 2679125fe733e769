/*
 * Plays a widget's frames as a flip-book. Load reads the rate, the one-shot flag and one texture
 * set per frame. Activate acquires the frames' textures and restarts at the first frame. Update
 * advances the current frame by the elapsed time, Deactivate releases the textures, and Draw shows
 * the current frame over the widget's rectangle.
 */
#include "engine/TMAnim.h"

#include "engine/ControlDrawing.h"
#include "engine/EngineServices.h"
#include "engine/TMTexture.h"
#include "engine/XmlConfig.h"
#include "graphics/Graphics.h"

TMAnim::~TMAnim() = default;

void TMAnim::Load(pugi::xml_node node, Pyxo::PyxoAppBase* /*app*/)
{
    LoadCommon(node);
    // The locals start at 0 and false, and these stand as the rate and the flag when the reader
    // leaves them unset.
    int32_t fps = 0;
    XmlGetAttrInt(node, "fps", fps);
    mFps = fps;
    bool oneShot = false;
    XmlGetAttrBool(node, "oneshot", oneShot);
    mOneShot = oneShot;
    for (pugi::xml_node child = node.child("texture"); child; child = child.next_sibling("texture")) {
        auto frame = std::make_unique<TMTexture>();
        // Each frame is sized to the widget, so every frame fills the same rectangle.
        frame->Load(child, mWidth, mHeight);
        mFrames.push_back(std::move(frame));
    }
    mCurrent = 0;
}

void TMAnim::Activate()
{
    TMCandyWidget::Activate();
    for (auto& frame : mFrames)
        frame->AcquireAll();
    mStopped = false;
    mCurrent = 0;
}

void TMAnim::Deactivate()
{
    TMCandyWidget::Deactivate();
    for (auto& frame : mFrames)
        frame->ReleaseAll();
    mCurrent = 0;
    mStopped = true;
}

void TMAnim::Update()
{
    TMCandyWidget::Update();
    // Without frames there is nothing to step to.
    if (mStopped || mFrames.empty())
        return;
    const EngineServices* engine = EngineServices::Get();
    // The engine's update interval is in milliseconds; without an engine the clock does not move.
    // Example: at 10 fps the period is 0.1 s, and with 16 ms updates the frame steps on the
    // seventh update (clock 0.112), keeping 0.012.
    mClock += static_cast<float>((engine ? engine->GetUpdateInterval() : 0) / 1000.0);
    if (mFps == 0)
        return;
    const float period = 1.0f / static_cast<float>(mFps);
    // One frame at most per update; the clock keeps the surplus.
    if (period > mClock)
        return;
    mClock -= period;
    // On the last frame, a one-shot animation stops there and keeps showing that frame; a looping
    // one returns to frame 0.
    if (mCurrent + 1 == mFrames.size()) {
        if (mOneShot)
            mStopped = true;
        else
            mCurrent = 0;
    } else {
        ++mCurrent;
    }
    MarkDirty();
}

void TMAnim::Draw(Pyxo::Graphics* g)
{
    ControlDrawing::SetFadedWhite(g, *this);
    // The index check covers a widget with no frames, where mCurrent stays 0.
    if (mCurrent < mFrames.size())
        mFrames[mCurrent]->Draw(g, Pyxo::Rect(0, 0, mWidth, mHeight));
}
