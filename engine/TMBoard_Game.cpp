#include "engine/TMBoard_Game.h"

#include "engine/CursorTable.h"
#include "engine/EngineLog.h"
#include "engine/GameClock.h"
#include "engine/LevelObjects.h"
#include "engine/ParticleSystemTable.h"
#include "engine/PathGraph.h"
#include "engine/TMEngine.h"
#include "engine/TMItem.h"
#include "engine/TMItemPart.h"
#include "engine/TMPickItem.h"
#include "engine/TMSoundManager.h"
#include "engine/TextVars.h"
#include "engine/XmlConfig.h"
#include "engine/ZOrder.h"
#include "graphics/Graphics.h"
#include "graphics/raster/SoftwareTriangle.h"
#include "shell/PyxoAppBase.h"
#include "shell/TaskGroup.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

TMBoard_Game* gCurrentBoard = nullptr;

namespace {

/// The movers that walk a path graph of their own, by item name.
constexpr const char* kGraphNames[] = {"boss"};

TMEngine* Engine()
{
    return TMEngine::GetEngine();
}

void SetTextNumber(const char* name, int value)
{
    if (TMEngine* engine = Engine(); engine && engine->GetTextVars())
        engine->GetTextVars()->SetNumber(name, value);
}

void SetCursor(const char* name)
{
    if (TMEngine* engine = Engine(); engine && engine->GetCursorTable())
        engine->GetCursorTable()->Set(name);
}

} // namespace

TMBoard_Game::TMBoard_Game(Pyxo::PyxoAppBase* app)
    : TMCandyWidget(nullptr), mApp(app), mCurrentBoardView(gCurrentBoard), mZOrderView(gZOrder)
{
    for (const char* name : kGraphNames)
        mGraphs.emplace(name, std::make_unique<PathGraph>(name));
    mCurrentBoardView.Publish(this);
    // The scene covers the whole screen: the widget manager draws and sends the mouse only within a widget's bounds.
    // The board paints every pixel of it, so the screens under a running level are not drawn.
    Resize(0, 0, TMEngine::kScreenWidth, TMEngine::kScreenHeight);
    mHasAlpha = false;
    // The builder's grid waits for the first level, so a board the content loader makes stays small.
    mZOrder = std::make_unique<ZOrder>();
    mZOrderView.Publish(mZOrder.get());
    mLaterReaders = std::make_unique<Pyxo::TaskGroup>(Pyxo::TaskGroup::SpareThreads(kMaxReadThreads));
    Raster::InitSoftwareTriangleTable();
}

TMBoard_Game::~TMBoard_Game()
{
    JoinLoadThread();
    mLaterReaders.reset();
    mGraphs.clear();
    mZOrderView.Withdraw();
    mZOrder.reset();
    mCurrentBoardView.Withdraw();
    mStages.clear();
}

// ---- Step ----------------------------------------------------------------------------------------------------------

bool TMBoard_Game::CanStep() const
{
    return mRunning && mPauseCount < 1 && (!mApp || mApp->mActive) && mVisible && !mWaitingForLoad;
}

void TMBoard_Game::Update()
{
    TMCandyWidget::Update();
    StepLevel();
}

bool TMBoard_Game::UpdatesKeepToItself()
{
    // The items and the mini-game read the frame time in their own updates.
    return gFrameDelta == 0.0f && TMCandyWidget::UpdatesKeepToItself();
}

void TMBoard_Game::StepLevel()
{
    if (!CanStep()) {
        gFrameDelta = 0.0f;
        return;
    }
    gFrameDelta = static_cast<float>((mApp ? mApp->mUpdateInterval : 10) / 1000.0);
    mLevelTime += gFrameDelta;
    mEvents.Advance();
    AdvanceGameTime();
    // A hook that starts a load hands the level to the loading thread: the step goes no further.
    DispatchEvents();
    if (mWaitingForLoad)
        return;
    UpdateLevelObjects();
    if (mWaitingForLoad)
        return;
    UpdateLevel();
    while (!mWaitingForLoad && !mClicked.empty()) {
        TMPickItem* item = mClicked.front();
        mClicked.pop_front();
        OnObjectClicked(item);
    }
    if (!mRunning || mWaitingForLoad)
        return;
    if (!mLevelOverSeen) {
        if (IsLevelOver()) {
            mLevelOverSeen = true;
            mLevelOverDelay.Start(kLevelOverGrace);
        }
        return;
    }
    if (!mLevelOverDelay.IsRunning()) {
        StopLevel();
        OnLevelFinished();
    }
}

