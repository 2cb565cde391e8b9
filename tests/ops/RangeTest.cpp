// Power, positioning, and the range reads and blank checks of program and data
// memory, against the simulated programmer: what each member sends per family,
// what lands in the images, the progress bar, and how failures end.
#include <functional>
#include <string>
#include <vector>

#include "dialogs/comms.h"
#include "tests/ops/OpsFixture.h"

using namespace ops_test;
using platform::TMsgDlgType;
using toviku::TMainForm;

namespace {

// A word per address that is not the blank word and differs from its neighbours.
uint16_t ChipWord(unsigned a, bool twelveBit) {
  // Multiplying by 0107h gives each address a word unlike its neighbours; the mask keeps it within
  // the core's width. Example: address 0 gives 0123h and address 1 gives 022Ah.
  return uint16_t((a * 0x0107u + 0x0123u) & (twelveBit ? 0x0FFF : 0x3FFF));
}
// Truncated to a byte, so addresses repeat their pattern. Example: address 0 gives 11h, 1 gives
// 16h, 80h gives 291h & FFh = 91h.
uint8_t ChipByte(unsigned a) { return uint8_t(a * 5u + 0x11u); }

// Compares whole logs and images, so every test first chooses a fresh part through Use, which also
// clears the log.
class Range : public OpsOnSim {
 protected:
  // Loads the simulated chip up to the part's last addresses, using 12-bit words when Core is 0.
  void FillChip() {
    const auto& d = toviku::CurDev;
    for (unsigned a = 0; a <= d.PMLast; ++a) sim.SetProgramWord(uint16_t(a), ChipWord(a, d.Core == 0));
    // The DMLast guard leaves data memory untouched on a part whose DMLast is 0; otherwise the
    // loop would still write address 0.
    for (unsigned a = 0; d.DMLast != 0 && a <= d.DMLast; ++a) sim.SetDataByte(uint16_t(a), ChipByte(a));
    // Clearing the log keeps these loads out of the sequences the tests compare.
    sim.ClearLog();
  }
  // Every cell of an image, to compare an image before and after.
  static std::vector<std::string> Snapshot(const platform::TStringGrid& g) {
    std::vector<std::string> cells;
    // Starts at row 1 and column 1, so only the image cells are compared and row 0 and column 0
    // are skipped.
    for (int r = 1; r < g.RowCount(); ++r)
      for (int c = 1; c < g.ColCount(); ++c) cells.push_back(g.Cells(c, r));
    return cells;
  }
};

// ---- power -------------------------------------------------------------------

TEST_F(Range, PowerUsesTheSocketOfTheZifOrIcspChoice) {
  for (const std::string& part : kFamilies) {
    for (bool icsp : {false, true}) {
      SCOPED_TRACE(part + (icsp ? " on ICSP" : " in the ZIF socket"));
      Use(part, icsp);
      // Each part is checked on both connectors; on ICSP, register 26h must take 3 instead of the
      // part's Socket value.
      ASSERT_TRUE(Main().PicPowerOn());
      EXPECT_EQ(Logged(), PowerOnLog(icsp));
      EXPECT_TRUE(sim.Powered());
      EXPECT_EQ(sim.Register(0x26), icsp ? 3 : toviku::CurDev.Socket);
      // The log is cleared so the power-off is compared on its own.
      sim.ClearLog();
      ASSERT_TRUE(Main().PicPowerOff());
      EXPECT_EQ(Logged(), "20|02");
      EXPECT_FALSE(sim.Powered());
    }
  }
}

TEST_F(Range, PowerReportsARefusedCommand) {
  Use("16f628a");
  // A refused write to 24h must stop the power-on; the log ends with that write and its marked
  // reply.
  sim.FailAck({CommandMatch::Kind::Write, 0x24});
  EXPECT_FALSE(Main().PicPowerOn());
  EXPECT_EQ(Logged(), "26=01 24=0A!15");  // nothing after the refused step
  // The power-off reports its own refused command the same way.
  sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x02});
  EXPECT_FALSE(Main().PicPowerOff());
}

// ---- range reads ------------------------------------------------------------------

