/*
 * Loads the sound library once and shares it. Each LoadFModLibrary adds a reference, and a load
 * that finds no instance loads the library and resolves every entry point into one instance.
 * FreeFModLibrary drops a reference and deletes the instance when none remain. Any failure to load
 * or resolve shows an error box and ends the process, so GetFModLibrary is non-null between a load
 * and its matching free. SetFModLibraryName is used only by the next load that finds no instance.
 */
#include "shell/FModLoader.h"

#include "platform/window/MessageBox.h"
#include "shell/ProcessExit.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace Pyxo {

namespace {

// One process-wide record that every user of the library shares: the reference count, the loaded
// instance and the name to load.
struct FModState {
    std::atomic<int> references{0};
    FMOD_INSTANCE* instance = nullptr; // owned
    std::string libraryName = "fmod.dll";
};

FModState& TheFModState()
{
    static FModState state;
    return state;
}

// Casts the looked-up address to the entry's own pointer type; returns false when the library does
// not export that name.
template <typename Entry>
bool Resolve(Platform::HMODULE module, Entry& entry, const char* name)
{
    entry = reinterpret_cast<Entry>(Platform::GetProcAddress(module, name));
    return entry != nullptr;
}

// Reports the failure and ends the process with a failure status, never with 0.
[[noreturn]] void Fail(const std::wstring& text)
{
    Platform::MessageBox(Platform::WindowHandle{}, text, L"Error", Platform::MB_ICONERROR);
    ExitProcess(1);
}

} // namespace

FMOD_INSTANCE::~FMOD_INSTANCE()
{
    if (mModule) {
        Platform::FreeLibrary(mModule);
    }
}

FMOD_INSTANCE* GetFModLibrary()
{
    return TheFModState().instance;
}

void LoadFModLibrary()
{
    FModState& state = TheFModState();
    // The count is raised before the early return, so every load needs its own free, even when the
    // library is already loaded.
    ++state.references;
    if (state.instance) {
        return;
    }
    auto fmod = std::make_unique<FMOD_INSTANCE>();
    fmod->mModule = Platform::LoadLibraryA(state.libraryName.c_str());
    if (!fmod->mModule) {
        --state.references;
        Fail(L"Can't find fmod.dll.");
    }
    const char* missing = nullptr;
    // Keeps only the first name that fails and skips all later lookups, so the error message names
    // that first missing function.
    auto need = [&](auto& entry, const char* name) {
        if (!missing && !Resolve(fmod->mModule, entry, name)) {
            missing = name;
        }
    };
    need(fmod->FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4");
    need(fmod->FSOUND_SetHWND, "_FSOUND_SetHWND@4");
    need(fmod->FSOUND_Init, "_FSOUND_Init@12");
    need(fmod->FSOUND_Close, "_FSOUND_Close@0");
    need(fmod->FSOUND_Sample_Load, "_FSOUND_Sample_Load@16");
    need(fmod->FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    need(fmod->FSOUND_Sample_Free, "_FSOUND_Sample_Free@4");
    need(fmod->FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28");
    need(fmod->FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    need(fmod->FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    need(fmod->FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    need(fmod->FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    need(fmod->FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    need(fmod->FSOUND_PlaySound, "_FSOUND_PlaySound@8");
    need(fmod->FSOUND_StopSound, "_FSOUND_StopSound@4");
    need(fmod->FSOUND_SetVolume, "_FSOUND_SetVolume@8");
    need(fmod->FSOUND_SetPaused, "_FSOUND_SetPaused@8");
    need(fmod->FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8");
    need(fmod->FSOUND_IsPlaying, "_FSOUND_IsPlaying@4");
    need(fmod->FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    need(fmod->FSOUND_Stream_Close, "_FSOUND_Stream_Close@4");
    need(fmod->FSOUND_Stream_Play, "_FSOUND_Stream_Play@8");
    need(fmod->FMUSIC_LoadSong, "_FMUSIC_LoadSong@4");
    need(fmod->FMUSIC_PlaySong, "_FMUSIC_PlaySong@4");
    need(fmod->FMUSIC_StopSong, "_FMUSIC_StopSong@4");
    need(fmod->FMUSIC_SetLooping, "_FMUSIC_SetLooping@8");
    need(fmod->FMUSIC_SetOrder, "_FMUSIC_SetOrder@8");
    need(fmod->FMUSIC_SetPaused, "_FMUSIC_SetPaused@8");
    need(fmod->FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    need(fmod->FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4");
    if (missing) {
        --state.references;
        // Frees the library before the process ends.
        fmod.reset();
        Fail(L"\"" + std::wstring(missing, missing + std::strlen(missing)) + L"\" function not found in fmod.dll");
    }
    // The instance is stored only once it is complete, so a partly resolved instance is never
    // visible to GetFModLibrary.
    state.instance = fmod.release();
}

void FreeFModLibrary()
{
    FModState& state = TheFModState();
    // A free without a matching load would drive the count below zero, so it is clamped back to 0;
    // deleting a null instance does nothing.
    if (--state.references < 1) {
        state.references = 0;
        delete state.instance;
        state.instance = nullptr;
    }
}

int FModReferenceCount()
{
    return TheFModState().references;
}

void SetFModLibraryName(const std::string& name)
{
    TheFModState().libraryName = name;
}

} // namespace Pyxo
