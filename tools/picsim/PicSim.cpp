/*
 * Simulates a serial chip programmer and its target chip behind a pseudo-terminal, so a host
 * program can open the slave path as if it were a real port. A background thread (Serve) reads the
 * master side and hands each byte to Feed, which gathers upper-case hex digits into a frame and,
 * on a terminating byte, passes it to Command for register read, write, OR and AND, or to Block
 * for streamed data blocks. Writes to registers 20h and 21h trigger chip actions that move the
 * address counter and change program, data, ID and configuration memory through Resolve and
 * ProgramLoc. Replies are queued as timed chunks and written by Drain, optionally paced at
 * 9600-baud byte times. All state lives in Impl under one mutex shared by the thread and the
 * public accessors, which also arm one-shot faults and expose the log and the rule violations.
 */
#include "tools/picsim/PicSim.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace picsim {

namespace {

using Clock = std::chrono::steady_clock;

// 10 bits a character at 9600 baud.
constexpr auto kByteTime = std::chrono::nanoseconds(1041667);
// The chip needs this long after an erase before it takes the next command.
constexpr std::chrono::microseconds kEraseTime = std::chrono::milliseconds(10);
// Longest frame worth keeping: an 8-word block is 4*8 + 3 digits.
constexpr std::size_t kMaxDigits = 64;
// Caps the stored violation texts only; violationCount keeps counting past this.
constexpr std::size_t kMaxViolations = 1000;
// Log entries past this many are dropped without notice.
constexpr std::size_t kMaxLog = 500000;

// The only bytes that end a frame; any other byte that is not an upper-case hex digit is reported
// by Feed and poisons the frame.
constexpr uint8_t kRead = 0x65, kWrite = 0x4A, kOr = 0x9A, kAnd = 0x6A, kBlockEnd = 0xCA;

// Only upper-case hex counts as a frame digit; lower-case a-f is reported separately in Feed.
bool IsUpperDigit(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F'); }
bool IsLowerDigit(uint8_t b) { return b >= 'a' && b <= 'f'; }
// Only meaningful for bytes that passed IsUpperDigit; callers reach it only for frames not marked
// bad, which hold nothing else.
uint8_t Nibble(uint8_t d) { return d <= '9' ? d - '0' : d - 'A' + 10; }
// Masks to the low nibble, so Digit(0xAB) gives 'B'; callers pass b >> 4 for the high digit.
uint8_t Digit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

// Zero-padded upper-case hex, e.g. Hex(0x4A, 2) gives "4A" and Hex(0x20, 4) gives "0020".
std::string Hex(unsigned v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, v);
  return buf;
}

// Renders a frame for violation texts: printable ASCII as is, anything else as <XXh>, so a
// carriage return shows as "<0Dh>".
std::string Printable(const std::string& frame) {
  std::string s;
  for (unsigned char c : frame) s += (c >= 0x20 && c < 0x7F) ? std::string(1, char(c)) : "<" + Hex(c, 2) + "h>";
  return s;
}

// The parts whose configuration word gets the bits 13-12 set in FreshChip and SetCalibration and
// the narrower ConfigMask.
bool HasCalibrationBits(std::string_view name) { return name == "12f629/675" || name == "16f630/676"; }

// Where a counter value lands; None means the counter points at no memory this chip holds.
enum class Loc { Program, Id, Config, Data, None };
struct Where {
  Loc loc = Loc::None;
  uint16_t index = 0;
};

// Faults collected by TakeFaults for one command reply; an unset nak or cut means the reply is
// left alone.
struct ReplyFaults {
  std::optional<uint8_t> nak;
  std::vector<std::pair<std::size_t, uint8_t>> garble;
  std::optional<std::size_t> cut;
  std::chrono::milliseconds delay{0};
  bool badCheck = false;
};

// One armed fault: `seen` counts matching commands until it reaches match.occurrence, then the
// fault fires once and is removed.
struct MatchFault {
  enum class What { Nak, Garble, Cut, Delay, BadCheck };
  What what{};
  CommandMatch match;
  int seen = 0;
  uint8_t byte = 0;
  std::size_t index = 0;
  std::chrono::milliseconds delay{0};
};

// Bytes waiting for the line; pos marks how many have been written, and nothing goes out before
// `due`.
struct Chunk {
  std::vector<uint8_t> bytes;
  std::size_t pos = 0;
  Clock::time_point due;
  std::optional<LogEntry> onSend;  // logged when its first byte goes out
};

}  // namespace

// All simulator state; every member is read and written under `mu`, both by the Serve thread and
// by the public methods.
struct Simulator::Impl {
  mutable std::mutex mu;
  mutable std::condition_variable lineMoved;  // bytes read, or replies written
  // Total bytes read from the master since construction; WaitReceived compares against it.
  std::size_t received = 0;

  // The part and its chip.
  PicDevices::DevSpecs dev{};
  // One word per program address from 0 to PMLast; `data` stays empty when DMLast is 0.
  std::vector<uint16_t> program;
  std::vector<uint8_t> data;
  std::array<uint16_t, 4> ids{};
  uint16_t config = 0;

  // The programmer.
  std::array<uint8_t, 256> regs{};
  bool powered = false;
  // Address counter that Resolve maps onto memory; Advance keeps it inside the range of the
  // current core.
  uint16_t counter = 0;
  std::vector<std::pair<Where, uint16_t>> latches;  // loaded, not yet programmed
  bool configLoaded = false;                        // a load configuration since power-on
  std::vector<uint8_t> commandsSinceLoad;           // device commands since then
  std::optional<Clock::time_point> erasedAt;
  // Word-program actions since construction, never reset, so wordProgramFaults can hold absolute
  // occurrence numbers.
  int wordPrograms = 0;

  // State of the block stream started by 21h bits 10h/40h and fed by blocks ended with CAh.
  struct Stream {
    bool active = false;
    bool verify = false;
    bool data = false;
    bool stopped = false;   // a failed or malformed block: needs 71h/21h
    bool resetSeen = true;  // 71h := 00h since the last start
    // Number given to the next block; block and receipt faults are matched against it.
    int nextIndex = 0;
    // When the chip finishes the last accepted block; later completions are queued behind it.
    Clock::time_point chipFreeAt{};
  } stream;

