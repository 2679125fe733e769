#pragma once

#include "engine/TMDialog.h"
#include "engine/TextureHandle.h"

#include <pugixml.hpp>

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CafeRules;
class TMButton;

/// The tray of bonus parts in the HUD (dialog "minigame", the HUD's child "minigame"): chain-bonus payouts add
/// parts of five kinds (TMMiniGame::Reward); three or more alike in a row pay the game
/// board's ApplyMiniGameBonus. Main thread, except LoadParts (the level-loading thread).
class TMMiniGame : public TMDialog {
public:
    /// The part kinds, each paying its own reward; content and the tutorial's scripts name kinds by these numbers.
    enum Reward : int { kRewardCoin = 0, kRewardClean = 1, kRewardIce = 2, kRewardHappy = 3, kRewardSpeed = 4 };
    /// The most parts the tray holds.
    static constexpr int kMaxParts = 16;
    static constexpr int kKindCount = 5;
    static constexpr int kStageCount = 40;
    /// The part speed "partparams/@speed" is held to, in pixels per second: below the least, a part moves less than
    /// a pixel in an update of 10 ms and never reaches its place; beyond the most, it reaches its place at once all
    /// the same.
    static constexpr float kMinSpeed = 100.0f;
    static constexpr float kMaxSpeed = 100000.0f;
    /// Parts stand on this line; the first rests at kFirstX, each next one at the previous x + width - 1.
    static constexpr int kPartY = 54;
    static constexpr int kFirstX = 15;
    /// RemovePart modes: 0 pushed out or cleared, 1 clicked, 2 + kind paid in a run.
    static constexpr int kRemoveQuiet = 0;
    static constexpr int kRemoveClick = 1;
    static constexpr int kRemoveChain = 2;
    /// A stage's weights are shares within these bounds; one outside them (or not finite) is read as 0.
    static constexpr float kMinPartWeight = 0.001f;
    static constexpr float kMaxPartWeight = 1000.0f;

    /// Lies on the HUD of the rules' board and pays its rewards through them.
    TMMiniGame(TMCandyWidget* hud, CafeRules& rules, Pyxo::PyxoAppBase* app, pugi::xml_node root);
    ~TMMiniGame() override;

    // Pyxo::Widget and TMDialog
    void Update() override;
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override { return typeid(TMMiniGame); }
    void Activate() override;
    void Deactivate() override;
    /// Also the parts' textures.
    void CollectTextures(std::vector<TextureHandle>& shown, std::vector<TextureHandle>& hidden) const override;
    /// A "tray..." child joins the part widgets, an "effect_ele..." child the effect elements, in element order.
    void AddChild(const std::string& name, TMCandyWidget* child) override;
    void OnControl(intptr_t controlId) override;

    /// Reads the level element's "partparams" (weights per stage and kind, the slide speed) and finds the part
    /// textures. Runs on the level-loading thread: the tray itself is cleared by the board's level start.
    virtual void LoadParts(pugi::xml_node level);
    void AddPart(int kind, bool enabled, bool atFront);
    /// A part drawn by the weights of the chain-bonus stage; nothing without weights.
    void AddRandomPart(int stage);
    /// Enables the part at the 0-based tray position.
    void EnablePartAt(int position);
    /// The part whose widget that is leaves with "onclick" and the sound "minigame_hit".
    void OnPartClicked(intptr_t widget);
    /// Removes every part and forgets the pushed-out kinds.
    void Clear();
    [[nodiscard]] int GetPartCount() const;

    // What tests and the HUD read.
    [[nodiscard]] std::vector<int> GetPartKinds() const;
    /// The widget of the part at that position, or null.
    [[nodiscard]] TMButton* GetPartWidget(int position) const;
    [[nodiscard]] const std::deque<int>& GetPendingKinds() const { return mPending; }
    /// The five normalised weights of the stage, or null.
    [[nodiscard]] const std::array<float, kKindCount>* GetStageWeights(int stage) const;
    [[nodiscard]] float GetSpeed() const { return mSpeed; }

protected:
    /// Only while empty: hidden or not, its Update moves its parts and pays a run's bonus to the rules.
    [[nodiscard]] bool UpdatesKeepToItself() override
    {
        return mTray.empty() && mPending.empty() && TMDialog::UpdatesKeepToItself();
    }
    struct Part {
        float position = 0.0f;
        TMButton* widget = nullptr;            // borrowed from the pool
        std::array<TextureHandle, 3> textures; // normal, "_s", "_e"
        int kind = 0;
        TMCandyWidget* effect = nullptr; // borrowed from the pool
    };

    void PlacePart(Part part, bool enabled, bool atFront);
    void RemovePart(size_t index, int mode);
    void PlaySound(const char* name) const;
    /// True while the board hands the level to the loading thread, whose LoadParts writes what the tray reads.
    [[nodiscard]] bool IsBoardLoading() const;

    CafeRules& mRules;                                              // borrowed
    std::vector<Part> mTray;                                        // front (left, oldest) to back
    std::deque<TMButton*> mWidgetPool;                              // borrowed children
    std::deque<TMCandyWidget*> mEffectPool;                         // borrowed children
    std::deque<int> mPending;                                       // kinds pushed out of a full tray, oldest first
    std::array<std::array<TextureHandle, kKindCount>, 3> mTextures; // normal, "_s", "_e" per kind
    std::array<bool, kKindCount> mTexturesLoaded{};
    bool mTexturesAcquired = false;
    std::map<int, std::array<float, kKindCount>> mWeights; // by stage index
    float mSpeed = 0.0f;                                   // pixels per second
    bool mPoolEmptyLogged = false;
    size_t mCapacity = kMaxParts; // parts the tray holds: no more than it has buttons and bursts for
    std::string mFile;            // the file the tray's description was read from, for warnings
};
