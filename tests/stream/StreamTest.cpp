// The write and verify streams of the main window against the simulated
// programmer: acknowledgements, the error dialog and its restarts, the 8-word
// write, pausing and aborting, and a line that goes away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Exceptions.h"
#include "tests/stream/StreamFixture.h"

using namespace std::chrono_literals;
using picsim::LogEntry;
using platform::mbAbortRetryIgnore;
using platform::TModalResult;
using platform::TMsgDlgType;
using simlog::Hex2;
using simlog::Hex4;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

constexpr const char* kClean20 = "Start B0+8 R0 B1+8 C0 R1 B2+4 C1 R2 C2";

class StreamTest : public streamtest::StreamFixture {
 protected:
  // The box of a failed block, answered `answer`.
  void ExpectErrorBox(const std::string& text, TModalResult answer) {
    ws.ExpectMessage(text).OfType(TMsgDlgType::mtError).WithButtons(mbAbortRetryIgnore).Answer(answer);
  }
  // One stream run of the batch's four operations.
  static bool Run(bool verify, bool data) {
    auto& f = Main();
    return data ? (verify ? f.PicVerifyDataMem() : f.PicWriteDataMem())
                : (verify ? f.PicVerifyProgMem() : f.PicWriteProgMem());
  }
};

// ---- clean streams -----------------------------------------------------------------

TEST_F(StreamTest, TwentyWordsOverlapReceiptAndCompletion) {
  struct Case {
    const char* device;
    std::chrono::microseconds blockTime;
  };
  const Case cases[] = {
      {"16f628a", 0us},    {"16f84", 30ms},       {"16c558", 0us},      // EPROM, family 2
      {"12c509/519", 0us}, {"16f876/877", 5ms},   {"16f630/676", 0us},  // 12-bit: a step off the config word
      {"12f629/675", 2ms}, {"16f873a/874a", 0us},                       // its verify streams with the dialog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    sim.SetBlockTime(c.blockTime);
    SetProgRange(0x0000, 0x0013);
    FillProgImage(0, 20);
    const bool rows = toviku::CurDev.Name == "16f873a/874a";
    for (bool verify : {false, true}) {
      SCOPED_TRACE(verify ? "verify" : "write");
      if (rows && !verify) {  // the 8-word write needs whole rows
        SetProgRange(0x0000, 0x0017);
        FillProgImage(20, 4);
      } else if (rows) {
        SetProgRange(0x0000, 0x0013);
      }
      Clear();
      ASSERT_TRUE(Run(verify, false));
      EXPECT_EQ(StreamView(), rows && !verify ? "Start B0+8 R0 B1+8 C0 R1 B2+8 C1 R2 C2" : kClean20);
      EXPECT_TRUE(toviku::WorkDone);
      EXPECT_FALSE(toviku::AbortRequested);
      EXPECT_THAT(ws.Boxes(), IsEmpty());
      EXPECT_EQ(Main().MsgLabel->Caption(), verify ? "Verify Program Memory ..." : "Writing Program Memory ...");
      // Two completions step the bar, the end steps it once more (held at the range).
      EXPECT_EQ(Main().ProgressBar->Max(), rows && !verify ? 24 : 20);
      EXPECT_EQ(Main().ProgressBar->Position(), Main().ProgressBar->Max());
      EXPECT_EQ(Count(LogEntry::Kind::Write, 0x21, verify ? 0x40 : 0x10), 1u);
      EXPECT_FALSE(sim.Powered());
    }
    for (unsigned a = 0; a < 26; ++a)
      EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a < (rows ? 24u : 20u) ? Pattern(a) : Blank()) << a;
  }
}

