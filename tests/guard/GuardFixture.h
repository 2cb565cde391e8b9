// The operation guard and the bulk erase on the whole program, headless,
// against the simulated programmer: the shared application fixture with the
// main window shown (so the user's clicks reach it), the part chosen in the
// device list, and every expiry of the main window's wait timer noted with
// the number of simulator log entries at that moment, so a rendered log can
// show where each wait came between the commands.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/comms.h"
#include "main/toviku.h"
#include "tests/picsim/SimLog.h"
#include "tests/support/AppFixture.h"
#include "tools/picsim/PicSim.h"

namespace guardtest {

using picsim::CommandMatch;
using picsim::LogEntry;
using platform::mrCancel;
using platform::mrOk;
using platform::mrYes;
using platform::TMsgDlgType;
using simlog::Hex2;
using simlog::Hex4;

class GuardOnSim : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ProgrammerLink::PortReady) << "start-up opens the simulator's port";
    Main().Show();  // as the event loop shows it: the user reaches its controls
    platform::TTimer* timer = Main().DelayTimer;
    ASSERT_TRUE(timer->OnTimer);
    timer->OnTimer = [this, timer, handler = timer->OnTimer](platform::TObject* sender) {
      waits.emplace_back(timer->Interval(), sim.Log().size());
      handler(sender);
    };
  }

  void TearDown() override {
    EXPECT_EQ(toviku::OperationDepth, 0);
    EXPECT_FALSE(comms::ChipOperationRunning);
    AppFixture::TearDown();
  }

  // A fresh chip of `part`, picked in the device list as the user does; the
  // records cleared.
  void Use(const std::string& part) {
    ASSERT_TRUE(sim.SelectDevice(part)) << part;
    ASSERT_TRUE(ws.Pick(*Main().DeviceComboBox, part));
    ASSERT_EQ(toviku::CurDev.Name, part);
    Clear();
  }
  void Clear() {
    sim.ClearLog();
    waits.clear();
    ws.ClearRecords();
  }

  // The log as AppFixture renders it, with "~20" where a wait of 20 ms ended.
  std::string LoggedWithWaits() const {
    const std::vector<LogEntry> log = sim.Log();
    std::string s;
    auto add = [&s](const std::string& t) {
      if (!t.empty()) s += (s.empty() ? "" : " ") + t;
    };
    std::size_t w = 0;
    for (std::size_t i = 0; i <= log.size(); ++i) {
      for (; w < waits.size() && waits[w].second == i; ++w) add("~" + std::to_string(waits[w].first));
      if (i < log.size()) add(apptest::Render(log[i]));
    }
    return s;
  }
  std::string Waits() const {
    std::string s;
    for (const auto& [ms, at] : waits) s += (s.empty() ? "" : " ") + std::to_string(ms);
    return s;
  }

  // How many logged register commands match (kind, register, operand).
  size_t Count(LogEntry::Kind kind, int reg, int value = -1) const {
    size_t n = 0;
    for (const LogEntry& e : sim.Log())
      if (e.kind == kind && e.reg == reg && (value < 0 || e.value == value)) ++n;
    return n;
  }
  size_t PowerCycles() const { return Count(LogEntry::Kind::Or, 0x20, 0x04); }
  std::vector<uint16_t> ProgrammedWords() const { return simlog::ProgrammedWords(sim.Log()); }
  std::string LastCommand() const {
    const auto log = sim.Log();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (std::string s = apptest::Render(*it); !s.empty()) return s;
    return {};
  }

  // The register commands of the current part, rendered as the log shows them.
  static std::string PowerOn() {
    return "26=" + Hex2(toviku::CurDev.Socket) + " 24=" + Hex2(toviku::CurDev.Flags) + " 20|04";
  }
  static std::string Cmd(unsigned c) { return "27=" + Hex2(c) + " 20|01"; }
  static std::string LoadConfig(unsigned w) { return "22=" + Hex2(w >> 8) + " 23=" + Hex2(w) + " 21|01"; }
  static std::string LoadData(unsigned w) { return "22=" + Hex2(w >> 8) + " 23=" + Hex2(w) + " 21|02"; }

  // Enabled state of every control and menu the guard switches, and of those
  // it must leave alone, by name.
  static std::map<std::string, bool> GuardedStates() {
    toviku::TMainForm& f = Main();
    std::map<std::string, bool> s;
    for (platform::TControl* c :
         {static_cast<platform::TControl*>(f.DeviceBox), static_cast<platform::TControl*>(f.OscBox),
          static_cast<platform::TControl*>(f.OscillatorGroupBox), static_cast<platform::TControl*>(f.ConfigOptBox),
          static_cast<platform::TControl*>(f.ProtectionBox), static_cast<platform::TControl*>(f.ProgMemBox),
          static_cast<platform::TControl*>(f.DataMemBox), static_cast<platform::TControl*>(f.ConfigBox),
          static_cast<platform::TControl*>(f.IDBox), static_cast<platform::TControl*>(f.OscalBox),
          static_cast<platform::TControl*>(f.TargetsBox), static_cast<platform::TControl*>(f.ToDoBox),
          static_cast<platform::TControl*>(f.SilentCbx), static_cast<platform::TControl*>(f.StartBtn),
          static_cast<platform::TControl*>(f.StopBtn), static_cast<platform::TControl*>(f.ContinueBtn),
          static_cast<platform::TControl*>(f.AbortBtn)})
      s[c->Name()] = c->Enabled();
    for (platform::TMenuItem* m :
         {f.FileMenuItem, f.ProjectMenuItem, f.ViewMenuItem, f.ActionMenuItem, f.SystemMenuItem, f.AboutMenuItem})
      s[m->Name()] = m->Enabled();
    return s;
  }
  // "Start Stop Continue Abort" as 1 (enabled) and 0.
  static std::string Buttons() {
    toviku::TMainForm& f = Main();
    std::string s;
    for (platform::TButton* b : {f.StartBtn, f.StopBtn, f.ContinueBtn, f.AbortBtn}) s += b->Enabled() ? '1' : '0';
    return s;
  }
  static constexpr const char* kIdle = "1000";
  static constexpr const char* kRunning = "0100";
  static constexpr const char* kPaused = "0011";
  static constexpr const char* kAborting = "1000";

  std::vector<std::pair<unsigned, std::size_t>> waits;  // interval [ms], log entries at the expiry
};

}  // namespace guardtest
