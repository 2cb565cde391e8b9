// Characters of a text held as UTF-8, shared by the edit fields and the
// messages that name a column; no other dependency, so parsers of outside
// input that build alone can use it.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// A character is a well-formed sequence (no overlong form, no surrogate,
// nothing above U+10FFFF), or else a single byte on its own. Qt splits text
// the same way: it shows each such lone byte as one U+FFFD.

// Bytes of the character that starts at byte `i` (0 at or past the end).
inline std::size_t CharBytes(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  const unsigned lead = b(0);
  if (lead < 0x80) return 1;
  // The second byte's range rules out the overlong forms, the surrogates and
  // everything above U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
    return b(1) >= lo && b(1) <= hi && cont(2) ? 3 : 1;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
    return b(1) >= lo && b(1) <= hi && cont(2) && cont(3) ? 4 : 1;
  }
  return 1;
}

// Characters in `s`.
inline int CharCount(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharBytes(s, i)) ++n;
  return n;
}

// Byte offset of the character at `pos` (clamped to the text).
inline std::size_t CharOffset(std::string_view s, int pos) {
  std::size_t i = 0;
  for (; pos > 0 && i < s.size(); --pos) i += CharBytes(s, i);
  return i;
}

// Position of the character that starts at byte `at`, or of the one after
// when `at` falls inside a character (clamped to the text): CharOffset's inverse.
inline int CharIndex(std::string_view s, std::size_t at) {
  int n = 0;
  for (std::size_t i = 0; i < at && i < s.size(); i += CharBytes(s, i)) ++n;
  return n;
}

}  // namespace platform
