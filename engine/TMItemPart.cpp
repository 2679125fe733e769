/*
 * A part is one drawable layer of an item. It has an animation player whose sequence names are
 * built from part name, skin, orientation and animation, and it may carry an effect, a text
 * caption and fading afterimages. The constructor registers the part's drawing fields as effect
 * targets with the part and its owner. Load then reads the description, binds the effect and loads
 * the player. Each frame, Update steps effect, particles and player and reports a finished
 * sequence to the owner. Draw and DescribePicture both place frames through PlaceFrame, so what is
 * drawn and what is described agree.
 */
#include "engine/TMItemPart.h"

#include "engine/DeferredImageReleases.h"
#include "engine/EffectLibrary.h"
#include "engine/EngineServices.h"
#include "engine/GameClock.h"
#include "engine/ParticleSystemTable.h"
#include "engine/PooledImages.h"
#include "engine/TMEffect.h"
#include "engine/TMItem.h"
#include "engine/XmlConfig.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "shell/DamageRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Caption colours are 0xRRGGBBAA.
Pyxo::Color CaptionColor(uint32_t rgba)
{
    // For example 0xFF000080 gives red 255, green 0, blue 0 and alpha 128.
    return Pyxo::Color(int(rgba >> 24), int((rgba >> 16) & 0xFF), int((rgba >> 8) & 0xFF), int(rgba & 0xFF));
}

ParticleSystemTable* ParticleSystems()
{
    EngineServices* engine = EngineServices::Get();
    // Without an engine there is no table, and every caller then skips its particle work.
    return engine ? engine->GetParticleSystems() : nullptr;
}

constexpr uint32_t kHighlightAlpha = 50;
constexpr float kAfterimageLife = 70.0f;

// Frame fields come from animation files and hold any 32-bit value: sums of them are taken wide and held to the
// range of a coordinate, so that a hostile file draws far off screen instead of wrapping onto it.
int ClampCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    // NaN maps to 0, and values beyond the 32-bit range stop at its ends.
    return static_cast<int>(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

} // namespace

TMItemPart::TMItemPart(TMItem* owner) : mOwner(owner)
{
    // The same set of field addresses goes into the part's own list and into the owner's list, so
    // both effects drive these fields.
    const EffectTarget target{&mEffectOffset, &mScale,       &mEffectScalePoint, &mAlpha,
                              &mVisible,      &mIsCheckmark, &mCaptionColor,     &mCaptionShadowColor};
    mTargets.Register(target);
    if (mOwner) {
        mOwner->RegisterEffectTarget(target);
        // The part's effect sees the owner's presence and not a flag of its own.
        mTargets.present = &mOwner->mPresent;
    }
}

TMItemPart::~TMItemPart()
{
    if (mEffect) {
        // Particle systems started by this part's effect are removed together with it.
        if (ParticleSystemTable* systems = ParticleSystems())
            systems->RemoveOwner(mEffect.get());
    }
}

