// The whole program's windows on the headless widgetset (the primitives wait and
// pump events through the main window and read and write the image grids), and
// the simulated programmer on a pty with the link's port open on it. Every
// test must end without a protocol violation.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "device/PicDevices.h"
#include "device/PicOps.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"
#include "tests/picsim/SimLog.h"
#include "tests/support/AppFixture.h"
#include "tools/picsim/PicSim.h"

namespace picops_test {

using simlog::Hex2;
using simlog::Hex4;

using picsim::CommandMatch;
using picsim::LogEntry;

using apptest::Render;

class PicOpsOnSim : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ProgrammerLink::PortReady) << "start-up opens the simulator's port";
    platform::TTimer* timer = toviku::MainForm->DelayTimer;
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->OnTimer) << "DelayTimer has no OnTimer handler: a wait would never end";
    // Every expiry ends exactly one wait: note its interval, then let the window's handler run.
    timer->OnTimer = [this, timer, handler = timer->OnTimer](platform::TObject* sender) {
      waits.push_back(timer->Interval());
      handler(sender);
    };
  }

  // A fresh chip of `part`, the same profile as the current device, the target
  // powered on (unless told otherwise), and the records cleared.
  void Use(std::string_view part, bool powerOn = true) {
    ASSERT_TRUE(sim.SelectDevice(part));
    PicDevices::FindDevice(part, toviku::CurDev);
    ASSERT_EQ(toviku::CurDev.Name, part);
    if (powerOn) {
      ASSERT_TRUE(PicOps::PowerOn(toviku::CurDev.Socket, toviku::CurDev.Flags));
    }
    Clear();
  }
  void Clear() {
    sim.ClearLog();
    waits.clear();
  }
  // The intervals of the waits that ended, in order: "25 25".
  std::string Waits() const {
    std::string s;
    for (unsigned w : waits) s += (s.empty() ? "" : " ") + std::to_string(w);
    return s;
  }
  std::vector<uint16_t> ProgrammedWords() const { return simlog::ProgrammedWords(sim.Log()); }
  // Everything still on the line, up to the first 0.2 s of silence.
  static std::string Drain() {
    std::string s;
    uint8_t b = 0;
    while (ProgrammerLink::PortReadByte(b)) s += char(b);
    return s;
  }

  // Every cell of a grid, headers included, to compare an image before and after.
  static std::vector<std::string> Snapshot(const platform::TStringGrid& g) {
    std::vector<std::string> cells;
    for (int r = 0; r < g.RowCount(); ++r)
      for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cells(c, r));
    return cells;
  }

  // The next one-word block read carries `sent` where the chip holds `chip`:
  // the differing word digits and the check digits are rewritten on the line,
  // so the block is well formed.
  void ForgeOneWordReply(uint16_t chip, uint16_t sent) {
    auto digits = [](uint16_t w) { return Hex4(w) + Hex2(~((w >> 8) + (w & 0xFFu))); };
    const std::string from = digits(chip), to = digits(sent);
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i] != to[i]) sim.GarbleReply({CommandMatch::Kind::Or, 0x21, 0x20}, i + 1, uint8_t(to[i]));
  }

  std::vector<unsigned> waits;  // DelayTimer intervals at each expiry [ms]
};

}  // namespace picops_test
