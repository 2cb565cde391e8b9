// The main window's chip operations against the simulated programmer: the
// whole program headless, the part chosen through the device selection, and
// what the operations sent read back from the simulator's log.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "main/toviku.h"
#include "tests/picsim/SimLog.h"
#include "tests/support/AppFixture.h"
#include "tools/picsim/PicSim.h"

namespace ops_test {

using picsim::CommandMatch;
using picsim::LogEntry;
using simlog::Hex2;
using simlog::Hex4;

// One part of each programming family, and the two exceptions within family 3
// (the parts that latch their ID words, and those with band-gap bits).
inline const std::vector<std::string> kFamilies = {"12c508/518", "12ce673", "16f628a", "16f876a/877a", "12f629/675"};

// The commands of SkipAddresses(n): 25h cleared, one advance per whole 256,
// then the remainder.
inline std::string SkipLog(unsigned n) {
  std::string s = "25=00";
  for (unsigned done = 0; done + 256 <= n; done += 256) s += " 20|80";
  if (n % 256) s += " 25=" + Hex2(n % 256) + " 20|80";
  return s;
}
// The read preparations with the count n.
inline std::string ProgPrep(unsigned n) { return "25=" + Hex2(n) + " 2E=00 32=00 24&FE"; }
inline std::string DataPrep(unsigned n) { return "25=" + Hex2(n) + " 2E=00 32=00 24|01"; }

class OpsOnSim : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ProgrammerLink::PortReady) << "start-up opens the simulator's port";
    Main().Show();  // as the event loop shows it: the user reaches its controls
  }

  // A fresh chip of `part`, chosen in the program as the user would, on the
  // ZIF socket or the ICSP connector; the log cleared.
  void Use(const std::string& part, bool icsp = false) {
    ASSERT_TRUE(sim.SelectDevice(part)) << part;
    Main().SetDeviceValues(part, false);
    ASSERT_EQ(toviku::CurDev.Name, part);
    (icsp ? Main().ICSPRbtn : Main().ZifRbtn1)->SetChecked(true);
    ASSERT_EQ(Main().ICSPRbtn->Checked(), icsp);
    sim.ClearLog();
  }

  static void ProgRange(const std::string& start, const std::string& end) {
    Main().ProgStartMaskEdit->SetText(start);
    Main().ProgEndMaskEdit->SetText(end);
  }
  static void DataRange(const std::string& start, const std::string& end) {
    Main().DataStartMaskEdit->SetText(start);
    Main().DataEndMaskEdit->SetText(end);
  }

  // The power-on as the current part sends it.
  static std::string PowerOnLog(bool icsp = false) {
    const auto& d = toviku::CurDev;
    return "26=" + Hex2(icsp ? 3 : d.Socket) + " 24=" + Hex2(d.Flags) + " 20|04";
  }
  static bool Family4() { return toviku::CurDev.Algo == 4; }

  // How many logged register commands match (kind, register, operand).
  size_t Count(LogEntry::Kind kind, int reg, int value = -1) const {
    size_t n = 0;
    for (const LogEntry& e : sim.Log())
      if (e.kind == kind && e.reg == reg && (value < 0 || e.value == value)) ++n;
    return n;
  }
  size_t BlockReads() const { return Count(LogEntry::Kind::Or, 0x21, 0x20); }
  size_t BlankChecks() const { return Count(LogEntry::Kind::Or, 0x21, 0x80); }
  // The last command sent, rendered.
  std::string LastCommand() const {
    const auto log = sim.Log();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      const std::string s = apptest::Render(*it);
      if (!s.empty()) return s;
    }
    return {};
  }
  std::vector<uint16_t> ProgrammedWords() const { return simlog::ProgrammedWords(sim.Log()); }

  // Waits until the simulator's state satisfies `done` (it runs on a thread of
  // its own), for at most 5 s; true when it did.
  static bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Reads what is still on the line until it falls silent for 0.2 s.
  static void Drain() {
    uint8_t b = 0;
    while (ProgrammerLink::PortReadByte(b)) {
    }
  }

  static platform::TProgressBar& Bar() { return *Main().ProgressBar; }
  static std::string Status() { return Main().MsgLabel->Caption(); }
};

}  // namespace ops_test