bool TMItemPart::Load(pugi::xml_node node)
{
    const std::string name = XmlReadString(node, "name");
    const std::string effect = XmlReadString(node, "effect");
    const std::string font = XmlReadString(node, "font");
    const std::string subFont = XmlReadString(node, "sub_font");
    if (!font.empty())
        mFont = EngineServices::GetFont(font);
    if (!subFont.empty())
        mSubFont = EngineServices::GetFont(subFont);

    // Offsets and name are read into locals and assigned only after the order points, so a reload
    // replaces them all at once.
    const int32_t offsX = XmlReadInt(node, "offs_x");
    const int32_t offsY = XmlReadInt(node, "offs_y");
    mScalePointX = XmlReadInt(node, "scale_point_x");
    mScalePointY = XmlReadInt(node, "scale_point_y");

    for (pugi::xml_node child = node.child("exchange_skin"); child; child = child.next_sibling("exchange_skin"))
        mExchangeSkins[XmlReadString(child, "from")] = XmlReadString(child, "to");

    mMirror = XmlReadInt(node, "mirror") != 0;

    mOrderPoints = {};
    std::string parentZ;
    bool ownDepth = false;
    // With "zover" set, the part has no parent_z and its order points stay zero.
    XmlGetAttrBool(node, "zover", ownDepth);
    mOwnDepth = ownDepth;
    if (!mOwnDepth) {
        parentZ = XmlReadString(node, "parent_z");
        for (size_t i = 0; i < mOrderPoints.size(); ++i) {
            char key[32];
            std::snprintf(key, sizeof(key), "order%zu_x", i);
            mOrderPoints[i].x = XmlReadInt(node, key);
            std::snprintf(key, sizeof(key), "order%zu_y", i);
            mOrderPoints[i].y = XmlReadInt(node, key);
        }
    }

    mParentZ = parentZ;
    mName = name;
    mOffsX = offsX;
    mOffsY = offsY;
    mIsCheckmark = mName == "checkmark";

    if (mEffect) {
        // On a reload, the particle systems of the previous effect go before that effect is
        // deleted.
        if (ParticleSystemTable* systems = ParticleSystems())
            systems->RemoveOwner(mEffect.get());
        mEffect.reset();
    }
    if (!effect.empty()) {
        mEffect =
            CreateBoundEffect(effect, this, {{kEffectParamTargetList, &mTargets}, {kEffectParamVisible, &mVisible}});
        if (mEffect) {
            mEffect->MirrorStepping(&mEffectSteps);
            mEffect->SendMessage("oncreate");
            // The particle functions place their emitters from these; computed once, here.
            mAnchor = GetPosition();
            // The player is built only further down, so on a first load only the position and the
            // scale point shape the anchor; on a reload the old player's frame shifts it.
            if (mPlayer) {
                const AnmSequence* sequence = mPlayer->GetCurrentSequence();
                const AnmFrame* frame = mPlayer->GetCurrentFrame();
                if (sequence && frame) {
                    mAnchor.x += sequence->width - frame->offsetX - frame->width;
                    mAnchor.y += frame->offsetY;
                }
            }
            // These fixed offsets are added to the scale point on both axes.
            mAnchor.x += mScalePointX + 400;
            mAnchor.y += mScalePointY + 300;
            mEffect->Bind(kEffectParamAnchorX, &mAnchor.x);
            mEffect->Bind(kEffectParamAnchorY, &mAnchor.y);
            mEffect->Bind(kEffectParamOrientation, &mOrientation);
            mEffect->Bind(kEffectParamMirror, &mMirror);
        }
    }

    auto player = std::make_unique<AnimPlayer>(this, mOwner);
    // A player whose sequences fail to load is dropped; on a reload the earlier player then stays.
    if (player->Load(mName))
        mPlayer = std::move(player);
    return true;
}

EffectPoint TMItemPart::GetPosition() const
{
    EffectPoint position{mOffsX, mOffsY};
    if (mOwner) {
        // The owner's position plus its offset, so moving the item moves every part.
        position.x += mOwner->mPosX + mOwner->mOffsX;
        position.y += mOwner->mPosY + mOwner->mOffsY;
    }
    return position;
}

std::string TMItemPart::SequenceName(const std::string& animation) const
{
    // For example name "door", skin "red", orientation "tl" and animation "open" give
    // "doorredtlopen". A checkmark leaves the orientation out.
    std::string name = mName + mSkin;
    if (!mIsCheckmark)
        name += mOrientation;
    return name + animation;
}

void TMItemPart::Show(bool show)
{
    // As in TMItem::Show, an effect that takes the message handles the visibility itself.
    if (mEffect && mEffect->SendMessage(show ? "onshow" : "onhide"))
        return;
    SetVisible(show);
}

bool TMItemPart::IsVisible() const
{
    // A part shows only while both it and its owner are visible.
    return mVisible && (!mOwner || mOwner->IsVisible());
}

void TMItemPart::SetSkin(const std::string& skin)
{
    const auto exchanged = mExchangeSkins.find(skin);
    // A skin listed in the exchange table is replaced by its target skin; any other skin is kept
    // as given.
    mSkin = exchanged != mExchangeSkins.end() ? exchanged->second : skin;
}

void TMItemPart::SetOrientation(const std::string& orientation, bool restart)
{
    mOrientation = orientation;
    if (!orientation.empty()) {
        // An orientation starting with 'm' that is not in the table is kept as it stands, but it
        // still draws mirrored. An empty orientation leaves mMirror unchanged.
        if (orientation[0] == 'm') {
            // The mirrored orientations draw the sequences of their unmirrored twin flipped.
            static const std::map<std::string, std::string> kUnmirrored = {
                {"mbr", "br"}, {"mtr", "tr"}, {"mtl", "tl"}, {"mbl", "bl"}, {"mr", "r"}};
            if (const auto found = kUnmirrored.find(orientation); found != kUnmirrored.end())
                mOrientation = found->second;
            mMirror = true;
        } else {
            mMirror = false;
        }
    }
    // Only a part that is playing restarts. keepTime carries the playback position into the new
    // orientation's sequence, and its sheets are then fetched.
    if (restart && mPlayer && mPlayer->GetState() == AnimPlayer::Playing) {
        PlayAnimation(mCurrentAnimation, true);
        AcquireSkinImages();
    }
}

