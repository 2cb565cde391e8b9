// PicOps: chip primitives over the programmer's register commands.
#include "device/PicOps.h"

#include <string>

#include "device/HexRecords.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/services/Conversions.h"

namespace PicOps {

using namespace ProgrammerLink;
using toviku::CurDev;

// The receive buffer shared by this module. ReceiveBlock fills it with 2n data bytes (each word
// high byte first) followed by a checksum byte; ReceivedWord and ReadDataMemBlock read it back.
std::array<uint8_t, kSBBufSize> SBBuf{};

namespace {

// The one answer byte the blank checks accept as success.
constexpr uint8_t kAck = 0x06;
// Sent after the count digit and checksum to close a block.
constexpr uint8_t kBlockEnd = 0xCA;
constexpr int32_t kAdvanceWaitMs = 25;  // the chip settles after each address advance
constexpr int32_t kBlankWaitMs = 25;    // a program blank check answers only after this
constexpr int32_t kIdProgramWaitMs = 20;

uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }

// High byte to 22h, then low byte to 23h; ReadWord reads the same pair back. The && chain stops at
// the first failed write.
bool SetWord(uint16_t w) { return RegWrite(0x22, Hi(w)) && RegWrite(0x23, Lo(w)); }

// The parts that latch their four ID words and program them with one command.
bool LatchesIdWords() { return CurDev.Name == "16f873a/874a" || CurDev.Name == "16f876a/877a"; }
// Matched by exact name like LatchesIdWords; WriteConfigWord keeps bits 13-12 only for these two
// rows.
bool HasBandgapBits() { return CurDev.Name == "16f630/676" || CurDev.Name == "12f629/675"; }

// Image cells: address a at column a mod 16 + 1, row a div 16 + 1.
platform::TStringGrid& ProgImage() { return *ProgMem::ProgMemForm->PMemViewSG; }
platform::TStringGrid& DataImage() { return *DataMem::DataMemForm->DMemEditSG; }
// Worked example: address 52 (34h) is column 52 mod 16 + 1 = 5, row 52 div 16 + 1 = 4.
int ColOf(unsigned a) { return static_cast<int>(a % 16 + 1); }
int RowOf(unsigned a) { return static_cast<int>(a / 16 + 1); }

// The cell's text as a hexadecimal number, 16 bits kept; throws EConvertError naming the cell.
uint16_t CellValue(HexRecords::ImageArea area, unsigned a) {
  const platform::TStringGrid& g = area == HexRecords::ImageArea::Program ? ProgImage() : DataImage();
  // Only the low 16 bits of the parsed value are kept: the text 12345 yields 2345h.
  return static_cast<uint16_t>(HexRecords::CellValue(area, static_cast<int>(a), g.Cells(ColOf(a), RowOf(a))));
}

// The block send format over `n` items that `item` yields; the item conversion
// may throw between two items, after the earlier ones have gone out.
template <class Item>
bool SendBlock(uint16_t n, Item&& item) {
  // One 8-bit running sum over every byte sent, low byte and then high byte of each word. Worked
  // example for the single word 1234h: 34h and 12h go out, the sum is 46h, and the checksum sent
  // is its complement, B9h.
  uint8_t sum = 0;
  for (unsigned i = 0; i < n; ++i) {
    const uint16_t v = item(i);
    const uint8_t lo = Lo(v), hi = Hi(v);
    sum = static_cast<uint8_t>(sum + lo);
    // A failed send stops the block at once, with no count, checksum or end byte.
    if (!SendHexByteLowFirst(lo)) return false;
    sum = static_cast<uint8_t>(sum + hi);
    if (!SendHexByteLowFirst(hi)) return false;
  }
  // The word count goes as one hex digit, so 16 words send 0. After it come the complemented sum
  // and then the end byte.
  return SendHexDigit(static_cast<uint8_t>(n % 16), false) && SendHexByteLowFirst(static_cast<uint8_t>(~sum)) &&
         PortWriteByte(kBlockEnd);
}

// From where power-on leaves the counter to the first ID location.
bool PositionIds() {
  switch (CurDev.Algo) {
    case 2:
    case 3:
      // Families 2 and 3 keep their ID words at 2000h and the configuration word at 2007h.
      // PositionConfig moves 7 further after this same load, so the load leaves the counter on the
      // first ID word.
      return LoadConfiguration(0x0000);
    case 4:
      // Family 4 starts on the configuration word (see PositionConfig); the one extra step leaves
      // it before IDAddr more are taken. For 12c508 that is 201h, 513 steps.
      return SkipAddresses(static_cast<uint16_t>(CurDev.IDAddr + 1u));
    default:
      // Any other family gets no positioning and still reports success.
      return true;
  }
}

// From where power-on leaves the counter to the configuration word; family 4
// already stands on it.
bool PositionConfig() {
  if (CurDev.Algo == 2 || CurDev.Algo == 3) return LoadConfiguration(0x0000) && SkipAddresses(7);
  return true;
}

// Words arrive high byte first, the reverse of SendBlock's order: bytes 3Fh, FFh give 3FFFh.
uint16_t ReceivedWord(unsigned i) { return static_cast<uint16_t>(SBBuf[2 * i] << 8 | SBBuf[2 * i + 1]); }

}  // namespace

