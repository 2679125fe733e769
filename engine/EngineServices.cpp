/*
 * Keeps the current set of engine services in a file-level pointer that each constructor claims.
 * The static helpers look up their tables through that pointer and give empty results while no set
 * lives.
 */
#include "engine/EngineServices.h"

#include "engine/TMFont.h"
#include "engine/TMLocTable.h"
#include "engine/TMSoundManager.h"

namespace {

EngineServices* gServices = nullptr;

} // namespace

EngineServices::EngineServices()
{
    gServices = this;
}

EngineServices::~EngineServices()
{
    // The check means that destroying an older set never clears a newer set's claim.
    if (gServices == this)
        gServices = nullptr;
}

EngineServices* EngineServices::Get()
{
    return gServices;
}

std::wstring EngineServices::GetLocText(const std::string& id)
{
    TMLocTable* table = gServices ? gServices->GetLocTable() : nullptr;
    return table ? table->GetText(id) : std::wstring();
}

Pyxo::Font* EngineServices::GetFont(const std::string& name)
{
    TMFont* table = gServices ? gServices->GetFontTable() : nullptr;
    return table ? table->Find(name) : nullptr;
}

void EngineServices::PlaySound(const std::string& name)
{
    if (TMSoundManager* registry = gServices ? gServices->GetSoundRegistry() : nullptr)
        registry->Play(name);
}
