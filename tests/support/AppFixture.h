// The whole program headless against the simulated programmer, with a
// settings file of its own.
//
// SettingsHome makes a temporary settings root (<tmp>/<login>/.tovik.conf),
// points toviku::SettingsRoot at it and toviku::DefaultPortName at a missing
// path in it (never the real "/dev/ttyS0"), and puts both back when it goes.
// Use it alone where a test starts the program body itself.
//
// AppFixture, per test:
//   SetUp: simulator started with `simDevice`; settings file written from
//   SettingsText() (by default "[Main]" with "ComPort" = the simulator's pty,
//   then `extraSettings`); SettingsRoot set; platform reset; modules
//   initialised; application bound to the headless widgetset; BeforeWindows()
//   (script the boxes start-up will show there); the seven windows created.
//   The port is then open on the simulator and no box was shown.
//   TearDown: headless expectations verified; port closed; simulator stopped;
//   no protocol violation; platform reset; SettingsRoot restored.
// Set `simDevice`, `extraSettings` or `writeSettings` in a derived fixture's
// constructor, or override SettingsText() / BeforeWindows().
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"
#include "tests/picsim/SimLog.h"
#include "tests/services/TempDir.h"
#include "tools/picsim/PicSim.h"

namespace apptest {

class SettingsHome {
 public:
  SettingsHome() : saved_(toviku::SettingsRoot), savedPort_(toviku::DefaultPortName) {
    std::filesystem::create_directories(Folder());
    toviku::SettingsRoot = Root();
    toviku::DefaultPortName = DefaultPort();
  }
  ~SettingsHome() {
    toviku::SettingsRoot = saved_;
    toviku::DefaultPortName = savedPort_;
  }
  SettingsHome(const SettingsHome&) = delete;
  SettingsHome& operator=(const SettingsHome&) = delete;

  // The root as SettingsRoot takes it: ends in "/".
  std::string Root() const { return dir_.Path() + "/"; }
  // <root><login>: the folder the settings file lives in.
  std::string Folder() const { return Root() + ProgrammerLink::GetLoginName(); }
  std::string ConfPath() const { return Folder() + "/.tovik.conf"; }
  bool Exists() const { return std::filesystem::exists(ConfPath()); }
  std::string Text() const { return TempDir::Read(ConfPath()); }
  void Write(const std::string& text) const { TempDir::Write(ConfPath(), text); }
  // A path in the temporary folder where nothing exists (a port that cannot open).
  std::string Missing(const std::string& name = "no-such-port") const { return dir_.File(name); }
  // What start-up opens when the settings name no port: a path where nothing
  // exists, in place of the real "/dev/ttyS0".
  std::string DefaultPort() const { return Missing("default-port"); }
  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string saved_, savedPort_;
};

// One logged command: "26=01" write, "20|04" OR, "24&FE" AND, "73?" read, with
// "!15" appended when the programmer refused it; a stream block as "B" and its
// words ("B2A05,0042"). Receipts and completions are left out.
inline std::string Render(const picsim::LogEntry& e) {
  using picsim::LogEntry;
  using simlog::Hex2;
  using simlog::Hex4;
  std::string s;
  switch (e.kind) {
    case LogEntry::Kind::Read:
      s = Hex2(e.reg) + "?";
      break;
    case LogEntry::Kind::Write:
      s = Hex2(e.reg) + "=" + Hex2(e.value);
      break;
    case LogEntry::Kind::Or:
      s = Hex2(e.reg) + "|" + Hex2(e.value);
      break;
    case LogEntry::Kind::And:
      s = Hex2(e.reg) + "&" + Hex2(e.value);
      break;
    case LogEntry::Kind::Block:
      s = "B";
      for (std::size_t i = 0; i < e.words.size(); ++i) s += (i ? "," : "") + Hex4(e.words[i]);
      return s;
    case LogEntry::Kind::Receipt:
    case LogEntry::Kind::Completion:
      return {};
  }
  if (e.reply != picsim::kAck) s += "!" + Hex2(e.reply);
  return s;
}

inline std::string Render(const std::vector<picsim::LogEntry>& log) {
  std::string s;
  for (const picsim::LogEntry& e : log) {
    const std::string one = Render(e);
    if (!one.empty()) s += (s.empty() ? "" : " ") + one;
  }
  return s;
}

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.SelectDevice(simDevice)) << simDevice;
    ASSERT_TRUE(sim.Start());
    if (writeSettings) home.Write(SettingsText());
    platform::ResetPlatform();
    program::InitModules();
    platform::Application().Initialize(ws);
    BeforeWindows();
    program::CreateWindows();
    ASSERT_NE(toviku::MainForm, nullptr);
    ASSERT_NE(ProgMem::ProgMemForm, nullptr);
    ASSERT_NE(DataMem::DataMemForm, nullptr);
  }

  void TearDown() override {
    ws.VerifyExpectations();
    ProgrammerLink::PortClose();
    sim.Stop();
    EXPECT_THAT(sim.Violations(), ::testing::IsEmpty());
    platform::ResetPlatform();
  }

  // The settings file's text at start-up.
  virtual std::string SettingsText() { return "[Main]\nComPort=" + sim.SlavePath() + "\n" + extraSettings; }
  // Runs after the application is bound, before the windows are created.
  virtual void BeforeWindows() {}

  static toviku::TMainForm& Main() { return *toviku::MainForm; }

  static platform::TStringGrid& ProgGrid() { return *ProgMem::ProgMemForm->PMemViewSG; }
  static platform::TStringGrid& DataGrid() { return *DataMem::DataMemForm->DMemEditSG; }
  // The cell of the word (byte) at address `a`: column a mod 16 + 1, row a div 16 + 1.
  static std::string ProgCell(unsigned a) { return ProgGrid().Cells(int(a % 16 + 1), int(a / 16 + 1)); }
  static std::string DataCell(unsigned a) { return DataGrid().Cells(int(a % 16 + 1), int(a / 16 + 1)); }
  static void SetProgCell(unsigned a, const std::string& t) {
    ProgGrid().SetCells(int(a % 16 + 1), int(a / 16 + 1), t);
  }
  static void SetDataCell(unsigned a, const std::string& t) {
    DataGrid().SetCells(int(a % 16 + 1), int(a / 16 + 1), t);
  }

  // The simulator's log rendered as above, from the last ClearLog().
  std::string Logged() const { return Render(sim.Log()); }
  void ClearLog() { sim.ClearLog(); }

  std::string simDevice = "16f628a";  // the simulated chip
  std::string extraSettings;          // lines after "ComPort" in the default settings text
  bool writeSettings = true;          // false: start-up finds no settings file

  SettingsHome home;
  picsim::Simulator sim;
  platform::headless::Headless ws;
};

}  // namespace apptest
