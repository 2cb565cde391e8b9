// The main window's chip operations run against the simulated programmer:
// what the program puts into its images and reports, and what the chip holds
// afterwards, part by part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/EraseOpt.h"
#include "main/toviku.h"
#include "tests/picsim/SimLog.h"
#include "tests/stream/StreamFixture.h"

using picsim::LogEntry;
using simlog::Hex2;
using simlog::Hex4;
using ::testing::ElementsAre;

namespace {

class ChipSequences : public streamtest::StreamFixture {
 protected:
  std::vector<uint16_t> ProgrammedWords() const { return simlog::ProgrammedWords(sim.Log()); }
  // The waits of the range operations end at once: the simulator needs no
  // settling time after an address advance or before a blank-check answer.
  // Not for erases, whose 20 ms the simulated chip does check.
  void FastWaits(bool on) { ws.SetInstantTimers(on); }
  static bool HasBandgap() { return toviku::CurDev.Name == "16f630/676" || toviku::CurDev.Name == "12f629/675"; }
};

// ---- range reads ------------------------------------------------------------------

TEST_F(ChipSequences, ProgramRangeReadPutsTheChipsWordsIntoTheImage) {
  struct Case {
    const char* device;
    uint16_t first, last;
    std::size_t shortReads;
  };
  const Case cases[] = {
      {"16f628a", 0x0003, 0x0015, 1},     // two full blocks and a short one of 3
      {"16f876/877", 0x0100, 0x010F, 0},  // whole blocks only, after one advance of 256
      {"16f84", 0x03FF, 0x03FF, 1},       // one word: the short block straight away
      {"12c508/518", 0x0000, 0x01FF, 0},  // family 4: the increment off the configuration word
      {"12c509/519", 0x0105, 0x03FF, 1},  // family 4 with an advance of 256 + 5, up to the calibration word
  };
  FastWaits(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    for (unsigned a = 0; a <= toviku::CurDev.PMLast; ++a) sim.SetProgramWord(uint16_t(a), Pattern(a));
    sim.SetConfigWord(0x0123);
    for (unsigned a = 0; a < 8192; ++a) SetProgCell(a, "AAAA");
    SetProgRange(c.first, c.last);
    ASSERT_TRUE(Main().PicReadProgMem());
    for (unsigned a = 0; a < 8192; ++a) {
      const bool inside = a >= c.first && a <= c.last;
      ASSERT_EQ(ProgCell(a), inside ? Hex4(Pattern(a)) : "AAAA") << std::hex << a;
    }
    EXPECT_FALSE(sim.Powered());
    // The count register is set to 0 once before the range and to n only for a short last block.
    EXPECT_EQ(Count(LogEntry::Kind::Write, 0x2E), 1 + c.shortReads);
  }
}

TEST_F(ChipSequences, DataRangeReadTakesTheLowByteOfEachWord) {
  struct Case {
    const char* device;
    uint16_t first, last;
  };
  const Case cases[] = {
      {"16f628", 0x10, 0x22},        // an odd range: 2 full blocks and 3 bytes
      {"16f876a/877a", 0x00, 0xFF},  // the whole EEPROM; its mode byte keeps bit 4 for reads
      {"12f629/675", 0x7F, 0x7F},
  };
  FastWaits(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    for (unsigned a = 0; a <= toviku::CurDev.DMLast; ++a) sim.SetDataByte(uint16_t(a), uint8_t(0xC3 ^ a));
    sim.SetProgramWord(0x10, 0x0001);  // program memory must not show through
    for (unsigned a = 0; a < 256; ++a) SetDataCell(a, "FF");
    SetDataRange(c.first, c.last);
    ASSERT_TRUE(Main().PicReadDataMem());
    for (unsigned a = 0; a < 256; ++a)
      ASSERT_EQ(DataCell(a), a >= c.first && a <= c.last ? Hex2(0xC3 ^ a) : "FF") << std::hex << a;
    EXPECT_FALSE(sim.Powered());
  }
}

// ---- blank checks -----------------------------------------------------------------

TEST_F(ChipSequences, BlankChecksOfProgramAndDataMemory) {
  struct Case {
    const char* what;
    const char* device;
    bool data;
    uint16_t first, last;
    int dirty;  // address set to a non-blank value, -1 none
    bool blank;
  };
  const Case cases[] = {
      {"fresh program memory", "16f628a", false, 0x0000, 0x07FF, -1, true},
      {"last word of the last block", "16f628a", false, 0x0000, 0x07FF, 0x07FF, false},
      {"short last block of 1", "16f628a", false, 0x0010, 0x0050, 0x0050, false},
      {"dirty word just past the range", "16f628a", false, 0x0010, 0x0050, 0x0051, true},
      {"12-bit part against 0FFFh", "12c508/518", false, 0x0000, 0x01FE, -1, true},
      {"12-bit part up to its calibration word", "12c508/518", false, 0x0000, 0x01FF, -1, false},
      {"12-bit dirty first word", "12c509/519", false, 0x0000, 0x00FF, 0x0000, false},
      {"fresh data memory", "16f628a", true, 0x00, 0x7F, -1, true},
      {"dirty last data byte", "16f628a", true, 0x00, 0x7F, 0x7F, false},
      {"data, short last block", "16f876a/877a", true, 0x80, 0xC4, 0xC4, false},
      {"data, dirty byte before the range", "16f876a/877a", true, 0x81, 0xFF, 0x80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.device);
    FastWaits(&c != &cases[0]);  // the first row keeps the chip's 25 ms
    if (c.dirty >= 0) {
      if (c.data)
        sim.SetDataByte(uint16_t(c.dirty), 0x7F);
      else
        sim.SetProgramWord(uint16_t(c.dirty), 0x0000);
    }
    if (c.data) {
      SetDataRange(c.first, c.last);
      EXPECT_EQ(Main().PicBlancDataMem(), c.blank);
    } else {
      SetProgRange(c.first, c.last);
      EXPECT_EQ(Main().PicBlancProgMem(), c.blank);
    }
    EXPECT_FALSE(sim.Powered());
  }
}

// ---- ID locations and configuration word ------------------------------------------

TEST_F(ChipSequences, IdCodeAndConfigurationWordByFamily) {
  struct Case {
    const char* device;
    uint16_t config;
  };
  const Case cases[] = {
      {"16f628", 0x3F10},                            // WriteWord per ID location
      {"16f876a/877a", 0x3F32},                      // four loads, then device command 08h
      {"16f873a/874a", 0x2F3A}, {"16c558", 0x3FB0},  // EPROM, family 2
      {"12c508/518", 0x0FEA},                        // family 4: IDs past address 0, configuration at power-on
      {"12c509/519", 0x0FE2},
  };
  FastWaits(true);  // family 4 advances up to 5 times per access
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    auto& f = Main();
    EXPECT_TRUE(f.PicBlancIDCode());
    EXPECT_TRUE(f.PicBlancConfig());

    f.IDCodeMaskEdit->SetText("1234");
    ASSERT_TRUE(f.PicWriteIDCode());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.IdWord(i), i + 1);
    f.IDCodeMaskEdit->SetText("0000");
    ASSERT_TRUE(f.PicReadIDCode());
    EXPECT_EQ(toviku::IDCode, 0x1234);
    EXPECT_EQ(f.IDCodeMaskEdit->Text(), "1234");
    EXPECT_FALSE(f.PicBlancIDCode());
    EXPECT_TRUE(f.PicVerifyIDCode());

