#pragma once

#include "engine/PictureKey.h"
#include "engine/TMIEffect.h"
#include "engine/TextureHandle.h"
#include "graphics/Matrix3.h"
#include "graphics/Rect.h"
#include "shell/Widget.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TMCandyWidget;
class TMEffect;
class TMTexture;

/// One child as its parent's effect sees it (the parent's effect slot kEffectParamWidgetTargets).
struct WidgetEffectTarget {
    int* offsetBlock = nullptr;     // the child's offset x, offset y (int) and scale (float)
    int* scalePointBlock = nullptr; // the child's scale point x, y
    TMCandyWidget* widget = nullptr;
};

/// The base of every engine widget, dialog, control and board: a logical parent and children by name, texture
/// sets by texture id (0 is the "normal" set), an optional effect instance that animates alpha, scale, offset and
/// visibility through TMIEffect and decides how the widget shows and hides, a placement with a cached world matrix
/// and screen bounds (made again at the widget's next update once its placement changed), and activation (texture sets
/// hold their images only while the widget and every ancestor are visible). Every engine widget starts hidden. Owns its
/// effect, its texture sets and its children. Main thread.
class TMCandyWidget : public Pyxo::Widget, public TMIEffect {
public:
    using EffectTarget = WidgetEffectTarget;

    explicit TMCandyWidget(TMCandyWidget* parent);
    ~TMCandyWidget() override;
    TMCandyWidget(const TMCandyWidget&) = delete;
    TMCandyWidget& operator=(const TMCandyWidget&) = delete;

    // Pyxo::Widget
    void Update() override;
    /// Quiet while no effect timer runs, no particle system of its effect lives, its layout is settled and no
    /// texture set is about to show another frame.
    [[nodiscard]] uint32_t QuietUpdates() override;
    [[nodiscard]] const std::type_info& QuietClass() const override { return typeid(TMCandyWidget); }
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override { return typeid(TMCandyWidget); }
    void SkipUpdates(uint32_t count) override;
    /// The most quiet updates a widget answers: what lies further off is looked at again then.
    static constexpr uint32_t kQuietLimit = 6000;
    /// As QuietUpdates, where `rewound` (a set that the widget's Update puts back to its first frame after each
    /// advance) is quiet while one advance from its start keeps its first frame.
    [[nodiscard]] uint32_t QuietUpdatesRewinding(const TMTexture* rewound);
    void Draw(Pyxo::Graphics* g) override;
    /// Changes the visibility and (de)activates the subtree; also TMIEffect's SetVisible.
    void SetVisible(bool visible) override;
    void Resize(int x, int y, int width, int height) override;
    void Move(int x, int y) override;
    /// Whether what Draw shows differs from the last time the manager asked, before a draw.
    bool PictureChanged() override;
    void PictureHidden() override { mShownPicture.Clear(); }
    /// The widget's picture changed in a way its description does not tell: the description is forgotten, so that
    /// the next comparison repaints the widget.
    void MarkDirty() override;
    /// When its world matrix or a shown texture set's transform is more than a move by whole pixels.
    bool DrawsWholeOnly() override;

    // Hooks and operations the controls override.
    virtual void OnShow() {} // first step of Show
    virtual void OnHide() {} // first step of Hide
    virtual void Activate();
    virtual void Deactivate();
    /// Adds the child to the container and under its name (an existing name keeps its first child). Takes
    /// ownership: a caller that made the child hands it over with release().
    virtual void AddChild(const std::string& name, TMCandyWidget* child);
    [[nodiscard]] virtual TMCandyWidget* FindChild(const std::string& name);
    /// Appends a copy (not acquired) of every frame of the texture sets of this widget and its subtree: to `shown`
    /// what showing this widget activates (its own and its visible children's), to `hidden` the subtrees of hidden
    /// children, which only a later show activates.
    virtual void CollectTextures(std::vector<TextureHandle>& shown, std::vector<TextureHandle>& hidden) const;

    // TMIEffect
    void SetAlpha(float alpha) override { mAlpha = alpha; }
    void SetScale(float scale) override
    {
        WakeParkedAround(this);
        mScale = scale;
    }
    void SetScalePointX(int x) override
    {
        WakeParkedAround(this);
        mScalePointX = x;
    }
    void SetScalePointY(int y) override
    {
        WakeParkedAround(this);
        mScalePointY = y;
    }
    void SetOffsetX(int x) override
    {
        WakeParkedAround(this);
        mOffsetX = x;
    }
    void SetOffsetY(int y) override
    {
        WakeParkedAround(this);
        mOffsetY = y;
    }

    /// The largest width or height LoadCommon takes from the description: well beyond any screen.
    static constexpr int kMaxSide = 4096;

    /// What the sizes of all live controls may add up to, in pixels: each may cache an image of its size, and the
    /// game's own interface takes some 36 million.
    static constexpr int64_t kPixelBudget = 48 << 20;
    /// The pixels the live controls take of kPixelBudget.
    [[nodiscard]] static int64_t GetChargedPixels();

