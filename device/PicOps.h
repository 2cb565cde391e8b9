// PicOps: the chip-level steps, each a short fixed sequence of the programmer's
// register commands. Every primitive stops at the first command that fails and
// returns false; commands already sent stay sent (nothing is undone or retried).
// The target's power and the address counter are the caller's: apart from
// PowerOn/PowerOff no primitive switches power, and each assumes the counter
// stands where the caller left it.
//
// What the primitives use of the rest of the program: toviku::CurDev (Name,
// PMLast, IDAddr, Algo, Flags, Core), the two image grids (their cells read
// through HexRecords::CellValue), and the main window's Delay and Work, so the
// windows must exist before any primitive runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace PicOps {

// Largest block a read can take: 8 words, i.e. 16 data bytes and the check byte.
inline constexpr std::size_t kMaxBlockWords = 8;
inline constexpr std::size_t kSBBufSize = 2 * kMaxBlockWords + 1;

// Receive buffer of the block reads: word i's high byte at 2i, its low byte at
// 2i + 1, the check byte at 2N. Overwritten by every block read.
extern std::array<uint8_t, kSBBufSize> SBBuf;

// 26h := socket, 24h := mode, 20h OR 04h.
bool PowerOn(uint8_t socket, uint8_t mode);
// 20h OR 02h.
bool PowerOff();
// 21h OR 08h: the counter one address on.
bool IncAddress();
// The counter N addresses on, at most 256 per advance command, each advance
// followed by a 25 ms wait. N = 0 only clears the count register.
bool SkipAddresses(uint16_t n);
// 27h := command, 20h OR 01h.
bool SendDeviceCommand(uint8_t command);
// 22h/23h := word, 21h OR 01h (a 14-bit part's counter moves to 2000h).
bool LoadConfiguration(uint16_t word);
// 22h/23h := word, 21h OR 02h.
bool LoadDataForProgMem(uint16_t word);
// 25h := N, 2Eh := 00h, 32h := 00h, then program (24h AND FEh) or data (24h OR 01h) memory.
bool PrepareProgMemRead(uint8_t n);
bool PrepareDataMemRead(uint8_t n);

// 21h OR 20h, then the 2N + 1 bytes of a block of N words into SBBuf, the main
// window's Work after each; true when the check byte is the inverted 8-bit sum.
// A count above kMaxBlockWords fails before anything is sent: the buffer could
// not hold the block, and a block read the program does not take whole would
// leave its bytes on the line.
bool ReceiveBlock(uint16_t n);
// ReceiveBlock, then the words (4 digits each, unmasked) or, for data memory,
// their low bytes (2 digits) into the image from `start` on. A failed block
// changes no cell. A block that would reach past the image's end fails before
// anything is sent: its words would have no cell to go to.
bool ReadProgMemBlock(uint16_t start, uint16_t n);
bool ReadDataMemBlock(uint16_t start, uint16_t n);
// 25h := low byte of N, 21h OR 80h, then the answer byte (06h: blank); program
// memory waits 25 ms before reading it, data memory reads it at once.
bool BlancCheckProgBlock(uint16_t n);
bool BlancCheckDataBlock(uint16_t n);
// N items of the image from `start` on in the block send format: each item's low
// byte then high byte (data: 00h), every byte as two digits low digit first;
// the digit N mod 16; the inverted 8-bit sum, low digit first; the byte CAh.
// No acknowledgement is read. A cell that is not hexadecimal throws
// platform::EConvertError (HexRecords::CellValue's text, naming the cell) once
// the items before it have gone out.
bool SendProgMemBlock(uint16_t start, uint16_t n);
bool SendDataMemBlock(uint16_t start, uint16_t n);

// Programs the word at the counter (20h bit 10h when CurDev.Flags bit 1 is set,
// else 08h); true when 73h then reads back with bit 0 set.
bool WriteWord(uint16_t word);
// The word at the counter, through 22h/23h. Not to be used after a false result.
bool ReadWord(uint16_t& word);

// The four ID locations, reached from where power-on leaves the counter; the ID
// code is their low nibbles, first location in bits 15-12.
bool ReadIDCode(uint16_t& word);
bool WriteIDCode(uint16_t word);
// The configuration word, reached from where power-on leaves the counter; a read
// is masked to the core width. With KeepBandgap, "16f630/676" and "12f629/675"
// keep the chip's own bits 13-12 (read first; a failed read programs nothing).
bool ReadConfigWord(uint16_t& word);
bool WriteConfigWord(uint16_t word, bool KeepBandgap);
// The calibration word at CurDev.PMLast, counted from the counter's position
// (program address 0: family 4 callers send their increment first).
bool ReadOscalWord(uint16_t& word);
bool WriteOscalWord(uint16_t word);

// Core 0: AND 0FFFh; core 1: AND 3FFFh; any other core: unchanged.
void MaskToCoreWidth(uint16_t& word);

}  // namespace PicOps