  // Frame being received.
  std::string frame;
  // A byte that is neither a digit nor a terminator arrived in this frame; the frame is NAKed
  // without further checks.
  bool poisoned = false;
  // More than kMaxDigits digits arrived; the extra ones were dropped.
  bool overflow = false;

  // Faults.
  std::vector<MatchFault> matchFaults;
  struct BlockFault {
    int index;
    uint8_t n;
    uint8_t completion;
  };
  std::vector<BlockFault> blockFaults;
  struct ReceiptFault {
    int index;
    uint8_t receipt;
  };
  std::vector<ReceiptFault> receiptFaults;
  std::vector<int> wordProgramFaults;  // absolute occurrence numbers

  // When set, both directions are paced at kByteTime per byte instead of arriving and leaving at
  // once.
  bool throttle = false;
  // How long the chip works on each block before its completion byte may go out; zero sends it at
  // once.
  std::chrono::microseconds blockTime{0};
  std::chrono::microseconds eraseTime = kEraseTime;

  std::vector<LogEntry> log;
  std::vector<std::string> violations;
  std::size_t violationCount = 0;

  // The line.
  std::deque<Chunk> out;
  // txFree is when the line is next free to send; rxArrival is the modelled arrival time of the
  // last received byte.
  Clock::time_point txFree{}, rxArrival{};
  // The last write could not go out; Serve then waits for POLLOUT instead of a timeout.
  bool txBlocked = false;
  // Master side of the pseudo-terminal, the kept slave descriptor and both ends of the stop pipe;
  // -1 when closed.
  int master = -1, slaveKeep = -1, stopRd = -1, stopWr = -1;
  std::string slavePath;
  std::thread thread;
  bool stopping = false;  // set under `mu` before the join
  bool running = false;

  // ---- chip geometry -------------------------------------------------------
  bool Twelve() const { return dev.Core == 0; }
  // Algorithms 2 and 4 are treated as not erasable: ProgramLoc can only clear bits and the erase
  // commands leave memory as it is.
  bool Eprom() const { return dev.Algo == 2 || dev.Algo == 4; }
  uint16_t CoreMask() const { return Twelve() ? 0x0FFF : 0x3FFF; }
  // Bits 11-9 of the calibrated parts' configuration word are not implemented and read 0.
  uint16_t ConfigMask() const { return HasCalibrationBits(dev.Name) ? 0x31FF : CoreMask(); }
  // Algorithm 4 starts the counter at 0FFFh, every other one at 0.
  uint16_t StartCounter() const { return dev.Algo == 4 ? 0x0FFF : 0x0000; }

  // Puts the chip back to erased memory and the programmer to powered off; the register file, the
  // log, armed faults and wordPrograms are left as they are.
  void FreshChip() {
    program.assign(std::size_t(dev.PMLast) + 1, CoreMask());
    data.assign(dev.DMLast == 0 ? 0 : std::size_t(dev.DMLast) + 1, 0xFF);
    ids.fill(CoreMask());
    config = ConfigMask();
    if (dev.HasOscal) program[dev.PMLast] = Twelve() ? 0x0C50 : 0x3480;  // MOVLW / RETLW
    // Sets bits 13-12 of the configuration to 10b and keeps the rest.
    if (HasCalibrationBits(dev.Name)) config = (config & ~0x3000) | 0x2000;
    powered = false;
    counter = StartCounter();
    latches.clear();
    configLoaded = false;
    commandsSinceLoad.clear();
    erasedAt.reset();
    stream = Stream{};
  }

  // On a 14-bit core 2002h gives ID word 2, 2005h gives None and 2007h the configuration; data
  // space wraps, so counter 80h on a 128-byte data memory gives byte 0. On a 12-bit core 0FFFh is
  // tested first, so it is always the configuration.
  Where Resolve(uint16_t c, bool dataSpace) const {
    if (dataSpace) {
      if (data.empty()) return {};
      return {Loc::Data, uint16_t(c % data.size())};
    }
    if (Twelve()) {
      if (c == 0x0FFF) return {Loc::Config, 0};
      if (c <= dev.PMLast) return {Loc::Program, c};
      if (c >= dev.IDAddr && c < dev.IDAddr + 4) return {Loc::Id, uint16_t(c - dev.IDAddr)};
      return {};
    }
    if (c < 0x2000) return c <= dev.PMLast ? Where{Loc::Program, c} : Where{};
    if (c < 0x2004) return {Loc::Id, uint16_t(c - 0x2000)};
    if (c == 0x2007) return {Loc::Config, 0};
    return {};
  }
  // Bit 0 of the mode register 24h switches loads, reads and programming to data memory.
  bool DataSpace() const { return (regs[0x24] & 0x01) != 0; }

  // A location the chip does not hold reads as erased: 00FFh in data space, otherwise the core
  // mask.
  uint16_t ReadLoc(Where w) const {
    switch (w.loc) {
      case Loc::Program:
        return program[w.index];
      case Loc::Id:
        return ids[w.index];
      case Loc::Config:
        return config;
      case Loc::Data:
        return data[w.index];
      case Loc::None:
        break;
    }
    return DataSpace() ? 0x00FF : CoreMask();
  }

  // Programs one location; false when the chip does not hold the word asked for.
  bool ProgramLoc(Where w, uint16_t word) {
    if (w.loc == Loc::Data) {
      data[w.index] = uint8_t(word);
      return true;
    }
    // Programming a missing location counts as success only when the word is all ones for the
    // core, since reading it back would match; in data space it always fails.
    if (w.loc == Loc::None) return DataSpace() ? false : (word & CoreMask()) == CoreMask();
    uint16_t mask = w.loc == Loc::Config ? ConfigMask() : CoreMask();
    uint16_t want = word & mask;
    uint16_t& cell = w.loc == Loc::Program ? program[w.index] : w.loc == Loc::Id ? ids[w.index] : config;
    // EPROM cells can only lose bits: a cell of 3FF0h programmed with 000Fh becomes 0000h, and the
    // comparison with 000Fh reports failure.
    cell = Eprom() ? uint16_t(cell & want) : want;
    return cell == want;
  }

