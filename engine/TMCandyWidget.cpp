/*
 * Runs an engine widget's per-frame work: it advances its effect and texture sets, and keeps a
 * cached world matrix and screen bounds. InvalidateLayout marks that cache stale, and
 * GetWorldMatrix and GetScreenBounds rebuild it on demand. Update pushes the rebuilt matrix and a
 * screen-clipped rectangle into every texture set. DescribePicture builds a key that
 * PictureChanged compares with the last one to decide on a repaint, while QuietUpdates,
 * UpdatesKeepToItself, UpdatesOnlyCount and SkipUpdates let the container park and catch up idle
 * widgets. Show and Hide go through the effect's messages before falling back to SetVisible, which
 * activates or deactivates texture sets down the visible subtree. LoadCommon charges each widget's
 * pixel size against a process-wide budget, which the destructor gives back.
 */
#include "engine/TMCandyWidget.h"

#include "engine/EffectLibrary.h"
#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/ParticleSystemTable.h"
#include "engine/TMEffect.h"
#include "engine/TMTexture.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "graphics/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The full screen, used to cut screen bounds and texture clip rectangles.
const Pyxo::Rect kScreen(0, 0, EngineServices::kScreenWidth, EngineServices::kScreenHeight);

/// The engine's frame time in seconds.
float FrameSeconds()
{
    const EngineServices* engine = EngineServices::Get();
    // The interval is divided by 1000 to give seconds: an interval of 10 gives 0.01. Without an
    // engine, dt is 0 and every advance moves nothing.
    return engine ? static_cast<float>(engine->GetUpdateInterval() / 1000.0) : 0.0f;
}

bool AttrBool(pugi::xml_node node, const char* name, bool fallback)
{
    // Keeps the fallback unless XmlGetAttrBool writes a value.
    bool value = fallback;
    XmlGetAttrBool(node, name, value);
    return value;
}

// Sum of mChargedPixels over all live widgets; LoadCommon adds to it and the destructor takes
// away.
std::atomic<int64_t> gChargedPixels{0};

} // namespace

int64_t TMCandyWidget::GetChargedPixels()
{
    return gChargedPixels.load();
}

TMCandyWidget::TMCandyWidget(TMCandyWidget* parent) : mLogicalParent(parent)
{
    // Every engine widget starts hidden, and see-through until its description says otherwise.
    mVisible = false;
    mHasAlpha = true;
}

TMCandyWidget::~TMCandyWidget()
{
    // The effect goes before the children its targets name.
    mEffect.reset();
    // The ordered list and the id cache borrow pointers owned by mTextures, so they are emptied
    // before mTextures destroys the sets.
    mSetsInOrder.clear();
    mFirstSets.fill(nullptr);
    mTextures.clear();
    RemoveAllWidgets(true, false);
    mChildren.clear();
    mEffectTargets.clear();
    // Gives back this widget's share of the pixel budget.
    gChargedPixels -= mChargedPixels;
}

void WakeEffectHostWidget(TMCandyWidget* host)
{
    // The cheap check comes first, so the walk over the host runs only when some widget is parked.
    if (Pyxo::WidgetContainer::AnyParked())
        Pyxo::WidgetContainer::WakeParkedWithin(host);
}

void TMCandyWidget::SetEffect(std::unique_ptr<TMEffect> effect)
{
    mEffect = std::move(effect);
    if (mEffect)
        mEffect->MirrorStepping(&mEffectSteps);
}

