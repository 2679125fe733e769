// The board's level loading: the hand-over to the level-loading thread, the load itself in its fixed order, and
// the main thread's end of it.
#include "engine/AnmFile.h"
#include "engine/EngineLog.h"
#include "engine/LevelObjects.h"
#include "engine/PathGraph.h"
#include "engine/PooledImages.h"
#include "engine/TMBoard_Game.h"
#include "engine/TMEngine.h"
#include "engine/TMItem.h"
#include "engine/TMPickItem.h"
#include "engine/XmlConfig.h"
#include "engine/ZOrder.h"
#include "graphics/ImageLib.h"
#include "shell/ProcessExit.h"
#include "shell/PyxoAppBase.h"
#include "shell/TaskGroup.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

namespace {

/// The longest scene document path the level file may name.
constexpr size_t kSceneNameSize = 260;

} // namespace

void TMBoard_Game::StartLoadThread(int level, bool survival)
{
    if (mWaitingForLoad) {
        EngineLog("level %d: a level load is already under way; the request is refused", level);
        return;
    }
    // The main thread lets go of the level before the loading thread tears it down.
    StopLevel();
    JoinLoadThread();
    // A picture refused for the pictures' budget is read again once the level that left no room for it is gone.
    ImageLib::ForgetRefusedPictures();
    // The level's parts go to the builder of the board that loads it.
    mZOrderView.Publish(mZOrder.get());
    mLoadRequest.level = level;
    mLoadRequest.survival = survival;
    mLoadAbandoned = false;
    mWaitingForLoad = true;
    if (mApp)
        mApp->mLoadingThreadCompleted = false;
    Hide();
    mLoadingInProgress = true;
    {
        const std::lock_guard lock(mLoadThreadLock);
        try {
            mLoadThread = std::thread([this] { RunLoadThread(); });
            mLoadStopperTicket = Pyxo::AddThreadStopper([this] { JoinLoadThread(); });
        } catch (const std::system_error& error) {
            // Handed over as an abandoned load, so the load screen still goes away.
            EngineLog("level %d: the level-loading thread could not start: %s", level, error.what());
            mLoadAbandoned = true;
            if (mApp)
                mApp->mLoadingThreadCompleted = true;
        }
    }
    // The load screen's own pictures are read while the load already runs.
    if (TMEngine* engine = TMEngine::GetEngine())
        engine->ShowLoadingScreen();
    if (mApp && mApp->mOnLoadStarted)
        mApp->mOnLoadStarted();
}

void TMBoard_Game::RunLoadThread()
{
    {
        // The pictures the load asks for are decoded on helper threads while the load goes on; it ends when they
        // are all in.
        Pyxo::TaskGroup decoders(Pyxo::TaskGroup::SpareThreads(kMaxReadThreads));
        const int level = mLoadRequest.level;
        const bool survival = mLoadRequest.survival;
        // The level's own sounds and begin pictures are readied beside its parsing as well.
        decoders.Post([this, level, survival] { PrepareLevelSounds(level, survival); });
        std::vector<TextureHandle> levelTextures;
        CollectLevelTextures(level, survival, levelTextures);
        HoldTextures(levelTextures, mLoadedLevelTextures, decoders);
        // What the level's begin shows of the board's own screens is read beside the level's parsing; pop-ups wait
        // until the level's own pictures are in.
        std::vector<TextureHandle> atBegin;
        std::vector<TextureHandle> later;
        CollectSharedTextures(atBegin, later);
        HoldSharedTextures(atBegin, decoders);
        {
            const PooledImageReadsOn reads(decoders);
            // The parts that name one animation file share it, read and parsed once.
            const AnmFile::Share animations;
            try {
                LoadLevel(level, survival);
            } catch (const std::exception& error) {
                AbandonLoad("level %d: the load failed: %s", level, error.what());
            }
        }
        // The level may have named more (the tray's parts of its kinds).
        CollectSharedTextures(atBegin, later);
        HoldSharedTextures(atBegin, decoders);
        decoders.Wait();
        HoldSharedTextures(later, *mLaterReaders);
    }
    // Last: the main thread may finish the load from here on.
    if (mApp)
        mApp->mLoadingThreadCompleted = true;
}

void TMBoard_Game::HoldTextures(const std::vector<TextureHandle>& wanted, std::deque<TextureHandle>& held,
                                Pyxo::TaskGroup& readers)
{
    for (const TextureHandle& texture : wanted) {
        if (TextureRecord* record = texture.GetRecord()) {
            // A widget shown meanwhile acquires the record itself: the record's lock makes one of the two read it.
            TextureHandle* handle = &held.emplace_back(record);
            readers.Post([handle] {
                const TexturesAhead ahead;
                handle->Acquire();
            });
        }
    }
}

void TMBoard_Game::HoldSharedTextures(const std::vector<TextureHandle>& wanted, Pyxo::TaskGroup& readers)
{
    std::vector<TextureHandle> notHeld;
    for (const TextureHandle& texture : wanted) {
        if (TextureRecord* record = texture.GetRecord(); record && mSharedTextureRecords.insert(record).second)
            notHeld.push_back(texture);
    }
    HoldTextures(notHeld, mSharedTextures, readers);
}

