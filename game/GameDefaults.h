#pragma once

#include <array>

// The game's fixed starting values that more than one of its parts may read.

/// The animations a workplace picks from at random while it cooks.
inline constexpr std::array<const char*, 4> kCookingAnimations = {"cooking_idle", "cooking_process_01",
                                                                  "cooking_process_02", "cooking_process_03"};