bool TMItemPart::PlayAnimation(const std::string& animation, bool keepTime)
{
    // An empty animation never starts a sequence, and it leaves mCurrentAnimation unchanged.
    if (!mPlayer || animation.empty())
        return false;
    const bool started = mPlayer->Play(SequenceName(animation), keepTime);
    if (started)
        mCurrentAnimation = animation;
    return started;
}

void TMItemPart::SwitchAnimation(const std::string& animation)
{
    if (!mPlayer)
        return;
    std::string name = SequenceName(animation);
    // Names longer than 259 characters are cut to 259 before they reach the player.
    if (name.size() > 259)
        name.resize(259);
    mPlayer->PlayVariant(name);
}

bool TMItemPart::AcquireSkinImages()
{
    if (!mPlayer || !mPlayer->GetData())
        return false;
    std::string key = mSkin;
    if (!mIsCheckmark)
        key += mOrientation;
    const std::vector<AnmSequence>& sequences = mPlayer->GetData()->mSequences;
    std::vector<AnimPlayer::Sheet>& sheets = mPlayer->GetSheets();
    // Sheets are indexed like the player's sequences. A sheet is fetched once when its sequence
    // name contains skin plus orientation, and the requested flag stops a second fetch until
    // ReleaseImages clears it.
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (sheets[i].requested || sequences[i].name.find(key) == std::string::npos)
            continue;
        sheets[i].requested = true;
        sheets[i].image = GetPooledImageLater(sequences[i].fileName);
    }
    return true;
}

void TMItemPart::ReleaseImages(DeferredImageReleases* deferred)
{
    if (!mPlayer || !mPlayer->GetData())
        return;
    for (AnimPlayer::Sheet& sheet : mPlayer->GetSheets()) {
        if (!sheet.requested)
            continue;
        // With a deferred list, the release waits in that list; without one, the sheet is let go
        // at once. In both cases the flag is cleared, so AcquireSkinImages fetches the sheet
        // again.
        if (deferred)
            deferred->Defer(sheet.image);
        else
            sheet.image.Release();
        sheet.requested = false;
    }
}

float TMItemPart::GetDuration() const
{
    return mPlayer ? mPlayer->GetDuration() : 0.0f;
}

void TMItemPart::PlayToFrame(int frame)
{
    if (mPlayer)
        mPlayer->PlayToFrame(frame);
}

void TMItemPart::Pause()
{
    if (mPlayer)
        mPlayer->Pause();
}

void TMItemPart::Resume()
{
    if (mPlayer)
        mPlayer->Resume();
}

void TMItemPart::RunOnIfPlaying(const std::string& animation)
{
    if (!mPlayer)
        return;
    const AnmSequence* sequence = mPlayer->GetCurrentSequence();
    // The test is a substring match, so any sequence whose name contains the animation counts.
    if (sequence && sequence->name.find(animation) != std::string::npos) {
        mPlayer->CancelPlayToFrame();
        mPlayer->Resume();
    }
}

void TMItemPart::Update()
{
    // A hidden part steps neither its effect, its particles nor its player.
    if (!IsVisible())
        return;
    if (mEffect) {
        if (mEffectSteps)
            mEffect->Update(gFrameDelta);
        if (ParticleSystemTable* systems = ParticleSystems())
            systems->UpdateOwner(mEffect.get(), gFrameDelta);
    }
    if (mPlayer) {
        bool ended = false;
        mPlayer->Update(ended);
        // The owner gets the part's last started animation, which may differ from the sequence a
        // SwitchAnimation put in the player.
        if (ended && mOwner)
            mOwner->OnAnimationEnd(this, mCurrentAnimation);
    }
}