    // Only the low nibbles count.
    const uint16_t mask = Blank();
    sim.SetIdWord(0, 0x3FF1 & mask);
    sim.SetIdWord(2, 0x3FF3 & mask);
    toviku::IDCode = 0;
    ASSERT_TRUE(f.PicReadIDCode());
    EXPECT_EQ(toviku::IDCode, 0x1234);
    EXPECT_EQ(sim.ProgramWord(0), mask);  // the IDs were reached without touching address 0

    ASSERT_TRUE(f.WritePicConfig(c.config, false));
    EXPECT_EQ(sim.ConfigWord(), c.config);
    uint16_t cfg = 0;
    ASSERT_TRUE(f.ReadPicConfig(cfg));
    EXPECT_EQ(cfg, c.config);
    EXPECT_FALSE(f.PicBlancConfig());
    EXPECT_FALSE(sim.Powered());
  }
}

TEST_F(ChipSequences, TwelveBitConfigurationReadIsMaskedToTheCore) {
  Use("12c508/518");
  sim.SetConfigWord(0x0FEA);
  uint16_t cfg = 0;
  ASSERT_TRUE(Main().ReadPicConfig(cfg));
  EXPECT_EQ(cfg, 0x0FEA);
  EXPECT_EQ(sim.Counter(), 0x0000);  // the one-word read stepped past the configuration word to address 0
}

