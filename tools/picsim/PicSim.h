// picsim: a simulated serial PIC programmer with its target chip, served on
// the master side of a pseudo-terminal. The program under test opens the
// slave path (SlavePath()) as its serial device.
//
// The model, in the programmer's terms:
// - Frames: register read "A1 A0 C e", write/OR/AND "A1 A0 V1 V0 C K"
//   (K = 4Ah, 9Ah, 6Ah), upper-case digits, C the low digit of the nibble sum.
//   Accepted commands are answered 06h; a read then sends two digits.
//   A malformed frame (wrong check digit, lower-case or stray digits, unknown
//   command byte, wrong length) is recorded as a violation, answered 15h and
//   not carried out.
// - Registers 00h-FFh hold one byte each. 20h and 21h are action registers:
//   the bits set after a write/OR/AND trigger their actions and the register
//   then reads back 00h, so a later OR does not repeat an earlier action.
//   20h: 01h device command in 27h, 02h power off, 04h power on (socket in
//   26h, mode byte in 24h), 08h/10h program the word in 22h/23h (result in
//   73h bit 0), 80h advance the counter by 25h (0 = 256).
//   21h: 01h load configuration (counter to 2000h; 12-bit: to the
//   configuration word), 02h load data into the chip's latch at the counter,
//   04h read the word at the counter into 22h/23h, 08h increment, 10h start
//   the write stream, 20h block read of 25h words (0 = 8), 40h start the
//   verify stream, 80h blank check of 25h words (0 = 256) against 22h/23h;
//   the blank check answers 06h (blank) or 15h after the command's own 06h.
//   Block reads and blank checks advance the counter past their words.
// - One address counter. 14-bit parts: 0000h-1FFFh program space (wraps),
//   2000h-3FFFh configuration space (IDs at 2000h-2003h, the configuration
//   word at 2007h). 12-bit parts: 000h-FFFh, the configuration word at FFFh
//   (where power-on leaves the counter), the IDs at IDAddr. Locations the
//   part does not have read as the blank word (all ones at the core width).
//   With mode byte bit 0 set, the counter addresses data EEPROM modulo its
//   size; a part without EEPROM reads FFh there and cannot be programmed.
// - Programming stores the word masked to the core width (and, for the
//   configuration word of "12f629/675" and "16f630/676", with bits 11-9
//   reading 0). EPROM parts (Algo 2 and 4) can only clear bits: the stored
//   word is old AND new, and programming fails when that differs from the
//   word asked for. Code protection is not modelled: reads return the
//   stored words whatever the configuration word says.
// - Device commands (27h, then 20h bit 01h): 08h programs the latched words
//   (or, after a load configuration with the counter on 2007h and the
//   commands 01h, 07h, erases the whole chip), 09h erases program memory
//   (and with the counter in the configuration space also the IDs and the
//   configuration word), 0Bh erases data memory, 1Fh erases everything.
//   EPROM parts ignore erases. A command arriving less than 10 ms after an
//   erase is recorded as a violation (the chip is still erasing).
// - Streams (71h := 00h, then 21h := 10h write / 40h verify): each block is
//   answered with a receipt once it has arrived whole and after the
//   completion of the block before it, and with a completion when the chip
//   has finished it (after BlockTime). A failed block answers 15h as its
//   completion, leaves the counter on the failing word and puts its
//   position, counted back from the block's end (1 = the last word), in 35h;
//   the words before it are programmed, the failing one and those after it
//   are not. The stream then stops: any later block gets the receipt 15h and
//   is dropped until 71h/21h restart it. A malformed block gets the receipt
//   15h and stops the stream as well.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/PicDevices.h"

namespace picsim {

inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;

// One entry of the command log, in the order things happened on the line.
struct LogEntry {
  enum class Kind {
    Read,        // register read; value = the value replied
    Write,       // register write; value = the operand
    Or,          // register OR; value = the operand
    And,         // register AND; value = the operand
    Block,       // a stream block arrived whole; words as received
    Receipt,     // a block's receipt went out; reply = the byte
    Completion,  // a block's completion went out; reply = the byte, addr = its first word
  };
  Kind kind{};
  uint8_t reg = 0;
  uint8_t value = 0;
  uint8_t reply = 0;            // acknowledgement sent for register commands
  int block = -1;               // stream blocks: index since the stream's (re)start
  bool verify = false;          // stream blocks: verify stream
  uint16_t addr = 0;            // completions: address of the block's first word
  std::vector<uint16_t> words;  // stream blocks: the items in order
  std::chrono::steady_clock::time_point at{};
};

// Which register command a fault applies to: the `occurrence`-th command
// (1 = the next one) that matches, counted from when the fault was set.
struct CommandMatch {
  enum class Kind { Any, Read, Write, Or, And };
  Kind kind = Kind::Any;
  int reg = -1;    // -1: any register
  int value = -1;  // -1: any operand (write/OR/AND only)
  int occurrence = 1;
};

class Simulator {
 public:
  // A fresh chip of `device` (catalogue name; "16f628a" when unknown).
  explicit Simulator(std::string_view device = "16f628a");
  ~Simulator();  // stops serving and closes the pty
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Opens a pty pair (raw) and serves on its master from a thread of its own.
  // False when no pty could be made or it is already running.
  bool Start();
  // Stops the thread (returns within a few ms) and closes the pty.
  void Stop();
  bool Running() const;
  // Path of the slave side, such as "/dev/pts/7"; empty before Start().
  std::string SlavePath() const;
  // Processor time [s] the serving thread has used so far; 0 when not
  // running. Lets an in-process benchmark tell its own time from ours.
  double ServeCpuSeconds() const;

