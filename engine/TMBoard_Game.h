#pragma once

#include "engine/CurrentInstance.h"
#include "engine/DeferredImageReleases.h"
#include "engine/EventQueue.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMCountdown.h"
#include "engine/TextureHandle.h"

#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Pyxo {
class PyxoAppBase;
class TaskGroup;
} // namespace Pyxo
class PathGraph;
class TMItem;
class TMItemPart;
class TMPickItem;
class ZOrder;
struct TimePoint;

/// The engine's playing field: the board on which one level runs. It owns the level's step (items, events,
/// clicks, the end of the level after a grace period), drawing the scene back to front, the mouse hit test on pick
/// items, money and survival stages, the counted pause of the game sounds, and level loading on a thread of its
/// own. The game fills its hooks. One board exists at a time and is published in gCurrentBoard. Main thread,
/// except LoadLevel (the level-loading thread): while a load is under way the board neither steps, draws its items
/// nor takes mouse input, so the loading thread has the level to itself.
class TMBoard_Game : public TMCandyWidget {
public:
    /// Objects that appear when the stage counter reaches num (survival levels).
    struct LevelStage {
        int num = 0;
        std::vector<TMItem*> objects; // borrowed from gItems
    };

    /// Seconds between the level-over answer and the end of the level.
    static constexpr float kLevelOverGrace = 2.0f;

    explicit TMBoard_Game(Pyxo::PyxoAppBase* app);
    /// Joins a running loading thread first. A derived board should call ReleaseLevel before it goes, since the
    /// loading thread calls its hooks.
    ~TMBoard_Game() override;

    // TMCandyWidget and Pyxo::Widget
    void Update() override;
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override { return typeid(TMBoard_Game); }
    void Draw(Pyxo::Graphics* g) override;
    void KeyUp(int key) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void OnShow() override;
    void OnHide() override;
    /// Also whether any item part's picture, place or order among the parts changed.
    bool PictureChanged() override;
    void PictureHidden() override;
    /// The old and new bounds of each part that changed, while the board itself did not.
    bool ChangedAreas(std::vector<Pyxo::Rect>& areas) override;
    /// The bounds of each part drawn scaled.
    void WholeOnlyAreas(std::vector<Pyxo::Rect>& areas) override;
    void Activate() override;
    void Deactivate() override;

    // Level loading.
    /// Loads a level; runs on the level-loading thread. A missing level file, "level" element, "doc" attribute,
    /// scene document or "root" element abandons the load with a log and leaves the board empty.
    virtual void LoadLevel(int level, bool survival);
    /// Main thread: ends the load that the loading thread finished, and begins the level (or, after an abandoned
    /// load, calls OnLevelLoadFailed instead).
    virtual void FinishLevelLoad();
    virtual bool IsLevelOver();

    // The game's hooks.
    virtual void StartLevel() = 0;
    virtual void OnLevelFinished() = 0;
    virtual void ResetLevel() = 0;
    virtual void ReadLevelConfig(pugi::xml_node root, pugi::xml_node level) = 0;
    virtual void ReleaseLevelActors() = 0;
    virtual void OnObjectClicked(TMPickItem* item) = 0;
    virtual void UpdateLevel() = 0;
    virtual void LoadActorConfigs(pugi::xml_node root) = 0;
    virtual void ClearActorConfigs() = 0;
    virtual void OnMoneyChanged() = 0;
    virtual void UpdateDayLabel() = 0;
    virtual bool TryDispatchEvent(TimePoint* point) = 0;
    virtual void OnPause() = 0;
    virtual void OnResume() = 0;
    virtual void DispatchEvents();
    /// Main thread, once per abandoned load, after the load screen was hidden; the board stays hidden and no level
    /// runs. A new load may be started from here.
    virtual void OnLevelLoadFailed() {}
    /// Whether an order of the level's events names what the level's makers make (read while the level loads).
    [[nodiscard]] virtual bool OrderNamesProducts(const std::string& /*order*/) const { return true; }
    /// The textures that every level shows (the board's own screens): `atBegin` those a level's begin shows,
    /// `later` those shown only later (pop-ups). Asked for on the loading thread at the start of each load, while the
    /// board is hidden; what was not held yet is read and held from then on for the board's life: `atBegin` on the
    /// load's threads beside the level's own pictures, `later` on helper threads once the load's pictures are in,
    /// while the level begins. No later level reads them again.
    virtual void CollectSharedTextures(std::vector<TextureHandle>& atBegin, std::vector<TextureHandle>& later)
    {
        (void)atBegin;
        (void)later;
    }