bool PowerOn(uint8_t socket, uint8_t mode) {
  // The socket code and mode byte are written before bit 2 of 20h is set. A failed write leaves
  // the power bit unset.
  return RegWrite(0x26, socket) && RegWrite(0x24, mode) && RegOr(0x20, 0x04);
}

bool PowerOff() { return RegOr(0x20, 0x02); }

bool IncAddress() { return RegOr(0x21, 0x08); }

// Worked example: n = 513 gives two 256-step advances and then one of 1, each followed by a 25 ms
// wait. n = 0 only writes 25h and advances nothing.
bool SkipAddresses(uint16_t n) {
  // A count of 0 in 25h advances by 256.
  if (!RegWrite(0x25, 0x00)) return false;
  unsigned done = 0;
  while (done + 256 <= n) {
    if (!RegOr(0x20, 0x80)) return false;
    done += 256;
    toviku::MainForm->Delay(kAdvanceWaitMs);
  }
  const unsigned rest = n - done;
  if (rest != 0) {
    // The remainder is below 256, so it fits the byte register; it is never 0 here, since 0 would
    // mean 256.
    if (!RegWrite(0x25, static_cast<uint8_t>(rest)) || !RegOr(0x20, 0x80)) return false;
    toviku::MainForm->Delay(kAdvanceWaitMs);
  }
  return true;
}

bool SendDeviceCommand(uint8_t command) { return RegWrite(0x27, command) && RegOr(0x20, 0x01); }

bool LoadConfiguration(uint16_t word) { return SetWord(word) && RegOr(0x21, 0x01); }

bool LoadDataForProgMem(uint16_t word) { return SetWord(word) && RegOr(0x21, 0x02); }

bool PrepareProgMemRead(uint8_t n) {
  // Differs from PrepareDataMemRead only in bit 0 of 24h: cleared here for program memory, set
  // there for data memory.
  return RegWrite(0x25, n) && RegWrite(0x2E, 0x00) && RegWrite(0x32, 0x00) && RegAnd(0x24, 0xFE);
}

bool PrepareDataMemRead(uint8_t n) {
  return RegWrite(0x25, n) && RegWrite(0x2E, 0x00) && RegWrite(0x32, 0x00) && RegOr(0x24, 0x01);
}

bool ReceiveBlock(uint16_t n) {
  if (n > kMaxBlockWords) return false;
  if (!RegOr(0x21, 0x20)) return false;
  // n words come as 2n data bytes plus one checksum byte; with n = 0 only the checksum is read,
  // and it must be FFh.
  const unsigned bytes = 2u * n + 1;
  for (unsigned i = 0; i < bytes; ++i) {
    uint8_t b = 0;
    if (!ReadHexByte(b)) return false;
    SBBuf[i] = b;
    toviku::MainForm->Work();  // repaints, Stop and Abort stay live during whole-memory reads
  }
  uint8_t sum = 0;
  for (unsigned i = 0; i + 1 < bytes; ++i) sum = static_cast<uint8_t>(sum + SBBuf[i]);
  // The last byte must equal the complement of the 8-bit sum of the data bytes, the same rule
  // SendBlock uses when sending.
  return SBBuf[bytes - 1] == static_cast<uint8_t>(~sum);
}

bool ReadProgMemBlock(uint16_t start, uint16_t n) {
  // The sum is taken in unsigned, so start + n cannot wrap at 16 bits and pass the check. The
  // check comes before any byte is read.
  if (unsigned{start} + n > unsigned{ProgMem::kProgWords}) return false;
  if (!ReceiveBlock(n)) return false;
  platform::TStringGrid& g = ProgImage();
  for (unsigned i = 0; i < n; ++i) {
    const unsigned a = start + i;
    g.SetCells(ColOf(a), RowOf(a), platform::IntToHex(ReceivedWord(i), 4));
  }
  return true;
}

bool ReadDataMemBlock(uint16_t start, uint16_t n) {
  if (unsigned{start} + n > unsigned{DataMem::kDataBytes}) return false;
  if (!ReceiveBlock(n)) return false;
  platform::TStringGrid& g = DataImage();
  for (unsigned i = 0; i < n; ++i) {
    const unsigned a = start + i;
    // Only the low byte of each received word, SBBuf[2i + 1], goes into the data cell; its high
    // byte is dropped.
    g.SetCells(ColOf(a), RowOf(a), platform::IntToHex(SBBuf[2 * i + 1], 2));
  }
  return true;
}

bool BlancCheckProgBlock(uint16_t n) {
  // Only the low byte of n is sent, so a count of 256 goes out as 0.
  if (!RegWrite(0x25, Lo(n)) || !RegOr(0x21, 0x80)) return false;
  // The program check waits before reading its answer; BlancCheckDataBlock reads at once.
  toviku::MainForm->Delay(kBlankWaitMs);
  uint8_t answer = 0;
  return PortReadByte(answer) && answer == kAck;
}