void TMItemPart::RebuildCaption()
{
    // A fresh image of the caption's size is made each time; with no font it stays undrawn but
    // still counts as built.
    mCaptionImage = std::make_unique<Pyxo::MemoryImage>();
    mCaptionImage->Create(mCaptionWidth, mCaptionHeight);
    if (mFont) {
        Pyxo::Graphics g(mCaptionImage.get());
        const Pyxo::Rect rect(0, 0, mCaptionWidth, mCaptionHeight);
        constexpr int kCentred = 0;
        // The sub font draws first in the shadow colour, and the main font then draws over it at
        // the same rectangle.
        if (mSubFont) {
            g.SetFont(mSubFont);
            g.SetColor(CaptionColor(mCaptionShadowColor));
            g.DrawWrappedText(rect, mCaption, -1, kCentred);
        }
        g.SetFont(mFont);
        g.SetColor(CaptionColor(mCaptionColor));
        g.DrawWrappedText(rect, mCaption, -1, kCentred);
    }
    mCaptionDirty = false;
}

void TMItemPart::Draw(Pyxo::Graphics* g)
{
    if (IsVisible()) {
        for (const Afterimage& afterimage : mAfterimages) {
            // Each afterimage draws at life/255 alpha; a new one starts at 70/255, about 0.27. The
            // part's alpha is put back afterwards.
            const float alpha = mAlpha;
            mAlpha = afterimage.life / 255.0f;
            DrawFrame(g, {afterimage.x, afterimage.y}, static_cast<Pyxo::MemoryImage*>(afterimage.image),
                      afterimage.sequenceWidth, afterimage.frame);
            mAlpha = alpha;
        }

        const bool animating =
            mPlayer && (mPlayer->GetState() == AnimPlayer::Playing || mPlayer->GetState() == AnimPlayer::Paused);
        // A caption replaces the animation frame entirely; a stopped player with no caption draws
        // nothing.
        if (animating || mHasCaption) {
            const EffectPoint position = DrawPosition();
            if (!mHasCaption) {
                const AnmSequence* sequence = mPlayer->GetCurrentSequence();
                const AnmFrame* frame = mPlayer->GetCurrentFrame();
                if (sequence && frame)
                    DrawFrame(g, position, static_cast<Pyxo::MemoryImage*>(mPlayer->GetCurrentSheet()->image),
                              sequence->width, *frame);
            } else {
                // The caption image is rebuilt lazily, on the first draw after SetText.
                if (mCaptionDirty || !mCaptionImage)
                    RebuildCaption();
                const AnmFrame whole{0, 0, mCaptionWidth, mCaptionHeight, 0, 0};
                DrawFrame(g, position, mCaptionImage.get(), mCaptionWidth, whole);
            }
        }
    }
    if (mEffect) {
        // The effect renders with this Graphics every frame, even while the part is hidden.
        mEffect->Bind(kEffectParamGraphics, g);
        mEffect->SendRenderMessage();
    }
}