// Nine words: one whole block under the count 0, then the short block under its count.
TEST_F(Range, ProgramReadSequencePerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    FillChip();
    // Nine words: a whole block of 8 under the count 0, then one word under the count 1.
    ProgRange("0000", "0008");
    ASSERT_TRUE(Main().PicReadProgMem());
    // Family 4 sends the 21|08 increment right after power-on, before the preparation.
    EXPECT_EQ(Logged(), PowerOnLog() + (Family4() ? " 21|08" : "") + " " + ProgPrep(0) + " 21|20 " + ProgPrep(1) +
                            " 21|20 20|02");
    for (unsigned a = 0; a < 9; ++a) EXPECT_EQ(ProgCell(a), Hex4(ChipWord(a, toviku::CurDev.Core == 0))) << a;
    EXPECT_FALSE(sim.Powered());
  }
}

TEST_F(Range, DataReadSequencePerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    FillChip();
    DataRange("00", "08");
    ASSERT_TRUE(Main().PicReadDataMem());
    // No family-4 increment: data memory has its own counter.
    EXPECT_EQ(Logged(), PowerOnLog() + " " + DataPrep(0) + " 21|20 " + DataPrep(1) + " 21|20 20|02");
    // On parts whose DMLast is 0 the read still fills the image, and every cell shows FFh.
    for (unsigned a = 0; a < 9; ++a) EXPECT_EQ(DataCell(a), toviku::CurDev.DMLast ? Hex2(ChipByte(a)) : "FF") << a;
  }
}

TEST_F(Range, ReadsOfOneEightNineAndAFullRange) {
  struct Case {
    const char* part;
    bool data;
    const char *start, *end;
    unsigned fullBlocks, lastBlock;  // lastBlock 0: the range ends on a whole block
  };
  // Each case must satisfy length = 8 × fullBlocks + lastBlock. Example: 0001–1FFF is 8191 words =
  // 1023 × 8 + 7, and data 03–FF is 253 bytes = 31 × 8 + 5.
  const Case cases[] = {
      {"16f628a", false, "0000", "0000", 0, 1},
      {"16f628a", false, "0000", "0007", 1, 0},
      {"16f628a", false, "0000", "0008", 1, 1},
      {"12c508/518", false, "0000", "01FF", 64, 0},      // the whole chip
      {"16f876a/877a", false, "0001", "1FFF", 1023, 7},  // up to the image's last cell
      {"16f876a/877a", false, "0000", "1FFF", 1024, 0},  // the whole image
      {"16f628a", true, "00", "00", 0, 1},
      {"16f628a", true, "00", "07", 1, 0},
      {"16f628a", true, "00", "08", 1, 1},
      {"16f876a/877a", true, "03", "FF", 31, 5},
      {"16f876a/877a", true, "00", "FF", 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + (c.data ? " data " : " program ") + c.start + "-" + c.end);
    Use(c.part);
    FillChip();
    // Every cell marked, so a cell written outside the range shows.
    for (unsigned a = 0; a < 8192; ++a) SetProgCell(a, "AAAA");
    for (unsigned a = 0; a < 256; ++a) SetDataCell(a, "AA");
    (c.data ? DataRange : ProgRange)(c.start, c.end);
    // The field texts are parsed as hexadecimal to get the expected length. Example: 0000–0008
    // gives n = 9.
    const unsigned start = unsigned(std::stoul(c.start, nullptr, 16)), end = unsigned(std::stoul(c.end, nullptr, 16));
    const unsigned n = end - start + 1;

    ASSERT_TRUE(c.data ? Main().PicReadDataMem() : Main().PicReadProgMem());
    // The count register at 0 once before the whole blocks, the short block under its own count.
    const auto prep = c.data ? DataPrep : ProgPrep;
    // The family-4 increment goes with program reads only.
    std::string expected = PowerOnLog() + (Family4() && !c.data ? " 21|08" : "");
    // SkipLog appears only when the start is not 0.
    if (start) expected += " " + SkipLog(start);
    expected += " " + prep(0);
    for (unsigned i = 0; i < c.fullBlocks; ++i) expected += " 21|20";
    if (c.lastBlock) expected += " " + prep(c.lastBlock) + " 21|20";
    EXPECT_EQ(Logged(), expected + " 20|02");
    // WorkDone is set only when the range ends with a short block.
    EXPECT_EQ(toviku::WorkDone, c.lastBlock != 0);
    EXPECT_EQ(Status(), c.data ? "Reading Data Memory ..." : "Reading Program Memory ...");
    EXPECT_EQ(Bar().Max(), int(n));
    // The bar steps by the block size and ends on the word count, including a final short block.
    EXPECT_EQ(Bar().Step(), 8);
    EXPECT_EQ(Bar().Position(), int(n));
    EXPECT_EQ(LastCommand(), "20|02");
    const bool twelve = toviku::CurDev.Core == 0;
    // The whole image is checked, not just the range, so cells on both sides must keep their
    // marks.
    for (unsigned a = 0; a < (c.data ? 256u : 8192u); ++a) {
      const bool in = a >= start && a <= end;
      if (c.data)
        ASSERT_EQ(DataCell(a), in ? Hex2(ChipByte(a)) : "AA") << a;
      else
        ASSERT_EQ(ProgCell(a), in ? Hex4(ChipWord(a, twelve)) : "AAAA") << a;
    }
  }
}

