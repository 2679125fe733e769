/*
 * Runs the settings dialog over three sets of values: the player file's header, the live values
 * being heard, and the saved values to return to. ReadLiveFromFile fills the live set from the
 * header. OnShow and Activate copy it into the controls and the saved set. While the dialog is
 * visible, Update passes each control change through ApplyLive to the sound registry and the music
 * player. Apply writes the controls into the header and saves the file; any other control goes
 * through RestoreSaved, which sets the controls back and lets ApplyLive make that heard.
 */
#include "game/TMBoard_Options.h"

#include "engine/TMButton.h"
#include "engine/TMCheckBox.h"
#include "engine/TMMusicPlayer.h"
#include "engine/TMSlider.h"
#include "engine/TMSoundManager.h"
#include "game/GameScreens.h"
#include "game/ScreenControls.h"
#include "game/TMPref.h"
#include "shell/WidgetManager.h"

#include <algorithm>

namespace {

// Without an engine or its sound registry the call does nothing, though the caller still records
// the new live value.
void HearEffects(int volume)
{
    if (TMEngine* engine = TMEngine::GetEngine(); engine && engine->GetSoundRegistry())
        engine->GetSoundRegistry()->SoundSetEffectsVolume(volume);
}

void HearMusic(int volume)
{
    if (TMEngine* engine = TMEngine::GetEngine(); engine && engine->GetMusicPlayer())
        engine->GetMusicPlayer()->SoundSetMusicVolume(volume);
}

// Every volume read from the file or from a slider passes through here, so a stored 130 becomes
// 100 and -5 becomes 0.
int ClampVolume(int volume)
{
    return std::clamp(volume, 0, TMBoard_Options::kMaxVolume);
}

} // namespace

