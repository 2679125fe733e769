#include "engine/TMTexture.h"

#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "graphics/Graphics.h"
#include "shell/WidgetContainer.h"

#include <algorithm>
#include <cstdio>

namespace {

TextureHandle FindTexture(const std::string& id)
{
    EngineServices* engine = EngineServices::Get();
    TextureTable* table = engine ? engine->GetTextureTable() : nullptr;
    if (!table)
        return TextureHandle();
    TextureHandle found = table->Find(id);
    if (!found.GetRecord() && !id.empty())
        EngineContentWarning("texture \"%s\" is not in cfg\\ui.xml; the frame draws nothing", id.c_str());
    return found;
}

} // namespace

TMTexture::TMTexture(const TMTexture& other)
    : mFrames(other.mFrames), mSourceRect(other.mSourceRect), mAdditive(other.mAdditive), mFps(other.mFps),
      mCurrentFrame(other.mCurrentFrame), mFrameCount(other.mFrameCount), mOneShot(other.mOneShot),
      mAccumulator(other.mAccumulator), mShown(other.mShown), mClipRect(other.mClipRect)
{
}

TMTexture::~TMTexture() = default;

void TMTexture::Load(pugi::xml_node node, int defaultWidth, int defaultHeight)
{
    Pyxo::WidgetContainer::WakeParkedAround(mOwner);
    mSourceRect = Pyxo::Rect(XmlReadInt(node, "u", 0), XmlReadInt(node, "v", 0),
                             XmlReadInt(node, "width", defaultWidth), XmlReadInt(node, "height", defaultHeight));
    mFps = XmlReadInt(node, "fps", 0);
    const int count = XmlReadInt(node, "count", 1);
    mOneShot = XmlReadInt(node, "oneshot", 1);

    std::string base;
    XmlGetAttrString(node, "texture", base, kXmlNarrowSize);
    if (mFps != 0) {
        if (count > kMaxFrames) {
            EngineContentWarning("%s: texture \"%s\" asks for %d frames; only the first %d are looked for",
                                 XmlFileOf(node).c_str(), base.c_str(), count, kMaxFrames);
        }
        // The frames are numbered from 0 without a gap: the first number missing from the texture table ends them,
        // so a count far beyond the frames there are costs nothing.
        const int wanted = std::min(count, kMaxFrames);
        for (int i = 0; i < wanted; ++i) {
            char id[kXmlNarrowSize + 16];
            std::snprintf(id, sizeof id, "%s%02d", base.c_str(), i);
            TextureHandle frame = FindTexture(id);
            if (!frame.GetRecord())
                break;
            mFrames.push_back(frame);
        }
    } else {
        mFrames.push_back(FindTexture(base));
    }
    mFrameCount = static_cast<int>(mFrames.size());

    // Exactly "additive": the mode is case-sensitive, and "Additive" draws normally.
    std::string mode;
    mAdditive = XmlGetAttrString(node, "mode", mode) && mode == "additive";
}

void TMTexture::SetFrame(const TextureHandle& handle)
{
    Pyxo::WidgetContainer::WakeParkedAround(mOwner);
    ReleaseAll();
    mFrames.clear();
    mFrames.push_back(handle);
    mFps = 0;
    mCurrentFrame = 0;
    mFrameCount = 1;
    mOneShot = 1;
    mAccumulator = 0.0f;
}

void TMTexture::AcquireAll()
{
    for (TextureHandle& frame : mFrames)
        frame.Acquire();
}

void TMTexture::ReleaseAll()
{
    for (TextureHandle& frame : mFrames)
        frame.Release();
}

namespace {

/// One step of a texture's clock: one frame at most per call, whatever the time; the accumulator keeps the surplus.
void StepClock(int& frame, float& accumulator, float seconds, int fps, int frameCount, int oneShot)
{
    accumulator += seconds;
    const float period = 1.0f / static_cast<float>(fps);
    if (accumulator >= period) {
        ++frame;
        accumulator -= period;
    }
    if (frame >= frameCount)
        frame = oneShot != 0 && frameCount > 0 ? frameCount - 1 : 0;
}

} // namespace

void TMTexture::Advance(float seconds)
{
    if (mFps == 0)
        return;
    StepClock(mCurrentFrame, mAccumulator, seconds, mFps, mFrameCount, mOneShot);
}

uint32_t TMTexture::QuietAdvances(float seconds, uint32_t limit) const
{
    if (mFps == 0)
        return limit;
    // A single frame, or a one-shot run to its last, stays where it is whatever the clock does.
    const bool single = mFrameCount <= 1 && mCurrentFrame == 0;
    const bool ended = mOneShot != 0 && mFrameCount > 0 && mCurrentFrame == mFrameCount - 1;
    if (single || ended)
        return limit;
    int frame = mCurrentFrame;
    float accumulator = mAccumulator;
    for (uint32_t quiet = 0; quiet < limit; ++quiet) {
        StepClock(frame, accumulator, seconds, mFps, mFrameCount, mOneShot);
        if (frame != mCurrentFrame)
            return quiet;
    }
    return limit;
}

void TMTexture::SkipAdvances(uint32_t count, float seconds)
{
    if (mFps == 0)
        return;
    // Step by step: the accumulator then holds exactly what single steps leave in it.
    for (uint32_t i = 0; i < count; ++i)
        StepClock(mCurrentFrame, mAccumulator, seconds, mFps, mFrameCount, mOneShot);
}

Pyxo::Image* TMTexture::GetCurrentImage()
{
    if (mCurrentFrame < 0 || mCurrentFrame >= static_cast<int>(mFrames.size()))
        return nullptr;
    TextureHandle& frame = mFrames[static_cast<size_t>(mCurrentFrame)];
    return frame.GetRecord() ? frame.GetImage() : nullptr;
}

void TMTexture::Draw(Pyxo::Graphics* g, const Pyxo::Rect& destination)
{
    if (!mShown || !g)
        return;
    Pyxo::Image* image = GetCurrentImage();
    if (!image)
        return;
    if (mAdditive)
        g->SetDrawMode(1);
    g->DrawImageStretchedSrcRect(image, destination, mSourceRect);
    if (mAdditive)
        g->SetDrawMode(0);
}

void TMTexture::DrawTransformed(Pyxo::Graphics* g)
{
    if (!mShown || !g)
        return;
    Pyxo::Image* image = GetCurrentImage();
    if (!image)
        return;
    g->SetColor(mColor);
    if (mAdditive)
        g->SetDrawMode(1);
    g->DrawImageMatrix(image, mTransform, mSourceRect, 0.0f, 0.0f);
    if (mAdditive)
        g->SetDrawMode(0);
}

void TMTexture::DrawClipped(Pyxo::Graphics* g)
{
    if (!mShown || !g)
        return;
    Pyxo::Image* image = GetCurrentImage();
    if (!image)
        return;
    // The clip is in screen coordinates like the matrix, so it narrows the graphics' clip directly rather than
    // through ClipRect, which would add the widget's translation.
    const Pyxo::Rect clip = g->mClipRect.Intersection(mClipRect);
    if (clip.mWidth <= 0 || clip.mHeight <= 0)
        return;
    g->PushState();
    g->mClipRect = clip;
    if (mAdditive)
        g->SetDrawMode(1);
    g->DrawImageMatrix(image, mTransform, mSourceRect, 0.0f, 0.0f);
    g->PopState();
}