// ---- positioning ---------------------------------------------------------------------

TEST_F(Range, PositioningAdvancesTheCounterToTheStart) {
  Use("16f876a/877a");
  FillChip();
  // SkipLog(123h) gives 25=00, one 20|80 for the whole 256, then 25=23 20|80 for the remaining 35.
  ProgRange("0123", "012A");  // 291 = 256 + 35
  ASSERT_TRUE(Main().PicReadProgMem());
  EXPECT_EQ(Logged(), PowerOnLog() + " " + SkipLog(0x123) + " " + ProgPrep(0) + " 21|20 20|02");
  for (unsigned a = 0x123; a <= 0x12A; ++a) EXPECT_EQ(ProgCell(a), Hex4(ChipWord(a, false))) << a;

  // Family 4 sends its increment first, then the same advance.
  Use("12c509/519");
  FillChip();
  ProgRange("0123", "0123");
  ASSERT_TRUE(Main().PicReadProgMem());
  // One word under family 4: the count-0 preparation still goes out with no whole block after it,
  // and the count-1 preparation follows.
  EXPECT_EQ(Logged(),
            PowerOnLog() + " 21|08 " + SkipLog(0x123) + " " + ProgPrep(0) + " " + ProgPrep(1) + " 21|20 20|02");
  EXPECT_EQ(ProgCell(0x123), Hex4(ChipWord(0x123, true)));

  Use("16f876a/877a");
  FillChip();
  // Data start 80h is 128, less than 256, so the advance is 25=00 25=80 20|80 with no whole-256
  // step.
  DataRange("80", "87");
  ASSERT_TRUE(Main().PicReadDataMem());
  EXPECT_EQ(Logged(), PowerOnLog() + " " + SkipLog(0x80) + " " + DataPrep(0) + " 21|20 20|02");
  EXPECT_EQ(DataCell(0x80), Hex2(ChipByte(0x80)));
}

// Every range member positions the same way: a refused range sends no block
// and powers the target off.
TEST_F(Range, RefusedRanges) {
  struct Member {
    const char* name;
    bool data;
    bool (TMainForm::*run)();
  };
  const Member members[] = {
      {"PicReadProgMem", false, &TMainForm::PicReadProgMem},
      {"PicBlancProgMem", false, &TMainForm::PicBlancProgMem},
      {"PicReadDataMem", true, &TMainForm::PicReadDataMem},
      {"PicBlancDataMem", true, &TMainForm::PicBlancDataMem},
  };
  struct Case {
    const char* what;
    bool data;
    const char *start, *end;
    bool orderBox;
  };
  // Only the two start-above-end cases expect an error box. The other refusals must end without
  // showing any box.
  const Case cases[] = {
      {"end below start", false, "0010", "000F", true},
      {"end FFFFh wraps to an exclusive end of 0", false, "0000", "FFFF", true},
      {"a digit that is not hexadecimal", false, "00G0", "0010", false},
      {"an empty place in the end field", false, "0000", "00_1", false},
      {"an end past the image", false, "0000", "2000", false},
      {"a range wholly past the image", false, "3000", "3010", false},
      {"data end below start", true, "10", "0F", true},
      {"data field not hexadecimal", true, "0X", "10", false},
  };
  for (const Member& m : members) {
    for (const Case& c : cases) {
      // Program cases run against the program members only, and data cases against the data
      // members only.
      if (c.data != m.data) continue;
      SCOPED_TRACE(std::string(m.name) + ": " + c.what);
      Use("16f628a");
      (c.data ? DataRange : ProgRange)(c.start, c.end);
      if (c.orderBox)
        ws.ExpectMessage(c.data ? "Error! Data Memory Start Address > End Address..."
                                : "Error! Program Memory Start Address > End Address...")
            .OfType(TMsgDlgType::mtError)
            .WithButtons(platform::mbOK);
      // The image is captured before the run so the check can show that a refused range changed no
      // cell.
      const auto image = Snapshot(c.data ? DataGrid() : ProgGrid());
      EXPECT_FALSE((Main().*m.run)());
      ws.VerifyExpectations();
      EXPECT_EQ(BlockReads() + BlankChecks(), 0u);
      EXPECT_EQ(Count(LogEntry::Kind::Or, 0x20, 0x80), 0u);  // no advance either
      // Even a refused range sends the power-off last.
      EXPECT_EQ(LastCommand(), "20|02");
      EXPECT_FALSE(sim.Powered());
      EXPECT_EQ(Snapshot(c.data ? DataGrid() : ProgGrid()), image);
    }
  }
}