TEST_F(StreamTest, RegisterSequenceBeforeTheFirstBlock) {
  struct Case {
    const char* device;
    bool data, verify;
    unsigned first, last;
    const char* setup;  // after the power-on's three commands
  };
  const Case cases[] = {
      {"16f628a", false, false, 0x0000, 0x0013, "71=00 21=10"},
      {"16f628a", false, true, 0x0100, 0x0107, "25=00 20|80 71=00 21=40"},  // one advance of 256
      {"12c508/518", false, false, 0x0000, 0x0007, "21|08 71=00 21=10"},    // off the configuration word
      {"12c509/519", false, true, 0x0105, 0x010F, "21|08 25=00 20|80 25=05 20|80 71=00 21=40"},
      {"16f876a/877a", true, false, 0x10, 0x23, "24=22 24|01 25=00 25=10 20|80 71=00 21=10"},  // bit 4 cleared
      {"16f873a/874a", true, true, 0x00, 0x07, "24=22 24|01 71=00 21=40"},
      {"16f628", true, false, 0x10, 0x23, "24|01 25=00 25=10 20|80 71=00 21=10"},       // 22h only ORed: 23h
      {"16f876a/877a", false, false, 0x0008, 0x001F, "25=00 25=08 20|80 71=00 21=10"},  // the 8-word write
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.data ? " data" : " program") + (c.verify ? " verify" : " write"));
    Use(c.device);
    if (c.data)
      SetDataRange(c.first, c.last);
    else
      SetProgRange(c.first, c.last);
    Clear();
    ASSERT_TRUE(Run(c.verify, c.data));
    const auto& d = toviku::CurDev;
    const std::string logged = Logged();
    const std::string head = "26=" + Hex2(d.Socket) + " 24=" + Hex2(d.Flags) + " 20|04 " + c.setup + " B";
    EXPECT_EQ(logged.substr(0, head.size()), head) << logged;
    EXPECT_EQ(logged.substr(logged.size() - 5), "20|02");
  }
}

TEST_F(StreamTest, DataStreamsWriteAndVerifyTheDataImage) {
  for (const char* device : {"16f876a/877a", "16f873a/874a", "16f628", "12f629/675"}) {
    SCOPED_TRACE(device);
    Use(device);
    SetDataRange(0x10, 0x23);
    FillDataImage(0x10, 20);
    ASSERT_TRUE(Run(false, true));
    EXPECT_EQ(StreamView(), kClean20);
    EXPECT_EQ(Main().MsgLabel->Caption(), "Writing Data Memory ...");
    for (unsigned a = 0; a <= toviku::CurDev.DMLast; ++a)
      EXPECT_EQ(sim.DataByte(uint16_t(a)), a >= 0x10 && a < 0x24 ? DataPattern(a) : 0xFF) << a;
    EXPECT_EQ(sim.ProgramWord(0x10), 0x3FFF);  // program memory untouched

    // A verify that finds 1Dh wrong names it in the data box.
    sim.SetDataByte(0x1D, 0x00);
    Clear();
    ExpectErrorBox("Error Verify Data Memory Address $001D", platform::mrAbort);
    ASSERT_TRUE(Run(true, true));
    EXPECT_EQ(StreamView(), "Start B0+8 R0 B1+8 C0 R1 B2+4 C1=15 R2=15 35?");
    EXPECT_TRUE(toviku::AbortRequested);
    EXPECT_FALSE(sim.Powered());
  }
}

// ---- the error step -------------------------------------------------------------

// Block 1 (0008h) fails at its word n = 3 while block 2 (0010h, 4 words) waits
// for its receipt: 14h - 12 + 8 - 3 = 0Dh. That the address comes out right,
// and that the refused receipt of block 2 is taken off the line before 35h is
// read, shows that block 2 went out before the completion of block 1 was read.
TEST_F(StreamTest, FailedBlockWithAbortRetryAndIgnore) {
  struct Case {
    bool verify;
    TModalResult answer;
    const char* tail;
    bool ok0D;  // the word at 000Dh ends up right
  };
  const Case cases[] = {
      {false, platform::mrRetry, " Start B0+7 R0 C0", true},
      {false, platform::mrIgnore, " Inc Start B0+6 R0 C0", false},
      {false, platform::mrAbort, "", false},
      {true, platform::mrRetry, " Start B0+7 R0 C0", true},
      {true, platform::mrIgnore, " Inc Start B0+6 R0 C0", false},
      {true, platform::mrAbort, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verify ? "verify " : "write ") + std::to_string(c.answer));
    Use("16f628a");
    SetProgRange(0x0000, 0x0013);
    FillProgImage(0, 20);
    if (c.verify) FillChip(0, 20);
    sim.FailStreamBlock(1, 3);
    ExpectErrorBox(std::string("Error ") + (c.verify ? "Verify " : "Writing ") + "Program Memory Address $000D",
                   c.answer);
    ASSERT_TRUE(Run(c.verify, false));
    EXPECT_EQ(StreamView(), "Start B0+8 R0 B1+8 C0 R1 B2+4 C1=15 R2=15 35?" + std::string(c.tail));
    EXPECT_EQ(toviku::AbortRequested, c.answer == platform::mrAbort);
    EXPECT_EQ(toviku::WorkDone, c.answer != platform::mrAbort);
    if (!c.verify) {
      // The words before the failing one are programmed; an abort leaves the rest.
      const unsigned written = c.answer == platform::mrAbort ? 0x0D : 20;
      for (unsigned a = 0; a < 20; ++a)
        EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a == 0x0D     ? (c.ok0D ? Pattern(a) : 0x3FFF)
                                                : a < written ? Pattern(a)
                                                              : 0x3FFF)
            << a;
    }
    EXPECT_FALSE(sim.Powered());
  }
}

