#include "engine/TMEngine.h"

#include "engine/CursorTable.h"
#include "engine/EffectLibrary.h"
#include "engine/EngineLog.h"
#include "engine/ParticleSystemTable.h"
#include "engine/ResourceIds.h"
#include "engine/TMBoard_Game.h"
#include "engine/TMDialog.h"
#include "engine/TMFont.h"
#include "engine/TMLocTable.h"
#include "engine/TMMusicPlayer.h"
#include "engine/TMSoundDevice.h"
#include "engine/TMSoundManager.h"
#include "engine/TextVars.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "graphics/PakFile.h"
#include "graphics/PakInterface.h"
#include "graphics/ResourceManager.h"
#include "platform/time/Clock.h"
#include "shell/Dialog.h"
#include "shell/Random15.h"
#include "shell/WidgetManager.h"

#include <system_error>

namespace {

TMEngine* gEngine = nullptr;
TMDialog* gLockOverlay = nullptr; // owned by the widget manager

constexpr const char* kConfigFile = "cfg\\cfg.xml";
constexpr const char* kInterfaceFile = "cfg\\ui.xml";
constexpr const char* kInitGroup = "Init";
constexpr const char* kDataArchive = "data.pak";
constexpr const char* kManifestFile = "properties\\resources.xml";

/// The "root" element of a configuration file; an empty element when the file is missing or does not parse, so
/// that every table reads nothing from it. The document lives as long as the holder.
struct ConfigRoot {
    explicit ConfigRoot(const char* fileName) : document(XmlOpenDocument(fileName, &why))
    {
        if (document)
            root = XmlSelectNode(*document, "root");
        else
            EngineContentWarning("%s: %s; its tables stay empty", fileName, why.c_str());
    }

    std::string why; // before the document, which fills it
    std::unique_ptr<pugi::xml_document> document;
    pugi::xml_node root;
};

} // namespace

TMEngine::TMEngine(const std::filesystem::path& workingFolder)
    : mEngineView(gEngine), mSoundDeviceView(gSoundDevice), mLockOverlayView(gLockOverlay)
{
    // Every data file is named relative to the program's folder, whatever folder it was started from.
    std::error_code error;
    std::filesystem::current_path(workingFolder, error);
    if (error)
        EngineLog("cannot change to %s: %s", workingFolder.c_str(), error.message().c_str());
    mExeFolder = workingFolder.string(); // the shell's start-up changes to it again

    // Mounted in this order: a name that two archives hold comes from the one mounted last.
    mPakInterface = std::make_unique<PakInterface>();
    for (const char* archive : {"loc.pak", "data.pak", "mod.pak"}) {
        const bool mounted = mPakInterface->AddPakFile(archive);
        if (!mounted)
            EngineLog("%s: not mounted", archive);
        if (std::string_view(archive) == kDataArchive)
            mDataArchiveMounted = mounted;
    }
    mContentFolders = {workingFolder};

    mProductName = "Nimbar1";
    mTitle.clear();
    mProductVersion = "1.0";
    mRegKey = "Ostrel Games\\Nimbar1";
    mWidth = kScreenWidth;
    mHeight = kScreenHeight;
    mEngineView.Publish(this);

    mCursorTable = std::make_unique<CursorTable>();
    mSoundDevice = std::make_unique<TMSoundDevice>();
    mSoundDeviceView.Publish(mSoundDevice.get());
    mSoundRegistry = std::make_unique<TMSoundManager>();
    mMusicPlayer = std::make_unique<TMMusicPlayer>();
    mTextureTable = std::make_unique<TextureTable>(this);
    mFontTable = std::make_unique<TMFont>(this);
    mLocTable = std::make_unique<TMLocTable>();
    mTextVars = std::make_unique<TextVars>();
    mParticleSystems = std::make_unique<ParticleSystemTable>();

    // Hidden until LockWidgets: an engine widget starts invisible.
    auto overlay = std::make_unique<TMDialog>(nullptr, this);
    mLockOverlayView.Publish(overlay.get());
    overlay->Resize(0, 0, kScreenWidth, kScreenHeight);
    mWidgetManager->AddWidget(overlay.release());
}

TMEngine::~TMEngine()
{
    // The loading thread fills the tables and hands widgets to the tree: it ends before either goes, and the
    // widgets it handed over join the tree so that they are deleted with it.
    WaitForLoadingThread();
    mWidgetManager->ApplyQueuedChanges();
    // The framework's own dialogs stay with the framework, which deletes them itself.
    for (auto& [id, dialog] : mDialogMap)
        mWidgetManager->RemoveWidget(dialog.get());
    mWidgetManager->RemoveAllWidgets(true, false);
    mLockOverlayView.Withdraw();

    mCursorTable.reset();
    mTextVars.reset();
    mLocTable.reset();
    mSoundRegistry.reset();
    mMusicPlayer.reset();
    // After the sounds and the music that play on it.
    mSoundDeviceView.Withdraw();
    mSoundDevice.reset();
    mParticleSystems.reset();
    mTextureTable.reset();
    mFontTable.reset();
    FreeEffectLibrary();
    // Last: everything above may still read through it.
    mPakInterface.reset();
    mEngineView.Withdraw();
}