  // A 12-bit core wraps in 12 bits; a 14-bit core wraps inside whichever half the counter is in,
  // so 1FFFh + 1 is 0 and 3FFFh + 1 is 2000h, never crossing between program and configuration
  // space.
  void Advance(unsigned n) {
    if (Twelve())
      counter = uint16_t((counter + n) & 0x0FFF);
    else if (counter < 0x2000)
      counter = uint16_t((counter + n) % 0x2000);
    else
      counter = uint16_t(0x2000 + (counter - 0x2000 + n) % 0x2000);
  }

  // Data memory is left alone; IDs and configuration are erased only when withConfig is set.
  void EraseProgram(bool withConfig) {
    std::fill(program.begin(), program.end(), CoreMask());
    if (withConfig) {
      ids.fill(CoreMask());
      config = ConfigMask();
    }
  }
  void EraseData() { std::fill(data.begin(), data.end(), uint8_t(0xFF)); }

  // ---- records -------------------------------------------------------------
  void Violation(std::string text) {
    ++violationCount;
    if (violations.size() < kMaxViolations) violations.push_back(std::move(text));
  }
  void Log(LogEntry e) {
    if (log.size() < kMaxLog) log.push_back(std::move(e));
  }
  // A chunk with no bytes is still queued when it carries a log entry, so that entry is written in
  // queue order.
  void Send(std::vector<uint8_t> bytes, Clock::time_point due, std::optional<LogEntry> onSend = {}) {
    if (bytes.empty() && !onSend) return;
    out.push_back(Chunk{std::move(bytes), 0, due, std::move(onSend)});
  }
  // Only records a violation; the caller carries out the action anyway.
  void RequirePower(const char* what) {
    if (!powered) Violation(std::string(what) + " with the target powered off");
  }

  // ---- receiving -----------------------------------------------------------
  void Feed(uint8_t b, Clock::time_point now) {
    if (IsUpperDigit(b)) {
      if (frame.size() < kMaxDigits)
        frame.push_back(char(b));
      else
        overflow = true;
      return;
    }
    if (b == kRead || b == kWrite || b == kOr || b == kAnd || b == kBlockEnd) {
      std::string digits;
      digits.swap(frame);
      bool bad = poisoned, longFrame = overflow;
      poisoned = overflow = false;
      if (longFrame) {
        Violation("frame of more than " + std::to_string(kMaxDigits) + " digits before " + Hex(b, 2) + "h");
        bad = true;
      }
      if (b == kBlockEnd)
        Block(digits, bad, now);
      else
        Command(b, digits, bad, now);
      return;
    }
    if (IsLowerDigit(b))
      Violation(std::string("lower-case digit '") + char(b) + "' after \"" + Printable(frame) + "\"");
    else
      Violation("unexpected byte " + Hex(b, 2) + "h after \"" + Printable(frame) + "\"");
    if (frame.size() < kMaxDigits) frame.push_back(char(b));
    poisoned = true;
  }

  // A register command frame ended by its command byte.
  void Command(uint8_t k, const std::string& digits, bool bad, Clock::time_point now) {
    const bool isRead = k == kRead;
    const std::size_t want = isRead ? 3 : 5;
    const std::string shown = "\"" + Printable(digits) + "\" + " + Hex(k, 2) + "h";
    if (!bad && digits.size() != want) {
      Violation("frame " + shown + ": " + std::to_string(digits.size()) + " digits, " + std::to_string(want) +
                " expected");
      bad = true;
    }
    if (!bad) {
      unsigned sum = 0;
      for (std::size_t i = 0; i + 1 < want; ++i) sum += Nibble(uint8_t(digits[i]));
      if (Nibble(uint8_t(digits[want - 1])) != (sum & 0xF)) {
        Violation("frame " + shown + ": check digit " + digits[want - 1] + ", " + char(Digit(sum)) + " expected");
        bad = true;
      }
    }
    // A bad frame gets a bare NAK: it is neither logged nor matched against armed faults, and no
    // register changes.
    if (bad) {
      Send({kNak}, now);
      return;
    }
    // Only the first accepted command after an erase is timed against eraseTime; the mark is then
    // cleared either way.
    if (erasedAt) {
      auto gap = now - *erasedAt;
      if (gap < eraseTime)
        Violation("command " + shown + " " +
                  std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(gap).count()) +
                  " us after an erase (the chip needs " + std::to_string(eraseTime.count() / 1000) + " ms)");
      erasedAt.reset();
    }

    LogEntry e;
    e.kind = isRead        ? LogEntry::Kind::Read
             : k == kWrite ? LogEntry::Kind::Write
             : k == kOr    ? LogEntry::Kind::Or
                           : LogEntry::Kind::And;
    e.reg = uint8_t(Nibble(uint8_t(digits[0])) << 4 | Nibble(uint8_t(digits[1])));
    if (!isRead) e.value = uint8_t(Nibble(uint8_t(digits[2])) << 4 | Nibble(uint8_t(digits[3])));
    e.at = now;