TEST_F(StreamTest, FailingPositionReadFrom35h) {
  struct Case {
    int block;
    uint8_t n;
    const char* address;
    const char* view;
  };
  // Ignore each time: the failing word stays blank, every other word is written.
  const Case cases[] = {
      {0, 8, "$0000", "Start B0+8 R0 B1+8 C0=15 R1=15 35? Inc Start B0+8 R0 B1+8 C0 R1 B2+3 C1 R2 C2"},
      {0, 1, "$0007", "Start B0+8 R0 B1+8 C0=15 R1=15 35? Inc Start B0+8 R0 B1+4 C0 R1 C1"},
      {1, 3, "$000D", "Start B0+8 R0 B1+8 C0 R1 B2+4 C1=15 R2=15 35? Inc Start B0+6 R0 C0"},
      {2, 4, "$0010", "Start B0+8 R0 B1+8 C0 R1 B2+4 C1 R2 C2=15 35? Inc Start B0+3 R0 C0"},
      {2, 2, "$0012", "Start B0+8 R0 B1+8 C0 R1 B2+4 C1 R2 C2=15 35? Inc Start B0+1 R0 C0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.block) + " " + std::to_string(c.n));
    Use("16f628a");
    SetProgRange(0x0000, 0x0013);
    FillProgImage(0, 20);
    sim.FailStreamBlock(c.block, c.n);
    ExpectErrorBox(std::string("Error Writing Program Memory Address ") + c.address, platform::mrIgnore);
    ASSERT_TRUE(Main().PicWriteProgMem());
    EXPECT_EQ(StreamView(), c.view);
    const unsigned failing = unsigned(std::stoul(c.address + 1, nullptr, 16));
    for (unsigned a = 0; a < 21; ++a)
      EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a < 20 && a != failing ? Pattern(a) : 0x3FFF) << a;
  }
}