void TMCandyWidget::Update()
{
    const float dt = FrameSeconds();
    // The effect is only updated while it steps; otherwise dt is not spent on it.
    if (mEffect && mEffectSteps)
        mEffect->Update(dt);
    // Effects move widgets by writing their placement (a host's own, or its children's): a widget whose placement
    // changed since its last layout is laid out again with its subtree. The parent updated first, so a move of its
    // own has already reached this widget.
    if (!mMatrixDirty && CurrentPlacement() != mLaidOutPlacement)
        InvalidateLayout();
    Widget::Update();

    if (mBoundsDirty || mMatrixDirty) {
        Pyxo::Matrix3 matrix = GetWorldMatrix();
        Pyxo::Rect bounds;
        // The shift moves only what the texture sets draw: the cached matrix and bounds stay
        // unshifted, and shifted bounds are computed fresh each time. A shift of (5, -3) draws the
        // sets 5 pixels right and 3 up.
        if (mShiftX != 0 || mShiftY != 0) {
            matrix.m[0][2] += static_cast<float>(mShiftX);
            matrix.m[1][2] += static_cast<float>(mShiftY);
            bounds = GetBoundsThrough(matrix);
        } else {
            // Without a shift the cached bounds serve, rebuilt here if stale.
            bounds = GetScreenBounds();
        }
        const Pyxo::Rect clip = bounds.Intersection(kScreen);
        for (TMTexture* texture : mSetsInOrder) {
            texture->SetTransform(matrix);
            texture->SetClipRect(clip);
        }
    }
    // Sets advance every update, whether or not the layout changed.
    for (TMTexture* texture : mSetsInOrder)
        texture->Advance(dt);
    if (mEffect) {
        EngineServices* engine = EngineServices::Get();
        // Only the particle systems owned by this widget's effect are updated.
        if (engine && engine->GetParticleSystems())
            engine->GetParticleSystems()->UpdateOwner(mEffect.get(), dt);
    }
}

void TMCandyWidget::MarkDirty()
{
    // An empty shown key makes the next PictureChanged report a change once a key can be made.
    mShownPicture.Clear();
    Widget::MarkDirty();
}

uint32_t TMCandyWidget::QuietUpdates()
{
    return QuietUpdatesRewinding(nullptr);
}

uint32_t TMCandyWidget::QuietUpdatesRewinding(const TMTexture* rewound)
{
    const float dt = FrameSeconds();
    // Each source below can only lower this ceiling; any one that is not quiet at all returns 0.
    // With an effect quiet for 120 updates and one set quiet for 30, the answer is 30.
    uint32_t quiet = kQuietLimit;
    if (mEffect) {
        quiet = mEffect->QuietUpdates(dt, quiet);
        if (quiet == 0)
            return 0;
        const EngineServices* engine = EngineServices::Get();
        const ParticleSystemTable* systems = engine ? engine->GetParticleSystems() : nullptr;
        // Live particles of this effect keep the widget awake.
        if (systems && systems->Size() != 0 && systems->Count(mEffect.get()) != 0)
            return 0;
    }
    // A stale matrix or bounds, or a placement that moved since the last layout, means the next
    // Update has work to do.
    if (mBoundsDirty || mMatrixDirty || CurrentPlacement() != mLaidOutPlacement)
        return 0;
    for (const TMTexture* texture : mSetsInOrder) {
        if (texture != rewound) {
            quiet = std::min(quiet, texture->QuietAdvances(dt, quiet));
        } else if (texture->mCurrentFrame != 0 || texture->mAccumulator != 0.0f || texture->QuietAdvances(dt, 1) == 0) {
            return 0;
        }
    }
    return quiet;
}

bool TMCandyWidget::UpdatesKeepToItself()
{
    // A widget visible along its logical parents always draws, so its updates matter beyond
    // itself.
    if (IsVisibleWithParents())
        return false;
    if (!mEffect)
        return true;
    const EngineServices* engine = EngineServices::Get();
    const ParticleSystemTable* systems = engine ? engine->GetParticleSystems() : nullptr;
    if (systems && systems->Size() != 0 && systems->Count(mEffect.get()) != 0)
        return false;
    // Hidden and without particles: the effect decides, by whether its running timers only repeat
    // ranges.
    return mEffect->OnlyRepeats();
}

bool TMCandyWidget::UpdatesOnlyCount(bool isRoot)
{
    // Its visibility follows its logical parents: each must be its parent in the tree, so that showing any of them
    // wakes the subtree (below the top, the top's own line is looked at once).
    const Pyxo::WidgetContainer* up = mParent;
    // For a widget below the parked root the loop breaks after its first logical parent; only the
    // root compares its whole logical chain against the container chain.
    for (const TMCandyWidget* logical = mLogicalParent; logical; logical = logical->mLogicalParent) {
        if (static_cast<const Pyxo::WidgetContainer*>(logical) != up)
            return false;
        if (!isRoot)
            break;
        up = up->mParent;
    }
    if (IsVisibleWithParents())
        return false;
    if (mEffect) {
        if (mEffect->IsStepping())
            return false;
        const EngineServices* engine = EngineServices::Get();
        const ParticleSystemTable* systems = engine ? engine->GetParticleSystems() : nullptr;
        if (systems && systems->Size() != 0 && systems->Count(mEffect.get()) != 0)
            return false;
    }
    for (const TMTexture* texture : mSetsInOrder) {
        // Any set with a nonzero frame rate keeps the widget awake, even when its next frame is
        // far off.
        if (texture->mFps != 0)
            return false;
    }
    return QuietUpdates() > 0;
}