    /// What one level's begin shows of its own beyond the shared textures (a card's picture for that level),
    /// asked for on the loading thread at the start of its load: read beside the level's own pictures and held
    /// until the next level has begun, so a screen still showing it then does not read it again.
    virtual void CollectLevelTextures(int level, bool survival, std::vector<TextureHandle>& atBegin)
    {
        (void)level;
        (void)survival;
        (void)atBegin;
    }
    /// Readies what one level's begin plays (its music), on a helper thread of its load beside the level's parsing,
    /// so the main thread's begin does not open and decode it.
    virtual void PrepareLevelSounds(int level, bool survival)
    {
        (void)level;
        (void)survival;
    }

    /// Waits until the shared textures that loads left to read after them are read (any thread but a reader's).
    void WaitForSharedTextureReads();

    /// Starts the level-loading thread for the level: stops a running level, hides the board and shows the load
    /// screen. Refused (logged) while another load is under way.
    void StartLoadThread(int level, bool survival);
    /// The loading thread was started and FinishLevelLoad has not run yet.
    [[nodiscard]] bool IsWaitingForLoad() const { return mWaitingForLoad; }
    /// The loading thread is running or has not been joined yet.
    [[nodiscard]] bool IsLoadingInProgress() const { return mLoadingInProgress; }
    /// Counted pause of the level and the sound group "game"; more Resume than Pause calls leave the count at 0.
    void Pause();
    void Resume();
    /// Adds the amount (money never drops below 0; survival ignores losses) and, in survival, advances at most one
    /// stage when the goal is reached. Returns the new money.
    int AddMoney(int amount);
    /// 0..1: the share of the current money stage (survival) or of the dispatched events.
    [[nodiscard]] float GetProgress();
    /// Queues a click on the pick item of that name, as the player's would be.
    void ClickItem(const char* name);
    /// The item's click is counted, sounded and handled in the next step.
    void QueueClick(TMPickItem* item);
    void StopLevel();
    void NextLevel();
    void ReloadLevel();
    /// Reads cfg\cfg.xml and hands its "root" element to LoadActorConfigs; once, after the board is made.
    void LoadConfig();
    /// Tears the level down and lets go of the actor configurations; waits for a running load first.
    void ReleaseLevel();
    [[nodiscard]] size_t DeferredReleaseCount() const { return mDeferredReleases.Count(); }
    /// The board's path graph of that name (one per name of the graph-name table), or null.
    [[nodiscard]] PathGraph* GetPathGraph(const std::string& name);
    /// The draw order is rebuilt before the next draw (movers call it whenever they move).
    void SetOrderDirty() { mOrderDirty = true; }

    [[nodiscard]] int GetStageCounter() const { return mStageCounter; }
    [[nodiscard]] const std::list<LevelStage>& GetStages() const { return mStages; }
    [[nodiscard]] TMPickItem* GetHoverItem() const { return mHoverItem; }
    [[nodiscard]] size_t QueuedClickCount() const { return mClicked.size(); }

    bool mRunning = false;
    int mPauseCount = 0;
    int mLevel = 0;
    bool mSurvival = false;
    int mMoney = 0;
    float mLevelTime = 0.0f;
    EventQueue mEvents;

protected:
    /// Hidden, it steps no level; each update writes 0 to the shared frame time, which must hold it already.
    [[nodiscard]] bool UpdatesKeepToItself() override;
    /// The board's place and whether it draws a scene; the scene's parts are compared one by one (PictureChanged).
    bool DescribePicture(PictureKey& key) override;
    /// One step of the running level (Update).
    void StepLevel();
    /// Running, not paused, the application active, the board visible and no load under way.
    [[nodiscard]] bool CanStep() const;
    void DrawItems(Pyxo::Graphics* g);
    void UpdateMouseOver(int x, int y);
    void ClickAt(int x, int y);
    void AdvanceStage();
    /// Starts the loaded level; FinishLevelLoad calls it.
    void BeginLevel();
    /// Stops and deletes the level; nothing while no level is loaded (mLevel below 1).
    void TeardownLevel();
    void FlushDeferredReleases();
    /// Survival: the stage records of "stages/stage"; object names that match nothing are skipped, logged.
    void ReadStages(pugi::xml_node level);

    Pyxo::PyxoAppBase* mApp; // borrowed
    std::atomic<bool> mWaitingForLoad = false;
    bool mOrderDirty = false;
    /// Sheets that items let go of while the board may still draw them; emptied at level teardown.
    DeferredImageReleases mDeferredReleases;

private:
    struct LoadRequest {
        std::atomic<int> level = 0;
        std::atomic<bool> survival = false;
    };