TMBoard_Options::TMBoard_Options(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMDialog(nullptr, app)
{
    // The control pointers are expected to be filled by AddChild while the element loads;
    // LogMissing reports the ones still null.
    LoadByName(root, "options");
    ScreenControls::LogMissing("options", {{"apply", mApplyButton},
                                           {"cancel", mCancelButton},
                                           {"mute_checkbox", mMuteBox},
                                           {"fullscreen_checkbox", mFullScreenBox},
                                           {"sndvol_slider", mEffectsSlider},
                                           {"musvol_slider", mMusicSlider}});
    // The slider range matches ClampVolume's, so a value read back from a slider needs no scaling.
    if (mEffectsSlider)
        mEffectsSlider->SetMax(kMaxVolume);
    if (mMusicSlider)
        mMusicSlider->SetMax(kMaxVolume);
    // The live values start from the file before the first show, so the getters report the stored
    // settings from the start.
    ReadLiveFromFile();
}

TMBoard_Options::~TMBoard_Options() = default;

void TMBoard_Options::AddChild(const std::string& name, TMCandyWidget* child)
{
    TMDialog::AddChild(name, child);
    // dynamic_cast leaves the pointer null when the named child is of another class, and every use
    // below then treats that control as absent.
    if (name == "apply")
        mApplyButton = dynamic_cast<TMButton*>(child);
    else if (name == "cancel")
        mCancelButton = dynamic_cast<TMButton*>(child);
    else if (name == "mute_checkbox")
        mMuteBox = dynamic_cast<TMCheckBox*>(child);
    else if (name == "fullscreen_checkbox")
        mFullScreenBox = dynamic_cast<TMCheckBox*>(child);
    else if (name == "sndvol_slider")
        mEffectsSlider = dynamic_cast<TMSlider*>(child);
    else if (name == "musvol_slider")
        mMusicSlider = dynamic_cast<TMSlider*>(child);
}

void TMBoard_Options::ReadLiveFromFile()
{
    GameScreens* screens = Screens();
    if (!screens)
        return;
    const PrefHeader& header = screens->GetPref().GetHeader();
    mLiveEffects = ClampVolume(header.effectsVolume);
    mLiveMusic = ClampVolume(header.musicVolume);
    // The flag is stored as a number: any non-zero value means muted.
    mLiveMuted = header.muted != 0;
}

void TMBoard_Options::Activate()
{
    TMDialog::Activate();
    // Whatever is heard at activation is what a closing control other than apply returns to.
    mSavedEffects = mLiveEffects;
    mSavedMusic = mLiveMusic;
    mSavedMute = mLiveMuted;
    // Full screen is the inverse of the requested windowed flag, and false without an app.
    mSavedFullScreen = mApp && !mApp->mWindowedRequested;
}

void TMBoard_Options::OnShow()
{
    ScreenControls::BringForward(this);
    if (mApp && mApp->mWidgetManager)
        mApp->mWidgetManager->SetFocus(this);
    // The file is read again on each show, so the controls start from what was last stored rather
    // than from an earlier live value.
    ReadLiveFromFile();
    if (mFullScreenBox)
        mFullScreenBox->SetChecked(mApp && !mApp->mWindowedRequested);
    if (mMuteBox)
        mMuteBox->SetChecked(mLiveMuted);
    if (mEffectsSlider)
        mEffectsSlider->SetValue(mLiveEffects);
    if (mMusicSlider)
        mMusicSlider->SetValue(mLiveMusic);
    // The saved set is taken after the controls are set, so cancel returns to the file's values.
    // Without a full-screen box, the app's requested mode is used.
    mSavedFullScreen = mFullScreenBox ? mFullScreenBox->IsChecked() : mApp && !mApp->mWindowedRequested;
    mSavedMute = mLiveMuted;
    mSavedEffects = mLiveEffects;
    mSavedMusic = mLiveMusic;
    ScreenControls::PlaySound("window_open");
}

void TMBoard_Options::OnHide()
{
    if (GameScreens* screens = Screens(); screens && screens->IsLevelRunning())
        screens->FocusGameBoard();
}

void TMBoard_Options::Update()
{
    TMDialog::Update();
    // Hidden widgets are updated too: a hidden dialog's controls must not decide what is heard.
    if (mVisible)
        ApplyLive();
}

void TMBoard_Options::ApplyLive()
{
    // Each control is compared with its live value and acts only on a change, so a call every
    // frame does nothing when nothing moved. Mute sends 0 to both outputs and unmute sends the
    // live volumes again. Example: muted, effects slider dragged from 40 to 70: mLiveEffects
    // becomes 70 but nothing is heard; unticking mute then sends 70.
    if (mMuteBox && mMuteBox->IsChecked() != mLiveMuted) {
        mLiveMuted = mMuteBox->IsChecked();
        HearEffects(mLiveMuted ? 0 : mLiveEffects);
        HearMusic(mLiveMuted ? 0 : mLiveMusic);
    }
    if (mEffectsSlider && ClampVolume(mEffectsSlider->GetValue()) != mLiveEffects) {
        mLiveEffects = ClampVolume(mEffectsSlider->GetValue());
        if (!mLiveMuted)
            HearEffects(mLiveEffects);
    }
    if (mMusicSlider && ClampVolume(mMusicSlider->GetValue()) != mLiveMusic) {
        mLiveMusic = ClampVolume(mMusicSlider->GetValue());
        if (!mLiveMuted)
            HearMusic(mLiveMusic);
    }
}

void TMBoard_Options::RestoreSaved()
{
    // The controls are set back first, then ApplyLive makes the change heard. The full-screen box
    // is reset, but ApplyLive never reads it.
    if (mEffectsSlider)
        mEffectsSlider->SetValue(mSavedEffects);
    if (mMusicSlider)
        mMusicSlider->SetValue(mSavedMusic);
    if (mMuteBox)
        mMuteBox->SetChecked(mSavedMute);
    if (mFullScreenBox)
        mFullScreenBox->SetChecked(mSavedFullScreen);
    ApplyLive();
}

void TMBoard_Options::OnControl(intptr_t controlId)
{
    // The id carries the control's address; it is only compared by pointer here.
    const auto* control = reinterpret_cast<const TMCandyWidget*>(controlId);
    GameScreens* screens = Screens();
    // Apply needs both the screens and the app. Without either, pressing it takes the cancel path
    // below.
    if (control && control == mApplyButton && screens && mApp) {
        // Each saved value comes from its control when present, a slider's value clamped to
        // 0..100, and otherwise from the live value.
        mSavedEffects = mEffectsSlider ? ClampVolume(mEffectsSlider->GetValue()) : mLiveEffects;
        mSavedMusic = mMusicSlider ? ClampVolume(mMusicSlider->GetValue()) : mLiveMusic;
        mSavedMute = mMuteBox ? mMuteBox->IsChecked() : mLiveMuted;
        mSavedFullScreen = mFullScreenBox ? mFullScreenBox->IsChecked() : mSavedFullScreen;
        TMPref& pref = screens->GetPref();
        PrefHeader& header = pref.GetHeader();
        header.musicVolume = mSavedMusic;
        header.effectsVolume = mSavedEffects;
        // The file keeps the inverse of the full-screen box: 1 means windowed.
        header.windowed = mSavedFullScreen ? 0 : 1;
        header.muted = mSavedMute ? 1 : 0;
        mLiveEffects = mSavedEffects;
        mLiveMusic = mSavedMusic;
        mLiveMuted = mSavedMute;
        // Before the shell has its display the requested mode is what the file stores and the start-up uses.
        if (!mApp->mDisplay)
            mApp->mWindowedRequested = !mSavedFullScreen;
        pref.ApplySettings();
        // A file that cannot be written is logged by Save; the settings stay applied for this run.
        pref.Save();
        // The live values already equal the saved ones when the dialog hides; OnHide then gives
        // the focus back to a running level.
        Hide();
        return;
    }
    // Cancel, and any other control that closes the dialog: what is heard goes back to what it opened with.
    RestoreSaved();
    Hide();
}