bool TMCandyWidget::MovesItsSubtree()
{
    return mEffect && mEffect->IsStepping();
}

void TMCandyWidget::SkipUpdates(uint32_t count)
{
    const float dt = FrameSeconds();
    // All three catch up by the same count of frames with the same dt, so effect, base widget and
    // sets stay in step.
    if (mEffect)
        mEffect->SkipUpdates(count, dt);
    Widget::SkipUpdates(count);
    for (TMTexture* texture : mSetsInOrder)
        texture->SkipAdvances(count, dt);
}

bool TMCandyWidget::PictureChanged()
{
    // mNextPicture is reused, and Swap hands the old shown key back for the next round, so the key
    // buffers are not made again each frame.
    mNextPicture.Clear();
    if (!DescribePicture(mNextPicture)) {
        // A picture that cannot be described always counts as changed, and leaves no key to
        // compare with next time.
        mShownPicture.Clear();
        return true;
    }
    if (mNextPicture == mShownPicture)
        return false;
    mShownPicture.Swap(mNextPicture);
    return true;
}

namespace {

bool MovesByWholePixels(const Pyxo::Matrix3& m)
{
    // True only for a matrix with no rotation, scale or shear, a bottom row of (0, 0, 1) and
    // whole-number translation: a translation of (3, 4.5) fails.
    return m.m[0][0] == 1.0f && m.m[1][1] == 1.0f && m.m[0][1] == 0.0f && m.m[1][0] == 0.0f && m.m[2][0] == 0.0f &&
           m.m[2][1] == 0.0f && m.m[2][2] == 1.0f && m.m[0][2] == std::floor(m.m[0][2]) &&
           m.m[1][2] == std::floor(m.m[1][2]);
}

} // namespace

bool TMCandyWidget::DrawsWholeOnly()
{
    if (!MovesByWholePixels(mWorldMatrix))
        return true;
    for (const auto& [id, texture] : mTextures) {
        // Hidden sets are not drawn, so their transforms do not matter.
        if (texture->mShown && !MovesByWholePixels(texture->mTransform))
            return true;
    }
    return false;
}

bool TMCandyWidget::DescribePicture(PictureKey& key)
{
    // A stale matrix means the cached placement values below would not match what the next draw
    // shows.
    if (mMatrixDirty)
        return false;
    if (mEffect) {
        const EngineServices* engine = EngineServices::Get();
        if (engine && engine->GetParticleSystems() && engine->GetParticleSystems()->AnyRunning(mEffect.get()))
            return false;
    }
    // The alpha of this widget comes first, then each logical ancestor's in turn.
    for (const TMCandyWidget* widget = this; widget; widget = widget->mLogicalParent)
        key.Add(widget->mAlpha);
    key.Add(GetRect());
    key.Add(mLayoutRect);
    key.Add(CurrentPlacement());
    key.Add(mShiftX);
    key.Add(mShiftY);
    key.Add(mWorldMatrix);
    key.Add(mBoundsDirty);
    key.Add(mScreenBounds);
    key.Add(mDisabled);
    key.Add(mIsOver);
    key.Add(mIsDown);
    key.Add(mHasFocus);
    // Sets are added in mTextures order; a hidden set adds only its id and its shown flag.
    for (const auto& [id, texture] : mTextures) {
        key.Add(id);
        key.Add(texture->mShown);
        if (!texture->mShown)
            continue;
        const int frame = texture->mCurrentFrame;
        key.Add(frame);
        key.Add(texture->mFrames.size());
        const Pyxo::Image* image = nullptr;
        // A frame out of range adds no record, and the image stays null.
        if (frame >= 0 && frame < static_cast<int>(texture->mFrames.size())) {
            // The image of a frame appears once its load is done.
            TextureRecord* record = texture->mFrames[static_cast<size_t>(frame)].GetRecord();
            key.Add(record);
            if (record) {
                // The lock is held while the image pointer is read; both the record and image
                // pointers enter the key, so a load that finishes changes the key.
                const std::lock_guard guard(record->lock);
                image = record->image.get();
            }
        }
        key.Add(image);
        key.Add(texture->mSourceRect);
        key.Add(texture->mAdditive);
        key.Add(texture->mTransform);
        key.Add(texture->mColor);
        key.Add(texture->mClipRect);
    }
    return true;
}

