/*
 * Reads numbers from content text strictly. ParseContentNumber reads a plain decimal,
 * CheckContentNumber adds the 32-bit bound, and CheckContentInt truncates the checked value.
 * CheckContentHex reads hex colours and masks on its own path. The fault codes become warning text
 * through ContentNumberFaultText and are logged with ContentWarning.
 */
#include "shell/ContentNumber.h"

#include "platform/log/Log.h"

#include <cmath>
#include <cstdarg>
#include <limits>

namespace Pyxo {

// Digits before the point build value times 10 plus the digit; each digit after it adds
// digit/10^k, with scale growing in place. "-12.5" gives 1, then 12, then 12 + 5/10, and is
// negated to -12.5. A second '.' or any other character fails, and so does "-" alone, which has no
// digit. isfinite rejects digit strings long enough to overflow to infinity.
bool ParseContentNumber(std::string_view text, double& out)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    double value = 0.0;
    double scale = 1.0;
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
            if (point)
                value += (c - '0') / (scale *= 10.0);
            else
                value = value * 10.0 + (c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit || !std::isfinite(value))
        return false;
    out = negative ? -value : value;
    return true;
}

ContentNumberFault CheckContentNumber(std::string_view text, double& out)
{
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    double number = 0.0;
    if (!ParseContentNumber(text, number))
        return ContentNumberFault::NotANumber;
    // The negated test also fails for NaN. Example: "2147483648" is Beyond32Bits, and so is
    // "-2147483648.9", although truncating it would fit.
    if (!(number >= kLowest && number <= kHighest))
        return ContentNumberFault::Beyond32Bits;
    out = number;
    return ContentNumberFault::None;
}

ContentNumberFault CheckContentInt(std::string_view text, int32_t& out)
{
    double number = 0.0;
    const ContentNumberFault fault = CheckContentNumber(text, number);
    if (fault == ContentNumberFault::None)
        out = static_cast<int32_t>(std::trunc(number));
    return fault;
}

ContentNumberFault CheckContentHex(std::string_view text, uint32_t& out)
{
    constexpr size_t kMostDigits = 8;
    if (text.empty())
        return ContentNumberFault::NotANumber;
    uint32_t value = 0;
    for (const char c : text) {
        const int nibble = c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (nibble < 0)
            return ContentNumberFault::NotANumber;
        // Past eight digits the shift drops high bits without notice; the length test below
        // catches that case.
        value = value << 4 | uint32_t(nibble);
    }
    // Leading zeros do not count: "00FFFFFFFF" has eight significant digits and is accepted,
    // "123456789" has nine and is Beyond32Bits, and an all-zero text is 0.
    if (text.find_first_not_of('0') != std::string_view::npos &&
        text.size() - text.find_first_not_of('0') > kMostDigits)
        return ContentNumberFault::Beyond32Bits;
    out = value;
    return ContentNumberFault::None;
}

const char* ContentNumberFaultText(ContentNumberFault fault)
{
    switch (fault) {
    case ContentNumberFault::None:
        break;
    case ContentNumberFault::NotANumber:
        return "is not a number";
    case ContentNumberFault::Beyond32Bits:
        return "is beyond any number the game holds";
    }
    return "";
}

void ContentWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Platform::LogV(Platform::LogLevel::Warning, kContentLogArea, format, arguments);
    va_end(arguments);
}

} // namespace Pyxo