  // Fresh chip of the named part (blank memories, factory calibration
  // data); false, and nothing changed, when the name is not in the catalogue.
  bool SelectDevice(std::string_view name);
  PicDevices::DevSpecs Device() const;

  // The chip's memories. Program addresses 0..PMLast, data 0..DMLast (none
  // when the part has no EEPROM), IDs 0..3. Setters mask to the core width;
  // reads outside the part give the blank value, writes there are ignored.
  uint16_t ProgramWord(uint16_t addr) const;
  void SetProgramWord(uint16_t addr, uint16_t word);
  std::vector<uint16_t> ProgramMemory() const;
  void FillProgram(uint16_t word);
  uint8_t DataByte(uint16_t addr) const;
  void SetDataByte(uint16_t addr, uint8_t value);
  std::vector<uint8_t> DataMemory() const;
  uint16_t IdWord(int index) const;
  void SetIdWord(int index, uint16_t word);
  uint16_t ConfigWord() const;
  void SetConfigWord(uint16_t word);
  // The factory calibration data that an erase wipes: the word at PMLast
  // and, for "12f629/675" and "16f630/676", bits 13-12 of the configuration word.
  void SetCalibration(uint16_t oscal, uint16_t bandgapBits);

  // Programmer state.
  uint8_t Register(uint8_t reg) const;
  void SetRegister(uint8_t reg, uint8_t value);
  uint16_t Counter() const;  // the chip's address counter
  bool Powered() const;

  std::vector<LogEntry> Log() const;
  void ClearLog();
  // Bytes read from the line since the simulator was made.
  std::size_t Received() const;
  // Blocks until Received() reaches `bytes` and every reply due so far is on
  // the line, or `limit` passes (false then). For tests that send what the
  // log does not record; replies the far end does not read hold it back.
  bool WaitReceived(std::size_t bytes, std::chrono::milliseconds limit) const;
  // Protocol violations seen, in order (the first 1000 are kept).
  std::vector<std::string> Violations() const;
  std::size_t ViolationCount() const;
  void ClearViolations();

  // Fault injection. Each fault fires once, then is gone.
  // The matched command is answered `ack` instead of 06h and not carried out.
  void FailAck(CommandMatch match, uint8_t ack = kNak);
  // The reply byte at `index` (0 = the acknowledgement) becomes `byte`;
  // the command is carried out.
  void GarbleReply(CommandMatch match, std::size_t index, uint8_t byte);
  // Only the first `keep` reply bytes go out (0: no reply at all); the
  // command is carried out.
  void CutReply(CommandMatch match, std::size_t keep);
  // The reply goes out `delay` later than it would.
  void DelayReply(CommandMatch match, std::chrono::milliseconds delay);
  // The matched block read's check byte is off by one.
  void BadBlockCheck(CommandMatch match);
  // Stream block `index` (counted from its stream's start or restart)
  // fails at position n (1 = its last word); its completion is `completion`.
  // An n outside 1..count fails the block at its first word while 35h
  // reports n as given.
  void FailStreamBlock(int index, uint8_t n, uint8_t completion = kNak);
  // Stream block `index` gets the receipt `receipt` and is dropped.
  void FailStreamReceipt(int index, uint8_t receipt = kNak);
  // The `occurrence`-th word programming (20h bit 08h/10h) fails: the word
  // is not stored and 73h reads 00h.
  void FailWordProgram(int occurrence = 1);
  void ClearFaults();

  // A 9600-baud line: about 1.04 ms per byte in both directions.
  void SetThrottle(bool on);
  // Chip time per stream block before its completion goes out (default 0).
  void SetBlockTime(std::chrono::microseconds t);
  // How long after an erase a command counts as too soon (default 10 ms).
  void SetEraseTime(std::chrono::microseconds t);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace picsim
