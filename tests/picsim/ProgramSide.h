// The program's side of its chip exchanges, built on LinkOps: positioning, the
// range reads and blank checks, the ID, configuration and calibration accesses,
// the bulk erase groups and the write/verify stream with its error step. Each is
// sent in the order and with the waits the program's chip operations use, so the
// simulator can be checked against exactly what the program will rely on.
// No GUI: the images are plain vectors and the error dialog is a callback.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/picsim/LinkOps.h"
#include "tests/picsim/SimLog.h"

namespace programside {

using simlog::Hex2;
using simlog::Hex4;

using namespace linkops;

enum class Answer { Abort, Retry, Ignore };

struct EraseChoice {
  bool restoreOscal = true;    // "Restore Oscal Value"
  bool restoreBandgap = true;  // "Restore Bandgap Bits in Configuration Word"
};

class Program {
 public:
  explicit Program(const PicDevices::DevSpecs& d) : dev(d) {}

  PicDevices::DevSpecs dev;
  // The program's wait after an address advance and before a program blank-check
  // answer; the chip needs it, the simulator does not, so bulk tests may shorten it.
  std::chrono::milliseconds advanceWait{25};
  // The images, as the grids hold them after start-up.
  std::vector<uint16_t> prog = std::vector<uint16_t>(8192, 0x3FFF);
  std::vector<uint8_t> data = std::vector<uint8_t>(256, 0xFF);

  // Stream state and what the program saw, in order: "B0010+4" a block sent,
  // "R"/"C"/"F" a receipt, completion or final reply read ("=15" when not 06h),
  // "X=15"/"X-" the byte the error step discards (or none), "35=03" the position
  // read, then the answer and "Start"/"Inc" for the restart commands.
  std::vector<std::string> trace;
  std::vector<std::string> dialogs;
  std::function<Answer(const std::string&)> answer;
  bool abortRequested = false, workDone = false;
  // A test guard, not program behaviour: the program polls without a limit.
  int maxSilentTurns = 15;
  std::size_t maxDialogs = 8;  // likewise: a Retry that fails for ever ends the run

  bool Is8WordPart() const { return dev.Name == "16f873a/874a" || dev.Name == "16f876a/877a"; }
  bool HasBandgap() const { return dev.Name == "16f630/676" || dev.Name == "12f629/675"; }
  std::string Trace() const {
    std::string s;
    for (const auto& t : trace) s += (s.empty() ? "" : " ") + t;
    return s;
  }

