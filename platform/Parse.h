// Reading the text values of window definitions (internal to the platform).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace platform {

// "1"/"True"/"true" and "0"/"False"/"false"; anything else throws std::invalid_argument.
bool ParseBool(const std::string& v);
// A decimal integer, the whole text; anything else throws std::invalid_argument.
int ParseInt(const std::string& v);
TAlign ParseAlign(const std::string& v);

template <class E, size_t N>
E ParseEnum(const std::string& v, const std::pair<const char*, E> (&names)[N], const char* what) {
  for (const auto& [n, e] : names)
    if (v == n) return e;
  throw std::invalid_argument("\"" + v + "\" is not a " + what);
}

// Comma-separated names, blanks allowed, e.g. "ofFileMustExist, ofEnableSizing".
template <class E, size_t N>
E ParseSet(const std::string& v, const std::pair<const char*, E> (&names)[N], const char* what) {
  E bits{};
  size_t start = 0;
  while (start < v.size()) {
    size_t comma = v.find(',', start);
    if (comma == std::string::npos) comma = v.size();
    std::string item = v.substr(start, comma - start);
    const size_t b = item.find_first_not_of(" [");
    const size_t e = item.find_last_not_of(" ]");
    item = b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
    if (!item.empty()) bits = static_cast<E>(bits | ParseEnum(item, names, what));
    start = comma + 1;
  }
  return bits;
}

}  // namespace platform
