/*
 * Parses and formats integers: TryStrToInt scans sign, optional "$" and digits in one pass with an
 * early range check, StrToInt turns its failure into EConvertError, and IntToHex and IntToStr
 * format.
 */
#include "platform/services/Conversions.h"

#include "platform/services/Exceptions.h"

#include <limits>

namespace platform {

namespace {

// Returns -1 for any other character; the caller also rejects letters in decimal by comparing the
// digit with the base.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TryStrToInt(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hex = i < n && text[i] == '$';
  if (hex) ++i;
  if (i == n) return false;  // no digits at all

  // Accumulate in 64 bits; stop as soon as the value leaves the allowed range,
  // so arbitrarily long digit strings cannot overflow.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  const unsigned base = hex ? 16 : 10;
  std::uint64_t acc = 0;
  for (; i < n; ++i) {
    const int d = HexDigitValue(text[i]);
    // Trailing blanks, and letters in decimal, end the parse here.
    if (d < 0 || static_cast<unsigned>(d) >= base) return false;
    acc = acc * base + static_cast<unsigned>(d);
    // Example: "-2147483648" gives acc 2147483648, equal to the negative limit, so it passes;
    // "2147483648" exceeds 0x7FFFFFFF and fails.
    if (acc > limit) return false;
  }

  std::int64_t v;
  if (hex) {
    // The digits give a 32-bit pattern; the sign applies to that pattern's value.
    const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(acc));
    // Example: "-$FFFFFFFF" has pattern -1 and yields 1.
    v = negative ? -static_cast<std::int64_t>(pattern) : pattern;
    if (v > std::numeric_limits<std::int32_t>::max()) return false;  // -$80000000
  } else {
    v = negative ? -static_cast<std::int64_t>(acc) : static_cast<std::int64_t>(acc);
  }
  // Only a successful parse writes `value`.
  value = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t StrToInt(const std::string& text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("\"" + text + "\" is an invalid integer");
  return value;
}

std::string IntToHex(std::int64_t value, int digits) {
  std::uint64_t u;
  // Example: -1 becomes 0xFFFFFFFF, while -2^40 keeps all 64 bits.
  if (value < 0 && value >= std::numeric_limits<std::int32_t>::min())
    u = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  else
    u = static_cast<std::uint64_t>(value);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // A do-while, so that zero gives "0".
  do {
    out.insert(out.begin(), kDigits[u & 0xF]);
    u >>= 4;
  } while (u != 0);
  // Example: IntToHex(0xAB, 4) pads "AB" to "00AB".
  if (digits > static_cast<int>(out.size())) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
  return out;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

}  // namespace platform