bool TMItemPart::DescribePicture(PictureKey& key, Pyxo::Rect& bounds, bool& scaled)
{
    bounds = Pyxo::Rect();
    scaled = false;
    if (mEffect) {
        const EngineServices* engine = EngineServices::Get();
        // While one of the effect's particle systems runs, false is returned: the picture cannot
        // be described by the key.
        if (engine && engine->GetParticleSystems() && engine->GetParticleSystems()->AnyRunning(mEffect.get()))
            return false;
    }
    // A hidden part gives an empty key and empty bounds.
    if (!IsVisible())
        return true;
    // A frame drawn scaled or filtered may touch the pixels beside its rectangle.
    constexpr int kMargin = 2;
    // Every frame adds its image, place and fields to the key. The bounds grow by its destination
    // plus the margin, and scaled is set when the destination size differs from the source.
    const auto addFrame = [&](Pyxo::Image* image, EffectPoint position, int32_t sequenceWidth, const AnmFrame& frame) {
        key.Add(image);
        key.Add(position);
        key.Add(sequenceWidth);
        key.Add(frame);
        if (!image)
            return;
        const FramePlacement placement = PlaceFrame(position, sequenceWidth, frame);
        if (placement.source.mWidth <= 0 || placement.source.mHeight <= 0)
            return;
        const Pyxo::Rect& d = placement.destination;
        bounds = Pyxo::BoundingBox(
            bounds, Pyxo::Rect(d.mX - kMargin, d.mY - kMargin, d.mWidth + 2 * kMargin, d.mHeight + 2 * kMargin));
        scaled = scaled || d.mWidth != placement.source.mWidth || d.mHeight != placement.source.mHeight;
    };
    // The key takes in every input PlaceFrame and DrawFrame use, so any change to the drawing
    // changes the key.
    key.Add(mMirror);
    key.Add(mIsCheckmark);
    key.Add(mTint);
    key.Add(mFillEnabled);
    key.Add(mFillLevel);
    key.Add(mScale);
    key.Add(mScalePointX);
    key.Add(mScalePointY);
    key.Add(mEffectScalePoint);
    key.Add(mOwner && mOwner->IsMouseOver());
    for (const Afterimage& afterimage : mAfterimages) {
        key.Add(afterimage.life);
        addFrame(static_cast<Pyxo::MemoryImage*>(afterimage.image), {afterimage.x, afterimage.y},
                 afterimage.sequenceWidth, afterimage.frame);
    }
    key.Add(mAlpha);
    const bool animating =
        mPlayer && (mPlayer->GetState() == AnimPlayer::Playing || mPlayer->GetState() == AnimPlayer::Paused);
    key.Add(animating);
    key.Add(mHasCaption);
    if (!animating && !mHasCaption)
        return true;
    const EffectPoint position = DrawPosition();
    if (!mHasCaption) {
        const AnmSequence* sequence = mPlayer->GetCurrentSequence();
        const AnmFrame* frame = mPlayer->GetCurrentFrame();
        if (sequence && frame)
            addFrame(static_cast<Pyxo::MemoryImage*>(mPlayer->GetCurrentSheet()->image), position, sequence->width,
                     *frame);
        return true;
    }
    key.Add(mCaptionDirty);
    key.Add(mCaption);
    key.Add(mCaptionColor);
    key.Add(mCaptionShadowColor);
    key.Add(mFont);
    key.Add(mSubFont);
    // The caption is made with its first draw: the size it will have stands for it.
    const AnmFrame whole{0, 0, mCaptionWidth, mCaptionHeight, 0, 0};
    // Before the first draw the key holds a null image, while the bounds still cover the caption's
    // expected place.
    addFrame(mCaptionDirty || !mCaptionImage ? nullptr : mCaptionImage.get(), position, mCaptionWidth, whole);
    if (mCaptionDirty || !mCaptionImage) {
        const FramePlacement placement = PlaceFrame(position, mCaptionWidth, whole);
        const Pyxo::Rect& d = placement.destination;
        bounds = Pyxo::BoundingBox(
            bounds, Pyxo::Rect(d.mX - kMargin, d.mY - kMargin, d.mWidth + 2 * kMargin, d.mHeight + 2 * kMargin));
        scaled = scaled || d.mWidth != placement.source.mWidth || d.mHeight != placement.source.mHeight;
    }
    return true;
}

EffectPoint TMItemPart::DrawPosition() const
{
    EffectPoint position = GetPosition();
    position.x += mEffectOffset.x;
    position.y += mEffectOffset.y;
    return position;
}

TMItemPart::FramePlacement TMItemPart::PlaceFrame(EffectPoint position, int32_t sequenceWidth,
                                                  const AnmFrame& frame) const
{
    const bool mirrored = mMirror && !mIsCheckmark;
    Pyxo::Rect source(frame.x, frame.y, frame.width, frame.height);
    // When mirrored, the offset is measured from the sequence's right edge: width 100, offset 10
    // and frame width 30 give 60.
    const int64_t offsetX = mirrored ? int64_t{sequenceWidth} - frame.offsetX - frame.width : int64_t{frame.offsetX};
    int x = ClampCoordinate(static_cast<double>(position.x + offsetX));
    int y = ClampCoordinate(static_cast<double>(int64_t{position.y} + frame.offsetY));
    int width = frame.width;
    int height = frame.height;
    if (mFillEnabled) {
        // Only the bottom rows, each where it stands in the full frame.
        const float level = std::clamp(mFillLevel, 0.0f, 1.0f);
        // For example level 0.25 and height 40 give 10 rows: source and destination both move down
        // by the 30 skipped rows, so the frame fills from the bottom.
        const int rows = static_cast<int>(std::lround(level * static_cast<float>(frame.height)));
        const int skipped = frame.height - rows;
        source.mY = ClampCoordinate(static_cast<double>(int64_t{source.mY} + skipped));
        source.mHeight = rows;
        y = ClampCoordinate(static_cast<double>(int64_t{y} + skipped));
        height = rows;
    }
    // Scales within 0.01 of 1 draw at full size. Otherwise the frame shrinks or grows about the
    // scale point: scale 0.5 and a pivot of 20 move x by 10 and halve the width.
    if (std::fabs(mScale - 1.0f) >= 0.01f) {
        const auto px = static_cast<float>(int64_t{mScalePointX} + mEffectScalePoint.x);
        const auto py = static_cast<float>(int64_t{mScalePointY} + mEffectScalePoint.y);
        x = ClampCoordinate(static_cast<float>(x) + px * (1.0f - mScale));
        y = ClampCoordinate(static_cast<float>(y) + py * (1.0f - mScale));
        width = ClampCoordinate(static_cast<float>(width) * mScale);
        height = ClampCoordinate(static_cast<float>(height) * mScale);
    }
    return {source, Pyxo::Rect(x, y, width, height)};
}