    /// The attributes every element of the interface description shares. A width or height outside 0 to kMaxSide
    /// is held to it, and a size that would pass kPixelBudget is taken as 0 x 0; both are content warnings naming
    /// the element.
    void LoadCommon(pugi::xml_node node);
    /// Shows or hides through the effect's "onshow" / "onhide" when it has them, else at once.
    void Show();
    void Hide();
    void ShowChildren();
    void HideChildren();
    /// False without an effect; else whether the effect has the message.
    bool SendEffectMessage(const std::string& name);
    /// This widget and every ancestor along the logical parents are visible.
    [[nodiscard]] bool IsVisibleWithParents() const;
    void SetOffset(int x, int y);
    void InvalidateLayout();
    void RewindAnimations();
    /// Files the set under the id; null is ignored. The set, or null.
    TMTexture* AddTexture(int id, std::unique_ptr<TMTexture> texture);
    /// The index-th texture set under exactly that id, or null.
    [[nodiscard]] TMTexture* GetTexture(int id, int index) const;
    [[nodiscard]] TMTexture* GetNormalTextureSet() const { return GetTexture(0, 0); }
    Pyxo::Matrix3 GetWorldMatrix();
    Pyxo::Rect GetScreenBounds();
    Pyxo::Rect GetBoundsThrough(const Pyxo::Matrix3& matrix);
    /// The rectangle (the screen bounds when null) cut to the 800 x 600 screen.
    Pyxo::Rect GetClippedScreenRect(const Pyxo::Rect* rect);

    [[nodiscard]] TMCandyWidget* GetLogicalParent() const { return mLogicalParent; }
    [[nodiscard]] TMEffect* GetEffect() const { return mEffect.get(); }
    [[nodiscard]] bool IsShowing() const { return mShowing; }
    [[nodiscard]] bool IsHiding() const { return mHiding; }

    int mOffsetX = 0; // offset x, offset y and scale stand together: effects reach them as one block
    int mOffsetY = 0;
    float mScale = 1.0f;
    int mScalePointX = 0; // scale point x and y stand together as well
    int mScalePointY = 0;
    float mRotation = 0.0f; // degrees
    int mShiftX = 0;
    int mShiftY = 0;
    Pyxo::Rect mLayoutRect;
    float mAlpha = 1.0f;

protected:
    /// Hidden, with no particles and an effect (if any) whose running timers only repeat ranges. A subclass whose
    /// Update does more narrows the answer where it must, and names itself in KeepsToItselfClass.
    [[nodiscard]] bool UpdatesKeepToItself() override;
    /// Hidden along its logical parents (each its parent in the tree), quiet, with no timer stepping, no
    /// particles and no animated texture set: its updates then only count. What changes its Update's inputs wakes
    /// the parked subtree (placement, layout, sets, visibility, disabling, effect messages and timers, input).
    /// A subclass whose Update reads state of its own that its setters change must wake in them, or answer false.
    [[nodiscard]] bool UpdatesOnlyCount(bool isRoot) override;
    /// While its effect's timers step: their functions may place its children.
    [[nodiscard]] bool MovesItsSubtree() override;
    /// Writes into the key what Draw shows: the texture sets, the placement, the alpha along the logical parents,
    /// the pointer and enabled states. False when it cannot be told (running particles, a placement not laid out
    /// yet): the widget then counts as changed. A control whose Draw shows more adds what that depends on, or
    /// answers false.
    virtual bool DescribePicture(PictureKey& key);

    /// Makes the effect the widget's own (null: none).
    void SetEffect(std::unique_ptr<TMEffect> effect);

    std::unique_ptr<TMEffect> mEffect; // set through SetEffect, which makes it keep mEffectSteps
    bool mEffectSteps = false;         // mEffect->IsStepping(), kept by the effect
    TMCandyWidget* mLogicalParent;     // borrowed: the dialog that made this widget; null for a screen
    int64_t mChargedPixels = 0;        // of kPixelBudget
    std::vector<EffectTarget> mEffectTargets;
    std::map<std::string, TMCandyWidget*> mChildren; // by name; owned through the container, which deletes them
    std::multimap<int, std::unique_ptr<TMTexture>> mTextures; // by texture id
    /// The sets of mTextures in its order, for the walks of every update (sets are only ever added).
    std::vector<TMTexture*> mSetsInOrder;
    /// The first set under each of the ids below kCachedIds (null: none), which GetTexture answers at once.
    static constexpr int kCachedIds = 4;
    std::array<TMTexture*, kCachedIds> mFirstSets{};
    bool mHiding = false;
    bool mShowing = false;
    Pyxo::Matrix3 mWorldMatrix{true};
    Pyxo::Rect mScreenBounds;
    bool mMatrixDirty = true;
    bool mBoundsDirty = true;

private:
    /// What the world matrix is made of besides the layout rectangle and the parent, which re-lay out on change.
    struct Placement {
        int offsetX = 0;
        int offsetY = 0;
        float scale = 1.0f;
        int scalePointX = 0;
        int scalePointY = 0;
        float rotation = 0.0f;
        bool operator==(const Placement&) const = default;
    };
    [[nodiscard]] Placement CurrentPlacement() const;

    Placement mLaidOutPlacement; // what the cached world matrix was made from
    PictureKey mShownPicture;    // the key when last asked; empty after a picture that could not be told
    PictureKey mNextPicture;     // the key being made (kept for its memory)
    /// Activate here, then down the visible named children, while this widget and its ancestors are visible.
    void ActivateTree();
    void DeactivateTree();
};