void TMEngine::Init()
{
    PyxoAppBase::Init();
    Pyxo::SeedRand15(static_cast<uint32_t>(Platform::GetCalendarTime()));
    if (!mDataArchiveMounted) {
        // Without the game's data the manifest is missing too; the player is told what to look for, and where.
        if (PakFileHandle* manifest = PakFOpen(kManifestFile, "rb")) {
            PakFClose(manifest); // loose content beside the program
        } else {
            mShutdownRequested = true;
            std::string folders;
            for (const std::filesystem::path& folder : mContentFolders)
                folders += (folders.empty() ? "" : ", ") + folder.string();
            Popup(std::string("The game's data was not found: ") + kDataArchive +
                  " is in none of the folders looked in: " + folders + ".");
            RestoreDisplayAndExit(1);
        }
    }
    LoadResourceManifest();
    // A manifest without the group would load nothing and succeed; the engine cannot start without it either.
    if (!mResourceManager->HasGroup(kInitGroup)) {
        mShutdownRequested = true;
        Popup(std::string("Resource group not found: ") + kInitGroup);
        RestoreDisplayAndExit(1);
    }
    if (mResourceManager->LoadResources(kInitGroup)) {
        ExtractInitResources(*mResourceManager);
        LoadEffectLibrary();
        SoundDeviceStart(mMainWindow);
    } else {
        mShutdownRequested = true;
        ShowResourceError(true);
    }
}

void TMEngine::LoadContent()
{
    {
        const ConfigRoot config(kConfigFile);
        mMusicPlayer->Load(config.root);
        mSoundRegistry->Load(config.root);
    }
    {
        const ConfigRoot interface(kInterfaceFile);
        mTextureTable->Load(interface.root);
        mFontTable->Load(interface.root);
        mCursorTable->Load(interface.root);
    }
    // Hidden while loading; OnLoadingFinished shows it.
    mCursorTable->Set("normal");
    mCursorTable->Hide();
}

void TMEngine::OnLoadingFinished()
{
    mCursorTable->Show();
}

void TMEngine::WaitForLoadingThread()
{
    PyxoAppBase::WaitForLoadingThread();
    if (gCurrentBoard)
        gCurrentBoard->WaitForSharedTextureReads();
}

bool TMEngine::RunLoopStep(bool* updated)
{
    // A level loaded on its own thread is finished here, on the main thread, in a step of its own: the level's
    // first frame (its texts set, its pictures' textures made) is the next step's, so that messages are pumped
    // between the two and neither holds the main thread for both.
    if (mLoadingThreadCompleted && gCurrentBoard && gCurrentBoard->IsWaitingForLoad()) {
        if (updated)
            *updated = false;
        if (mExitLoopStep)
            return false;
        gCurrentBoard->FinishLevelLoad();
        return true;
    }
    return PyxoAppBase::RunLoopStep(updated);
}

void TMEngine::DrawOverlay(Pyxo::Graphics* g)
{
    if (mCursorTable)
        mCursorTable->Draw(g);
}

bool TMEngine::OverlayChanged()
{
    const bool base = PyxoAppBase::OverlayChanged();
    mNextOverlay.Clear();
    if (mCursorTable)
        mCursorTable->DescribePicture(mNextOverlay);
    if (mNextOverlay == mShownOverlay)
        return base;
    mShownOverlay.Swap(mNextOverlay);
    return true;
}

bool TMEngine::OverlayArea(Pyxo::Rect& area)
{
    if (!PyxoAppBase::OverlayArea(area))
        return false;
    if (mCursorTable)
        area = mCursorTable->Area();
    return true;
}

void TMEngine::AppGotFocus()
{
    PyxoAppBase::AppGotFocus();
    SoundDevicePause(false);
}

void TMEngine::AppLostFocus()
{
    PyxoAppBase::AppLostFocus();
    SoundDevicePause(true);
}

TMEngine* TMEngine::GetEngine()
{
    return gEngine;
}

void TMEngine::LockWidgets()
{
    if (!gEngine || !gLockOverlay)
        return;
    gEngine->mWidgetManager->BringToFront(gLockOverlay);
    gLockOverlay->SetVisible(true);
}

void TMEngine::UnlockWidgets()
{
    if (gLockOverlay)
        gLockOverlay->SetVisible(false);
}

TMDialog* TMEngine::GetLockOverlay()
{
    return gLockOverlay;
}
