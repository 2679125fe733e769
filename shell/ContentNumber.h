#pragma once

#include <cstdint>
#include <string_view>

/// The one reading of a number written in the game's content (configuration, level files, the resource manifest,
/// texts that hold numbers): the whole text must be a number, and one that is not is a fault of the content,
/// never a number made up from its first characters. Every layer reads through these; the engine's XML readers
/// add the content warning that names the file, element and attribute. Any thread.

namespace Pyxo {

/// The log area of the content warnings: a fault of the game's content rather than of the program.
inline constexpr const char* kContentLogArea = "content";

/// True when the whole text is a number: an optional '-', digits with at most one '.', at least one digit ("12",
/// "-0.5", ".5", "2."); out is its value. No blanks, exponents, signs other than '-', "nan" or "inf".
[[nodiscard]] bool ParseContentNumber(std::string_view text, double& out);

/// What is wrong with a content number: nothing, not a number at all, or beyond the 32-bit whole numbers the game
/// holds (from -2147483648 to 2147483647, both kept).
enum class ContentNumberFault { None, NotANumber, Beyond32Bits };

/// ParseContentNumber, then the 32-bit bound; out is set only when there is no fault.
[[nodiscard]] ContentNumberFault CheckContentNumber(std::string_view text, double& out);

/// The 32-bit whole number of a checked text: the whole part of a fraction. Out set only when there is no fault.
[[nodiscard]] ContentNumberFault CheckContentInt(std::string_view text, int32_t& out);

/// A colour or mask written in hexadecimal: one to eight hexadecimal digits, nothing else ("FFFFFF", "0a0b0c").
[[nodiscard]] ContentNumberFault CheckContentHex(std::string_view text, uint32_t& out);

/// How a warning says what the fault is: "is not a number", "is beyond any number the game holds"; "" for none.
[[nodiscard]] const char* ContentNumberFaultText(ContentNumberFault fault);

/// A content warning (warning level, area kContentLogArea), printf-style.
void ContentWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Pyxo
