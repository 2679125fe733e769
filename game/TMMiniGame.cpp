/*
 * Runs the HUD tray of bonus parts. AddChild sorts "tray" buttons and "effect_ele" children into
 * pools, and the pools' sizes cap the tray's capacity. LoadParts, on the level-loading thread,
 * reads the per-stage kind weights, the slide speed and the per-kind textures. AddRandomPart draws
 * a kind from those weights, and PlacePart lends the part a button and an effect element from the
 * pools; when the tray is full, PlacePart pushes the oldest part out into mPending. Update re-adds
 * pending kinds, slides parts toward their resting places and pays a settled run of three or more
 * alike before removing it. RemovePart returns the widgets to the pools. Clicks and updates are
 * ignored while the board is loading.
 */
#include "game/TMMiniGame.h"

#include "engine/ControlDrawing.h"
#include "engine/EngineLog.h"
#include "engine/EngineRandom.h"
#include "engine/GameClock.h"
#include "engine/TMButton.h"
#include "engine/TMEngine.h"
#include "engine/TMSoundManager.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "game/CafeRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// The effect element of a part stands this far up and left of it.
constexpr int kEffectDX = -11;
constexpr int kEffectDY = -17;
constexpr const char* kChainMessages[TMMiniGame::kKindCount] = {"onchaincoin", "onchaincleaning", "onchainice",
                                                                "onchainhappy", "onchainspeed"};

} // namespace

TMMiniGame::TMMiniGame(TMCandyWidget* hud, CafeRules& rules, Pyxo::PyxoAppBase* app, pugi::xml_node root)
    : TMDialog(hud, app), mRules(rules), mFile(XmlFileOf(root))
{
    LoadByName(root, "minigame");
    // LoadByName adds the children through AddChild, and within this constructor's body that call
    // reaches this class's override, so the pools are filled by now. For example, 12 valid tray
    // buttons and 20 effect elements give a capacity of 12, below kMaxParts of 16, and the warning
    // names those counts.
    mCapacity = std::min({size_t(kMaxParts), mWidgetPool.size(), mEffectPool.size()});
    if (mCapacity < size_t(kMaxParts))
        EngineContentWarning("%s: minigame: %zu part widgets and %zu effect elements for a tray of %d; %zu parts fit",
                             mFile.c_str(), mWidgetPool.size(), mEffectPool.size(), kMaxParts, mCapacity);
}

TMMiniGame::~TMMiniGame() = default;

void TMMiniGame::AddChild(const std::string& name, TMCandyWidget* child)
{
    // A rfind at position 0 is a prefix test, so "tray3" and "tray_a" both qualify.
    if (child && name.rfind("tray", 0) == 0) {
        auto* button = dynamic_cast<TMButton*>(child);
        if (!button) {
            EngineContentWarning("%s: minigame: \"%s\" is no button; it holds no part", mFile.c_str(), name.c_str());
        } else if (button->mWidth <= 0 || button->mHeight <= 0) {
            // A part on a button of no area cannot be clicked, and a lesson that waits for that click waits for good.
            EngineContentWarning("%s: minigame: \"%s\" is %d x %d, too small to click; it holds no part", mFile.c_str(),
                                 name.c_str(), button->mWidth, button->mHeight);
        } else {
            mWidgetPool.push_back(button);
        }
    } else if (child && name.rfind("effect_ele", 0) == 0) {
        mEffectPool.push_back(child);
    }
    TMDialog::AddChild(name, child);
}

void TMMiniGame::Activate()
{
    TMDialog::Activate();
    // The flag keeps a second Activate from acquiring the textures again before a Deactivate. Only
    // the kinds LoadParts has found are acquired.
    if (mTexturesAcquired)
        return;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (!mTexturesLoaded[size_t(kind)])
            continue;
        for (auto& set : mTextures)
            set[size_t(kind)].Acquire();
    }
    mTexturesAcquired = true;
}

void TMMiniGame::CollectTextures(std::vector<TextureHandle>& shown, std::vector<TextureHandle>& hidden) const
{
    TMDialog::CollectTextures(shown, hidden);
    for (const auto& set : mTextures)
        shown.insert(shown.end(), set.begin(), set.end());
}

void TMMiniGame::Deactivate()
{
    TMDialog::Deactivate();
    if (!mTexturesAcquired)
        return;
    for (auto& set : mTextures) {
        for (TextureHandle& texture : set)
            texture.Release();
    }
    mTexturesAcquired = false;
}

