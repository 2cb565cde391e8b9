// Reading the simulator's log in tests: hex texts and the words it programmed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/picsim/PicSim.h"

namespace simlog {

inline std::string Hex2(unsigned v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}
inline std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

// The last word put into 22h/23h before each word programming (20h bit 08h or 10h).
inline std::vector<uint16_t> ProgrammedWords(const std::vector<picsim::LogEntry>& log) {
  using picsim::LogEntry;
  std::vector<uint16_t> out;
  uint8_t hi = 0, lo = 0;
  for (const LogEntry& e : log) {
    if (e.kind == LogEntry::Kind::Write && e.reg == 0x22) hi = e.value;
    if (e.kind == LogEntry::Kind::Write && e.reg == 0x23) lo = e.value;
    if (e.kind == LogEntry::Kind::Or && e.reg == 0x20 && (e.value & 0x18)) out.push_back(uint16_t(hi << 8 | lo));
  }
  return out;
}

}  // namespace simlog