void TMItemPart::DrawFrame(Pyxo::Graphics* g, EffectPoint position, Pyxo::Image* image, int32_t sequenceWidth,
                           const AnmFrame& frame)
{
    if (!image || !g)
        return;
    const bool mirrored = mMirror && !mIsCheckmark;
    g->PushState();

    // A tint colourizes the frame; alpha then scales the tint's alpha, or colourizes in white at
    // that alpha when there is no tint.
    if (mTint != 0) {
        g->SetColor(Pyxo::Color(mTint));
        g->SetColorize(true);
    }
    const float alpha = std::min(mAlpha, 1.0f);
    if (alpha < 1.0f) {
        if (g->GetColorize()) {
            Pyxo::Color color = g->GetColor();
            color.mAlpha = static_cast<int>(static_cast<float>(color.mAlpha) * alpha);
            g->SetColor(color);
        } else {
            g->SetColor(Pyxo::Color(255, 255, 255, static_cast<int>(alpha * 255.0f)));
            g->SetColorize(true);
        }
    }

    const FramePlacement placement = PlaceFrame(position, sequenceWidth, frame);
    const Pyxo::Rect& source = placement.source;
    const Pyxo::Rect& destination = placement.destination;
    if (source.mHeight > 0 && source.mWidth > 0) {
        g->DrawImageMirror(image, destination, source, mirrored);
        // Under the pointer, the frame is drawn a second time in draw mode 1 with faint white,
        // which gives the highlight.
        if (mOwner && mOwner->IsMouseOver()) {
            g->SetDrawMode(1);
            g->SetColor(Pyxo::Color(255, 255, 255, kHighlightAlpha));
            g->SetColorize(true);
            g->DrawImageMirror(image, destination, source, mirrored);
        }
    }
    // PopState undoes the colour, colourize and draw-mode changes made above.
    g->PopState();
}

void TMItemPart::SetText(const std::wstring& text, int32_t width, int32_t height)
{
    mCaptionDirty = true;
    // Empty text turns the caption off but keeps the old caption text and size.
    if (text.empty()) {
        mHasCaption = false;
        return;
    }
    mHasCaption = true;
    mCaption = text;
    mCaptionWidth = width;
    mCaptionHeight = height;
}

void TMItemPart::AgeAfterimages(float amount)
{
    for (Afterimage& afterimage : mAfterimages)
        afterimage.life -= amount;
    // Afterimages at zero life or below are removed once they have aged.
    mAfterimages.remove_if([](const Afterimage& afterimage) { return afterimage.life <= 0.0f; });
}

void TMItemPart::RecordAfterimage()
{
    if (!mPlayer)
        return;
    const AnmSequence* sequence = mPlayer->GetCurrentSequence();
    const AnmFrame* frame = mPlayer->GetCurrentFrame();
    if (!sequence || !frame)
        return;
    // The afterimage keeps the position of this frame, effect offset included, so it stays where
    // it was while the part moves on.
    const EffectPoint position = GetPosition();
    // Copy-constructed: a copy shares the sheet however the player holds it.
    mAfterimages.push_back(Afterimage{mPlayer->GetCurrentSheet()->image, *frame, sequence->width,
                                      position.x + mEffectOffset.x, position.y + mEffectOffset.y, kAfterimageLife});
}

void TMItemPart::SendEffectMessage(const std::string& message)
{
    if (mEffect)
        mEffect->SendMessage(message.c_str());
}

TMItemPart* TMItemPart::GetParentPart() const
{
    if (mParentZ.empty())
        return nullptr;
    // parent_z has the form "item:part". Without a colon there is no parent; otherwise the result
    // is the first part of that name on the first item of that name.
    const size_t colon = mParentZ.find(':');
    if (colon == std::string::npos)
        return nullptr;
    TMItem* item = TMItem::FindByName(mParentZ.substr(0, colon));
    return item ? item->FindPart(mParentZ.substr(colon + 1), 0) : nullptr;
}