bool TMMiniGame::IsBoardLoading() const
{
    return mRules.IsLevelLoading();
}

void TMMiniGame::PlaySound(const char* name) const
{
    TMEngine::PlaySound(name);
}

// ---- Configuration ------------------------------------------------------------------------------------------------

void TMMiniGame::LoadParts(pugi::xml_node level)
{
    mWeights.clear();
    const pugi::xml_node params = level.child("partparams");
    if (!params)
        EngineContentWarning("minigame: the level has no \"partparams\"; chain payouts add no random parts");
    for (int stage = 0; stage < kStageCount; ++stage) {
        std::array<float, kKindCount> weights{};
        for (int kind = 0; kind < kKindCount; ++kind) {
            char name[32];
            // The name holds the 1-based kind and stage in two digits each; kind index 1 at stage
            // index 4 reads "bonus0205".
            std::snprintf(name, sizeof name, "bonus%02d%02d", kind + 1, stage + 1);
            float& weight = weights[size_t(kind)];
            if (!XmlGetAttrFloat(params, name, weight) || weight == 0.0f)
                continue;
            // Shares beyond these bounds cannot be held in proportion by the draw: a tiny one is never reached,
            // a huge one leaves the others nothing.
            if (!std::isfinite(weight) || weight < kMinPartWeight || weight > kMaxPartWeight) {
                EngineContentWarning("minigame: \"partparams\" %s=\"%s\" is not a weight from %g to %g; taken as 0",
                                     name, params.attribute(name).value(), static_cast<double>(kMinPartWeight),
                                     static_cast<double>(kMaxPartWeight));
                weight = 0.0f;
            }
        }
        float sum = 0.0f;
        for (float weight : weights)
            sum += weight;
        // Each stage's weights are scaled to sum to 1; for example 1, 3, 0, 0, 0 become 0.25,
        // 0.75, 0, 0, 0. A stage whose weights are all 0 stays at 0, and AddRandomPart then draws
        // nothing for it.
        if (sum != 0.0f) {
            for (float& weight : weights)
                weight /= sum;
        }
        // Every stage from 0 to 39 gets an entry, even one of all zeros, so lookups fail only for
        // stage numbers outside that range.
        mWeights[stage] = weights;
    }

    TMEngine* engine = TMEngine::GetEngine();
    TextureTable* table = engine ? engine->GetTextureTable() : nullptr;
    // Textures are looked up once per kind over the object's life, and only when a texture table
    // exists. Set 0 is the normal texture, set 1 the "_s" hover texture and set 2 the "_e" effect
    // texture, matching Part::textures.
    for (int kind = 0; kind < kKindCount && table; ++kind) {
        if (mTexturesLoaded[size_t(kind)])
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "bonus%02d00", kind + 1);
        mTextures[0][size_t(kind)] = table->Find(name);
        std::snprintf(name, sizeof name, "bonus%02d00_e", kind + 1);
        mTextures[2][size_t(kind)] = table->Find(name);
        std::snprintf(name, sizeof name, "bonus%02d00_s", kind + 1);
        mTextures[1][size_t(kind)] = table->Find(name);
        mTexturesLoaded[size_t(kind)] = true;
    }

    // Reset so that a level without the attribute does not inherit the previous level's speed.
    mSpeed = 0.0f;
    // A speed at or below 0 never brings a part to the player, and the day waits for them.
    if (XmlGetAttrFloatWithin(params, "speed", mSpeed, kMinSpeed, kMaxSpeed) == XmlNumber::Missing)
        EngineContentWarning("minigame: \"partparams\" has no \"speed\"; parts do not move");
}

// ---- Parts --------------------------------------------------------------------------------------------------------

void TMMiniGame::AddPart(int kind, bool enabled, bool atFront)
{
    if (kind < 0 || kind >= kKindCount) {
        EngineLog("minigame: no part kind %d", kind);
        return;
    }
    Part part;
    part.kind = kind;
    for (size_t set = 0; set < mTextures.size(); ++set)
        part.textures[set] = mTextures[set][size_t(kind)];
    PlacePart(std::move(part), enabled, atFront);
}