bool BlancCheckDataBlock(uint16_t n) {
  if (!RegWrite(0x25, Lo(n)) || !RegOr(0x21, 0x80)) return false;
  uint8_t answer = 0;
  return PortReadByte(answer) && answer == kAck;
}

bool SendProgMemBlock(uint16_t start, uint16_t n) {
  return SendBlock(n, [&](unsigned i) { return CellValue(HexRecords::ImageArea::Program, start + i); });
}

bool SendDataMemBlock(uint16_t start, uint16_t n) {
  // Each EEPROM cell becomes a word with high byte 00, so only the cell's low byte adds to the
  // checksum.
  return SendBlock(
      n, [&](unsigned i) { return static_cast<uint16_t>(CellValue(HexRecords::ImageArea::Data, start + i) & 0xFF); });
}

bool WriteWord(uint16_t word) {
  // Flags bit 1 picks the command: 22h and 0Ah use 10h, while 20h and 60h use 08h. The write
  // counts as done only if bit 0 of 73h then reads 1.
  const uint8_t programBit = (CurDev.Flags & 0x02) ? 0x10 : 0x08;
  uint8_t result = 0;
  return SetWord(word) && RegOr(0x20, programBit) && RegRead(0x73, result) && (result & 0x01) != 0;
}

bool ReadWord(uint16_t& word) {
  uint8_t b = 0;
  // Bit 2 of 21h fetches the word into 22h (high byte) and 23h (low byte). If the second read
  // fails, `word` already holds the high byte.
  if (!RegOr(0x21, 0x04) || !RegRead(0x22, b)) return false;
  word = static_cast<uint16_t>(b << 8);
  if (!RegRead(0x23, b)) return false;
  word = static_cast<uint16_t>(word | b);
  return true;
}

bool ReadIDCode(uint16_t& word) {
  if (!PositionIds() || !PrepareProgMemRead(4) || !ReceiveBlock(4)) return false;
  uint16_t id = 0;
  // The low nibble of each ID word, first word most significant: words 1, 2, 3, 4 give 1234h.
  for (unsigned i = 0; i < 4; ++i) id = static_cast<uint16_t>(id << 4 | (ReceivedWord(i) & 0x0F));
  word = id;
  return true;
}

bool WriteIDCode(uint16_t word) {
  if (!PositionIds()) return false;
  const bool latch = LatchesIdWords();
  for (int i = 0; i < 4; ++i) {
    // The nibbles go out most significant first: ABCDh gives A, B, C, D. The address is advanced
    // only between words, so the counter ends on the fourth ID word.
    const uint16_t nibble = static_cast<uint16_t>(word >> (12 - 4 * i) & 0x0F);
    if (!(latch ? LoadDataForProgMem(nibble) : WriteWord(nibble))) return false;
    if (i < 3 && !IncAddress()) return false;
  }
  if (latch) {
    // Latching parts only load the four words in the loop; this one command then programs all of
    // them, followed by a 20 ms wait.
    if (!SendDeviceCommand(0x08)) return false;
    toviku::MainForm->Delay(kIdProgramWaitMs);
  }
  return true;
}

bool ReadConfigWord(uint16_t& word) {
  if (!PositionConfig() || !PrepareProgMemRead(1) || !ReceiveBlock(1)) return false;
  uint16_t w = ReceivedWord(0);
  MaskToCoreWidth(w);
  word = w;
  return true;
}

bool WriteConfigWord(uint16_t word, bool KeepBandgap) {
  if (!PositionConfig()) return false;
  uint16_t value = word;
  if (KeepBandgap && HasBandgapBits()) {
    // The chip's band-gap calibration sits in bits 13-12; a new word must not lose it.
    uint16_t chip = 0;
    if (!ReadWord(chip)) return false;
    // Worked example: chip 2FFFh and new word 3194h give 2000h | 0194h = 2194h; bits 13-12 come
    // from the chip and the other twelve from the new word.
    value = static_cast<uint16_t>((chip & 0x3000) | (word & 0x0FFF));
  }
  return WriteWord(value);
}

// Advances PMLast addresses and reads the word there; the catalogue names PMLast as the
// calibration word of HasOscal parts. For 12c508, 511 steps are taken: one of 256, then 255.
bool ReadOscalWord(uint16_t& word) { return SkipAddresses(CurDev.PMLast) && ReadWord(word); }

bool WriteOscalWord(uint16_t word) { return SkipAddresses(CurDev.PMLast) && WriteWord(word); }

void MaskToCoreWidth(uint16_t& word) {
  // Any other Core value leaves the word unmasked.
  if (CurDev.Core == 0)
    word &= 0x0FFF;
  else if (CurDev.Core == 1)
    word &= 0x3FFF;
}

}  // namespace PicOps