TEST_F(Range, PositioningAloneRefusesWithoutSending) {
  Use("16f628a");
  ASSERT_TRUE(Main().PicPowerOn());
  sim.ClearLog();
  // 5555h is a sentinel, so the test can see that both outputs get written.
  uint16_t start = 0x5555, endExcl = 0x5555;
  ProgRange("0000", "0010");
  EXPECT_TRUE(Main().PicGoStartAddress(start, endExcl));
  EXPECT_EQ(start, 0x0000);
  // The end comes back exclusive: field 0010 gives 0011h.
  EXPECT_EQ(endExcl, 0x0011);
  EXPECT_EQ(Logged(), "");  // a start of 0 needs no advance
  ProgRange("1FF0", "1FFF");
  EXPECT_TRUE(Main().PicGoStartAddress(start, endExcl));
  EXPECT_EQ(endExcl, 0x2000);
  // 1FF0h = 31 × 256 + 240, so the advance is 25=00, 31 × 20|80, then 25=F0 20|80.
  EXPECT_EQ(Logged(), SkipLog(0x1FF0));
  sim.ClearLog();
  ProgRange("1FF0", "2000");
  // End 2000h lies past the 8192-word image, so positioning refuses; the log is not checked after
  // this.
  EXPECT_FALSE(Main().PicGoStartAddress(start, endExcl));
  DataRange("00", "FF");
  EXPECT_TRUE(Main().PicGoDataStartAddress(start, endExcl));
  EXPECT_EQ(endExcl, 0x0100);
  EXPECT_EQ(Logged(), "");
  // Positioning alone shows no box, not even for its refusal.
  EXPECT_TRUE(ws.Boxes().empty());
  ASSERT_TRUE(Main().PicPowerOff());
}

// ---- blank checks --------------------------------------------------------------------

TEST_F(Range, BlankCheckSequencePerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    const std::string inc = Family4() ? " 21|08" : "";
    // 41h words = 65 = one block of 64 plus one of 1.
    ProgRange("0000", "0040");  // one block of 64, then one of 1
    ASSERT_TRUE(Main().PicBlancProgMem());
    EXPECT_EQ(Logged(),
              PowerOnLog() + inc + (Family4() ? " 22=0F" : " 22=3F") + " 23=FF 24&FE 25=40 21|80 25=01 21|80 20|02");
    EXPECT_EQ(Status(), "Program Memory Blanc Check...");
    EXPECT_EQ(Bar().Step(), 64);
    EXPECT_TRUE(toviku::WorkDone);

    sim.ClearLog();
    // 11h bytes = 17 = one block of 16 plus one of 1.
    DataRange("00", "10");  // one block of 16, then one of 1
    ASSERT_TRUE(Main().PicBlancDataMem());
    EXPECT_EQ(Logged(), PowerOnLog() + inc + " 22=00 23=FF 24|01 25=10 21|80 25=01 21|80 20|02");
    EXPECT_EQ(Status(), "Data Memory Blanc Check...");
    EXPECT_EQ(Bar().Step(), 16);
  }
}

