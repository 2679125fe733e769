#pragma once

#include "engine/TMEffect.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

class TMIEffect;

/// The effect library cfg\effect.xml: read once by the engine's start-up and kept until the engine goes. Effect
/// instances are made from its named entries; function names resolve through the effect function registry
/// (engine/EffectFunctionRegistry.h). Main thread, except CreateEffect, which the loading threads call as well.

/// Opens cfg\effect.xml and keeps its "effects" element; false when the file is missing or does not parse.
bool LoadEffectLibrary();
/// Releases the library document.
void FreeEffectLibrary();
/// A new effect instance of the entry of that name, owned by the caller; null when the library has none.
[[nodiscard]] TMEffect* CreateEffect(const char* name);

/// One slot of a new effect pointed at a property of its host, typed where it is written.
struct EffectBinding {
    template <class T>
    EffectBinding(EffectSlot<T> slot, std::type_identity_t<T>* value)
        : bind([slot, value](TMEffect& effect) { effect.Bind(slot, value); })
    {
    }
    std::function<void(TMEffect&)> bind;
};

/// A new effect of the entry of that name for a host: its slots bound in the order given, then the host set as
/// its target. Null, with nothing bound, when the library has no such entry.
[[nodiscard]] std::unique_ptr<TMEffect> CreateBoundEffect(const std::string& name, TMIEffect* host,
                                                          std::initializer_list<EffectBinding> bindings);