TEST_F(StreamTest, FinalReplyFailureAtTheRangesLastWord) {
  struct Case {
    bool verify;
    TModalResult answer;
    const char* tail;
  };
  const Case cases[] = {
      {false, platform::mrIgnore, ""},  // the range's last word: nothing is sent again
      {false, platform::mrRetry, " Start B0+1 R0 C0"},
      {true, platform::mrIgnore, ""},
      {true, platform::mrRetry, " Start B0+1 R0 C0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verify ? "verify " : "write ") + std::to_string(c.answer));
    Use("16f628a");
    SetProgRange(0x0000, 0x0013);
    FillProgImage(0, 20);
    if (c.verify) FillChip(0, 20);
    sim.FailStreamBlock(2, 1);
    ExpectErrorBox(std::string("Error ") + (c.verify ? "Verify " : "Writing ") + "Program Memory Address $0013",
                   c.answer);
    ASSERT_TRUE(Run(c.verify, false));
    // Nothing follows a failed final reply: the byte the error step discards never comes.
    EXPECT_EQ(StreamView(), "Start B0+8 R0 B1+8 C0 R1 B2+4 C1 R2 C2=15 35?" + std::string(c.tail));
    EXPECT_TRUE(toviku::WorkDone);
    if (!c.verify) {
      EXPECT_EQ(sim.ProgramWord(0x0012), Pattern(0x12));
      EXPECT_EQ(sim.ProgramWord(0x0013), c.answer == platform::mrRetry ? Pattern(0x13) : 0x3FFF);
    }
    EXPECT_FALSE(sim.Powered());
  }
}

TEST_F(StreamTest, RefusedReceiptEndsTheRunWithoutDialog) {
  for (int block : {0, 1, 2}) {
    SCOPED_TRACE(block);
    Use("16f628a");
    SetProgRange(0x0000, 0x0013);
    FillProgImage(0, 20);
    sim.FailStreamReceipt(block);
    EXPECT_FALSE(Main().PicWriteProgMem());
    const char* views[] = {"Start B0+8 R0=15", "Start B0+8 R0 B1+8 C0 R1=15", "Start B0+8 R0 B1+8 C0 R1 B2+4 C1 R2=15"};
    EXPECT_EQ(StreamView(), views[block]);
    EXPECT_THAT(ws.Boxes(), IsEmpty());
    EXPECT_EQ(sim.ProgramWord(uint16_t(8 * block)), 0x3FFF);
    EXPECT_FALSE(sim.Powered());
  }
}

// A cell that is not hexadecimal ends the run with a conversion error that
// names the cell, and the target is still switched off: the block holding the
// cell is checked before any of it goes out, so the power-off reaches the
// programmer as a frame of its own and not as the tail of a broken block.
TEST_F(StreamTest, CellThatIsNoNumberEndsTheRunWithTheTargetOff) {
  struct Case {
    bool verify, data;
    unsigned addr;
    const char* cell;
    const char* message;
    const char* view;
  };
  const Case cases[] = {
      {false, false, 0x000B, "12G4", "Program memory address 000Bh: \"12G4\" is not a hexadecimal number",
       "Start B0+8 R0 C0"},  // block 1 never started
      {false, true, 0x0B, "X1", "Data memory address 0Bh: \"X1\" is not a hexadecimal number", "Start B0+8 R0 C0"},
      {true, false, 0x0012, "$3FF", "Program memory address 0012h: \"$3FF\" is not a hexadecimal number",
       "Start B0+8 R0 B1+8 C0 R1 C1"},
      {true, true, 0x00, "", "Data memory address 00h: \"\" is not a hexadecimal number", "Start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Use("16f628a");
    if (c.data) {
      SetDataRange(0x00, 0x13);
      FillDataImage(0, 20);
      for (unsigned a = 0; a < 20; ++a) sim.SetDataByte(uint16_t(a), DataPattern(a));
      SetDataCell(c.addr, c.cell);
    } else {
      SetProgRange(0x0000, 0x0013);
      FillProgImage(0, 20);
      FillChip(0, 20);
      SetProgCell(c.addr, c.cell);
    }
    try {
      Run(c.verify, c.data);
      ADD_FAILURE() << "no conversion error";
    } catch (const platform::EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    ExpectPoweredOff();
    EXPECT_EQ(StreamView(), c.view);
  }
}

// ---- mends ------------------------------------------------------------------------

// 35h outside the failed block (0, or more words than it holds) would restart
// the stream at a word of another block or outside the range.
TEST_F(StreamTest, FailingPositionOutsideItsBlockEndsTheRunWithoutDialog) {
  struct Case {
    int block;
    uint8_t n;
    const char* view;
  };
  const Case cases[] = {
      {1, 0, "Start B0+8 R0 B1+8 C0 R1 B2+4 C1=15 R2=15 35?"}, {1, 9, "Start B0+8 R0 B1+8 C0 R1 B2+4 C1=15 R2=15 35?"},
      {0, 0xFF, "Start B0+8 R0 B1+8 C0=15 R1=15 35?"},         {2, 0, "Start B0+8 R0 B1+8 C0 R1 B2+4 C1 R2 C2=15 35?"},
      {2, 5, "Start B0+8 R0 B1+8 C0 R1 B2+4 C1 R2 C2=15 35?"},  // the last block holds 4 words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.block) + " " + std::to_string(c.n));
    Use("16f628a");
    SetProgRange(0x0000, 0x0013);
    FillProgImage(0, 20);
    sim.FailStreamBlock(c.block, c.n);
    EXPECT_FALSE(Main().PicWriteProgMem());
    EXPECT_EQ(StreamView(), c.view);
    EXPECT_THAT(ws.Boxes(), IsEmpty());
    EXPECT_FALSE(sim.Powered());
  }
}

// A box closed by its frame chose nothing; it comes back until a button answers.
TEST_F(StreamTest, ErrorBoxClosedWithoutAButtonIsShownAgain) {
  Use("16f628a");
  SetProgRange(0x0000, 0x0013);
  FillProgImage(0, 20);
  sim.FailStreamBlock(1, 3);
  const std::string text = "Error Writing Program Memory Address $000D";
  ws.ExpectMessage(text).ClosedWithoutButton();
  ws.ExpectMessage(text).ClosedWithoutButton();
  ExpectErrorBox(text, platform::mrRetry);
  ASSERT_TRUE(Main().PicWriteProgMem());
  EXPECT_THAT(ws.Boxes(), SizeIs(3));
  EXPECT_EQ(StreamView(), "Start B0+8 R0 B1+8 C0 R1 B2+4 C1=15 R2=15 35? Start B0+7 R0 C0");
  for (unsigned a = 0; a < 20; ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), Pattern(a)) << a;
}

// A read on a closed descriptor or a hung-up line fails at once, every turn;
// the stream must not wait for a reply that cannot come.
TEST_F(StreamTest, StreamOnAClosedOrDeadLineEndsAsFailed) {
  for (bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp ? "line hung up" : "port closed");
    // A fresh line each time: the completion held back below stays queued.
    sim.Stop();
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(ProgrammerLink::PortOpen(sim.SlavePath()));
    Use("16f628a");
    SetProgRange(0x0000, 0x0007);  // one block: after it the stream only reads
    FillProgImage(0, 8);
    sim.SetBlockTime(std::chrono::minutes(10));  // its completion does not come while the test runs
    ws.PostWhen(
        [this] {
          for (const LogEntry& e : sim.Log())
            if (e.kind == LogEntry::Kind::Receipt) return true;
          return false;
        },
        [this, hangUp] {
          if (hangUp)
            sim.Stop();
          else
            ProgrammerLink::PortClose();
        });
    Watchdog watchdog(ws);
    EXPECT_FALSE(Main().PicWriteProgMem());
    watchdog.Done();
    EXPECT_EQ(ws.PendingPosts(), 0u);
  }
  // And a stream started on a closed port sends nothing and fails.
  sim.Stop();
  sim.SetBlockTime(0us);
  ASSERT_TRUE(sim.Start());
  ProgrammerLink::PortClose();
  sim.ClearLog();
  EXPECT_FALSE(Main().PicVerifyProgMem());
  EXPECT_THAT(sim.Log(), IsEmpty());
}

// The chip never finishes block 0: the stream polls without a limit, and
// Stop and Abort still end it.
TEST_F(StreamTest, NoReplyAtAllKeepsPollingUntilAborted) {
  Use("16f628a");
  SetProgRange(0x0000, 0x0013);
  sim.SetBlockTime(std::chrono::minutes(10));
  Main().HideAll();
  ws.PostWhen(
      [this] {
        for (const LogEntry& e : sim.Log())
          if (e.kind == LogEntry::Kind::Block && e.block == 1) return true;
        return false;
      },
      [this] { ws.Click(*Main().StopBtn); });
  ws.Post([this] { ws.Click(*Main().AbortBtn); });
  Watchdog watchdog(ws);
  ASSERT_TRUE(Main().PicWriteProgMem());
  watchdog.Done();
  EXPECT_TRUE(toviku::AbortRequested);
  EXPECT_EQ(Blocks(), 2u);
  EXPECT_FALSE(toviku::WorkDone);
  Main().UnHideAll();
}

// A way out while the programmer still owes replies: the chip finishes the
// block in flight and answers it late. The program takes those replies off
// the line before the power-off, so that the power-off's acknowledgement is
// its own: when the run returns, the simulator has handled the power-off, it
// is the last thing in its log, and nothing is left on the line.
TEST_F(StreamTest, RepliesStillDueAreReadBeforeThePowerOff) {
  struct Case {
    const char* name;
    const char* device;
    unsigned last;          // the range is 0000h to `last`
    int failBlock;          // a completion that fails, or -1
    int badCell;            // a cell that is no number, or -1
    bool stopAfterReceipt;  // Stop as soon as block 0's receipt is read, then Abort
    bool stopAfterDone;     // Stop once block 0's completion is read, then Abort
    bool ok;
    const char* view;
  };
  const Case cases[] = {
      {"abort, block 0 in the chip", "16f628a", 0x13, -1, -1, true, false, true, "Start B0+8 R0 C0"},
      {"abort, block 1 sent", "16f628a", 0x13, -1, -1, false, true, true, "Start B0+8 R0 B1+8 C0 R1 C1"},
      {"8-word write, block 0 fails", "16f876a/877a", 0x17, 0, -1, false, false, false,
       "Start B0+8 R0 B1+8 C0=15 R1=15"},
      {"8-word write, block 1 fails", "16f873a/874a", 0x17, 1, -1, false, false, false,
       "Start B0+8 R0 B1+8 C0 R1 B2+8 C1=15 R2=15"},
      {"cell no number, block 0 in the chip", "16f628a", 0x13, -1, 0x0B, false, false, false, "Start B0+8 R0 C0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.device);
    sim.SetBlockTime(30ms);  // every completion comes late
    SetProgRange(0x0000, c.last);
    FillProgImage(0, c.last + 1);
    if (c.failBlock >= 0) sim.FailStreamBlock(c.failBlock, 3);
    if (c.badCell >= 0) SetProgCell(unsigned(c.badCell), "12G4");
    Main().HideAll();
    if (c.stopAfterReceipt)
      ws.PostWhen(
          [this] {
            for (const LogEntry& e : sim.Log())
              if (e.kind == LogEntry::Kind::Receipt && e.block == 0) return true;
            return false;
          },
          [this] { ws.Click(*Main().StopBtn); });
    if (c.stopAfterDone)
      ws.PostWhen([] { return Main().ProgressBar->Position() >= 8; }, [this] { ws.Click(*Main().StopBtn); });
    if (c.stopAfterReceipt || c.stopAfterDone) ws.Post([this] { ws.Click(*Main().AbortBtn); });
    Watchdog watchdog(ws);
    bool ok = false;
    try {
      ok = Main().PicWriteProgMem();
      EXPECT_LT(c.badCell, 0) << "no conversion error";
    } catch (const platform::EConvertError&) {
      EXPECT_GE(c.badCell, 0);
    }
    ExpectPoweredOff();
    watchdog.Done();
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(toviku::AbortRequested, c.stopAfterReceipt || c.stopAfterDone);
    EXPECT_EQ(StreamView(), c.view);
    Main().UnHideAll();
    ws.VerifyExpectations();
  }
}

// ---- the 8-word write -----------------------------------------------------------

TEST_F(StreamTest, EightWordPartsWriteWholeRowsWithoutDialog) {
  struct Case {
    const char* device;
    int failBlock;
    bool ok;
    const char* view;
  };
  const Case cases[] = {
      {"16f873a/874a", -1, true, "Start B0+8 R0 B1+8 C0 R1 B2+8 C1 R2 C2"},
      {"16f876a/877a", -1, true, "Start B0+8 R0 B1+8 C0 R1 B2+8 C1 R2 C2"},
      {"16f873a/874a", 1, false, "Start B0+8 R0 B1+8 C0 R1 B2+8 C1=15 R2=15"},
      {"16f876a/877a", 0, false, "Start B0+8 R0 B1+8 C0=15 R1=15"},
      {"16f873a/874a", 2, false, "Start B0+8 R0 B1+8 C0 R1 B2+8 C1 R2 C2=15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.failBlock));
    Use(c.device);
    SetProgRange(0x0000, 0x0017);
    FillProgImage(0, 24);
    if (c.failBlock >= 0) sim.FailStreamBlock(c.failBlock, 3);
    EXPECT_EQ(Main().PicWriteProgMem(), c.ok);
    EXPECT_EQ(StreamView(), c.view);
    EXPECT_THAT(ws.Boxes(), IsEmpty());
    // A failed completion is followed by the next block's refused receipt,
    // which the run takes off the line before its power-off.
    ExpectPoweredOff();
    if (c.ok) {
      for (unsigned a = 0; a < 25; ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a < 24 ? Pattern(a) : 0x3FFF) << a;
      // Their verify is the ordinary stream, dialog included.
      sim.SetProgramWord(0x0011, 0x0000);
      Clear();
      ExpectErrorBox("Error Verify Program Memory Address $0011", platform::mrAbort);
      EXPECT_TRUE(Main().PicVerifyProgMem());
      EXPECT_EQ(StreamView(), "Start B0+8 R0 B1+8 C0 R1 B2+8 C1 R2 C2=15 35?");
    }
  }
}

TEST_F(StreamTest, EightWordWriteRefusesPartRowsBeforeSendingAnything) {
  struct Case {
    unsigned first, last;
  };
  for (const Case& c : {Case{0x0000, 0x0013}, Case{0x0004, 0x0017}, Case{0x0008, 0x0008}, Case{0x0001, 0x0008}}) {
    SCOPED_TRACE(Hex4(c.first) + "-" + Hex4(c.last));
    Use("16f876a/877a");
    SetProgRange(c.first, c.last);
    EXPECT_FALSE(Main().PicWriteProgMem());
    EXPECT_THAT(sim.Log(), IsEmpty());
  }
  // Whole rows away from 0: one advance, then the rows.
  Use("16f876a/877a");
  SetProgRange(0x0008, 0x000F);
  FillProgImage(8, 8);
  EXPECT_TRUE(Main().PicWriteProgMem());
  EXPECT_EQ(StreamView(), "Start B0+8 R0 C0");
  EXPECT_EQ(sim.ProgramWord(0x0008), Pattern(8));
}

// ---- Stop, Continue and Abort -----------------------------------------------------

// Stop is clicked in the turn that read the completion of block 0: the program
// has sent blocks 0 and 1 and read the receipt and completion of block 0. The
// programmer's receipt and completion of block 1 then arrive unread.
class PausedStream : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    if (HasFatalFailure()) return;
    Use("16f628a");
    SetProgRange(0x0000, 0x0013);
    FillProgImage(0, 20);
    Main().HideAll();
    ws.PostWhen([] { return Main().ProgressBar->Position() >= 8; }, [this] { ws.Click(*Main().StopBtn); });
  }
  bool BlockOneAnswered() const {
    for (const LogEntry& e : sim.Log())
      if (e.kind == LogEntry::Kind::Completion && e.block == 1) return true;
    return false;
  }
  // What the paused program had done when the user went on.
  void NotePause() {
    blocksAtPause = Blocks();
    progressAtPause = Main().ProgressBar->Position();
    wentOnAt = std::chrono::steady_clock::now();
  }
  std::size_t blocksAtPause = 0;
  int progressAtPause = 0;
  std::chrono::steady_clock::time_point wentOnAt{};
};

TEST_F(PausedStream, StopThenContinueGoesOnWhereItStood) {
  ws.PostWhen([this] { return BlockOneAnswered(); },
              [this] {
                NotePause();
                ws.Click(*Main().ContinueBtn);
              });
  Watchdog watchdog(ws);
  ASSERT_TRUE(Main().PicWriteProgMem());
  watchdog.Done();
  // Paused, the program sent nothing, read nothing and stepped no progress.
  EXPECT_EQ(blocksAtPause, 2u);
  EXPECT_EQ(progressAtPause, 8);
  for (const LogEntry& e : sim.Log())
    if (e.kind == LogEntry::Kind::Block && e.block == 2) {
      EXPECT_GT(e.at, wentOnAt);
    }
  EXPECT_EQ(StreamView(), kClean20);
  EXPECT_TRUE(toviku::WorkDone);
  for (unsigned a = 0; a < 20; ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), Pattern(a)) << a;
  EXPECT_FALSE(sim.Powered());
  Main().UnHideAll();
}

TEST_F(PausedStream, StopThenAbortEndsAtTheNextTurn) {
  ws.PostWhen([this] { return BlockOneAnswered(); },
              [this] {
                NotePause();
                ws.Click(*Main().AbortBtn);
              });
  Watchdog watchdog(ws);
  ASSERT_TRUE(Main().PicWriteProgMem());
  watchdog.Done();
  EXPECT_TRUE(toviku::AbortRequested);
  EXPECT_TRUE(toviku::Stopped);
  EXPECT_EQ(blocksAtPause, 2u);
  EXPECT_EQ(Blocks(), 2u);  // nothing more went out
  EXPECT_EQ(progressAtPause, 8);
  EXPECT_EQ(Main().ProgressBar->Position(), 16);  // the one step at the end
  // The receipt and completion of block 1 are read before the power-off.
  ExpectPoweredOff();
  for (unsigned a = 0; a < 20; ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a < 16 ? Pattern(a) : 0x3FFF) << a;
  Main().UnHideAll();
}

}  // namespace