void TMMiniGame::AddRandomPart(int stage)
{
    const auto found = mWeights.find(stage);
    if (found == mWeights.end())
        return;
    const std::array<float, kKindCount>& weights = found->second;
    int excluded = -1;
    // When the last two parts are alike, their kind is left out of the draw, so a random part
    // never turns a pair into a run of three.
    if (mTray.size() >= 2 && mTray[mTray.size() - 1].kind == mTray[mTray.size() - 2].kind)
        excluded = mTray.back().kind;
    // A kind of weight 0 is never drawn (a draw of 0 would otherwise pick the first one). The draw spans the
    // eligible kinds' weights and is walked once; the last of them takes what rounding leaves, so that a walk
    // always ends.
    float sum = 0.0f;
    int last = -1;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (kind == excluded || !(weights[size_t(kind)] > 0.0f))
            continue;
        sum += weights[size_t(kind)];
        last = kind;
    }
    if (last < 0)
        return;
    // The draw walks the eligible kinds before last, subtracting weights until r reaches 0, and
    // last takes whatever remains. With kinds 0 and 1 at 0.25 and 0.75, r of 0.4 leaves 0.15 after
    // kind 0, so kind 1 is added. If the tray ends in two kind 1 parts, the sum is 0.25, last is 0
    // and the loop is skipped.
    float r = RandFloatRange(0.0f, sum);
    for (int kind = 0; kind < last; ++kind) {
        if (kind == excluded || !(weights[size_t(kind)] > 0.0f))
            continue;
        r -= weights[size_t(kind)];
        if (r <= 0.0f) {
            AddPart(kind, true, false);
            return;
        }
    }
    AddPart(last, true, false);
}

void TMMiniGame::PlacePart(Part part, bool enabled, bool atFront)
{
    if (mCapacity == 0)
        return; // a tray without a button to show a part holds none
    // The oldest, leftmost part leaves quietly and its kind waits in mPending; Update brings it
    // back once there is room.
    if (mTray.size() >= mCapacity) {
        mPending.push_back(mTray.front().kind);
        RemovePart(0, kRemoveQuiet);
    }
    if (mWidgetPool.empty() || mEffectPool.empty()) {
        if (!mPoolEmptyLogged) {
            mPoolEmptyLogged = true;
            EngineLog("minigame: no free \"%s\" left; the part is not added",
                      mWidgetPool.empty() ? "tray" : "effect_ele");
        }
        return;
    }
    part.widget = mWidgetPool.front();
    mWidgetPool.pop_front();
    part.effect = mEffectPool.front();
    mEffectPool.pop_front();

    part.widget->SetDisabled(!enabled);
    part.widget->SetTextureAll(part.textures[0]);
    part.widget->SetStateTexture(part.textures[1], TMButton::kOver);
    ControlDrawing::SetTexture(part.effect, part.textures[2]);

    // A part added at the front starts at x 0 and slides right to its place. A part added at the
    // back starts at the tray's right edge, mWidth, and slides left.
    if (atFront) {
        part.position = 0.0f;
        part.widget->Move(0, kPartY);
        // Kept because the part is moved into the tray on the next line.
        TMButton* widget = part.widget;
        mTray.insert(mTray.begin(), std::move(part));
        widget->Show();
    } else {
        part.position = static_cast<float>(mWidth);
        part.widget->Move(mWidth, kPartY);
        mTray.push_back(std::move(part));
        mTray.back().widget->Show();
    }
}

void TMMiniGame::RemovePart(size_t index, int mode)
{
    if (index >= mTray.size())
        return;
    // The effect elements of every part up to the removed one are placed at their widgets' offset
    // of 11 left and 17 up.
    for (size_t i = 0; i <= index; ++i) {
        const Part& part = mTray[i];
        part.effect->Move(part.widget->mX + kEffectDX, part.widget->mY + kEffectDY);
    }
    Part& part = mTray[index];
    if (mode == kRemoveQuiet) {
        part.widget->Hide();
    } else {
        const bool animated = part.widget->SendEffectMessage(mode == kRemoveClick ? "onclick" : "onchain");
        // A chain mode of 2 plus a kind sends that kind's message; mode 4 is kind 2, which sends
        // "onchainice".
        if (mode >= kRemoveChain && mode < kRemoveChain + kKindCount)
            part.effect->SendEffectMessage(kChainMessages[mode - kRemoveChain]);
        // Without the animation the part would stay on screen, clickable, while its widget is back in the pool.
        if (!animated)
            part.widget->SetVisible(false);
    }
    // Returned widgets go to the back of the pools, so they are lent again only after the other
    // free ones.
    mWidgetPool.push_back(part.widget);
    mEffectPool.push_back(part.effect);
    mTray.erase(mTray.begin() + static_cast<std::ptrdiff_t>(index));
}

