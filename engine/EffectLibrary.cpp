/*
 * Keeps the parsed effect library in a function-local static: the document and its "effects" node.
 * CreateEffect searches that node by name to build new effect instances, and CreateBoundEffect
 * wraps the result with its bindings and its target.
 */
#include "engine/EffectLibrary.h"

#include "engine/EngineLog.h"
#include "engine/TMEffect.h"
#include "engine/XmlConfig.h"

#include <memory>

namespace {

constexpr const char* kLibraryFile = "cfg\\effect.xml";

struct Library {
    std::unique_ptr<pugi::xml_document> document;
    pugi::xml_node effects;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

} // namespace

bool LoadEffectLibrary()
{
    Library& library = TheLibrary();
    // The node is cleared before the document is replaced, so it never points into a document that
    // is gone.
    library.effects = pugi::xml_node();
    std::string why;
    library.document = XmlOpenDocument(kLibraryFile, &why);
    if (!library.document) {
        EngineContentWarning("%s: %s; no effects", kLibraryFile, why.c_str());
        return false;
    }
    library.effects = XmlSelectNode(*library.document, "effects");
    if (!library.effects) {
        EngineContentWarning("%s: no \"effects\" element; no effects", kLibraryFile);
        // The document is dropped when it has no effects element, so a false return leaves the
        // library empty.
        library.document.reset();
        return false;
    }
    return true;
}

void FreeEffectLibrary()
{
    Library& library = TheLibrary();
    // The node is cleared before the document it points into is freed.
    library.effects = pugi::xml_node();
    library.document.reset();
}

TMEffect* CreateEffect(const char* name)
{
    const Library& library = TheLibrary();
    if (!library.effects || !name)
        return nullptr;
    // The name is bound as the variable $name rather than written into the expression, so its
    // characters cannot change the query.
    const pugi::xml_node node = XmlSelectNode(library.effects, "effect[@name=$name]", {{"name", name}});
    if (!node)
        return nullptr;
    auto* effect = new TMEffect();
    effect->Load(node);
    return effect;
}

std::unique_ptr<TMEffect> CreateBoundEffect(const std::string& name, TMIEffect* host,
                                            std::initializer_list<EffectBinding> bindings)
{
    // The raw pointer from CreateEffect is owned at once, so it is freed if the caller drops the
    // result.
    std::unique_ptr<TMEffect> effect(CreateEffect(name.c_str()));
    if (!effect)
        return nullptr;
    for (const EffectBinding& binding : bindings)
        binding.bind(*effect);
    effect->SetTarget(host);
    return effect;
}
