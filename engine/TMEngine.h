#pragma once

#include "engine/CurrentInstance.h"
#include "engine/EngineServices.h"
#include "engine/PictureKey.h"
#include "platform/files/FileSystem.h"
#include "shell/PyxoAppBase.h"

#include <filesystem>
#include <memory>
#include <string>

class CursorTable;
class PakInterface;
class ParticleSystemTable;
class TMDialog;
class TMFont;
class TMLocTable;
class TMMusicPlayer;
class TMSoundDevice;
class TMSoundManager;
class TextureTable;
class TextVars;

/// The engine's application object, on the framework's: the pack archives, the tables read from the
/// configuration (textures, fonts, cursors, sounds, music, localisation, text variables), the effect library, the
/// sound device and a screen-wide input-blocking overlay. It owns the tables and publishes them as the current
/// EngineServices, which the lower modules read; what needs the application itself reaches it through GetEngine.
/// One per process, made by the program's entry as the game's TMEngine3.
/// Main thread, except LoadContent (the resource-loading thread).
class TMEngine : public Pyxo::PyxoAppBase, public EngineServices {
public:
    /// Makes the working folder the process's current folder (tests point it at a fixture folder), mounts
    /// "loc.pak", "data.pak" and "mod.pak" there in that order (a missing or damaged archive is skipped), creates
    /// the tables and the hidden overlay, and becomes the engine.
    explicit TMEngine(const std::filesystem::path& workingFolder = Platform::ExecutableFolder());
    ~TMEngine() override;
    TMEngine(const TMEngine&) = delete;
    TMEngine& operator=(const TMEngine&) = delete;

    /// The folders the program looked in for its data, named when data.pak is in none (the working folder alone
    /// until set).
    void SetContentFolders(std::vector<std::filesystem::path> folders) { mContentFolders = std::move(folders); }

    // Pyxo::PyxoAppBase
    /// The shell's start-up, the resource manifest and its group "Init" (a failure ends the program with status
    /// 1: without data.pak and without a loose manifest, a box names data.pak and the folders looked in), then
    /// the Init resources, the effect library and the sound device.
    void Init() override;
    /// Resource-loading thread: music and sounds from cfg\cfg.xml; textures, fonts and cursors from cfg\ui.xml.
    void LoadContent() override;
    void OnLoadingFinished() override;
    /// Also the textures the board's loads left to read after them.
    void WaitForLoadingThread() override;
    /// Finishes a level load that the loading thread has completed, then runs the shell's step.
    bool RunLoopStep(bool* updated) override;
    void DrawOverlay(Pyxo::Graphics* g) override;
    /// Also when the drawn cursor changed or moved.
    bool OverlayChanged() override;
    /// The drawn cursor's picture.
    bool OverlayArea(Pyxo::Rect& area) override;
    void AppGotFocus() override;
    void AppLostFocus() override;

    /// The game shows and hides its load screen around a level load.
    virtual void ShowLoadingScreen() {}
    virtual void HideLoadingScreen() {}

    /// The engine; null outside its lifetime.
    [[nodiscard]] static TMEngine* GetEngine();
    /// Brings the overlay to the front and shows it: nothing below it takes input.
    static void LockWidgets();
    /// Hides the overlay (no counting: one call undoes any number of locks).
    static void UnlockWidgets();

    // EngineServices
    [[nodiscard]] CursorTable* GetCursorTable() const override { return mCursorTable.get(); }
    [[nodiscard]] ParticleSystemTable* GetParticleSystems() const override { return mParticleSystems.get(); }
    [[nodiscard]] TMSoundManager* GetSoundRegistry() const override { return mSoundRegistry.get(); }
    [[nodiscard]] TMMusicPlayer* GetMusicPlayer() const override { return mMusicPlayer.get(); }
    [[nodiscard]] TextureTable* GetTextureTable() const override { return mTextureTable.get(); }
    [[nodiscard]] TMFont* GetFontTable() const override { return mFontTable.get(); }
    [[nodiscard]] TMLocTable* GetLocTable() const override { return mLocTable.get(); }
    [[nodiscard]] TextVars* GetTextVars() const override { return mTextVars.get(); }
    [[nodiscard]] int GetUpdateInterval() const override { return mUpdateInterval; }

    [[nodiscard]] PakInterface* GetPakInterface() const { return mPakInterface.get(); }
    /// The overlay; owned by the widget manager.
    [[nodiscard]] static TMDialog* GetLockOverlay();

protected:
    std::unique_ptr<CursorTable> mCursorTable;
    PictureKey mShownOverlay; // what the overlay showed when last asked
    PictureKey mNextOverlay;  // the key being made (kept for its memory)
    std::unique_ptr<PakInterface> mPakInterface;
    bool mDataArchiveMounted = false;
    std::vector<std::filesystem::path> mContentFolders;
    std::unique_ptr<ParticleSystemTable> mParticleSystems;
    std::unique_ptr<TMSoundDevice> mSoundDevice; // gSoundDevice is a view of it; outlives the sounds and the music
    std::unique_ptr<TMSoundManager> mSoundRegistry;
    std::unique_ptr<TMMusicPlayer> mMusicPlayer;
    std::unique_ptr<TextureTable> mTextureTable;
    std::unique_ptr<TMFont> mFontTable;
    std::unique_ptr<TMLocTable> mLocTable;
    std::unique_ptr<TextVars> mTextVars;

private:
    CurrentInstance<TMEngine> mEngineView; // GetEngine
    CurrentInstance<TMSoundDevice> mSoundDeviceView;
    CurrentInstance<TMDialog> mLockOverlayView;
};
