// Stop, Continue and Abort reaching a running range read or blank check: the
// user's clicks are posted to the headless widgetset and arrive while the loop
// handles events between its blocks and between the bytes of a block read.
#include <chrono>
#include <string>
#include <vector>

#include "link/ProgrammerLink.h"
#include "tests/ops/OpsFixture.h"

using namespace ops_test;
using toviku::TMainForm;

namespace {

// A block's replies are read inside its own turn, also when Stop or Abort
// arrives while it is under way (between the bytes of a read, or in the wait
// before a blank check's answer): after an abort nothing of the programmer's
// is left on the line for the power-off or the next command to take.
bool LineQuiet() {
  uint8_t late = 0;
  return !ProgrammerLink::PortReadByte(late);
}

struct Member {
  const char* name;
  bool (TMainForm::*run)();
  bool data;
  bool blank;
  unsigned block;   // words or bytes per block
  unsigned length;  // of the range below
};

// 32 blocks each, 16 for the data blank check.
const Member kMembers[] = {
    {"PicReadProgMem", &TMainForm::PicReadProgMem, false, false, 8, 256},
    {"PicReadDataMem", &TMainForm::PicReadDataMem, true, false, 8, 256},
    {"PicBlancProgMem", &TMainForm::PicBlancProgMem, false, true, 64, 2048},
    {"PicBlancDataMem", &TMainForm::PicBlancDataMem, true, true, 16, 256},
};

class Pause : public OpsOnSim {
 protected:
  // The range of `m` on a "16f876a/877a", the controls locked as for a batch.
  void Prepare(const Member& m) {
    Use("16f876a/877a");
    if (!m.blank) {
      for (unsigned a = 0; a < 256; ++a) sim.SetProgramWord(uint16_t(a), uint16_t(0x1000 + a));
      for (unsigned a = 0; a < 256; ++a) sim.SetDataByte(uint16_t(a), uint8_t(a ^ 0x5A));
      sim.ClearLog();
    }
    for (unsigned a = 0; a < 256; ++a) SetProgCell(a, "AAAA");
    for (unsigned a = 0; a < 256; ++a) SetDataCell(a, "AA");
    ProgRange("0000", Hex4(m.length - 1));
    DataRange("00", "FF");
    Main().HideAll();
  }
  size_t Blocks(const Member& m) const { return m.blank ? BlankChecks() : BlockReads(); }
  static unsigned Blocks(const Member& m, unsigned words) { return (words + m.block - 1) / m.block; }

  // What a paused turn saw.
  struct Seen {
    size_t blocks;
    int position;
    bool stopped;
  };
  // Stop once the third block has been asked for, then `turns` looks at the
  // paused loop (the first once that block is done), then `last` clicked.
  void ScriptPause(const Member& m, int turns, platform::TButton* last, std::vector<Seen>& seen) {
    ws.PostWhen([this, &m] { return Blocks(m) >= 3; }, [this] { EXPECT_TRUE(ws.Click(*Main().StopBtn)); });
    // The block under way when Stop came is finished first (and counted on the bar).
    ws.PostWhen([this, &m] { return Bar().Position() >= int(3 * m.block); },
                [this, &m, &seen] {
                  seen.push_back({Blocks(m), Bar().Position(), toviku::Stopped});
                });
    for (int i = 1; i < turns; ++i)
      ws.Post([this, &m, &seen] { seen.push_back({Blocks(m), Bar().Position(), toviku::Stopped}); });
    ws.Post([this, last] { EXPECT_TRUE(ws.Click(*last)); });
  }
};

TEST_F(Pause, StopThenContinueResumesAtTheNextBlock) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    Prepare(m);
    std::vector<Seen> seen;
    ScriptPause(m, 5, Main().ContinueBtn, seen);
    ASSERT_TRUE((Main().*m.run)());
    EXPECT_EQ(ws.PendingPosts(), 0u);
    // While paused nothing was sent and the bar stood still on the three blocks done.
    ASSERT_EQ(seen.size(), 5u);
    for (const Seen& s : seen) {
      EXPECT_EQ(s.blocks, 3u);
      EXPECT_EQ(s.position, int(3 * m.block));
      EXPECT_TRUE(s.stopped);
    }
    // Continue picked up at block 4; no block was sent twice or left out.
    EXPECT_EQ(Blocks(m), Blocks(m, m.length));
    EXPECT_FALSE(toviku::Stopped);
    EXPECT_FALSE(toviku::WorkDone);  // the range ends on a whole block
    EXPECT_EQ(Bar().Position(), int(m.length));
    EXPECT_EQ(LastCommand(), "20|02");
    for (unsigned a = 0; !m.blank && a < m.length; ++a)
      ASSERT_EQ(m.data ? DataCell(a) : ProgCell(a), m.data ? Hex2(a ^ 0x5A) : Hex4(0x1000 + a)) << a;
    // The guard's buttons as Continue left them.
    EXPECT_TRUE(Main().StopBtn->Enabled());
    EXPECT_FALSE(Main().ContinueBtn->Enabled());
    Main().UnHideAll();
  }
}