void TMCandyWidget::Draw(Pyxo::Graphics* g)
{
    // Sets draw in mTextures order: by id ascending, and within an id in the order they were
    // added. The effect renders after the sets, with the graphics bound.
    for (auto& [id, texture] : mTextures)
        texture->DrawClipped(g);
    if (mEffect) {
        mEffect->Bind(kEffectParamGraphics, g);
        mEffect->SendRenderMessage();
    }
}

void TMCandyWidget::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    // Any show or hide the effect was playing ends here.
    mShowing = false;
    mHiding = false;
    if (visible) {
        // Activation comes after the visibility change, since ActivateTree does nothing while the
        // widget is not visible along its logical parents.
        Widget::SetVisible(true);
        ActivateTree();
    } else {
        // While the widget still counts as visible, so that exactly what was activated is deactivated.
        DeactivateTree();
        Widget::SetVisible(false);
    }
}

void TMCandyWidget::ActivateTree()
{
    if (!IsVisibleWithParents())
        return;
    Activate();
    for (auto& [name, child] : mChildren) {
        // A hidden child's subtree stays inactive until that child is shown.
        if (child->mVisible)
            child->ActivateTree();
    }
}

void TMCandyWidget::DeactivateTree()
{
    if (!IsVisibleWithParents())
        return;
    Deactivate();
    for (auto& [name, child] : mChildren) {
        if (child->mVisible)
            child->DeactivateTree();
    }
}

void TMCandyWidget::Resize(int x, int y, int width, int height)
{
    InvalidateLayout();
    // The layout rectangle is what GetWorldMatrix translates from; InvalidateLayout makes the next
    // update rebuild from it.
    mLayoutRect = Pyxo::Rect(x, y, width, height);
    Widget::Resize(x, y, width, height);
}

void TMCandyWidget::Move(int x, int y)
{
    InvalidateLayout();
    mLayoutRect.mX = x;
    mLayoutRect.mY = y;
    // Keeps the width and height from the last layout rectangle.
    Widget::Resize(x, y, mLayoutRect.mWidth, mLayoutRect.mHeight);
}

void TMCandyWidget::Activate()
{
    for (auto& [id, texture] : mTextures)
        texture->AcquireAll();
}

void TMCandyWidget::CollectTextures(std::vector<TextureHandle>& shown, std::vector<TextureHandle>& hidden) const
{
    for (const auto& [id, texture] : mTextures)
        shown.insert(shown.end(), texture->mFrames.begin(), texture->mFrames.end());
    for (const auto& [name, child] : mChildren)
        child->CollectTextures(child->mVisible ? shown : hidden, hidden);
}

void TMCandyWidget::Deactivate()
{
    for (auto& [id, texture] : mTextures)
        texture->ReleaseAll();
}

void TMCandyWidget::AddChild(const std::string& name, TMCandyWidget* child)
{
    if (!child)
        return;
    // The target points into the child's own fields, so the parent's effect writes the child's
    // offset and scale block and its scale point directly. With a duplicate name the map keeps its
    // first child, but the child still joins the container and the effect targets.
    mEffectTargets.push_back({&child->mOffsetX, &child->mScalePointX, child});
    AddWidget(child);
    mChildren.emplace(name, child);
}

TMCandyWidget* TMCandyWidget::FindChild(const std::string& name)
{
    const auto found = mChildren.find(name);
    return found != mChildren.end() ? found->second : nullptr;
}