void TMBoard_Game::JoinLoadThread()
{
    std::thread thread;
    int ticket = 0;
    {
        // Taken out under the lock and joined without it: an exit on the loading thread itself runs this too, and
        // must not wait for a lock that a joining main thread holds.
        const std::lock_guard lock(mLoadThreadLock);
        if (!mLoadThread.joinable() || mLoadThread.get_id() == std::this_thread::get_id())
            return;
        thread = std::move(mLoadThread);
        ticket = mLoadStopperTicket;
        mLoadStopperTicket = 0;
    }
    thread.join();
    Pyxo::RemoveThreadStopper(ticket);
}

void TMBoard_Game::AbandonLoad(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    EngineContentWarning("%s; the level is not loaded", text);
    mSceneDoc.reset();
    mLevelDoc.reset();
    // The torn-down level's sheets are not kept for a level that will not come.
    FlushDeferredReleases();
    mLoadAbandoned = true;
}

void TMBoard_Game::LoadLevel(int level, bool survival)
{
    TeardownLevel();
    mLevel = level;
    mSurvival = survival;

    char fileName[32];
    std::snprintf(fileName, sizeof fileName, survival ? "cfg\\e%d.xml" : "cfg\\l%d.xml", level);
    std::string why;
    mLevelDoc = XmlOpenDocument(fileName, &why);
    if (!mLevelDoc)
        return AbandonLoad("%s: %s", fileName, why.c_str());
    const pugi::xml_node levelNode = XmlSelectNode(*mLevelDoc, "level");
    if (!levelNode)
        return AbandonLoad("%s: no element \"level\"", fileName);
    std::string sceneName;
    if (!XmlGetAttrString(levelNode, "doc", sceneName, kSceneNameSize) || sceneName.empty())
        return AbandonLoad("%s: \"level\" names no scene document (\"doc\")", fileName);
    mSceneDoc = XmlOpenDocument(sceneName, &why);
    if (!mSceneDoc)
        return AbandonLoad("%s: %s", sceneName.c_str(), why.c_str());
    const pugi::xml_node root = XmlSelectNode(*mSceneDoc, "root");
    if (!root)
        return AbandonLoad("%s: no element \"root\"", sceneName.c_str());

    const unsigned faults = EngineLevelFaultCount();
    LoadLevelObjects(root, this);
    ApplyLevelObjectStates(levelNode);
    FlushDeferredReleases();
    RegisterLevelObjectsForDrawing(*mZOrder);
    if (survival)
        ReadStages(levelNode);
    for (auto& [name, graph] : mGraphs) {
        graph->LoadBaseLayer(root);
        graph->BuildPickLayer(gPickItems);
        graph->LoadLevelLayer(levelNode);
    }
    mEvents.mMode = survival ? EventQueue::kModeGenerated : EventQueue::kModeFixed;
    mEvents.Load(levelNode, [this](const std::string& order) { return OrderNamesProducts(order); });
    ReadLevelConfig(root, levelNode);
    if (EngineLevelFaultCount() != faults) {
        // Named by the files that hold the faults: the level file, the scene, or the game's configuration.
        const std::vector<std::string> files = EngineLevelFaultFiles(faults);
        std::string named;
        for (size_t i = 0; i < files.size(); ++i)
            named += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i];
        return AbandonLoad("%s hold%s what level %d (%s) cannot be played with", named.c_str(),
                           files.size() == 1 ? "s" : "", level, fileName);
    }

    mSceneDoc.reset();
    mLevelDoc.reset();
}

void TMBoard_Game::ReadStages(pugi::xml_node level)
{
    for (const pugi::xpath_node& selected : XmlSelectNodes(level, "stages/stage")) {
        LevelStage& stage = mStages.emplace_back();
        stage.num = XmlReadInt(selected.node(), "num");
        for (const pugi::xml_node object : selected.node().children("object")) {
            const std::string name = XmlReadString(object, "name");
            if (TMItem* item = TMItem::FindByName(name))
                stage.objects.push_back(item);
            else
                EngineContentWarning("stage %d: no level object \"%s\"; skipped", stage.num, name.c_str());
        }
    }
    mStageCursor = mStages.begin();
}

void TMBoard_Game::FinishLevelLoad()
{
    JoinLoadThread();
    mLoadingInProgress = false;
    if (TMEngine* engine = TMEngine::GetEngine())
        engine->HideLoadingScreen();
    if (mLoadAbandoned.exchange(false)) {
        // The board stays hidden and empty: an empty level begun would end as finished and be scored.
        mWaitingForLoad = false;
        if (mApp)
            mApp->mLoadingThreadCompleted = true;
        mLoadedLevelTextures.clear();
        mLevelTextures.clear();
        OnLevelLoadFailed();
        return;
    }
    Show();
    BeginLevel();
    // The last level's pictures go once the new level's screens hold their own.
    mLevelTextures.swap(mLoadedLevelTextures);
    mLoadedLevelTextures.clear();
    mWaitingForLoad = false;
    if (mApp)
        mApp->mLoadingThreadCompleted = true;
}