void TMBoard_Game::DispatchEvents()
{
    if (mEvents.IsFinished())
        return;
    // A declined time point stays at the head and is offered again next step.
    if (TimePoint* due = mEvents.PeekDue(); due && TryDispatchEvent(due) && !mWaitingForLoad) {
        // A time point the game took without holding it goes back to the pool at once, or it would be lost.
        if (TimePoint* taken = mEvents.TakeDue(); taken && taken->refCount == 0)
            mEvents.Recycle(taken);
    }
}

bool TMBoard_Game::IsLevelOver()
{
    return mEvents.IsFinished();
}

// ---- Drawing and input ---------------------------------------------------------------------------------------------

void TMBoard_Game::Draw(Pyxo::Graphics* g)
{
    // Black wherever the scene leaves a gap: nothing under the board is drawn.
    if (g) {
        g->SetColor(Pyxo::Color(0, 0, 0, 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    DrawItems(g);
}

bool TMBoard_Game::DescribePicture(PictureKey& key)
{
    const bool drawsItems = !mWaitingForLoad && mZOrder && !mZOrder->IsEmpty();
    key.Add(GetRect());
    key.Add(drawsItems);
    return true;
}

bool TMBoard_Game::PictureChanged()
{
    const bool board = TMCandyWidget::PictureChanged();
    const bool told = CompareParts();
    // A part that cannot tell draws past any bounds (its particles): what it drew last is known only by drawing the
    // whole board again, in the frame after it too, when it tells again or is gone.
    mWholeChanged = board || !told || mPartUntold;
    mPartUntold = !told;
    return mWholeChanged || !mChangedParts.empty();
}

void TMBoard_Game::PictureHidden()
{
    TMCandyWidget::PictureHidden();
    mDrawnParts.clear();
}

bool TMBoard_Game::ChangedAreas(std::vector<Pyxo::Rect>& areas)
{
    if (mWholeChanged)
        return false;
    areas.insert(areas.end(), mChangedParts.begin(), mChangedParts.end());
    return true;
}

void TMBoard_Game::WholeOnlyAreas(std::vector<Pyxo::Rect>& areas)
{
    for (const DrawnPart& drawn : mDrawnParts) {
        if (drawn.scaled)
            areas.push_back(drawn.bounds);
    }
}

bool TMBoard_Game::CompareParts()
{
    mChangedParts.clear();
    // mNextParts takes the frame before; mDrawnParts, an older buffer, is filled again (its keys keep their memory).
    mNextParts.swap(mDrawnParts);
    const bool told = ListParts();
    const std::vector<DrawnPart>& last = mNextParts;
    SortLastPlaces();
    std::vector<char>& matched = mMatchedScratch;
    matched.assign(last.size(), 0);
    size_t lastFound = kNone; // the greatest place found so far, while they grow
    bool placesGrow = true;   // every place found is past the one before
    const std::less<const TMItemPart*> before;
    for (size_t i = 0; i < mDrawnParts.size(); ++i) {
        DrawnPart& drawn = mDrawnParts[i];
        drawn.lastIndex = kNone;
        // Drawn where it was, at its first place then: the search would find that place.
        size_t place = kNone;
        if (i < last.size() && last[i].part == drawn.part && mFirstPlace[i]) {
            place = i;
        } else {
            const auto found =
                std::lower_bound(mLastPlaces.begin(), mLastPlaces.end(), drawn.part,
                                 [&](const auto& entry, const TMItemPart* part) { return before(entry.first, part); });
            if (found != mLastPlaces.end() && found->first == drawn.part)
                place = found->second;
        }
        if (place == kNone || matched[place]) {
            mChangedParts.push_back(drawn.bounds);
            continue;
        }
        const DrawnPart& was = last[place];
        matched[place] = 1;
        if (!(was.key == drawn.key) || was.bounds != drawn.bounds) {
            mChangedParts.push_back(was.bounds);
            mChangedParts.push_back(drawn.bounds);
            continue;
        }
        drawn.lastIndex = place;
        placesGrow = placesGrow && (lastFound == kNone || place > lastFound);
        lastFound = place;
    }
    for (size_t i = 0; i < last.size(); ++i) {
        if (!matched[i])
            mChangedParts.push_back(last[i].bounds);
    }
    // Where all kept their order, the longest run holds them all.
    if (!placesGrow)
        AddReorderedParts();
    return told;
}

bool TMBoard_Game::ListParts()
{
    mPartsToDraw.clear();
    size_t count = 0;
    // The loading thread owns the items and the order until the load is finished.
    const bool drawsItems = !mWaitingForLoad && mZOrder && !mZOrder->IsEmpty();
    bool told = true;
    if (drawsItems) {
        // The draw that follows takes this same list.
        const std::vector<TMItemPart*>& parts = mZOrder->GetDrawList(mOrderDirty);
        mOrderDirty = false;
        for (TMItemPart* part : parts) {
            if (!part->GetOwner()->IsVisible() || !part->IsVisible())
                continue;
            if (count == mDrawnParts.size())
                mDrawnParts.emplace_back();
            DrawnPart& drawn = mDrawnParts[count++];
            drawn.part = part;
            drawn.key.Clear();
            const bool tells = part->DescribePicture(drawn.key, drawn.bounds, drawn.scaled);
            told = told && tells;
            // A part's effect draws only its particles, and a part whose particles run cannot tell: one that tells
            // draws nothing past its bounds, effect or not.
            mPartsToDraw.push_back({part, drawn.bounds, !tells});
        }
    }
    mDrawnParts.resize(count);
    return told;
}

void TMBoard_Game::SortLastPlaces()
{
    const std::vector<DrawnPart>& last = mNextParts;
    // The last frame's places by part, a part's first place first, so that a part drawn twice is found at its
    // first place; sorted once a frame, which costs less than a map's allocations. A frame that draws the same
    // parts in the same order as the one before has the same places: they are sorted only when that changes.
    bool samePlaces = mPlacesOf.size() == last.size();
    for (size_t i = 0; i < last.size() && samePlaces; ++i)
        samePlaces = mPlacesOf[i] == last[i].part;
    if (samePlaces)
        return;
    const std::less<const TMItemPart*> before;
    mPlacesOf.clear();
    mLastPlaces.clear();
    for (size_t i = 0; i < last.size(); ++i) {
        mPlacesOf.push_back(last[i].part);
        mLastPlaces.emplace_back(last[i].part, i);
    }
    std::sort(mLastPlaces.begin(), mLastPlaces.end(), [&](const auto& a, const auto& b) {
        return before(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    mFirstPlace.assign(last.size(), 0);
    for (size_t k = 0; k < mLastPlaces.size(); ++k) {
        if (k == 0 || mLastPlaces[k - 1].first != mLastPlaces[k].first)
            mFirstPlace[mLastPlaces[k].second] = 1;
    }
}

void TMBoard_Game::AddReorderedParts()
{
    // Unchanged parts whose order among themselves changed: those outside the longest run that kept its order are
    // drawn again (each in its place, which holds wherever it overlaps another).
    std::vector<size_t>& tails = mOrderScratch; // tails[k]: the index into mDrawnParts ending a run of k + 1
    tails.clear();
    std::vector<size_t> previous(mDrawnParts.size(), kNone);
    for (size_t i = 0; i < mDrawnParts.size(); ++i) {
        const size_t place = mDrawnParts[i].lastIndex;
        if (place == kNone)
            continue;
        const auto at = std::lower_bound(tails.begin(), tails.end(), place, [this](size_t index, size_t value) {
            return mDrawnParts[index].lastIndex < value;
        });
        previous[i] = at == tails.begin() ? kNone : *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(mDrawnParts.size(), false);
    for (size_t i = tails.empty() ? kNone : tails.back(); i != kNone; i = previous[i])
        kept[i] = true;
    for (size_t i = 0; i < mDrawnParts.size(); ++i) {
        if (mDrawnParts[i].lastIndex != kNone && !kept[i])
            mChangedParts.push_back(mDrawnParts[i].bounds);
    }
}

void TMBoard_Game::DrawItems(Pyxo::Graphics* g)
{
    // The loading thread owns the items and the order until the load is finished.
    if (mWaitingForLoad || !mZOrder)
        return;
    // Drawing the damage the comparison was made for (the search compares every shown board before the draw), the
    // parts and their places are known: a part that told where it draws and reaches none of the pass's regions
    // draws nothing in them.
    if (g && g->mDamageRegions) {
        const std::vector<Pyxo::Rect>& regions = *g->mDamageRegions;
        // In the screen image's coordinates, a pixel wider either way for the translation's rounding.
        const int dx = static_cast<int>(std::floor(g->mTransX)) - 1;
        const int dy = static_cast<int>(std::floor(g->mTransY)) - 1;
        for (const PartToDraw& drawn : mPartsToDraw) {
            if (!drawn.anywhere) {
                const Pyxo::Rect at(drawn.bounds.mX + dx, drawn.bounds.mY + dy, drawn.bounds.mWidth + 2,
                                    drawn.bounds.mHeight + 2);
                if (drawn.bounds.mWidth <= 0 || drawn.bounds.mHeight <= 0 ||
                    std::none_of(regions.begin(), regions.end(), [&](const Pyxo::Rect& region) {
                        const Pyxo::Rect common = region.Intersection(at);
                        return common.mWidth > 0 && common.mHeight > 0;
                    }))
                    continue;
            }
            drawn.part->Draw(g);
        }
        return;
    }
    const std::vector<TMItemPart*>& parts = mZOrder->GetDrawList(mOrderDirty);
    mOrderDirty = false;
    for (TMItemPart* part : parts) {
        if (part->GetOwner()->IsVisible() && part->IsVisible())
            part->Draw(g);
    }
}

void TMBoard_Game::KeyUp(int /*key*/) {}

void TMBoard_Game::MouseMove(int x, int y)
{
    TMCandyWidget::MouseMove(x, y);
    UpdateMouseOver(x, y);
}

void TMBoard_Game::UpdateMouseOver(int x, int y)
{
    if (!CanStep())
        return;
    const Pyxo::Point point{x, y};
    TMPickItem* chosen = nullptr;
    // Every item learns whether the pointer is over it, also after one has been chosen.
    for (auto& [name, item] : gPickItems) {
        const bool hit = item->HitTest(point);
        if (item->IsVisible())
            item->SetMouseOver(point, hit);
        if (!chosen && item->IsPickable(hit))
            chosen = item;
    }
    mHoverItem = chosen;
    SetCursor(chosen ? "active" : "normal");
}

void TMBoard_Game::MouseDown(int x, int y, int button, int /*clickCount*/)
{
    if (button == Pyxo::MouseButton::Left)
        ClickAt(x, y);
}

void TMBoard_Game::ClickAt(int x, int y)
{
    if (!CanStep() || !mHoverItem)
        return;
    if (mHoverItem->IsVisible() && mHoverItem->IsPresent() && mHoverItem->GetRegion().Contains({x, y}))
        QueueClick(mHoverItem);
}

void TMBoard_Game::ClickItem(const char* name)
{
    if (mWaitingForLoad || !name)
        return;
    if (TMPickItem* item = TMPickItem::FindPickItem(name))
        QueueClick(item);
}

void TMBoard_Game::QueueClick(TMPickItem* item)
{
    if (!item || mWaitingForLoad)
        return;
    item->IncClickCount();
    if (TMEngine* engine = Engine(); engine && engine->GetSoundRegistry())
        engine->GetSoundRegistry()->Play("click");
    mClicked.push_back(item);
}

void TMBoard_Game::MouseDrag(int /*x*/, int /*y*/) {}

void TMBoard_Game::OnShow()
{
    if (mParent)
        mParent->SetFocus(this);
}

void TMBoard_Game::OnHide()
{
    if (mParent)
        mParent->SetFocus(nullptr);
}

void TMBoard_Game::Activate() {}

void TMBoard_Game::Deactivate() {}

// ---- Pause, money and stages ---------------------------------------------------------------------------------------

void TMBoard_Game::Pause()
{
    if (mPauseCount++ != 0)
        return;
    if (TMEngine* engine = Engine(); engine && engine->GetSoundRegistry())
        engine->GetSoundRegistry()->PauseGroup("game");
    OnPause();
}

void TMBoard_Game::Resume()
{
    // Clamped: a count below 0 would keep the board stepping through a later Pause.
    if (mPauseCount <= 0) {
        mPauseCount = 0;
        return;
    }
    if (--mPauseCount != 0)
        return;
    if (TMEngine* engine = Engine(); engine && engine->GetSoundRegistry())
        engine->GetSoundRegistry()->ResumeGroup("game");
    OnResume();
}

int TMBoard_Game::AddMoney(int amount)
{
    if (!(mSurvival && amount < 0))
        mMoney += amount;
    if (mMoney < 0)
        mMoney = 0;
    // One stage per call, however many goals the new money passes.
    if (mSurvival && mMoney >= mEvents.GetMoneyGoal())
        AdvanceStage();
    OnMoneyChanged();
    SetTextNumber("money", mMoney);
    return mMoney;
}

void TMBoard_Game::AdvanceStage()
{
    mPreviousGoal = mEvents.GetMoneyGoal();
    ++mStageCounter;
    // Records apply strictly in file order: one whose number is never reached blocks the later ones.
    if (mStageCursor != mStages.end() && mStageCursor->num == mStageCounter) {
        for (TMItem* object : mStageCursor->objects) {
            object->mPresent = true;
            object->Activate(true);
            object->SendEffectMessage("on_add");
        }
        ++mStageCursor;
    } else {
        mStagesPending = false;
    }
    mEvents.AdvanceMoneyGoal();
    SetTextNumber("normal", mEvents.GetMoneyGoal());
    UpdateDayLabel();
}

float TMBoard_Game::GetProgress()
{
    if (!mSurvival)
        return mEvents.GetProgress();
    const int span = mEvents.GetMoneyGoal() - mPreviousGoal;
    if (span > 0 && mMoney > mPreviousGoal && mStagesPending)
        return static_cast<float>(mMoney - mPreviousGoal) / static_cast<float>(span);
    return 0.0f;
}

// ---- Level life ----------------------------------------------------------------------------------------------------

void TMBoard_Game::BeginLevel()
{
    gFrameDelta = 0.0f;
    mLevelTime = 0.0f;
    mLevelOverSeen = false;
    mStageCounter = 1;
    mStageCursor = mStages.begin();
    ResetGameTime();
    ActivateLevelObjects(true);
    mClicked.clear();
    mEvents.Start();
    if (TMEngine* engine = Engine(); engine && engine->GetParticleSystems())
        engine->GetParticleSystems()->ClearAll();
    mMoney = 0;
    mPreviousGoal = 0;
    mStagesPending = true;
    AddMoney(0);
    StartLevel();
    mRunning = true;
}

void TMBoard_Game::StopLevel()
{
    if (!mRunning)
        return;
    mRunning = false;
    mHoverItem = nullptr;
    ActivateLevelObjects(false);
    ResetLevel();
}

void TMBoard_Game::NextLevel()
{
    ++mLevel;
    StartLoadThread(mLevel, mSurvival);
}

void TMBoard_Game::ReloadLevel()
{
    StartLoadThread(mLevel, mSurvival);
}

void TMBoard_Game::TeardownLevel()
{
    if (mLevel <= 0)
        return;
    mLevel = 0;
    StopLevel();
    mHoverItem = nullptr;
    mClicked.clear();
    mStages.clear();
    mStageCursor = mStages.end();
    for (auto& [name, graph] : mGraphs) {
        graph->ReleaseLevel();
        graph->ReleasePick();
        graph->ReleaseBase();
    }
    // The builder borrows the parts: it lets go of them before the items go.
    if (mZOrder)
        mZOrder->Clear();
    ReleaseLevelObjects(mDeferredReleases);
    ClearLevelObjects();
    mEvents.Clear();
    ReleaseLevelActors();
}

void TMBoard_Game::WaitForSharedTextureReads()
{
    mLaterReaders->Wait();
}

void TMBoard_Game::FlushDeferredReleases()
{
    mDeferredReleases.ReleaseAll();
}

void TMBoard_Game::ReleaseLevel()
{
    JoinLoadThread();
    TeardownLevel();
    FlushDeferredReleases();
    ClearActorConfigs();
}

void TMBoard_Game::LoadConfig()
{
    const std::unique_ptr<pugi::xml_document> document = XmlOpenDocument("cfg\\cfg.xml");
    if (!document) {
        EngineContentWarning("cfg\\cfg.xml: missing or not readable; no actor configuration");
        return;
    }
    LoadActorConfigs(XmlSelectNode(*document, "root"));
}

PathGraph* TMBoard_Game::GetPathGraph(const std::string& name)
{
    const auto found = mGraphs.find(name);
    return found != mGraphs.end() ? found->second.get() : nullptr;
}
