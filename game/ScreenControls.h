#pragma once

#include "engine/EngineLog.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMEngine.h"
#include "engine/TMSoundManager.h"
#include "engine/TextureTable.h"
#include "game/CareerCalendar.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

/// Small shared steps of the menu screens: the log line for the controls a screen's element lacks, and visibility,
/// enabling, ordering and sounds that skip a missing control. Main thread.
namespace ScreenControls {

/// How a screen's content warning names the controls its element lacks.
enum class MissingLines {
    One,        // "screen: no control a, b; its uses are skipped"
    PerControl, // "screen: no control \"a\"", a line for each
};

/// Logs once, by name, every control of the screen's binding table that its element lacks; each use of such a
/// control is then skipped, since it stays null.
inline void LogMissing(const char* screen, const std::vector<std::pair<std::string, const void*>>& controls,
                       MissingLines lines = MissingLines::One)
{
    std::string missing;
    for (const auto& [name, control] : controls) {
        if (control)
            continue;
        if (lines == MissingLines::PerControl)
            EngineContentWarning("%s: no control \"%s\"", screen, name.c_str());
        else
            missing += (missing.empty() ? "" : ", ") + name;
    }
    if (!missing.empty())
        EngineContentWarning("%s: no control %s; its uses are skipped", screen, missing.c_str());
}

/// The named child of the parent; null without a parent or such a child.
inline TMCandyWidget* ChildOf(TMCandyWidget* parent, const std::string& name)
{
    return parent ? parent->FindChild(name) : nullptr;
}

/// The id a control reports to its screen's OnControl.
inline intptr_t IdOf(const TMCandyWidget* control)
{
    return reinterpret_cast<intptr_t>(control);
}

/// Shows or hides the widget; one already so is left alone, so that nothing it does on a change runs again.
inline void SetShown(TMCandyWidget* widget, bool shown)
{
    if (widget && widget->mVisible != shown)
        widget->SetVisible(shown);
}

inline void SetEnabled(Pyxo::Widget* widget, bool enabled)
{
    if (widget)
        widget->SetDisabled(!enabled);
}

/// To the front of the container it stands in, when it stands in one.
inline void BringForward(Pyxo::Widget* widget)
{
    if (widget && widget->mParent)
        widget->mParent->BringToFront(widget);
}

inline void PlaySound(const std::string& name)
{
    TMEngine::PlaySound(name);
}

/// The engine's text variables; null without an engine.
inline TextVars* EngineTextVars()
{
    TMEngine* engine = TMEngine::GetEngine();
    return engine ? engine->GetTextVars() : nullptr;
}

/// The engine's texture of that id; an empty handle without an engine, its texture table or the id.
inline TextureHandle EngineTexture(const std::string& id)
{
    TMEngine* engine = TMEngine::GetEngine();
    TextureTable* table = engine ? engine->GetTextureTable() : nullptr;
    return table ? table->Find(id) : TextureHandle();
}

/// The text with each "%name%" of the values replaced by its number; other placeholders stay for the text control.
inline std::wstring FillIn(std::wstring text, std::initializer_list<std::pair<const char*, int>> values)
{
    for (const auto& [name, value] : values) {
        const std::wstring placeholder = L"%" + std::wstring(name, name + std::strlen(name)) + L"%";
        const std::wstring number = std::to_wstring(value);
        for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), number), at += number.size();
    }
    return text;
}

/// What the screen a level is chosen on says in place of the level's own words when its files could not be
/// loaded: a career level names its day within its cafe; a survival cafe's words stand under the cafe's name.
inline std::wstring RefusedLevelText(int level, bool survival)
{
    if (survival)
        return TMEngine::GetLocText("survival_refused");
    return FillIn(TMEngine::GetLocText("cr_refused"), {{"day", CareerCalendar::DayOfLevel(level)}});
}

} // namespace ScreenControls