void TMMiniGame::EnablePartAt(int position)
{
    if (position < 0 || position >= static_cast<int>(mTray.size()))
        return;
    mTray[size_t(position)].widget->SetDisabled(false);
}

void TMMiniGame::OnControl(intptr_t controlId)
{
    OnPartClicked(controlId);
}

void TMMiniGame::OnPartClicked(intptr_t widget)
{
    // While the board loads, LoadParts may be writing the data the tray reads, so clicks are
    // dropped.
    if (IsBoardLoading())
        return;
    for (size_t i = 0; i < mTray.size(); ++i) {
        if (reinterpret_cast<intptr_t>(mTray[i].widget) == widget) {
            RemovePart(i, kRemoveClick);
            PlaySound("minigame_hit");
            return;
        }
    }
}

void TMMiniGame::Clear()
{
    // Removing from the back means no later part shifts down while the loop runs.
    while (!mTray.empty())
        RemovePart(mTray.size() - 1, kRemoveQuiet);
    mPending.clear();
}

int TMMiniGame::GetPartCount() const
{
    return static_cast<int>(mTray.size());
}

std::vector<int> TMMiniGame::GetPartKinds() const
{
    std::vector<int> kinds;
    for (const Part& part : mTray)
        kinds.push_back(part.kind);
    return kinds;
}

TMButton* TMMiniGame::GetPartWidget(int position) const
{
    return position >= 0 && position < static_cast<int>(mTray.size()) ? mTray[size_t(position)].widget : nullptr;
}

const std::array<float, TMMiniGame::kKindCount>* TMMiniGame::GetStageWeights(int stage) const
{
    const auto found = mWeights.find(stage);
    return found != mWeights.end() ? &found->second : nullptr;
}

// ---- Frame --------------------------------------------------------------------------------------------------------

void TMMiniGame::Update()
{
    TMDialog::Update();
    if (IsBoardLoading())
        return;

    // Each re-added kind is inserted before the one re-added just before it. Pending kinds A then
    // B end up as B, A at the front.
    while (mTray.size() < mCapacity && !mPending.empty()) {
        const int kind = mPending.front();
        mPending.pop_front();
        AddPart(kind, true, true);
    }

    int target = kFirstX;
    bool moved = false;
    int runKind = -1;
    size_t runStart = 0;
    int runLength = 0;
    for (size_t i = 0; i < mTray.size(); ++i) {
        Part& part = mTray[i];
        // A run is counted only among settled parts ahead of the first part still moving; parts
        // behind a moving one never join it.
        if (part.position == static_cast<float>(target)) {
            if (!moved) {
                if (runLength > 0 && part.kind == runKind) {
                    ++runLength;
                } else {
                    // The first run of three or more ends the scan when a different kind follows,
                    // so only the leftmost run pays in an update.
                    if (runLength >= 3)
                        break;
                    runKind = part.kind;
                    runStart = i;
                    runLength = 1;
                }
            }
        } else {
            // The step is truncated to whole pixels and clamped to the target, so a part lands
            // exactly on the target and the equality test above holds. At a speed of 500 with a
            // frame of 0.01 s, the step is 5 px, and a part at 215 reaches 15 in 40 updates.
            const float step = std::trunc(mSpeed * gFrameDelta);
            if (part.position > static_cast<float>(target))
                part.position = std::max(static_cast<float>(target), part.position - step);
            else
                part.position = std::min(static_cast<float>(target), part.position + step);
            part.widget->Move(static_cast<int>(part.position), kPartY);
            moved = true;
        }
        // The next part rests one pixel inside this widget's current right edge, whether or not
        // this part has reached its place.
        target = part.widget->mX + part.widget->mWidth - 1;
    }
    if (runLength < 3)
        return;
    std::vector<TMButton*> run;
    for (size_t i = runStart; i < runStart + size_t(runLength); ++i)
        run.push_back(mTray[i].widget);
    // The bonus level is the run length minus 2, so three alike pay 1 and five alike pay 3.
    mRules.ApplyMiniGameBonus(runKind, runLength - 2);
    // The reward reaches the tutorial, which may add parts meanwhile: the run's parts are found by their widgets.
    for (TMButton* widget : run) {
        for (size_t i = 0; i < mTray.size(); ++i) {
            if (mTray[i].widget == widget) {
                RemovePart(i, kRemoveChain + runKind);
                break;
            }
        }
    }
}
