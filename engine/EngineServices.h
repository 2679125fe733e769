#pragma once

#include <string>

namespace Pyxo {
class Font;
}
class CursorTable;
class ParticleSystemTable;
class TMFont;
class TMLocTable;
class TMMusicPlayer;
class TMSoundManager;
class TextureTable;
class TextVars;

/// The engine's shared tables (textures, fonts, cursors, sounds, music, particle systems, localisation, text
/// variables) and the update step, apart from the application object that owns them: textures, widgets, parts,
/// particle systems, effects and controls reach them here, so they build and run without one (every getter then
/// gives null). Effect functions are looked up by name in engine/EffectFunctionRegistry.h, which needs no
/// application either. One set is current at a time: the engine's, from its construction to its destruction.
/// Main thread, except where a table says otherwise.
class EngineServices {
public:
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    /// The coordinates a place in a scene may have: the screen and a screen's width or height beyond each side.
    /// Beyond them a walk would take hours of a day.
    static constexpr int kSceneLeft = -kScreenWidth;
    static constexpr int kSceneRight = 2 * kScreenWidth;
    static constexpr int kSceneTop = -kScreenHeight;
    static constexpr int kSceneBottom = 2 * kScreenHeight;

    EngineServices(const EngineServices&) = delete;
    EngineServices& operator=(const EngineServices&) = delete;

    /// The current set; null while none lives.
    [[nodiscard]] static EngineServices* Get();
    /// The localised text of the id; empty without a current set or for an unknown id.
    [[nodiscard]] static std::wstring GetLocText(const std::string& id);
    /// The named font, or null.
    [[nodiscard]] static Pyxo::Font* GetFont(const std::string& name);
    /// Plays the named sound of the sound registry; nothing without a current set or a registry.
    static void PlaySound(const std::string& name);

    [[nodiscard]] virtual CursorTable* GetCursorTable() const = 0;
    [[nodiscard]] virtual ParticleSystemTable* GetParticleSystems() const = 0;
    [[nodiscard]] virtual TMSoundManager* GetSoundRegistry() const = 0;
    [[nodiscard]] virtual TMMusicPlayer* GetMusicPlayer() const = 0;
    [[nodiscard]] virtual TextureTable* GetTextureTable() const = 0;
    [[nodiscard]] virtual TMFont* GetFontTable() const = 0;
    [[nodiscard]] virtual TMLocTable* GetLocTable() const = 0;
    [[nodiscard]] virtual TextVars* GetTextVars() const = 0;
    /// Milliseconds of one fixed update: what an animation or a widget advances per update.
    [[nodiscard]] virtual int GetUpdateInterval() const = 0;

protected:
    /// Becomes the current set.
    EngineServices();
    /// Stops being the current set, when it still is.
    virtual ~EngineServices();
};