void TMCandyWidget::LoadCommon(pugi::xml_node node)
{
    const int x = XmlReadInt(node, "x");
    const int y = XmlReadInt(node, "y");
    // A text control caches its text in an image of its size: a size beyond any screen, or many of them, would
    // take the machine's memory for pixels no one sees.
    int32_t width = 0;
    int32_t height = 0;
    // Values are held to 0 to kMaxSide.
    XmlReadNumber(node, "width", width, 0, kMaxSide);
    XmlReadNumber(node, "height", height, 0, kMaxSide);
    // The old charge is given back first, so loading the same widget again does not count it
    // twice.
    gChargedPixels -= mChargedPixels;
    // The product is taken in 64 bits: 4096 x 4096 is 16,777,216. Three such controls total
    // exactly 50,331,648, which is kPixelBudget (48 << 20); a fourth passes it.
    mChargedPixels = int64_t(width) * height;
    // fetch_add returns the total before adding, so adding the charge gives the new total that is
    // checked.
    if (gChargedPixels.fetch_add(mChargedPixels) + mChargedPixels > kPixelBudget) {
        EngineContentWarning("%s: size %d x %d passes the %lld pixels all controls may take; taken as 0 x 0",
                             XmlElementPath(node).c_str(), width, height, static_cast<long long>(kPixelBudget));
        // The charge just added is taken back, and the widget gets a 0 x 0 size.
        gChargedPixels -= mChargedPixels;
        mChargedPixels = 0;
        width = 0;
        height = 0;
    }
    bool visible = false;
    // Visibility changes only when the attribute is present and readable.
    if (XmlGetAttrBool(node, "visible", visible))
        SetVisible(visible);
    Resize(x, y, width, height);
    mHasAlpha = AttrBool(node, "has_alpha", true);
    mMouseVisible = AttrBool(node, "mousevisible", true);

    std::string effectName;
    if (XmlGetAttrString(node, "effect", effectName, kXmlNarrowSize) && !effectName.empty()) {
        // The old effect is destroyed before the new one is built and bound to this widget.
        mEffect.reset();
        SetEffect(CreateBoundEffect(effectName, this,
                                    {{kEffectParamWidgetOffset, &mOffsetX},
                                     {kEffectParamWidgetScalePoint, &mScalePointX},
                                     {kEffectParamWidget, this},
                                     {kEffectParamWidgetTargets, &mEffectTargets}}));
        if (!mEffect)
            EngineContentWarning("effect \"%s\" is not in cfg\\effect.xml; the widget shows and hides at once",
                                 effectName.c_str());
    }
    // The effect holds a pointer to the scale point, so values read after its creation still reach
    // it.
    XmlGetAttrInt(node, "scalepointx", mScalePointX);
    XmlGetAttrInt(node, "scalepointy", mScalePointY);
}

void TMCandyWidget::Show()
{
    if (mShowing)
        return;
    OnShow();
    // The flags stand before the message runs, so a function that shows the widget at once clears them again.
    const bool wasHiding = mHiding;
    mHiding = false;
    mShowing = true;
    // When the effect takes the message, the widget stays in the showing state until the effect
    // calls SetVisible, which clears the flags.
    if (mEffect && mEffect->SendMessage("onshow"))
        return;
    // No effect, or no "onshow": the flags go back to where they were, and the widget shows at
    // once.
    mShowing = false;
    mHiding = wasHiding;
    SetVisible(true);
}

void TMCandyWidget::Hide()
{
    if (mHiding)
        return;
    OnHide();
    const bool wasShowing = mShowing;
    mHiding = true;
    mShowing = false;
    // As in Show: a handled "onhide" leaves the hiding state for the effect to end through
    // SetVisible.
    if (mEffect && mEffect->SendMessage("onhide"))
        return;
    mHiding = false;
    mShowing = wasShowing;
    SetVisible(false);
}

void TMCandyWidget::ShowChildren()
{
    for (auto& [name, child] : mChildren)
        child->Show();
}

void TMCandyWidget::HideChildren()
{
    for (auto& [name, child] : mChildren)
        child->Hide();
}

bool TMCandyWidget::SendEffectMessage(const std::string& name)
{
    return mEffect && mEffect->SendMessage(name.c_str());
}

bool TMCandyWidget::IsVisibleWithParents() const
{
    // Walks the logical parents, not the container chain.
    for (const TMCandyWidget* widget = this; widget; widget = widget->mLogicalParent) {
        if (!widget->mVisible)
            return false;
    }
    return true;
}

void TMCandyWidget::SetOffset(int x, int y)
{
    // Each named child gets the same shift, set rather than added, so a subtree shares one shift.
    mShiftX = x;
    mShiftY = y;
    for (auto& [name, child] : mChildren)
        child->SetOffset(x, y);
    InvalidateLayout();
}

void TMCandyWidget::InvalidateLayout()
{
    // Marks the matrix and bounds stale down every named child, so each rebuilds from its parent's
    // new matrix.
    WakeParkedAround(this);
    mMatrixDirty = true;
    mBoundsDirty = true;
    for (auto& [name, child] : mChildren)
        child->InvalidateLayout();
}