    /// The loading thread's body: LoadLevel, then the loading-completed flag.
    void RunLoadThread();
    /// Logs why, drops the documents and marks the load abandoned.
    void AbandonLoad(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Holds what the handles name that is not held yet, each read by a task of the group.
    void HoldSharedTextures(const std::vector<TextureHandle>& wanted, Pyxo::TaskGroup& readers);
    /// Adds a handle to `held` for each that names a record, each acquired by a task of the group.
    static void HoldTextures(const std::vector<TextureHandle>& wanted, std::deque<TextureHandle>& held,
                             Pyxo::TaskGroup& readers);
    /// Waits for the loading thread, if there is one, and unregisters it from the process exit.
    void JoinLoadThread();

    /// What one part of the scene drew in a frame.
    struct DrawnPart {
        const TMItemPart* part = nullptr; // compared only: the part may be gone
        PictureKey key;
        Pyxo::Rect bounds;
        size_t lastIndex = 0; // its place in the frame before, or kNone
        bool scaled = false;
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);
    /// Compares the parts the next draw shows with the last frame's into mChangedParts; false when a part cannot
    /// tell.
    bool CompareParts();
    // The steps of CompareParts.
    /// Lists the parts the next draw shows, described, into mDrawnParts and mPartsToDraw; false when one cannot tell.
    bool ListParts();
    /// Sorts the last frame's places (mNextParts) by part into mLastPlaces, unless they are those sorted last time.
    void SortLastPlaces();
    /// Adds to mChangedParts the unchanged parts outside the longest run that kept its order.
    void AddReorderedParts();

    std::vector<DrawnPart> mDrawnParts;                            // the last frame's, in drawing order
    std::vector<DrawnPart> mNextParts;                             // being made (kept for their memory)
    std::vector<Pyxo::Rect> mChangedParts;                         // of the last comparison, in the board's coordinates
    bool mWholeChanged = false;                                    // the last comparison could not narrow the change
    bool mPartUntold = false;                                      // a part of the last comparison could not tell
    std::vector<std::pair<const TMItemPart*, size_t>> mLastPlaces; // the places of mPlacesOf, sorted by part
    std::vector<size_t> mOrderScratch;                             // scratch of CompareParts
    std::vector<const TMItemPart*> mPlacesOf; // the parts, in order, that mLastPlaces was sorted from
    std::vector<char> mFirstPlace;            // by place in mPlacesOf: the first place of its part
    std::vector<char> mMatchedScratch;        // scratch of CompareParts
    /// A part the draw of the compared frame shows, where it draws (in the board's coordinates); `anywhere` when
    /// it cannot tell.
    struct PartToDraw {
        TMItemPart* part = nullptr;
        Pyxo::Rect bounds;
        bool anywhere = false;
    };
    std::vector<PartToDraw> mPartsToDraw; // of the last comparison, in drawing order

    bool mLevelOverSeen = false;
    TMCountdown mLevelOverDelay;
    LoadRequest mLoadRequest;
    std::list<LevelStage> mStages; // file order
    int mStageCounter = 0;
    std::list<LevelStage>::iterator mStageCursor = mStages.end();
    bool mStagesPending = false;
    TMPickItem* mHoverItem = nullptr;              // borrowed from gPickItems
    std::deque<TMPickItem*> mClicked;              // borrowed; oldest first
    std::unique_ptr<pugi::xml_document> mLevelDoc; // only while LoadLevel runs
    std::unique_ptr<pugi::xml_document> mSceneDoc;
    int mPreviousGoal = 0;
    std::map<std::string, std::unique_ptr<PathGraph>> mGraphs; // one per name of the graph-name table
    std::unique_ptr<ZOrder> mZOrder;                           // published in gZOrder; made by the constructor
    std::atomic<bool> mLoadingInProgress = false;
    std::atomic<bool> mLoadAbandoned = false;
    std::mutex mLoadThreadLock; // the thread object: FinishLevelLoad, the destructor and the process exit join it
    std::thread mLoadThread;
    int mLoadStopperTicket = 0;
    /// One acquired handle per texture CollectSharedTextures gave, released with the board. A deque: the readers
    /// of one load hold pointers to its elements while the next load adds more.
    std::deque<TextureHandle> mSharedTextures;
    std::set<const TextureRecord*> mSharedTextureRecords; // loading thread only
    /// CollectLevelTextures' handles: the running level's, and the loading one's (its loading thread's until
    /// FinishLevelLoad, which lets the running level's go once the loaded one has begun).
    std::deque<TextureHandle> mLevelTextures;
    std::deque<TextureHandle> mLoadedLevelTextures;
    /// Helper threads that read a load's pictures, at most: beyond four, decoding gains little on this content (the
    /// pictures compress well, and their fresh memory costs the same on any thread).
    static constexpr unsigned kMaxReadThreads = 3;
    /// Reads the shared textures that no level's begin shows, after the load; its workers start with its first
    /// task. Waited for by WaitForSharedTextureReads and the destructor.
    std::unique_ptr<Pyxo::TaskGroup> mLaterReaders;
    CurrentInstance<TMBoard_Game> mCurrentBoardView; // gCurrentBoard
    CurrentInstance<ZOrder> mZOrderView;             // gZOrder
};

/// The one board; set by its constructor, cleared by its destructor.
extern TMBoard_Game* gCurrentBoard;
