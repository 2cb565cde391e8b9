// The whole program headless against the simulated programmer, with what the
// stream and chip-sequence tests read off the simulator: the stream as the
// program saw it, waits on the simulator's log, and the range fields.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "main/toviku.h"
#include "tests/picsim/SimLog.h"
#include "tests/support/AppFixture.h"
#include "tools/picsim/PicSim.h"

namespace streamtest {

using picsim::LogEntry;
using simlog::Hex2;
using simlog::Hex4;

class StreamFixture : public apptest::AppFixture {
 protected:
  // The main window on screen, so that the user's clicks reach its buttons.
  void SetUp() override {
    AppFixture::SetUp();
    if (HasFatalFailure()) return;
    Main().Show();
    ASSERT_TRUE(Main().Showing());
  }

  // A safety net for a run that waits on the user or the line, not a
  // synchronisation: when the run has not ended after `limit`, the test fails
  // and the run is aborted, so a fault cannot hang the suite. Posted behind
  // the test's own posts; Done() after the run takes it off again.
  class Watchdog {
   public:
    Watchdog(platform::headless::Headless& ws, std::chrono::seconds limit = std::chrono::seconds(30))
        : ws_(ws), end_(std::chrono::steady_clock::now() + limit) {
      ws_.PostWhen([this] { return done_ || std::chrono::steady_clock::now() > end_; },
                   [this] {
                     if (done_) return;
                     ADD_FAILURE() << "the run did not end";
                     toviku::Stopped = false;
                     toviku::AbortRequested = true;
                   });
    }
    void Done() {
      done_ = true;
      ws_.ProcessMessages();
    }

   private:
    platform::headless::Headless& ws_;
    std::chrono::steady_clock::time_point end_;
    bool done_ = false;
  };

  // A fresh chip of `device` in the simulator, the same part selected in the
  // program, the records cleared.
  void Use(const std::string& device) {
    ASSERT_TRUE(sim.SelectDevice(device)) << device;
    Main().SetDeviceValues(device, false);
    ASSERT_EQ(toviku::CurDev.Name, device);
    Clear();
  }
  void Clear() {
    sim.ClearLog();
    ws.ClearRecords();
  }
  static void SetProgRange(unsigned first, unsigned last) {
    Main().ProgStartMaskEdit->SetText(Hex4(first));
    Main().ProgEndMaskEdit->SetText(Hex4(last));
  }
  static void SetDataRange(unsigned first, unsigned last) {
    Main().DataStartMaskEdit->SetText(Hex2(first));
    Main().DataEndMaskEdit->SetText(Hex2(last));
  }
  // Distinct words that fit every core width, and bytes for the data image.
  static uint16_t Pattern(unsigned a) { return uint16_t((0x0A5 + 0x13 * a) & 0x0FFF); }
  static uint8_t DataPattern(unsigned a) { return uint8_t(0x5A ^ a); }
  static void FillProgImage(unsigned first, unsigned n) {
    for (unsigned a = first; a < first + n; ++a) SetProgCell(a, Hex4(Pattern(a)));
  }
  static void FillDataImage(unsigned first, unsigned n) {
    for (unsigned a = first; a < first + n; ++a) SetDataCell(a, Hex2(DataPattern(a)));
  }
  void FillChip(unsigned first, unsigned n) {
    for (unsigned a = first; a < first + n; ++a) sim.SetProgramWord(uint16_t(a), Pattern(a));
  }
  uint16_t Blank() const { return toviku::CurDev.Core == 0 ? 0x0FFF : 0x3FFF; }

  // The stream as the program saw it, from the simulator's log: "Start" the
  // stream (re)started (71h), "B1+8" block 1 of 8 words arrived, "R1" its
  // receipt, "C1" its completion ("=15" for a byte other than 06h), "35?"
  // the position read, "Inc" an address increment after the start.
  // The program reads a completion only after sending the next block, so a
  // completion that went out before that block arrived is shown after it.
  std::string StreamView() const {
    std::vector<std::string> out;
    std::string held;  // a completion the program cannot have read yet
    int lastBlock = -1;
    bool started = false;
    auto release = [&] {
      if (!held.empty()) out.push_back(held);
      held.clear();
    };
    for (const LogEntry& e : sim.Log()) {
      const auto mark = [&](const std::string& t) { return e.reply == picsim::kAck ? t : t + "=" + Hex2(e.reply); };
      switch (e.kind) {
        case LogEntry::Kind::Write:
          if (e.reg == 0x71) {
            release();
            out.push_back("Start");
            started = true;
            lastBlock = -1;
          }
          break;
        case LogEntry::Kind::Or:
          if (started && e.reg == 0x21 && e.value == 0x08) {
            release();
            out.push_back("Inc");
          }
          if (e.reg == 0x20 && (e.value & 0x02)) release();
          break;
        case LogEntry::Kind::Read:
          if (e.reg == 0x35) {
            release();
            out.push_back("35?");
          }
          break;
        case LogEntry::Kind::And:
          break;
        case LogEntry::Kind::Block:
          out.push_back("B" + std::to_string(e.block) + "+" + std::to_string(e.words.size()));
          lastBlock = e.block;
          release();
          break;
        case LogEntry::Kind::Receipt:
          out.push_back(mark("R" + std::to_string(e.block)));
          break;
        case LogEntry::Kind::Completion:
          if (e.block == lastBlock)
            held = mark("C" + std::to_string(e.block));
          else
            out.push_back(mark("C" + std::to_string(e.block)));
          break;
      }
    }
    release();
    std::string s;
    for (const std::string& t : out) s += (s.empty() ? "" : " ") + t;
    return s;
  }

  std::size_t Count(LogEntry::Kind kind, uint8_t reg, int value = -1) const {
    std::size_t n = 0;
    for (const LogEntry& e : sim.Log())
      if (e.kind == kind && e.reg == reg && (value < 0 || e.value == value)) ++n;
    return n;
  }
  std::size_t Blocks() const {
    std::size_t n = 0;
    for (const LogEntry& e : sim.Log())
      if (e.kind == LogEntry::Kind::Block) ++n;
    return n;
  }

  // A run ends only once the programmer has acknowledged its power-off, the
  // replies it still owed the stream read before: right after the run the
  // simulator has handled the power-off, did nothing after it, and nothing
  // is left on the line. A late reply taken for the power-off's
  // acknowledgement would leave the power-off's own 06h behind.
  void ExpectPoweredOff() const {
    const std::vector<LogEntry> log = sim.Log();
    const bool powered = sim.Powered();
    ASSERT_FALSE(log.empty());
    const LogEntry& last = log.back();
    EXPECT_TRUE(last.kind == LogEntry::Kind::Or && last.reg == 0x20 && last.value == 0x02)
        << "the power-off is not the last thing the programmer did: " << apptest::Render(log);
    EXPECT_FALSE(powered);
    EXPECT_EQ(Drain(), "");
  }
  // Everything still on the line, up to the first 0.2 s of silence.
  static std::string Drain() {
    std::string s;
    uint8_t b = 0;
    while (ProgrammerLink::PortReadByte(b)) s += char(b);
    return s;
  }
};

}  // namespace streamtest