TEST_F(ChipSequences, WriteConfigWordKeepsTheChipsBandgapBits) {
  struct Case {
    const char* device;
    uint16_t chipBandgap, word;
    bool keep;
    uint16_t sent, stored;
  };
  const Case cases[] = {
      {"12f629/675", 0x1000, 0x3FFF, true, 0x1FFF, 0x11FF},  // the chip reads 11FFh; bits 11-9 read 0
      {"12f629/675", 0x1000, 0x3FFF, false, 0x3FFF, 0x31FF},
      {"16f630/676", 0x2000, 0xC184, true, 0x2184, 0x2184},  // bits 15-14 of the word dropped
      {"16f630/676", 0x0000, 0x31FF, true, 0x01FF, 0x01FF},
      {"16f628a", 0x0000, 0x3F10, true, 0x3F10, 0x3F10},  // no band-gap bits: nothing read first
  };
  FastWaits(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.keep ? " keep" : ""));
    Use(c.device);
    sim.SetCalibration(0x3400, c.chipBandgap);
    ASSERT_TRUE(Main().WritePicConfig(c.word, c.keep));
    EXPECT_THAT(ProgrammedWords(), ElementsAre(c.sent));
    EXPECT_EQ(sim.ConfigWord(), c.stored);
    EXPECT_EQ(Count(LogEntry::Kind::Or, 0x21, 0x04), c.keep && HasBandgap() ? 1u : 0u);
  }
}

// ---- oscillator calibration word --------------------------------------------------

TEST_F(ChipSequences, CalibrationWordAtTheLastProgramAddress) {
  struct Case {
    const char* device;
    uint16_t factory, written;
  };
  const Case cases[] = {
      {"12c508/518", 0x0C24, 0x0C28},  // family 4: IncAddress before the advance to PMLast
      {"12c509/519", 0x0C50, 0x0C44}, {"12f629/675", 0x3438, 0x3480},
      {"16f630/676", 0x3444, 0x34FF}, {"12ce673", 0x3410, 0x3420},  // EPROM, family 2
  };
  FastWaits(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    sim.SetCalibration(c.factory, 0x1000);
    const uint16_t last = toviku::CurDev.PMLast;
    uint16_t w = 0;
    ASSERT_TRUE(Main().PicReadOscal(w));
    EXPECT_EQ(w, c.factory);
    // EPROM cells can only be programmed from blank, as after a window erase.
    sim.SetProgramWord(last, Blank());
    ASSERT_TRUE(Main().PicWriteOscal(c.written));
    EXPECT_EQ(sim.ProgramWord(last), c.written);
    EXPECT_EQ(sim.ProgramWord(uint16_t(last - 1)), Blank());
    EXPECT_EQ(sim.ConfigWord(), HasBandgap() ? 0x11FF : Blank());
    EXPECT_FALSE(sim.Powered());
  }
}

// ---- bulk erase -------------------------------------------------------------------

TEST_F(ChipSequences, EveryEraseGroupLeavesTheChipBlankToTheBlankChecks) {
  const char* devices[] = {"16f873a/874a", "16f876a/877a", "16f628a",    "16f84",      "16f83",     "16c84",
                           "16f628",       "16f873/874",   "16f876/877", "12f629/675", "16f630/676"};
  for (const char* device : devices) {
    SCOPED_TRACE(device);
    Use(device);
    const auto& d = toviku::CurDev;
    sim.FillProgram(0x0000);
    for (unsigned a = 0; a <= d.DMLast; ++a) sim.SetDataByte(uint16_t(a), 0x00);
    for (int i = 0; i < 4; ++i) sim.SetIdWord(i, 0x0000);
    sim.SetConfigWord(0x0000);  // fully protected
    if (HasBandgap()) sim.SetCalibration(0x3438, 0x1000);

    FastWaits(false);  // the chip checks the time it gets after each erase command
    ASSERT_TRUE(Main().UnProtect(false));
    FastWaits(true);
    // Group B writes the calibration word back, so its blank check stops short of it.
    SetProgRange(0, HasBandgap() ? d.PMLast - 1u : d.PMLast);
    EXPECT_TRUE(Main().PicBlancProgMem());
    SetDataRange(0, d.DMLast);
    EXPECT_TRUE(Main().PicBlancDataMem());
    EXPECT_TRUE(Main().PicBlancIDCode());
    EXPECT_TRUE(Main().PicBlancConfig());
    if (HasBandgap()) {
      uint16_t w = 0;
      ASSERT_TRUE(Main().PicReadOscal(w));
      EXPECT_EQ(w, 0x3438);
      EXPECT_EQ(sim.ConfigWord() & 0x3000, 0x1000);
      SetProgRange(0, d.PMLast);
      EXPECT_FALSE(Main().PicBlancProgMem());
    }
    EXPECT_FALSE(sim.Powered());
  }
}

