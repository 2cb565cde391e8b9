// The words the simulator's own tests speak to it in, built from the link's
// register commands and hexadecimal sends: frames, a block in the send format,
// a block read. They exercise the simulated programmer over the real pty; the
// program's own operations are run against it in tests/picops and tests/stream.
#pragma once

#include <cstdint>
#include <vector>

#include "device/PicDevices.h"
#include "link/ProgrammerLink.h"

namespace linkops {

using namespace ProgrammerLink;

inline bool PowerOn(uint8_t socket, uint8_t mode) {
  return RegWrite(0x26, socket) && RegWrite(0x24, mode) && RegOr(0x20, 0x04);
}
inline bool PowerOn(const PicDevices::DevSpecs& d) { return PowerOn(d.Socket, d.Flags); }
inline bool PowerOff() { return RegOr(0x20, 0x02); }
inline bool Inc() { return RegOr(0x21, 0x08); }

// The address advance in steps of at most 256 (25h = 0 meaning 256).
inline bool Skip(unsigned n) {
  if (!RegWrite(0x25, 0)) return false;
  unsigned done = 0;
  for (; done + 256 <= n; done += 256)
    if (!RegOr(0x20, 0x80)) return false;
  if (n - done != 0) return RegWrite(0x25, uint8_t(n - done)) && RegOr(0x20, 0x80);
  return true;
}

inline bool SetWord(uint16_t w) { return RegWrite(0x22, uint8_t(w >> 8)) && RegWrite(0x23, uint8_t(w)); }
inline bool LoadConfig(uint16_t w) { return SetWord(w) && RegOr(0x21, 0x01); }
inline bool LoadData(uint16_t w) { return SetWord(w) && RegOr(0x21, 0x02); }
inline bool Command(uint8_t c) { return RegWrite(0x27, c) && RegOr(0x20, 0x01); }

// Programs the word at the counter with command bit `bit` (08h or 10h); true when 73h bit 0 is set.
inline bool WriteWord(uint16_t w, uint8_t bit) {
  uint8_t r = 0;
  return SetWord(w) && RegOr(0x20, bit) && RegRead(0x73, r) && (r & 1);
}
inline bool WriteWord(uint16_t w, const PicDevices::DevSpecs& d) { return WriteWord(w, (d.Flags & 2) ? 0x10 : 0x08); }

inline bool ReadWord(uint16_t& w) {
  uint8_t hi = 0, lo = 0;
  if (!RegOr(0x21, 0x04) || !RegRead(0x22, hi) || !RegRead(0x23, lo)) return false;
  w = uint16_t(hi << 8 | lo);
  return true;
}

inline bool PrepareRead(uint8_t n, bool data) {
  return RegWrite(0x25, n) && RegWrite(0x2E, 0) && RegWrite(0x32, 0) && (data ? RegOr(0x24, 0x01) : RegAnd(0x24, 0xFE));
}

// Block read of n words; false on a missing or garbled byte or a wrong check byte.
inline bool ReceiveBlock(unsigned n, std::vector<uint16_t>& words) {
  if (!RegOr(0x21, 0x20)) return false;
  std::vector<uint8_t> buf(2 * n + 1);
  for (auto& b : buf)
    if (!ReadHexByte(b)) return false;
  uint8_t sum = 0;
  for (unsigned i = 0; i < 2 * n; ++i) sum = uint8_t(sum + buf[i]);
  if (buf[2 * n] != uint8_t(~sum)) return false;
  words.clear();
  for (unsigned i = 0; i < n; ++i) words.push_back(uint16_t(buf[2 * i] << 8 | buf[2 * i + 1]));
  return true;
}

// One block in the send format: low byte then high byte, each low digit first;
// the count digit; the inverted sum, low digit first; CAh.
inline bool SendBlock(const std::vector<uint16_t>& words) {
  uint8_t sum = 0;
  for (uint16_t w : words) {
    uint8_t lo = uint8_t(w), hi = uint8_t(w >> 8);
    sum = uint8_t(sum + lo + hi);
    if (!SendHexByteLowFirst(lo) || !SendHexByteLowFirst(hi)) return false;
  }
  return SendHexDigit(uint8_t(words.size() % 16), false) && SendHexByteLowFirst(uint8_t(~sum)) && PortWriteByte(0xCA);
}

// Blank check of n words against 22h/23h; `answer` is the byte after the 06h.
inline bool BlankCheck(uint8_t n, uint8_t& answer) {
  return RegWrite(0x25, n) && RegOr(0x21, 0x80) && PortReadByte(answer);
}

inline bool StartStream(bool verify) { return RegWrite(0x71, 0x00) && RegWrite(0x21, verify ? 0x40 : 0x10); }

// One reply byte, or -1 when none came within 0.2 s.
inline int Reply() {
  uint8_t b = 0;
  return PortReadByte(b) ? b : -1;
}

}  // namespace linkops