TEST_F(Pause, StopThenAbortEndsTheRangeAsASuccess) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    Prepare(m);
    std::vector<Seen> seen;
    ScriptPause(m, 3, Main().AbortBtn, seen);
    ASSERT_TRUE((Main().*m.run)());
    EXPECT_EQ(ws.PendingPosts(), 0u);
    ASSERT_EQ(seen.size(), 3u);
    // No block after the Stop, and the aborted pause did not step the bar.
    EXPECT_EQ(Blocks(m), 3u);
    EXPECT_EQ(Bar().Position(), int(3 * m.block));
    EXPECT_TRUE(toviku::AbortRequested);
    EXPECT_TRUE(toviku::Stopped);  // stays until the next loop starts
    EXPECT_FALSE(toviku::WorkDone);
    EXPECT_EQ(LastCommand(), "20|02");
    EXPECT_FALSE(sim.Powered());
    EXPECT_TRUE(LineQuiet());
    // What was read stays in the image; nothing beyond it changed.
    for (unsigned a = 0; !m.blank && a < 32; ++a) {
      const bool read = a < 3 * m.block;
      ASSERT_EQ(m.data ? DataCell(a) : ProgCell(a),
                read ? (m.data ? Hex2(a ^ 0x5A) : Hex4(0x1000 + a)) : (m.data ? "AA" : "AAAA"))
          << a;
    }
    EXPECT_TRUE(Main().StartBtn->Enabled());
    Main().UnHideAll();
  }
}

// A pause costs no processor time: each paused turn sleeps until the next
// event comes instead of passing over the events again and again.
TEST_F(Pause, APausedTurnWaitsForTheNextEvent) {
  const Member& m = kMembers[0];
  Prepare(m);
  size_t passesAtPause = 0, passesAtContinue = 0, waitsAtPause = 0, waitsAtContinue = 0;
  std::chrono::steady_clock::time_point pausedAt;
  ws.PostWhen([this, &m] { return Blocks(m) >= 3; }, [this] { EXPECT_TRUE(ws.Click(*Main().StopBtn)); });
  ws.PostWhen([this] { return ProgCell(23) != "AAAA"; },
              [&] {
                passesAtPause = ws.ProcessCount();
                waitsAtPause = ws.WaitCount();
                pausedAt = std::chrono::steady_clock::now();
              });
  // The user comes back 100 ms later.
  ws.PostWhen([&] { return std::chrono::steady_clock::now() - pausedAt >= std::chrono::milliseconds(100); },
              [&] {
                passesAtContinue = ws.ProcessCount();
                waitsAtContinue = ws.WaitCount();
                EXPECT_TRUE(ws.Click(*Main().ContinueBtn));
              });
  ASSERT_TRUE((Main().*m.run)());
  EXPECT_EQ(BlockReads(), 32u);
  // One wait took the whole pause: its one pass delivered the Continue.
  EXPECT_LE(passesAtContinue - passesAtPause, 2u);
  EXPECT_GE(waitsAtContinue - waitsAtPause, 1u);
  EXPECT_LE(waitsAtContinue - waitsAtPause, 2u);
  Main().UnHideAll();
}

// Stop and Abort with no pause between them: the loop never sends again.
TEST_F(Pause, AbortWhileTheStopIsStillPendingSendsNoFurtherBlock) {
  const Member& m = kMembers[0];
  Prepare(m);
  ws.PostWhen([this, &m] { return Blocks(m) >= 2; },
              [this] {
                EXPECT_TRUE(ws.Click(*Main().StopBtn));
                EXPECT_TRUE(ws.Click(*Main().AbortBtn));
              });
  ASSERT_TRUE((Main().*m.run)());
  EXPECT_EQ(BlockReads(), 2u);  // the block under way is finished, no other begun
  EXPECT_EQ(LastCommand(), "20|02");
  EXPECT_FALSE(sim.Powered());
  EXPECT_TRUE(LineQuiet());
  Main().UnHideAll();
}

// The next range operation starts afresh after an abort.
TEST_F(Pause, TheNextRangeClearsTheFlags) {
  const Member& m = kMembers[0];
  Prepare(m);
  toviku::Stopped = toviku::AbortRequested = toviku::WorkDone = true;
  ASSERT_TRUE((Main().*m.run)());
  EXPECT_EQ(BlockReads(), 32u);
  Main().UnHideAll();
}

}  // namespace