TEST_F(ChipSequences, GroupBRestoresWhatTheUserChose) {
  struct Case {
    bool restoreOscal, restoreBandgap;
    uint16_t oscal, config;
    std::size_t powerCycles;
  };
  const Case cases[] = {
      {true, true, 0x3450, 0x21FF, 5},  // saved 2084h comes back as 21FFh
      {false, true, 0x3FFF, 0x21FF, 3},
      {true, false, 0x3450, 0x31FF, 3},
      {false, false, 0x3FFF, 0x31FF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.restoreOscal) + std::to_string(c.restoreBandgap));
    Use("12f629/675");
    sim.SetConfigWord(0x2084);
    sim.SetCalibration(0x3450, 0x2000);
    ASSERT_EQ(sim.ConfigWord(), 0x2084);
    ws.ExpectModal(
        EraseOpt::TEraseOptionsForm::kClassName,
        [&](platform::TForm&) {
          EXPECT_TRUE(EraseOpt::EraseOptionsForm->RestoreOscalCbx->Checked());
          EXPECT_TRUE(EraseOpt::EraseOptionsForm->BGBitsCbx->Checked());
          if (!c.restoreOscal) ws.Click(*EraseOpt::EraseOptionsForm->RestoreOscalCbx);
          if (!c.restoreBandgap) ws.Click(*EraseOpt::EraseOptionsForm->BGBitsCbx);
        },
        platform::mrOk);
    ASSERT_TRUE(Main().UnProtect(true));
    EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast), c.oscal);
    EXPECT_EQ(sim.ConfigWord(), c.config);
    EXPECT_EQ(Count(LogEntry::Kind::Or, 0x20, 0x04), c.powerCycles);
    if (c.restoreBandgap) {
      EXPECT_EQ(ProgrammedWords().back(), 0x21FF);
    }
  }
}

// ---- streams on the 12-bit core -------------------------------------------------

TEST_F(ChipSequences, TwelveBitStreamsStepOffTheConfigurationWordFirst) {
  struct Case {
    const char* device;
    uint16_t first, last;
    const char* view;
  };
  const Case cases[] = {
      {"12c508/518", 0x0000, 0x0007, "Start B0+8 R0 C0"},
      {"12c509/519", 0x0100, 0x010F, "Start B0+8 R0 B1+8 C0 R1 C1"},
  };
  FastWaits(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    sim.SetConfigWord(0x0FEA);
    FillProgImage(c.first, c.last - c.first + 1u);
    SetProgRange(c.first, c.last);
    ASSERT_TRUE(Main().PicWriteProgMem());
    EXPECT_EQ(StreamView(), c.view);
    auto log = sim.Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3].kind, LogEntry::Kind::Or);  // right after the three power-on commands
    EXPECT_EQ(log[3].reg, 0x21);
    EXPECT_EQ(log[3].value, 0x08);
    EXPECT_EQ(sim.ConfigWord(), 0x0FEA);  // the configuration word was stepped over, not written
    for (unsigned a = c.first - (c.first ? 1 : 0); a <= c.last + 1u; ++a)
      EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a >= c.first && a <= c.last ? Pattern(a) : 0x0FFF) << a;
    Clear();
    ASSERT_TRUE(Main().PicVerifyProgMem());
    EXPECT_EQ(StreamView(), c.view);
  }
}

}  // namespace