    // Faults are taken before anything is executed, so a NAK fault leaves the register file
    // untouched.
    ReplyFaults rf = TakeFaults(e);
    std::vector<uint8_t> reply;
    if (rf.nak) {
      reply = {*rf.nak};
    } else if (isRead) {
      e.value = regs[e.reg];
      reply = {kAck, Digit(e.value >> 4), Digit(e.value)};
    } else {
      reply = {kAck};
      Execute(e, reply, rf.badCheck, now);
    }
    // The log keeps the first reply byte before garbling or cutting, so it shows the intended
    // answer.
    e.reply = reply[0];
    Log(e);
    // Garble positions past the end of the reply are ignored, as are cuts at or past its length.
    for (auto [index, byte] : rf.garble)
      if (index < reply.size()) reply[index] = byte;
    if (rf.cut && *rf.cut < reply.size()) reply.resize(*rf.cut);
    Send(std::move(reply), now + rf.delay);
  }

  // A negative reg or value matches anything; a value filter never matches a read.
  static bool Matches(const CommandMatch& m, const LogEntry& e) {
    using K = CommandMatch::Kind;
    if (m.kind != K::Any) {
      K k = e.kind == LogEntry::Kind::Read    ? K::Read
            : e.kind == LogEntry::Kind::Write ? K::Write
            : e.kind == LogEntry::Kind::Or    ? K::Or
                                              : K::And;
      if (k != m.kind) return false;
    }
    if (m.reg >= 0 && m.reg != e.reg) return false;
    if (m.value >= 0 && (e.kind == LogEntry::Kind::Read || m.value != e.value)) return false;
    return true;
  }

  // Every matching fault counts the command; a fault with occurrence 3 fires on the third match
  // and is removed. Several faults can fire together: delays add up, while for NAK and cut the
  // last one in the list wins.
  ReplyFaults TakeFaults(const LogEntry& e) {
    ReplyFaults rf;
    for (auto it = matchFaults.begin(); it != matchFaults.end();) {
      if (!Matches(it->match, e) || ++it->seen < it->match.occurrence) {
        ++it;
        continue;
      }
      switch (it->what) {
        case MatchFault::What::Nak:
          rf.nak = it->byte;
          break;
        case MatchFault::What::Garble:
          rf.garble.emplace_back(it->index, it->byte);
          break;
        case MatchFault::What::Cut:
          rf.cut = it->index;
          break;
        case MatchFault::What::Delay:
          rf.delay += it->delay;
          break;
        case MatchFault::What::BadCheck:
          rf.badCheck = true;
          break;
      }
      it = matchFaults.erase(it);
    }
    return rf;
  }

  // Carries out an accepted write, OR or AND; `reply` already holds the 06h.
  void Execute(const LogEntry& e, std::vector<uint8_t>& reply, bool badCheck, Clock::time_point now) {
    uint8_t& r = regs[e.reg];
    uint8_t v = e.kind == LogEntry::Kind::Write ? e.value
                : e.kind == LogEntry::Kind::Or  ? uint8_t(r | e.value)
                                                : uint8_t(r & e.value);
    if (e.reg == 0x20 || e.reg == 0x21) {
      // Registers 20h and 21h therefore always read back as 0.
      r = 0;  // action bits clear themselves once carried out
      if (e.reg == 0x20)
        Actions20(v, now);
      else
        Actions21(v, reply, badCheck);
      return;
    }
    r = v;
    // Only a plain write of 0 to 71h resets the stream; an OR or AND that ends at 0 does not.
    if (e.reg == 0x71 && e.kind == LogEntry::Kind::Write && v == 0) {
      stream.active = false;
      stream.stopped = false;
      stream.resetSeen = true;
    }
  }

  // The bits run in a fixed order: power-on (04h), device command (01h), word program (10h/08h),
  // address advance (80h), power-off (02h), so one write can power up, act and power down.
  void Actions20(uint8_t v, Clock::time_point now) {
    if (v & 0x04) PowerOn();
    if (v & 0x01) {
      RequirePower("device command");
      DeviceCommand(regs[0x27], now);
    }
    if (v & 0x18) {
      RequirePower("word programming");
      // With both 10h and 08h set, the action is taken as 10h.
      const uint8_t bit = (v & 0x10) ? 0x10 : 0x08;
      const uint8_t expected = (regs[0x24] & 0x02) ? 0x10 : 0x08;
      if (bit != expected)
        Violation("word programming with 20h bit " + Hex(bit, 2) + "h while the mode byte " + Hex(regs[0x24], 2) +
                  "h selects " + Hex(expected, 2) + "h");
      ++wordPrograms;
      bool ok;
      // An armed occurrence fails the program without touching memory and is used up.
      auto f = std::find(wordProgramFaults.begin(), wordProgramFaults.end(), wordPrograms);
      if (f != wordProgramFaults.end()) {
        wordProgramFaults.erase(f);
        ok = false;
      } else {
        ok = ProgramLoc(Resolve(counter, DataSpace()), uint16_t(regs[0x22] << 8 | regs[0x23]));
      }
      // Register 73h reports the result: 1 for success, 0 for failure.
      regs[0x73] = ok ? 0x01 : 0x00;
    }
    if (v & 0x80) {
      RequirePower("address advance");
      // A count of 0 in 25h means 256.
      Advance(regs[0x25] == 0 ? 256 : regs[0x25]);
    }
    if (v & 0x02) PowerOff();
  }

  // Socket and mode mismatches are only recorded; the target is powered on anyway and the
  // programmer state reset.
  void PowerOn() {
    const uint8_t socket = regs[0x26], mode = regs[0x24];
    if (socket != dev.Socket && socket != 3)
      Violation("power-on with socket code " + Hex(socket, 2) + "h; the part sits in " + Hex(dev.Socket, 2) +
                "h (or 03h on ICSP)");
    if (mode != dev.Flags)
      Violation("power-on with mode byte " + Hex(mode, 2) + "h; the part's is " + Hex(dev.Flags, 2) + "h");
    powered = true;
    counter = StartCounter();
    latches.clear();
    configLoaded = false;
    commandsSinceLoad.clear();
    stream.active = false;
  }

  void PowerOff() {
    powered = false;
    latches.clear();
    configLoaded = false;
    commandsSinceLoad.clear();
    stream.active = false;
  }

  // Commands 08h, 09h, 0Bh and 1Fh act; others are ignored, but every command joins the history
  // that the code-protect sequence checks. On non-erasable parts the erases leave memory intact
  // yet still start the erase timer.
  void DeviceCommand(uint8_t cmd, Clock::time_point now) {
    const bool erasable = !Eprom();
    switch (cmd) {
      case 0x08: {
        // Requires a load configuration since power-on, a 14-bit core, the counter on 2007h and
        // the last two commands 01h then 07h.
        const bool seq = configLoaded && !Twelve() && counter == 0x2007 && commandsSinceLoad.size() >= 2 &&
                         commandsSinceLoad[commandsSinceLoad.size() - 2] == 0x01 && commandsSinceLoad.back() == 0x07;
        if (seq) {
          // The code-protect release: wipes the whole chip, protected or not.
          if (erasable) {
            EraseProgram(true);
            EraseData();
          }
          erasedAt = now;
          latches.clear();
        } else {
          bool ok = true;
          // Every latch is programmed even after one fails; the result is failure if any did.
          for (auto& [where, word] : latches) ok = ProgramLoc(where, word) && ok;
          latches.clear();
          regs[0x73] = ok ? 0x01 : 0x00;
        }
        break;
      }
      case 0x09:
        // On a 14-bit core the IDs and configuration are erased too when the counter is in
        // configuration space.
        if (erasable) EraseProgram(!Twelve() && counter >= 0x2000);
        latches.clear();
        erasedAt = now;
        break;
      case 0x0B:
        if (erasable) EraseData();
        latches.clear();
        erasedAt = now;
        break;
      case 0x1F:
        if (erasable) {
          EraseProgram(true);
          EraseData();
        }
        latches.clear();
        erasedAt = now;
        break;
      default:
        break;
    }
    commandsSinceLoad.push_back(cmd);
    // Only the last 8 commands are kept.
    if (commandsSinceLoad.size() > 8) commandsSinceLoad.erase(commandsSinceLoad.begin());
  }

  // A later load at the same location replaces the latched word, as in the chip.
  void Latch(Where w, uint16_t word) {
    for (auto& [where, latched] : latches)
      if (where.loc == w.loc && where.index == w.index) {
        latched = word;
        return;
      }
    latches.emplace_back(w, word);
  }

  // The bits run in order: load configuration (01h), load data (02h), word read (04h), increment
  // (08h), block read (20h), blank check (80h), stream start (10h/40h); the loaded word comes from
  // 22h (high) and 23h (low).
  void Actions21(uint8_t v, std::vector<uint8_t>& reply, bool badCheck) {
    const uint16_t word = uint16_t(regs[0x22] << 8 | regs[0x23]);
    if (v & 0x01) {
      RequirePower("load configuration");
      // Moves the counter to the start of configuration space before latching, so on a 14-bit core
      // the word lands in ID word 0.
      counter = Twelve() ? 0x0FFF : 0x2000;
      configLoaded = true;
      commandsSinceLoad.clear();
      Latch(Resolve(counter, false), word);
    }
    if (v & 0x02) {
      RequirePower("load data");
      Latch(Resolve(counter, DataSpace()), word);
    }
    if (v & 0x04) {
      RequirePower("word read");
      uint16_t w = ReadLoc(Resolve(counter, DataSpace()));
      regs[0x22] = uint8_t(w >> 8);
      regs[0x23] = uint8_t(w);
    }
    if (v & 0x08) {
      RequirePower("address increment");
      Advance(1);
    }
    if (v & 0x20) {
      RequirePower("block read");
      // A count of 0 means 8; larger counts are reported but still read in full. The check byte is
      // the complement of the byte sum: one word 3FFFh sums 3Fh + FFh to 3Eh, giving C1h and the
      // reply digits "3FFFC1"; a bad-check fault adds 1 to make C2h.
      const unsigned n = regs[0x25] == 0 ? 8 : regs[0x25];
      if (n > 8) Violation("block read of " + std::to_string(n) + " words (at most 8)");
      uint8_t sum = 0;
      for (unsigned i = 0; i < n; ++i) {
        uint16_t w = ReadLoc(Resolve(counter, DataSpace()));
        for (uint8_t b : {uint8_t(w >> 8), uint8_t(w)}) {
          sum = uint8_t(sum + b);
          reply.push_back(Digit(b >> 4));
          reply.push_back(Digit(b));
        }
        Advance(1);
      }
      uint8_t check = uint8_t(~sum + (badCheck ? 1 : 0));
      reply.push_back(Digit(check >> 4));
      reply.push_back(Digit(check));
    }
    if (v & 0x80) {
      RequirePower("blank check");
      const unsigned n = regs[0x25] == 0 ? 256 : regs[0x25];
      bool blank = true;
      for (unsigned i = 0; i < n; ++i) {
        // Compares against the word in 22h/23h, not against erased memory; the counter advances by
        // the full count even after a mismatch.
        blank = blank && ReadLoc(Resolve(counter, DataSpace())) == word;
        Advance(1);
      }
      reply.push_back(blank ? kAck : kNak);
    }
    // Bit 40h starts a verify stream, 10h a programming one; either starts a stream.
    if (v & 0x50) {
      RequirePower("stream start");
      if (!stream.resetSeen) Violation("stream started without 71h := 00h before it");
      stream.active = true;
      stream.verify = (v & 0x40) != 0;
      stream.data = DataSpace();
      stream.stopped = false;
      stream.resetSeen = false;
      stream.nextIndex = 0;
      if (stream.data && (regs[0x24] & 0x10))
        Violation("data memory stream with mode byte " + Hex(regs[0x24], 2) + "h (bit 4 set)");
    }
  }

  // A block ended by CAh.
  void Block(const std::string& digits, bool bad, Clock::time_point now) {
    const std::size_t len = digits.size();
    std::vector<uint16_t> words;
    if (!bad) {
      // Valid lengths are 7, 11, and so on up to 35 digits.
      if (len < 7 || (len - 3) % 4 != 0 || (len - 3) / 4 > 8) {
        Violation("block of " + std::to_string(len) + " digits (4 per word, 1 to 8 words, then 3)");
        bad = true;
      }
    }
    if (!bad) {
      const std::size_t n = (len - 3) / 4;
      auto nib = [&](std::size_t i) { return unsigned(Nibble(uint8_t(digits[i]))); };
      uint8_t sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        uint8_t lo = uint8_t(nib(4 * i) | nib(4 * i + 1) << 4);
        uint8_t hi = uint8_t(nib(4 * i + 2) | nib(4 * i + 3) << 4);
        sum = uint8_t(sum + lo + hi);
        words.push_back(uint16_t(hi << 8 | lo));
      }
      uint8_t check = uint8_t(nib(4 * n + 1) | nib(4 * n + 2) << 4);
      if (nib(4 * n) != (n & 0xF)) {
        Violation("block of " + std::to_string(n) + " words with count digit " + digits[4 * n]);
        bad = true;
      } else if (check != uint8_t(~sum)) {
        Violation("block of " + std::to_string(n) + " words with check " + Hex(check, 2) + "h, " +
                  Hex(uint8_t(~sum), 2) + "h expected");
        bad = true;
      }
    }
    // A block with no active stream is NAKed without being logged or given a block number.
    if (!stream.active) {
      Violation("block received with no stream started");
      Send({kNak}, now);
      return;
    }
    LogEntry e;
    e.kind = LogEntry::Kind::Block;
    // The block number is used up even when the block is bad.
    e.block = stream.nextIndex++;
    e.verify = stream.verify;
    e.words = words;
    e.at = now;
    Log(e);

    LogEntry receipt;
    receipt.kind = LogEntry::Kind::Receipt;
    receipt.block = e.block;
    receipt.verify = e.verify;
    auto rejectWith = [&](uint8_t byte) {
      receipt.reply = byte;
      stream.stopped = true;
      Send({byte}, now, receipt);
    };
    // Once stopped, every later block is refused until a stream start or a write of 0 to 71h.
    if (bad || stream.stopped) return rejectWith(kNak);
    // A receipt fault replaces the acknowledgment and stops the stream; the block is not carried
    // out.
    for (auto it = receiptFaults.begin(); it != receiptFaults.end(); ++it)
      if (it->index == e.block) {
        uint8_t byte = it->receipt;
        receiptFaults.erase(it);
        return rejectWith(byte);
      }
    receipt.reply = kAck;
    Send({kAck}, now, receipt);

    // The chip works on the block; its completion goes out when it is done,
    // after the completion of any block still in the chip.
    const uint16_t first = counter;
    const std::size_t n = words.size();
    // With bit 4 of 24h set, each program block must be a full 8 words on an 8-word boundary: 8
    // words at 0010h pass, at 0014h they are reported.
    if (!stream.verify && !stream.data && (regs[0x24] & 0x10) && (n != 8 || first % 8 != 0))
      Violation("8-word write of " + std::to_string(n) + " words at " + Hex(first, 4) + "h");
    std::optional<uint8_t> fault;  // the position an injected failure reports
    std::size_t failAt = n;
    uint8_t failByte = kNak;
    for (auto it = blockFaults.begin(); it != blockFaults.end(); ++it)
      if (it->index == e.block) {
        fault = it->n;
        // The fault's n counts words left, including the failing one: with 8 words and n = 3 the
        // word at index 5 fails; an n outside 1..8 fails the first word.
        failAt = (it->n >= 1 && it->n <= n) ? n - it->n : 0;
        failByte = it->completion;
        blockFaults.erase(it);
        break;
      }
    uint8_t sentByte = kAck;
    for (std::size_t i = 0; i < n; ++i) {
      uint16_t w = words[i];
      if (stream.data && (w >> 8) != 0)
        Violation("data memory block item " + Hex(w, 4) + "h with a high byte other than 00h");
      Where where = Resolve(counter, stream.data);
      bool ok;
      if (i == failAt)
        ok = false;
      else if (stream.verify)
        ok = stream.data ? (where.loc == Loc::Data && uint8_t(ReadLoc(where)) == uint8_t(w))
                         : ReadLoc(where) == (w & CoreMask());
      else
        ok = ProgramLoc(where, w);
      if (!ok) {
        // The counter stays on the failing word, so a restart goes on from there.
        const bool injected = i == failAt;
        // 35h gets the words left, including the failing one: failing index 5 of 8 gives 3; an
        // injected failure reports its own n instead.
        regs[0x35] = injected ? *fault : uint8_t(n - i);
        sentByte = injected ? failByte : kNak;
        stream.stopped = true;
        break;
      }
      Advance(1);
    }
    LogEntry done;
    done.kind = LogEntry::Kind::Completion;
    done.block = e.block;
    done.verify = e.verify;
    done.addr = first;
    done.reply = sentByte;
    // Completions follow one another through the chip: with a 2 ms block time, blocks accepted at
    // 0 and 0.5 ms complete at 2 and 4 ms. The queue is first in, first out, so a later due time
    // at the front also holds back what follows it.
    const Clock::time_point start = std::max(now, stream.chipFreeAt);
    stream.chipFreeAt = start + blockTime;
    Send({sentByte}, stream.chipFreeAt, done);
  }

  // ---- the line ------------------------------------------------------------
  // Next moment the front of the output queue may go out; nullopt when empty.
  std::optional<Clock::time_point> NextTx() const {
    if (out.empty()) return std::nullopt;
    Clock::time_point t = out.front().due;
    // A byte reaches the far end one byte time after the line is free for it.
    if (throttle) t = std::max(t, txFree) + kByteTime;
    return t;
  }

  // Writes what is due; the master is non-blocking, so this never waits.
  void Drain(Clock::time_point now) {
    txBlocked = false;
    while (!out.empty()) {
      Chunk& c = out.front();
      if (*NextTx() > now) return;
      if (c.pos == 0 && c.onSend) {
        c.onSend->at = now;
        Log(*c.onSend);
        c.onSend.reset();
      }
      if (c.pos < c.bytes.size()) {
        std::size_t want = throttle ? 1 : c.bytes.size() - c.pos;
        ssize_t n = ::write(master, c.bytes.data() + c.pos, want);
        if (n <= 0) {
          txBlocked = true;
          return;
        }
        c.pos += std::size_t(n);
        // The line stays busy for one byte time after this byte's due time or after the previous
        // byte, whichever is later.
        if (throttle) txFree = std::max(c.due, txFree) + kByteTime;
      }
      if (c.pos >= c.bytes.size()) out.pop_front();
    }
  }

  // Each pass takes the wake time under the lock, waits in ppoll without the lock, then feeds the
  // bytes read, drains what is due and wakes WaitReceived. It returns when the stop pipe becomes
  // readable or ppoll fails other than by a signal.
  void Serve() {
    std::array<uint8_t, 4096> buf{};
    for (;;) {
      Clock::time_point now = Clock::now();
      std::optional<Clock::time_point> wake;
      bool wantTx;
      {
        std::lock_guard lk(mu);
        wantTx = txBlocked;
        if (!txBlocked) wake = NextTx();
      }
      // POLLOUT is only asked for after a blocked write; then no timeout is set, so the wait lasts
      // until the line is writable, input arrives or a stop is requested.
      pollfd fds[2] = {{stopRd, POLLIN, 0}, {master, short(POLLIN | (wantTx ? POLLOUT : 0)), 0}};
      timespec ts{}, *tsp = nullptr;
      if (wake) {
        // A due time already past becomes a zero timeout, so the poll returns at once.
        auto left = std::max(Clock::duration::zero(), *wake - now);
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        ts.tv_sec = time_t(ns / 1000000000);
        ts.tv_nsec = long(ns % 1000000000);
        tsp = &ts;
      }
      int r = ::ppoll(fds, 2, tsp, nullptr);
      if (r < 0 && errno != EINTR) return;
      if (fds[0].revents) return;
      bool idleError = false;
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::read(master, buf.data(), buf.size());
        if (n > 0) {
          std::lock_guard lk(mu);
          received += std::size_t(n);
          Clock::time_point at = Clock::now();
          for (ssize_t i = 0; i < n; ++i) {
            if (throttle) {
              // On a 9600-baud line each byte has arrived one byte time after the one before.
              rxArrival = std::max(at, rxArrival) + kByteTime;
              Feed(buf[std::size_t(i)], rxArrival);
            } else {
              Feed(buf[std::size_t(i)], at);
            }
          }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          // Waits up to 5 ms on the stop pipe before the next pass, so an end-of-file or read
          // error that repeats does not spin.
          idleError = true;  // no slave side for the moment: do not spin
        }
      }
      {
        std::lock_guard lk(mu);
        Drain(Clock::now());
      }
      lineMoved.notify_all();
      if (idleError) {
        pollfd stop{stopRd, POLLIN, 0};
        if (::poll(&stop, 1, 5) > 0) return;
      }
    }
  }

  // Closes each descriptor still open and marks it -1, so a second call does nothing.
  void CloseFds() {
    for (int* fd : {&master, &slaveKeep, &stopRd, &stopWr})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
  }
};