TEST_F(Range, BlankChecksFailOnTheFirstAndOnTheLastBlock) {
  struct Case {
    const char* part;
    bool data;
    const char *start, *end;
    unsigned dirty;  // the one address that is not blank; 0xFFFF: none
    size_t checks;   // blank-check commands sent
    bool blank;
  };
  // checks counts blocks up to and including the failing one. Example: 0005–0100 is 252 words = 3
  // × 64 + 60, so 4 checks; 12c508 0000–01FE is 511 = 7 × 64 + 63, so 8.
  const Case cases[] = {
      {"16f628a", false, "0000", "07FF", 0xFFFF, 32, true},
      {"16f628a", false, "0000", "07FF", 0x0000, 1, false},
      {"16f628a", false, "0000", "07FF", 0x07FF, 32, false},
      {"16f628a", false, "0005", "0100", 0x0100, 4, false},  // the short last block of 60 fails
      {"16f628a", false, "0005", "0100", 0x0101, 4, true},   // just past the range
      {"12c508/518", false, "0000", "01FE", 0xFFFF, 8, true},
      {"12c508/518", false, "0000", "01FE", 0x0000, 1, false},
      {"12c508/518", false, "0000", "01FE", 0x01FE, 8, false},
      {"16f876a/877a", true, "00", "FF", 0xFFFF, 16, true},
      {"16f876a/877a", true, "00", "FF", 0x00, 1, false},
      {"16f876a/877a", true, "00", "FF", 0xFF, 16, false},
      {"16f628a", true, "00", "7E", 0x7E, 8, false},  // the short last block of 15 fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + (c.data ? " data " : " program ") + c.start + "-" + c.end + " dirty at " +
                 Hex4(c.dirty));
    Use(c.part);
    if (c.dirty != 0xFFFF) {
      if (c.data)
        sim.SetDataByte(uint16_t(c.dirty), 0x7F);
      else
        sim.SetProgramWord(uint16_t(c.dirty), 0x0FFE);
    }
    sim.ClearLog();
    (c.data ? DataRange : ProgRange)(c.start, c.end);
    EXPECT_EQ(c.data ? Main().PicBlancDataMem() : Main().PicBlancProgMem(), c.blank);
    EXPECT_EQ(BlankChecks(), c.checks);
    EXPECT_EQ(LastCommand(), "20|02");
    EXPECT_FALSE(sim.Powered());
  }
}

// ---- failures ------------------------------------------------------------------------------

