// The whole program headless against the simulated programmer, as the shared
// application fixture starts it, on a headless widgetset that also keeps a
// trace of what the user sees in order: every status text the main window's
// status label takes, and every box as "[text]" (file dialogs as "[open]").
//
// The chip operations are read back from the simulator's log: Operations()
// splits it at each power-on and names each powered stretch by what the
// programmer was asked to do in it:
//   RP / RD  block reads of program / data memory
//   BP / BD  blank checks of program / data memory
//   WP / WD  write stream,  VP / VD  verify stream (data: mode bit 0 set)
//   E        an erase command (device commands 01h, 07h, 09h, 0Bh, 1Fh)
//   L        single locations (ID, configuration or calibration word): the
//            stretch loads the configuration address (21h bit 01h) or does
//            none of the above
// The 12-bit parts reach their locations without 21h bit 01h: there a
// location read shows as RP.
// and "!" appended when that stretch ended without a power-off.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"
#include "tests/support/AppFixture.h"
#include "tools/picsim/PicSim.h"

namespace batchtest {

using platform::mrCancel;
using platform::mrNo;
using platform::mrNone;
using platform::mrOk;
using platform::mrYes;
using platform::TMsgDlgType;

class TracingHeadless : public platform::headless::Headless {
 public:
  void PropertyChanged(platform::TComponent& c, platform::Prop p, int col, int row) override {
    if (p == platform::Prop::Caption && c.Name() == "MsgLabel")
      trace.push_back(static_cast<platform::TLabel&>(c).Caption());
    Headless::PropertyChanged(c, p, col, row);
  }
  platform::TModalResult ShowMessageBox(const platform::MessageBoxRequest& box) override {
    trace.push_back("[" + box.text + "]");
    if (onBox) onBox();
    return Headless::ShowMessageBox(box);
  }
  platform::FileDialogAnswer ExecuteFileDialog(const platform::TFileDialog& dialog) override {
    trace.push_back(dialog.IsSave() ? "[save]" : "[open]");
    return Headless::ExecuteFileDialog(dialog);
  }
  std::vector<std::string> trace;
  std::function<void()> onBox;  // runs as each box opens
};

// Names the powered stretches of a simulator log (see the header comment).
inline std::vector<std::string> Operations(const std::vector<picsim::LogEntry>& log) {
  using K = picsim::LogEntry::Kind;
  std::vector<std::string> ops;
  bool powered = false, data = false, read = false, blanc = false, write = false, verify = false, erase = false,
       config = false;
  auto close = [&](bool poweredOff) {
    std::string area = data ? "D" : "P";
    std::string name = write    ? "W" + area
                       : verify ? "V" + area
                       : erase  ? "E"
                       : config ? "L"
                       : read   ? "R" + area
                       : blanc  ? "B" + area
                                : "L";
    ops.push_back(poweredOff ? name : name + "!");
    powered = data = read = blanc = write = verify = erase = config = false;
  };
  for (const picsim::LogEntry& e : log) {
    const bool ok = e.reply == picsim::kAck;
    if (e.kind == K::Or && e.reg == 0x20 && (e.value & 0x04)) {
      if (powered) close(false);
      powered = true;  // also when refused: the operation was attempted
      continue;
    }
    if (!powered) continue;
    if (e.kind == K::Or && e.reg == 0x20 && (e.value & 0x02)) {
      close(true);
      continue;
    }
    if (e.kind == K::Or && e.reg == 0x24 && (e.value & 0x01)) data = true;
    if (e.kind == K::Or && e.reg == 0x21 && (e.value & 0x20)) read = true;
    if (e.kind == K::Or && e.reg == 0x21 && (e.value & 0x80)) blanc = true;
    if (e.kind == K::Write && e.reg == 0x21 && e.value == 0x10) write = true;
    if (e.kind == K::Write && e.reg == 0x21 && e.value == 0x40) verify = true;
    if (e.kind == K::Or && e.reg == 0x21 && (e.value & 0x01)) config = true;
    if (e.kind == K::Write && e.reg == 0x27 && ok)
      for (uint8_t c : {0x01, 0x07, 0x09, 0x0B, 0x1F})
        if (e.value == c) erase = true;
  }
  if (powered) close(false);
  return ops;
}

// One Intel HEX data record at a word address, words low byte first.
inline std::string HexLine(unsigned wordAddr, const std::vector<uint16_t>& words) {
  const unsigned byteAddr = wordAddr * 2;
  unsigned sum = unsigned(words.size() * 2) + (byteAddr >> 8) + (byteAddr & 0xFF);
  std::string line = ":" + simlog::Hex2(unsigned(words.size() * 2)) + simlog::Hex4(byteAddr) + "00";
  for (uint16_t w : words) {
    line += simlog::Hex2(w & 0xFF) + simlog::Hex2(w >> 8);
    sum += (w & 0xFFu) + (w >> 8);
  }
  return line + simlog::Hex2((0x100 - (sum & 0xFF)) & 0xFF);
}

class BatchFixture : public apptest::AppFixture {
 protected:
  BatchFixture() {
    simDevice = device;
    extraSettings = "PicDevice=" + device + "\n";
  }