// Looks up 16f628a first and then the given name into the same struct; unlike SelectDevice, the
// result is not checked against the name.
Simulator::Simulator(std::string_view device) : impl_(std::make_unique<Impl>()) {
  PicDevices::FindDevice("16f628a", impl_->dev);
  if (!device.empty()) PicDevices::FindDevice(device, impl_->dev);
  impl_->FreshChip();
}

Simulator::~Simulator() { Stop(); }

// Returns false if already running or if any step fails, closing what was opened. Chip memory,
// registers, log and faults carry over; only the partial frame and the output queue are cleared.
bool Simulator::Start() {
  Impl& s = *impl_;
  std::lock_guard lk(s.mu);
  if (s.running) return false;
  s.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.master < 0) return false;
  char name[128] = {};
  if (::grantpt(s.master) != 0 || ::unlockpt(s.master) != 0 || ::ptsname_r(s.master, name, sizeof name) != 0) {
    s.CloseFds();
    return false;
  }
  s.slavePath = name;
  // Raw from the start: no echo or translation before the program sets its own modes.
  termios t{};
  if (::tcgetattr(s.master, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(s.master, TCSANOW, &t);
  }
  // Our own slave descriptor keeps the pair alive while the program closes and
  // re-opens the port; it is never read.
  s.slaveKeep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  int pipeFds[2];
  if (s.slaveKeep < 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    s.CloseFds();
    return false;
  }
  s.stopRd = pipeFds[0];
  s.stopWr = pipeFds[1];
  ::fcntl(s.master, F_SETFL, ::fcntl(s.master, F_GETFL) | O_NONBLOCK);
  s.frame.clear();
  s.poisoned = s.overflow = false;
  s.out.clear();
  s.running = true;
  s.stopping = false;
  s.thread = std::thread([&s] { s.Serve(); });
  return true;
}