void TMCandyWidget::RewindAnimations()
{
    WakeParkedAround(this);
    // Every set goes back to its first frame with no time carried over.
    for (auto& [id, texture] : mTextures) {
        texture->mCurrentFrame = 0;
        texture->mAccumulator = 0.0f;
    }
}

TMTexture* TMCandyWidget::AddTexture(int id, std::unique_ptr<TMTexture> texture)
{
    if (!texture)
        return nullptr;
    WakeParkedAround(this);
    // The next update gives the new set the widget's placement and clip.
    mBoundsDirty = true;
    // A set joins the end of the sets under its id.
    const auto added = mTextures.emplace(id, std::move(texture));
    // A multimap emplace always inserts at the end of the id's equal range.
    TMTexture* set = added->second.get();
    set->mOwner = this;
    // The set's distance from the map's start is its index in map order, so mSetsInOrder mirrors
    // mTextures. With ids {0, 0, 2}, adding id 1 inserts at index 2.
    mSetsInOrder.insert(mSetsInOrder.begin() + std::distance(mTextures.begin(), added), set);
    if (id >= 0 && id < kCachedIds && !mFirstSets[size_t(id)])
        mFirstSets[size_t(id)] = set;
    return set;
}

TMTexture* TMCandyWidget::GetTexture(int id, int index) const
{
    if (index < 0)
        return nullptr;
    // Index 0 of ids 0 to 3 comes from the cache without a map lookup.
    if (index == 0 && id >= 0 && id < kCachedIds)
        return mFirstSets[size_t(id)];
    auto [it, end] = mTextures.equal_range(id);
    // Steps index entries into the id's range: with three sets under id 5, index 1 gives the
    // second and index 3 gives null.
    for (; it != end && index > 0; ++it, --index) {
    }
    return it != end ? it->second.get() : nullptr;
}

Pyxo::Matrix3 TMCandyWidget::GetWorldMatrix()
{
    if (mMatrixDirty) {
        Pyxo::Transform transform;
        // Translating by minus the scale point, then rotating and scaling, then translating back
        // pivots both around the scale point. With scale 1 and no rotation, layout x 100, offset
        // 10 and scale point 20 give 100 + 10 - 20 + 20 = 110.
        transform.Translate(static_cast<float>(mLayoutRect.mX + mOffsetX - mScalePointX),
                            static_cast<float>(mLayoutRect.mY + mOffsetY - mScalePointY));
        transform.RotateDeg(mRotation);
        transform.Scale(mScale, mScale);
        transform.Translate(static_cast<float>(mScalePointX), static_cast<float>(mScalePointY));
        const Pyxo::Matrix3& local = transform.GetMatrix();
        // The parent's matrix is rebuilt first if it is stale, and this widget's local matrix is
        // applied after it.
        mWorldMatrix = mLogicalParent ? mLogicalParent->GetWorldMatrix() * local : local;
        mMatrixDirty = false;
        // Records what this matrix was made from, so Update can see later placement writes from
        // effects.
        mLaidOutPlacement = CurrentPlacement();
    }
    return mWorldMatrix;
}

TMCandyWidget::Placement TMCandyWidget::CurrentPlacement() const
{
    return {mOffsetX, mOffsetY, mScale, mScalePointX, mScalePointY, mRotation};
}

Pyxo::Rect TMCandyWidget::GetScreenBounds()
{
    if (mBoundsDirty) {
        mScreenBounds = GetBoundsThrough(GetWorldMatrix());
        mBoundsDirty = false;
    }
    return mScreenBounds;
}

Pyxo::Rect TMCandyWidget::GetBoundsThrough(const Pyxo::Matrix3& matrix)
{
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    const Pyxo::Vector2 corners[4] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const Pyxo::Vector2 p = matrix * corners[i];
        // The bounds are the axis-aligned box around the four transformed corners; the casts to
        // int truncate.
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    Pyxo::Rect bounds(static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX - minX),
                      static_cast<int>(maxY - minY));
    // Bounds never reach past the logical parent's screen bounds.
    if (mLogicalParent)
        bounds = bounds.Intersection(mLogicalParent->GetScreenBounds());
    return bounds;
}

Pyxo::Rect TMCandyWidget::GetClippedScreenRect(const Pyxo::Rect* rect)
{
    return (rect ? *rect : GetScreenBounds()).Intersection(kScreen);
}