  // The windows run on the tracing widgetset, bound in place of
  // AppFixture's own before they are created.
  void BeforeWindows() override { platform::Application().Initialize(ws); }

  void SetUp() override {
    AppFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ProgrammerLink::PortName, sim.SlavePath());
    ASSERT_EQ(toviku::CurDev.Name, device);
    Main().Show();  // as the event loop shows it: the user reaches its controls
    ws.trace.clear();
    sim.ClearLog();
  }

  void TearDown() override {
    ws.VerifyExpectations();
    EXPECT_EQ(toviku::OperationDepth, 0);
    AppFixture::TearDown();
  }

  // The part in the simulator and in the device list, as the user picks it.
  void UseDevice(const std::string& name) {
    ASSERT_TRUE(sim.SelectDevice(name));
    ASSERT_TRUE(ws.Pick(*Main().DeviceComboBox, name));
    ASSERT_EQ(toviku::CurDev.Name, name);
    ws.trace.clear();
    sim.ClearLog();
  }
  // Ticks or unticks a box as the user does (the box's click rules run).
  void Set(platform::TCheckBox* box, bool on) {
    if (box->Checked() != on) {
      ASSERT_TRUE(ws.Click(*box)) << box->Name();
    }
  }
  void Start() { ASSERT_TRUE(ws.Click(*Main().StartBtn)); }
  std::vector<std::string> Ops() const { return Operations(sim.Log()); }
  // Waits [at most 2 s] until the simulated target is powered off: after an
  // abort the programmer may still be answering the block in flight.
  bool WaitPoweredOff() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sim.Powered()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The trace with the silent summary's duration left out: "[Batch Done]".
  std::vector<std::string> Seen() const {
    std::vector<std::string> seen;
    for (const std::string& t : ws.trace) seen.push_back(t.rfind("[Batch Done !...  In ", 0) == 0 ? "[Batch Done]" : t);
    return seen;
  }
  // Only the boxes and dialogs of Seen().
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const std::string& t : Seen())
      if (t.front() == '[') boxes.push_back(t);
    return boxes;
  }
  void ExpectSummary() { ws.ExpectMessage("Batch Done !...  In ").Containing().OfType(TMsgDlgType::mtInformation); }

  // Ticks exactly the targets named in `targets` ("P", "D", "I", "C") and the
  // steps in `steps` ("R", "L" reload, "E", "B", "W", "V", "P"), as the user
  // clicks them.
  void Choose(const std::string& targets, const std::string& steps) {
    toviku::TMainForm& f = Main();
    auto has = [](const std::string& s, char c) { return s.find(c) != std::string::npos; };
    Set(f.PrgMemTargetCbx, has(targets, 'P'));
    Set(f.DataMemTargetCbx, has(targets, 'D'));
    Set(f.IDCodeTargetCbx, has(targets, 'I'));
    Set(f.ConfigTargetCbx, has(targets, 'C'));
    const std::pair<platform::TCheckBox*, char> steps7[] = {
        {f.ToDoReadCbx, 'R'},  {f.ToDoReloadCbx, 'L'}, {f.ToDoEraseCbx, 'E'},  {f.ToDoBlancCbx, 'B'},
        {f.ToDoWriteCbx, 'W'}, {f.ToDoVerifyCbx, 'V'}, {f.ToDoProtectCbx, 'P'}};
    for (const auto& [box, letter] : steps7)
      if (!has(steps, letter)) Set(box, false);
    for (const auto& [box, letter] : steps7)
      if (has(steps, letter)) Set(box, true);
  }
  void Ranges(const char* progStart, const char* progEnd, const char* dataStart, const char* dataEnd) {
    Main().ProgStartMaskEdit->SetText(progStart);
    Main().ProgEndMaskEdit->SetText(progEnd);
    Main().DataStartMaskEdit->SetText(dataStart);
    Main().DataEndMaskEdit->SetText(dataEnd);
  }
  // A HEX file in the test's folder; its path.
  std::string WriteHex(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    const std::string path = home.Dir().File(name);
    TempDir::Write(path, text);
    return path;
  }

  // The released state of the guard, as after every batch.
  void ExpectReleased() {
    toviku::TMainForm& f = Main();
    EXPECT_TRUE(f.StartBtn->Enabled());
    EXPECT_FALSE(f.StopBtn->Enabled());
    EXPECT_FALSE(f.ContinueBtn->Enabled());
    EXPECT_FALSE(f.AbortBtn->Enabled());
    EXPECT_TRUE(f.ToDoBox->Enabled());
    EXPECT_TRUE(f.TargetsBox->Enabled());
    EXPECT_TRUE(f.ActionMenuItem->Enabled());
    EXPECT_EQ(f.MsgLabel->Caption(), "Ready...");
  }

  const std::string device = "16f628a";  // the part at start-up, in the simulator and the settings
  TracingHeadless ws;                    // hides AppFixture's, which stays unbound
};

}  // namespace batchtest
