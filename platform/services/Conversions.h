// Integer text conversions with the run time's rules and error texts.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Accepted: optional leading blanks (space, tab), an optional sign, then either
// decimal digits or "$" followed by hexadecimal digits (either case). Nothing may
// follow the digits. Decimal must fit a signed 32-bit integer; hexadecimal may
// use the full 32-bit pattern ("$FFFFFFFF" is -1), leading zeros allowed.
// Throws EConvertError `"<text>" is an invalid integer` on anything else,
// including "", "$", "0x10" and trailing blanks.
std::int32_t StrToInt(const std::string& text);
// As StrToInt, but false (and `value` untouched) instead of the exception.
bool TryStrToInt(const std::string& text, std::int32_t& value);

// Upper-case hexadecimal, at least `digits` digits (zero-filled); a value that
// needs more digits shows all of them: IntToHex(0x1FFFF, 4) is "1FFFF".
// Negative values show their two's complement: 32 bits when they fit a 32-bit
// integer (IntToHex(-1, 2) is "FFFFFFFF"), else 64 bits.
std::string IntToHex(std::int64_t value, int digits);

// Decimal, with "-" for negative values, no padding.
std::string IntToStr(std::int64_t value);

}  // namespace platform
