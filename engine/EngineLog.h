#pragma once

#include "shell/ContentNumber.h"

#include <string>
#include <vector>

/// The engine's diagnostic log (particle-system checks, the z-order builder, over-clicked pick items, files that
/// could not be read): printf-style, written to the platform log at the debug level under the area "engine".
/// A developer's trace; a fault of the content goes to EngineContentWarning instead. Tests read it with a sink of
/// their own (platform/log/Log.h). Any thread.
void EngineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The area of the content warnings in the platform log.
inline constexpr const char* kContentLogArea = Pyxo::kContentLogArea;

/// A fault of the game's content rather than of the program: a missing texture, sound or configuration file, an id
/// that does not resolve, a refused animation file, a z-order or path-graph diagnostic, a level that does not load;
/// and every fault the game finds in its configuration and screens (a missing element, attribute or control, a
/// value out of range).
/// Written at the warning level under the area "content", so that a check can ask for a run without any. Any
/// thread.
void EngineContentWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A fault that leaves the level being loaded unplayable (a walk or pick point off the scene, a value with no
/// default the day can go on with): a content warning, and counted against the file that holds it, so that the
/// level load that ran into it is refused as a malformed level is, naming that file. Any thread.
void EngineLevelFault(const std::string& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Counts a level fault of that file whose content warning was already told (by the number reader).
void EngineNoteLevelFault(const std::string& file);
/// How many level faults were told so far; a level load compares it before and after.
[[nodiscard]] unsigned EngineLevelFaultCount();
/// The files that hold the level faults told after the count was `since`, each once, in the order first told.
[[nodiscard]] std::vector<std::string> EngineLevelFaultFiles(unsigned since);