// The stop byte is written under the lock, but the join happens outside it because Serve takes
// `mu` on every pass and would otherwise never finish.
void Simulator::Stop() {
  Impl& s = *impl_;
  {
    std::lock_guard lk(s.mu);
    if (!s.running) return;
    s.stopping = true;
    char c = 1;
    (void)!::write(s.stopWr, &c, 1);
  }
  s.thread.join();
  std::lock_guard lk(s.mu);
  s.running = false;
  s.CloseFds();
}

bool Simulator::Running() const {
  std::lock_guard lk(impl_->mu);
  return impl_->running;
}

std::string Simulator::SlavePath() const {
  std::lock_guard lk(impl_->mu);
  return impl_->slavePath;
}

double Simulator::ServeCpuSeconds() const {
  Impl& s = *impl_;
  std::lock_guard lk(s.mu);
  // Returns the CPU time used by the Serve thread in seconds, or 0 when it cannot be read.
  if (!s.running || s.stopping) return 0;  // the handle may be joined at any moment
  clockid_t clock{};
  timespec t{};
  if (pthread_getcpuclockid(s.thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0) return 0;
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool Simulator::SelectDevice(std::string_view name) {
  // The name must match a row exactly; a match replaces the part and puts the chip back to fresh.
  if (name.empty()) return false;  // only unnamed rows match an empty name
  PicDevices::DevSpecs d{};
  PicDevices::FindDevice(name, d);
  if (d.Name != name) return false;
  std::lock_guard lk(impl_->mu);
  impl_->dev = d;
  impl_->FreshChip();
  return true;
}

PicDevices::DevSpecs Simulator::Device() const {
  std::lock_guard lk(impl_->mu);
  return impl_->dev;
}

// Addresses past program memory read as erased.
uint16_t Simulator::ProgramWord(uint16_t addr) const {
  std::lock_guard lk(impl_->mu);
  return addr < impl_->program.size() ? impl_->program[addr] : impl_->CoreMask();
}
void Simulator::SetProgramWord(uint16_t addr, uint16_t word) {
  std::lock_guard lk(impl_->mu);
  if (addr < impl_->program.size()) impl_->program[addr] = word & impl_->CoreMask();
}
std::vector<uint16_t> Simulator::ProgramMemory() const {
  std::lock_guard lk(impl_->mu);
  return impl_->program;
}
void Simulator::FillProgram(uint16_t word) {
  std::lock_guard lk(impl_->mu);
  std::fill(impl_->program.begin(), impl_->program.end(), uint16_t(word & impl_->CoreMask()));
}
uint8_t Simulator::DataByte(uint16_t addr) const {
  std::lock_guard lk(impl_->mu);
  return addr < impl_->data.size() ? impl_->data[addr] : 0xFF;
}
void Simulator::SetDataByte(uint16_t addr, uint8_t value) {
  std::lock_guard lk(impl_->mu);
  if (addr < impl_->data.size()) impl_->data[addr] = value;
}
std::vector<uint8_t> Simulator::DataMemory() const {
  std::lock_guard lk(impl_->mu);
  return impl_->data;
}
uint16_t Simulator::IdWord(int index) const {
  std::lock_guard lk(impl_->mu);
  return index >= 0 && index < 4 ? impl_->ids[std::size_t(index)] : impl_->CoreMask();
}
void Simulator::SetIdWord(int index, uint16_t word) {
  std::lock_guard lk(impl_->mu);
  if (index >= 0 && index < 4) impl_->ids[std::size_t(index)] = word & impl_->CoreMask();
}
uint16_t Simulator::ConfigWord() const {
  std::lock_guard lk(impl_->mu);
  return impl_->config;
}
void Simulator::SetConfigWord(uint16_t word) {
  std::lock_guard lk(impl_->mu);
  impl_->config = word & impl_->ConfigMask();
}
// Writes the given value to the last program address and bits 13-12 of bandgapBits into the
// configuration on the calibrated parts; the rest of the configuration is kept.
void Simulator::SetCalibration(uint16_t oscal, uint16_t bandgapBits) {
  Impl& s = *impl_;
  std::lock_guard lk(s.mu);
  s.program[s.dev.PMLast] = oscal & s.CoreMask();
  if (HasCalibrationBits(s.dev.Name)) s.config = uint16_t((s.config & ~0x3000) | (bandgapBits & 0x3000));
}

uint8_t Simulator::Register(uint8_t reg) const {
  std::lock_guard lk(impl_->mu);
  return impl_->regs[reg];
}
void Simulator::SetRegister(uint8_t reg, uint8_t value) {
  std::lock_guard lk(impl_->mu);
  impl_->regs[reg] = value;
}
uint16_t Simulator::Counter() const {
  std::lock_guard lk(impl_->mu);
  return impl_->counter;
}
bool Simulator::Powered() const {
  std::lock_guard lk(impl_->mu);
  return impl_->powered;
}

std::vector<LogEntry> Simulator::Log() const {
  std::lock_guard lk(impl_->mu);
  return impl_->log;
}
void Simulator::ClearLog() {
  std::lock_guard lk(impl_->mu);
  impl_->log.clear();
}
std::vector<std::string> Simulator::Violations() const {
  std::lock_guard lk(impl_->mu);
  return impl_->violations;
}
std::size_t Simulator::Received() const {
  std::lock_guard lk(impl_->mu);
  return impl_->received;
}

// True once at least `bytes` have been received and every queued reply has gone out; Serve
// notifies after each pass, and false means the limit ran out first.
bool Simulator::WaitReceived(std::size_t bytes, std::chrono::milliseconds limit) const {
  std::unique_lock lk(impl_->mu);
  return impl_->lineMoved.wait_for(lk, limit, [&] { return impl_->received >= bytes && impl_->out.empty(); });
}

std::size_t Simulator::ViolationCount() const {
  std::lock_guard lk(impl_->mu);
  return impl_->violationCount;
}
void Simulator::ClearViolations() {
  std::lock_guard lk(impl_->mu);
  impl_->violations.clear();
  impl_->violationCount = 0;
}

// Occurrences count matching commands from the moment the fault is armed; this one replaces the
// whole reply with the given byte.
void Simulator::FailAck(CommandMatch match, uint8_t ack) {
  std::lock_guard lk(impl_->mu);
  impl_->matchFaults.push_back({MatchFault::What::Nak, match, 0, ack, 0, {}});
}
void Simulator::GarbleReply(CommandMatch match, std::size_t index, uint8_t byte) {
  std::lock_guard lk(impl_->mu);
  impl_->matchFaults.push_back({MatchFault::What::Garble, match, 0, byte, index, {}});
}
void Simulator::CutReply(CommandMatch match, std::size_t keep) {
  std::lock_guard lk(impl_->mu);
  impl_->matchFaults.push_back({MatchFault::What::Cut, match, 0, 0, keep, {}});
}
void Simulator::DelayReply(CommandMatch match, std::chrono::milliseconds delay) {
  std::lock_guard lk(impl_->mu);
  impl_->matchFaults.push_back({MatchFault::What::Delay, match, 0, 0, 0, delay});
}
void Simulator::BadBlockCheck(CommandMatch match) {
  std::lock_guard lk(impl_->mu);
  impl_->matchFaults.push_back({MatchFault::What::BadCheck, match, 0, 0, 0, {}});
}
// index is the stream block number; n and completion are what the failing block reports in 35h and
// sends as its completion byte.
void Simulator::FailStreamBlock(int index, uint8_t n, uint8_t completion) {
  std::lock_guard lk(impl_->mu);
  impl_->blockFaults.push_back({index, n, completion});
}
void Simulator::FailStreamReceipt(int index, uint8_t receipt) {
  std::lock_guard lk(impl_->mu);
  impl_->receiptFaults.push_back({index, receipt});
}
// Counts from the programs done so far, minimum 1: occurrence 2 after 5 programs fails the 7th.
void Simulator::FailWordProgram(int occurrence) {
  std::lock_guard lk(impl_->mu);
  impl_->wordProgramFaults.push_back(impl_->wordPrograms + std::max(occurrence, 1));
}
void Simulator::ClearFaults() {
  std::lock_guard lk(impl_->mu);
  impl_->matchFaults.clear();
  impl_->blockFaults.clear();
  impl_->receiptFaults.clear();
  impl_->wordProgramFaults.clear();
}

void Simulator::SetThrottle(bool on) {
  std::lock_guard lk(impl_->mu);
  impl_->throttle = on;
}
// Each block's completion is held back by this long after the chip is free.
void Simulator::SetBlockTime(std::chrono::microseconds t) {
  std::lock_guard lk(impl_->mu);
  impl_->blockTime = t;
}
// Commands accepted sooner than this after an erase are reported as violations.
void Simulator::SetEraseTime(std::chrono::microseconds t) {
  std::lock_guard lk(impl_->mu);
  impl_->eraseTime = t;
}

}  // namespace picsim