  // ---- chip primitives --------------------------------------------------------
  static void Delay(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

  bool SkipAddresses(unsigned n) {
    if (!RegWrite(0x25, 0)) return false;
    unsigned done = 0;
    for (; done + 256 <= n; done += 256) {
      if (!RegOr(0x20, 0x80)) return false;
      Delay(advanceWait);
    }
    if (n - done != 0) {
      if (!RegWrite(0x25, uint8_t(n - done)) || !RegOr(0x20, 0x80)) return false;
      Delay(advanceWait);
    }
    return true;
  }

  bool PositionIds() {
    if (dev.Algo == 2 || dev.Algo == 3) return LoadConfig(0x0000);
    if (dev.Algo == 4) return SkipAddresses(dev.IDAddr + 1u);
    return true;
  }
  bool PositionConfig() {
    if (dev.Algo == 2 || dev.Algo == 3) return LoadConfig(0x0000) && SkipAddresses(7);
    return true;
  }

  bool ReadIDCode(uint16_t& id) {
    std::vector<uint16_t> w;
    if (!PositionIds() || !PrepareRead(4, false) || !ReceiveBlock(4, w)) return false;
    id = uint16_t((w[0] & 0xF) << 12 | (w[1] & 0xF) << 8 | (w[2] & 0xF) << 4 | (w[3] & 0xF));
    return true;
  }
  bool WriteIDCode(uint16_t id) {
    if (!PositionIds()) return false;
    const uint16_t d[4] = {uint16_t(id >> 12 & 0xF), uint16_t(id >> 8 & 0xF), uint16_t(id >> 4 & 0xF),
                           uint16_t(id & 0xF)};
    for (int i = 0; i < 4; ++i) {
      if (!(Is8WordPart() ? LoadData(d[i]) : WriteWord(d[i], dev))) return false;
      if (i < 3 && !Inc()) return false;
    }
    if (Is8WordPart()) {
      if (!Command(0x08)) return false;
      Delay(std::chrono::milliseconds(20));
    }
    return true;
  }
  uint16_t MaskToCoreWidth(uint16_t w) const { return dev.Core == 0 ? w & 0x0FFF : dev.Core == 1 ? w & 0x3FFF : w; }
  bool ReadConfigWord(uint16_t& cfg) {
    std::vector<uint16_t> w;
    if (!PositionConfig() || !PrepareRead(1, false) || !ReceiveBlock(1, w)) return false;
    cfg = MaskToCoreWidth(w[0]);
    return true;
  }
  bool WriteConfigWord(uint16_t w, bool keepBandgap) {
    if (!PositionConfig()) return false;
    uint16_t value = w;
    if (keepBandgap && HasBandgap()) {
      uint16_t chip = 0;
      if (!ReadWord(chip)) return false;
      value = uint16_t((chip & 0x3000) | (w & 0x0FFF));
    }
    return WriteWord(value, dev);
  }

  // ---- operations on one area ---------------------------------------------------
  // Power on, the body, power off once the power-on succeeded.
  template <class F>
  bool Framed(F&& body) {
    if (!PowerOn(dev)) return false;
    const bool ok = body();
    PowerOff();
    return ok;
  }
  // The calibration and plain configuration accesses power off even after a failed power-on.
  template <class F>
  bool FramedAlwaysOff(F&& body) {
    const bool ok = PowerOn(dev) && body();
    PowerOff();
    return ok;
  }

  // Range [first, last] as the address fields give it; moves the counter to first.
  bool GoStart(uint16_t first, uint16_t last, uint16_t& start, uint16_t& endExcl) {
    start = first;
    endExcl = uint16_t(last + 1);
    if (int(start) > int(endExcl) - 1) return false;
    return start == 0 || SkipAddresses(start);
  }

  // The range loop: full blocks of b, then the short last one.
  template <class F>
  static bool RangeLoop(uint16_t start, uint16_t endExcl, unsigned b, F&& block) {
    bool done = false;
    while (start <= endExcl) {
      if (start + b <= endExcl) {
        if (!block(start, b, true)) return false;
        start = uint16_t(start + b);
      } else if (endExcl - start != 0) {
        if (!block(start, unsigned(endExcl - start), false)) return false;
        done = true;
      }
      if (start == endExcl || done) return true;
    }
    return true;
  }

  bool ReadRange(bool isData, uint16_t first, uint16_t last) {
    return Framed([&] {
      if (!isData && dev.Algo == 4 && !Inc()) return false;
      uint16_t start = 0, endExcl = 0;
      if (!GoStart(first, last, start, endExcl) || !PrepareRead(0, isData)) return false;
      return RangeLoop(start, endExcl, 8, [&](uint16_t at, unsigned n, bool full) {
        std::vector<uint16_t> w;
        if (!full && !PrepareRead(uint8_t(n), isData)) return false;
        if (!ReceiveBlock(n, w)) return false;
        for (unsigned i = 0; i < n; ++i) {
          if (isData)
            data[(at + i) & 0xFF] = uint8_t(w[i]);
          else
            prog[(at + i) & 0x1FFF] = w[i];
        }
        return true;
      });
    });
  }

  bool BlankRange(bool isData, uint16_t first, uint16_t last) {
    return Framed([&] {
      if (dev.Algo == 4 && !Inc()) return false;
      if (!SetWord(isData ? 0x00FF : dev.Algo == 4 ? 0x0FFF : 0x3FFF)) return false;
      uint16_t start = 0, endExcl = 0;
      if (!GoStart(first, last, start, endExcl)) return false;
      if (!(isData ? RegOr(0x24, 0x01) : RegAnd(0x24, 0xFE))) return false;
      return RangeLoop(start, endExcl, isData ? 16 : 64, [&](uint16_t, unsigned n, bool) {
        if (!RegWrite(0x25, uint8_t(n)) || !RegOr(0x21, 0x80)) return false;
        if (!isData) Delay(advanceWait);
        uint8_t reply = 0;
        return PortReadByte(reply) && reply == 0x06;
      });
    });
  }

  bool PicReadIDCode(uint16_t& id) {
    return Framed([&] { return RegWrite(0x32, 0) && ReadIDCode(id); });
  }
  bool PicWriteIDCode(uint16_t id) {
    return Framed([&] { return WriteIDCode(id); });
  }
  bool PicBlancIDCode() {
    uint16_t id = 0;
    return PicReadIDCode(id) && id == 0xFFFF;
  }
  bool ReadPicConfig(uint16_t& cfg) {
    return Framed([&] { return RegWrite(0x32, 0) && ReadConfigWord(cfg); });
  }
  bool WritePicConfig(uint16_t cfg, bool keepBandgap) {
    return FramedAlwaysOff([&] { return WriteConfigWord(cfg, keepBandgap); });
  }
  bool PicBlancConfig() {
    uint16_t cfg = 0;
    if (!ReadPicConfig(cfg)) return false;
    if (HasBandgap()) return (cfg & 0x0FFF) == 0x01FF;
    return cfg == (dev.Core == 0 ? 0x0FFF : 0x3FFF);
  }
  bool PicReadOscal(uint16_t& w) {
    return FramedAlwaysOff([&] { return (dev.Algo != 4 || Inc()) && SkipAddresses(dev.PMLast) && ReadWord(w); });
  }
  bool PicWriteOscal(uint16_t w) {
    return FramedAlwaysOff([&] { return (dev.Algo != 4 || Inc()) && SkipAddresses(dev.PMLast) && WriteWord(w, dev); });
  }

  // ---- bulk erase -------------------------------------------------------------------
  static void EraseWait() { Delay(std::chrono::milliseconds(20)); }

  bool UnProtect(EraseChoice choice = {}) {
    const std::string_view n = dev.Name;
    if (n == "16f873a/874a" || n == "16f876a/877a") return Framed([] { return Command(0x1F) && (EraseWait(), true); });
    if (n == "16f628a")
      return Framed([] {
        return LoadConfig(0x3FFF) && LoadData(0x3FFF) && Command(0x09) && (EraseWait(), true) && Command(0x0B) &&
               (EraseWait(), true);
      });
    if (!HasBandgap())
      return Framed([] {
        if (!LoadConfig(0x3FFF)) return false;
        for (int i = 0; i < 7; ++i)
          if (!Inc()) return false;
        if (!Command(0x01) || !Command(0x07) || !Command(0x08)) return false;
        EraseWait();
        if (!Command(0x01) || !Command(0x07)) return false;
        EraseWait();
        return true;
      });
    // The calibration word and the band-gap bits are wiped by the erase: save them first.
    uint16_t oscal = 0, cfg = 0;
    if (choice.restoreOscal && !PicReadOscal(oscal)) return false;
    if (choice.restoreBandgap && !ReadPicConfig(cfg)) return false;
    const bool erased = Framed([] {
      return LoadConfig(0x0000) && Command(0x09) && (EraseWait(), true) && Command(0x0B) && (EraseWait(), true);
    });
    if (!erased) return false;
    if (choice.restoreOscal && !PicWriteOscal(oscal)) return false;
    if (choice.restoreBandgap && !WritePicConfig(uint16_t(cfg | 0x01FF), false)) return false;
    return true;
  }

  // ---- streams ----------------------------------------------------------------------
  bool WorkLoop(bool verify, bool isData, uint16_t first, uint16_t last) {
    return Run(verify, isData, first, last, false);
  }
  bool WorkLoopPkg8(uint16_t first, uint16_t last) { return Run(false, false, first, last, true); }

 private:
  bool verify_ = false, data_ = false;
  uint16_t next_ = 0, endExcl_ = 0, inFlight_ = 0;
  bool awaitingReceipt_ = false, awaitingDone_ = false;

  void Note(std::string s) { trace.push_back(std::move(s)); }
  static std::string Mark(const char* k, int b) { return b == 0x06 ? k : std::string(k) + "=" + Hex2(unsigned(b)); }

  bool SendItems(uint16_t at, unsigned n) {
    std::vector<uint16_t> w;
    for (unsigned i = 0; i < n; ++i) w.push_back(data_ ? data[(at + i) & 0xFF] : prog[(at + i) & 0x1FFF]);
    Note("B" + Hex4(at) + "+" + std::to_string(n));
    return SendBlock(w);
  }

  bool Run(bool verify, bool isData, uint16_t first, uint16_t last, bool pkg8) {
    verify_ = verify;
    data_ = isData;
    abortRequested = workDone = false;
    awaitingReceipt_ = awaitingDone_ = false;
    inFlight_ = 0;
    if (!PowerOn(dev)) return false;
    const bool ok = [&] {
      if (dev.Algo == 4 && !Inc()) return false;
      if (isData) {
        if (!pkg8 && Is8WordPart() && !RegWrite(0x24, dev.Flags & 0xEF)) return false;
        if (!RegOr(0x24, 0x01)) return false;
      }
      if (!GoStart(first, last, next_, endExcl_) || !StartStream(verify)) return false;
      int silent = 0;
      for (;;) {
        if (!awaitingReceipt_) {
          unsigned n = next_ + 8 <= endExcl_ ? 8 : pkg8 ? 0 : unsigned(endExcl_ - next_);
          if (n != 0) {
            if (!SendItems(next_, n)) return false;
            awaitingReceipt_ = true;
            inFlight_ = uint16_t(inFlight_ + n);
            next_ = uint16_t(next_ + n);
          }
        }
        uint8_t b = 0;
        if (!PortReadByte(b)) {
          if (++silent > maxSilentTurns) {
            Note("silent");
            return false;
          }
        } else {
          silent = 0;
          if (awaitingReceipt_ && awaitingDone_) {
            Note(Mark("C", b));
            if (b == 0x06) {
              awaitingDone_ = false;
              inFlight_ = uint16_t(inFlight_ - 8);
            } else if (pkg8 || !Error(false)) {
              return false;
            }
          } else if (awaitingReceipt_) {
            Note(Mark("R", b));
            if (b != 0x06) return false;
            awaitingReceipt_ = false;
            awaitingDone_ = true;
          } else {
            Note(Mark("F", b));
            if (b == 0x06)
              workDone = true;
            else if (pkg8 || !Error(true))
              return false;
          }
        }
        if (abortRequested || workDone) return true;
      }
    }();
    PowerOff();
    return ok;
  }

  bool Restart() {
    Note("Start");
    return StartStream(verify_);
  }

  bool Error(bool final) {
    uint8_t skipped = 0;
    Note(PortReadByte(skipped) ? "X=" + Hex2(skipped) : std::string("X-"));
    uint8_t n = 0;
    if (!RegRead(0x35, n)) return false;
    Note("35=" + Hex2(n));
    const uint16_t f = final ? uint16_t(next_ - n) : uint16_t(next_ - inFlight_ + 8 - n);
    const std::string msg = std::string("Error ") + (verify_ ? "Verify " : "Writing ") +
                            (data_ ? "Data " : "Program ") + "Memory Address $" + Hex4(f);
    dialogs.push_back(msg);
    if (dialogs.size() > maxDialogs) {
      Note("dialogs");
      return false;
    }
    const Answer a = answer ? answer(msg) : Answer::Abort;
    switch (a) {
      case Answer::Abort:
        Note("Abort");
        abortRequested = true;
        return true;
      case Answer::Retry:
        Note("Retry");
        next_ = f;
        inFlight_ = 0;
        awaitingReceipt_ = awaitingDone_ = false;
        return Restart();
      case Answer::Ignore:
        Note("Ignore");
        if (final && n == 1) {
          workDone = true;
          return true;
        }
        next_ = uint16_t(f + 1);
        inFlight_ = 0;
        awaitingReceipt_ = awaitingDone_ = false;
        Note("Inc");
        return Inc() && Restart();
    }
    return true;
  }
};

}  // namespace programside
