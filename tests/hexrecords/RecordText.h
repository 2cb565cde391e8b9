// An Intel HEX encoder of the tests' own, written from the record format and
// not from the program's builders, so the two can be checked against it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hextest {

inline std::string Hex2(unsigned v) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
  return buf;
}

// ":" count address type data checksum, upper case, from the raw fields.
inline std::string Record(unsigned byteAddr, unsigned type, const std::vector<uint8_t>& bytes) {
  unsigned sum = static_cast<unsigned>(bytes.size()) + (byteAddr >> 8) + (byteAddr & 0xFF) + type;
  std::string r = ":" + Hex2(static_cast<unsigned>(bytes.size())) + Hex2(byteAddr >> 8) + Hex2(byteAddr) + Hex2(type);
  for (uint8_t b : bytes) {
    r += Hex2(b);
    sum += b;
  }
  return r + Hex2(0x100 - (sum & 0xFF));
}

// The bytes of words in record order: each word low byte first.
inline std::vector<uint8_t> WordBytes(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

// Words as the parser's data text gives them: four digits each, HHLL.
inline std::string WordsText(const std::vector<uint16_t>& words) {
  std::string t;
  for (uint16_t w : words) t += Hex2(w >> 8) + Hex2(w);
  return t;
}

}  // namespace hextest