TEST_F(Range, FailuresEndTheRangeWithThePowerOff) {
  // The fourth field picks the second matching command, so the first block succeeds before the
  // fault.
  const CommandMatch blockRead{CommandMatch::Kind::Or, 0x21, 0x20, 2};  // the second block
  const CommandMatch blank{CommandMatch::Kind::Or, 0x21, 0x80, 2};
  struct Case {
    const char* what;
    bool (TMainForm::*run)();
    std::function<void(picsim::Simulator&)> fault;
    size_t blocks;  // block commands sent
  };
  const Case cases[] = {
      {"read: second block refused", &TMainForm::PicReadProgMem, [&](auto& s) { s.FailAck(blockRead); }, 2},
      {"read: a digit garbled", &TMainForm::PicReadProgMem, [&](auto& s) { s.GarbleReply(blockRead, 5, 'X'); }, 2},
      {"read: check byte off", &TMainForm::PicReadProgMem, [&](auto& s) { s.BadBlockCheck(blockRead); }, 2},
      {"read: reply cut short", &TMainForm::PicReadProgMem, [&](auto& s) { s.CutReply(blockRead, 9); }, 2},
      {"read: the advance refused", &TMainForm::PicReadProgMem,
       [](auto& s) {
         s.FailAck({CommandMatch::Kind::Or, 0x20, 0x80});
       },
       0},
      {"read: the preparation refused", &TMainForm::PicReadProgMem,
       [](auto& s) {
         s.FailAck({CommandMatch::Kind::Write, 0x2E});
       },
       0},
      {"data read: second block refused", &TMainForm::PicReadDataMem, [&](auto& s) { s.FailAck(blockRead); }, 2},
      {"blank: second block refused", &TMainForm::PicBlancProgMem, [&](auto& s) { s.FailAck(blank); }, 2},
      {"blank: answer garbled", &TMainForm::PicBlancProgMem, [&](auto& s) { s.GarbleReply(blank, 1, 0x06 ^ 0x80); }, 2},
      {"blank: no answer", &TMainForm::PicBlancProgMem, [&](auto& s) { s.CutReply(blank, 1); }, 2},
      {"blank: expected word refused", &TMainForm::PicBlancProgMem,
       [](auto& s) {
         s.FailAck({CommandMatch::Kind::Write, 0x23});
       },
       0},
      {"blank: memory selection refused", &TMainForm::PicBlancProgMem,
       [](auto& s) {
         s.FailAck({CommandMatch::Kind::And, 0x24});
       },
       0},
      {"data blank: second block refused", &TMainForm::PicBlancDataMem, [&](auto& s) { s.FailAck(blank); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use("16f628a");
    // Read members need known chip contents to compare cells; blank members need a blank chip, so
    // only reads fill it.
    const bool read = c.run == &TMainForm::PicReadProgMem || c.run == &TMainForm::PicReadDataMem;
    if (read) FillChip();  // the blank checks run on a blank chip
    for (unsigned a = 0; a < 0x200; ++a) SetProgCell(a, "AAAA");
    // 0010–01FF spans 62 program blocks, so a fault on the second block ends the range well before
    // its end.
    ProgRange("0010", "01FF");
    DataRange("10", "7F");
    c.fault(sim);
    EXPECT_FALSE((Main().*c.run)());
    // The power-off goes out even when the line still carries the rest of a
    // block; its acknowledgement is then lost among those bytes, so the
    // operation may return before the programmer has taken it.
    EXPECT_TRUE(Eventually([&] { return Count(LogEntry::Kind::Or, 0x20, 0x02) == 1; })) << Logged();
    EXPECT_FALSE(sim.Powered());
    EXPECT_EQ(BlockReads() + BlankChecks(), c.blocks) << Logged();
    if (c.run == &TMainForm::PicReadProgMem) {
      // The first block, 10h–17h, holds chip words only when a block was read; the failed block,
      // 18h–1Fh, must keep its marks.
      for (unsigned a = 0x10; a < 0x18 && c.blocks; ++a) EXPECT_EQ(ProgCell(a), Hex4(ChipWord(a, false)));
      for (unsigned a = 0x18; a < 0x20; ++a) EXPECT_EQ(ProgCell(a), "AAAA") << "the failed block changed a cell";
    }
    // Leftover reply bytes are drained so they cannot be taken as the next case's answers.
    Drain();  // what a failure left on the line must not answer the next case
  }
}

TEST_F(Range, AFailedPowerOnSendsNothingMore) {
  for (auto run : {&TMainForm::PicReadProgMem, &TMainForm::PicReadDataMem, &TMainForm::PicBlancProgMem,
                   &TMainForm::PicBlancDataMem}) {
    Use("16f628a");
    // All three flags are set first, to show that the operation clears them.
    toviku::WorkDone = toviku::Stopped = toviku::AbortRequested = true;
    Main().MsgLabel->SetCaption("before");
    sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04});
    EXPECT_FALSE((Main().*run)());
    // Nothing follows the refused 20|04.
    EXPECT_EQ(Logged(), "26=01 24=0A 20|04!15");
    // The status text is untouched, so the operation fails before it sets its message.
    EXPECT_EQ(Status(), "before");
    // The flags are cleared before the power-on, whatever it then does.
    EXPECT_FALSE(toviku::WorkDone || toviku::Stopped || toviku::AbortRequested);
  }
}

TEST_F(Range, TheOperationIsMarkedWhileItRuns) {
  Use("16f628a");
  ProgRange("0000", "003F");
  std::vector<bool> seen;
  // Three posts are delivered while the loop handles events between its 8 blocks (3Fh + 1 = 64
  // words), each one sampling both running marks.
  for (int i = 0; i < 3; ++i)
    ws.Post([&] { seen.push_back(toviku::OperationRunning() && comms::ChipOperationRunning); });
  ASSERT_TRUE(Main().PicReadProgMem());
  EXPECT_THAT(seen, ::testing::ElementsAre(true, true, true));
  // The mark is cleared once the read returns.
  EXPECT_FALSE(toviku::OperationRunning());
}

}  // namespace
