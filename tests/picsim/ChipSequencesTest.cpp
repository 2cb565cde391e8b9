// The program's chip operations, replayed against the simulated programmer over
// the real link: what the program reads back, and what the chip holds afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/picsim/ProgramSide.h"
#include "tests/picsim/SimFixture.h"
#include "tools/picsim/PicSim.h"

using namespace std::chrono_literals;
using namespace programside;
using picsim::LogEntry;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture for replaying the program's operations: each test picks a part through Use, lets a
// Program drive the simulator over the link, then inspects the simulator's memories and its log.
// The log helpers below depend on Use having cleared the log once the device was chosen, so their
// counts start from the operation under test.
class ChipSequences : public SimOnPty {
 protected:
  // Selects the part first and only then clears the log, so the entries that Count and
  // ProgrammedWords later see come from the test's own calls. The returned Program is built from
  // the simulator's device specs, so its memory sizes and flags match the simulated chip.
  Program Use(std::string_view device) {
    EXPECT_TRUE(sim.SelectDevice(device));
    sim.ClearLog();
    return Program(sim.Device());
  }
  // The simulator's view of a stream: "B0 R0 C0 B1 ...", "=15" for a reply other than 06h.
  std::string StreamEvents() const {
    std::string s;
    for (const LogEntry& e : sim.Log()) {
      const char* k = e.kind == LogEntry::Kind::Block        ? "B"
                      : e.kind == LogEntry::Kind::Receipt    ? "R"
                      : e.kind == LogEntry::Kind::Completion ? "C"
                                                             : nullptr;
      if (!k) continue;
      s += (s.empty() ? "" : " ") + std::string(k) + std::to_string(e.block);
      if (e.kind != LogEntry::Kind::Block && e.reply != 0x06) s += "=" + Hex2(e.reply);
    }
    return s;
  }
  // The words the log shows as sent for programming, in order, as simlog::ProgrammedWords extracts
  // them. Tests compare this list with ElementsAre to prove exactly which words reached the chip.
  std::vector<uint16_t> ProgrammedWords() const { return simlog::ProgrammedWords(sim.Log()); }
  // Counts log entries of one kind on one register. A value of -1 matches any value; anything else
  // must match exactly. Example: Count(Write, 0x2E) counts every write to 2Eh, while Count(Or,
  // 0x21, 0x04) counts only ORs of 04h into 21h.
  std::size_t Count(LogEntry::Kind kind, uint8_t reg, int value = -1) const {
    std::size_t n = 0;
    for (const LogEntry& e : sim.Log())
      if (e.kind == kind && e.reg == reg && (value < 0 || e.value == value)) ++n;
    return n;
  }
  // Everything still on the line, up to the first 0.2 s of silence.
  static std::string Drain() {
    std::string s;
    uint8_t b = 0;
    while (PortReadByte(b)) s += char(b);
    return s;
  }
  // Distinct words that fit every core width.
  static uint16_t Pattern(unsigned a) { return uint16_t((0x0A5 + 0x13 * a) & 0x0FFF); }
};

// ---- range reads ------------------------------------------------------------------

TEST_F(ChipSequences, ProgramRangeReadPutsTheChipsWordsIntoTheImage) {
  // shortReads is how many writes of 2Eh the read makes beyond the one that sets it to 0: one when
  // the range ends in a partial block of eight, none when it ends on a whole block.
  struct Case {
    const char* device;
    uint16_t first, last;
    std::size_t shortReads;
  };
  // Worked counts: 0003h..0015h is 19 words, 8 + 8 + 3. 0105h..03FFh is 763 words, 95 blocks of 8
  // with 3 left, so both expect one short read. 0100h..010Fh (16 words) and 0000h..01FFh (512
  // words) divide evenly.
  const Case cases[] = {
      {"16f628a", 0x0003, 0x0015, 1},     // two full blocks and a short one of 3
      {"16f876/877", 0x0100, 0x010F, 0},  // whole blocks only, after one advance of 256
      {"16f84", 0x03FF, 0x03FF, 1},       // one word: the short block straight away
      {"12c508/518", 0x0000, 0x01FF, 0},  // family 4: the increment off the configuration word
      {"12c509/519", 0x0105, 0x03FF, 1},  // family 4 with an advance of 256 + 5, up to the calibration word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Program p = Use(c.device);
    // Every word of the chip gets a distinct Pattern value, so a read from the wrong address shows
    // as a wrong value rather than a coincidental match.
    for (unsigned a = 0; a <= p.dev.PMLast; ++a) sim.SetProgramWord(uint16_t(a), Pattern(a));
    // No Pattern value for an address up to 3FFh equals 0123h. If a family-4 read took the
    // configuration word in place of a program word, the comparison below would catch it.
    sim.SetConfigWord(0x0123);
    // AAAAh does not fit a 12- or 14-bit core. Any slot still holding it was not written, and any
    // slot outside the range that lost it was written outside the range.
    std::fill(p.prog.begin(), p.prog.end(), 0xAAAA);
    ASSERT_TRUE(p.ReadRange(false, c.first, c.last));
    for (unsigned a = 0; a < p.prog.size(); ++a) {
      const bool inside = a >= c.first && a <= c.last;
      // Every image slot is checked, not just the range, so the read must neither miss a word
      // inside nor touch one outside.
      ASSERT_EQ(p.prog[a], inside ? Pattern(a) : 0xAAAA) << std::hex << a;
    }
    // Each range read is expected to end with the chip powered off.
    EXPECT_FALSE(sim.Powered());
    // The count register is set to 0 once before the range and to n only for a short last block.
    EXPECT_EQ(Count(LogEntry::Kind::Write, 0x2E), 1 + c.shortReads);
  }
}

// Data memory goes through the same range read with its first argument true. The image's data
// array keeps only the low byte of each word the chip sends.
TEST_F(ChipSequences, DataRangeReadTakesTheLowByteOfEachWord) {
  struct Case {
    const char* device;
    uint16_t first, last;
  };
  // 10h..22h is 19 bytes: two blocks of eight and a short one of three.
  const Case cases[] = {
      {"16f628", 0x10, 0x22},        // an odd range: 2 full blocks and 3 bytes
      {"16f876a/877a", 0x00, 0xFF},  // the whole EEPROM; its mode byte keeps bit 4 for reads
      {"12f629/675", 0x7F, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Program p = Use(c.device);
    // Each data byte gets C3h XOR its address, which is distinct for all addresses; for example,
    // 10h holds D3h.
    for (unsigned a = 0; a <= p.dev.DMLast; ++a) sim.SetDataByte(uint16_t(a), uint8_t(0xC3 ^ a));
    // If the read selected program memory, data[10h] would come back as 01h instead of D3h.
    sim.SetProgramWord(0x10, 0x0001);  // program memory must not show through
    ASSERT_TRUE(p.ReadRange(true, c.first, c.last));
    // Outside the range the test expects FFh, the image's value before the read, so nothing past
    // either end was written.
    for (unsigned a = 0; a < 256; ++a)
      ASSERT_EQ(p.data[a], a >= c.first && a <= c.last ? uint8_t(0xC3 ^ a) : 0xFF) << std::hex << a;
  }
}

// ---- blank checks -----------------------------------------------------------------

TEST_F(ChipSequences, BlankChecksOfProgramAndDataMemory) {
  // One row per blank check: the range, an optional address made non-blank, and whether BlankRange
  // should report blank.
  struct Case {
    const char* what;
    const char* device;
    bool data;
    uint16_t first, last;
    int dirty;  // address set to a non-blank value, -1 none
    bool blank;
  };
  // The rows probe the edges. One puts a dirty word at the very last address. Another puts one at
  // the end of a short block: 10h..50h is 65 words, 8 full blocks and 1. Others put one just
  // outside either end of the range, where the check must still report blank. The 12-bit rows show
  // 0000h..01FEh passing, while one word more, up to 01FFh, does not.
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
    Program p = Use(c.device);
    if (&c != &cases[0]) p.advanceWait = 1ms;  // the first row keeps the chip's 25 ms; the simulator needs none
    // The dirty values 0000h and 7Fh differ from every blank value used here: 3FFFh, 0FFFh and
    // FFh.
    if (c.dirty >= 0) {
      if (c.data)
        sim.SetDataByte(uint16_t(c.dirty), 0x7F);
      else
        sim.SetProgramWord(uint16_t(c.dirty), 0x0000);
    }
    // BlankRange is expected to power the chip off whatever it finds.
    EXPECT_EQ(p.BlankRange(c.data, c.first, c.last), c.blank);
    EXPECT_FALSE(sim.Powered());
  }
}

// ---- ID locations and configuration word ------------------------------------------

TEST_F(ChipSequences, IdCodeAndConfigurationWordByFamily) {
  // configRead is what ReadPicConfig should return after the write; in every row it equals the
  // written word.
  struct Case {
    const char* device;
    uint16_t config, configRead;
  };
  const Case cases[] = {
      {"16f628", 0x3F10, 0x3F10},                                    // WriteWord per ID location
      {"16f876a/877a", 0x3F32, 0x3F32},                              // four loads, then device command 08h
      {"16f873a/874a", 0x2F3A, 0x2F3A}, {"16c558", 0x3FB0, 0x3FB0},  // EPROM, family 2
      {"12c508/518", 0x0FEA, 0x0FEA},  // family 4: IDs past address 0, configuration at power-on
      {"12c509/519", 0x0FE2, 0x0FE2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Program p = Use(c.device);
    p.advanceWait = 1ms;  // family 4 advances up to 5 times per access
    // On a fresh simulated chip, both the ID locations and the configuration word pass the blank
    // check before anything is written.
    EXPECT_TRUE(p.PicBlancIDCode());
    EXPECT_TRUE(p.PicBlancConfig());

    // 1234h is spread one nibble per ID location, highest nibble first: ID 0 gets 1, ID 1 gets 2,
    // ID 2 gets 3 and ID 3 gets 4.
    ASSERT_TRUE(p.PicWriteIDCode(0x1234));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.IdWord(i), i + 1);
    uint16_t id = 0;
    ASSERT_TRUE(p.PicReadIDCode(id));
    EXPECT_EQ(id, 0x1234);
    // Once written, the ID locations no longer pass the blank check.
    EXPECT_FALSE(p.PicBlancIDCode());

    // Only the low nibbles count.
    const uint16_t mask = p.dev.Core ? 0x3FFF : 0x0FFF;
    // Setting every bit above the low nibble of IDs 0 and 2 must leave the read at 1234h, because
    // only bits 3-0 of each location are assembled.
    sim.SetIdWord(0, 0x3FF1 & mask);
    sim.SetIdWord(2, 0x3FF3 & mask);
    ASSERT_TRUE(p.PicReadIDCode(id));
    EXPECT_EQ(id, 0x1234);
    EXPECT_EQ(sim.ProgramWord(0), mask);  // the IDs were reached without touching address 0

    // The second argument, false, asks for no band-gap bits to be kept, so the word is stored as
    // given.
    ASSERT_TRUE(p.WritePicConfig(c.config, false));
    EXPECT_EQ(sim.ConfigWord(), c.config);
    uint16_t cfg = 0;
    ASSERT_TRUE(p.ReadPicConfig(cfg));
    EXPECT_EQ(cfg, c.configRead);
    // After the write, the configuration word no longer reads as blank, and the whole sequence
    // ends powered off.
    EXPECT_FALSE(p.PicBlancConfig());
    EXPECT_FALSE(sim.Powered());
  }
}

// A 12-bit part powers on at its configuration word, so the read takes that word first. The
// counter check shows where the one-word read leaves the address.
TEST_F(ChipSequences, TwelveBitConfigurationReadIsMaskedToTheCore) {
  Program p = Use("12c508/518");
  sim.SetConfigWord(0x0FEA);
  uint16_t cfg = 0;
  ASSERT_TRUE(p.ReadPicConfig(cfg));
  EXPECT_EQ(cfg, 0x0FEA);
  EXPECT_EQ(sim.Counter(), 0x0000);  // the one-word read stepped past the configuration word to address 0
}

// Each row gives the chip's band-gap bits, the word asked for, and whether to keep the chip's
// bits. It also gives the one word the log should show as sent and what the chip then stores.
TEST_F(ChipSequences, WriteConfigWordKeepsTheChipsBandgapBits) {
  struct Case {
    const char* device;
    uint16_t chipBandgap, word;
    bool keep;
    uint16_t sent, stored;
  };
  // Row 1 worked through: keeping bits 13-12 from the chip, 3FFFh loses those bits to 0FFFh and
  // takes 1000h, so 1FFFh is sent and 11FFh stored. Without keeping, 3FFFh is sent and 31FFh
  // stored. Row 3: C184h is cut to 14 bits, giving 0184h, and then takes 2000h, giving 2184h.
  const Case cases[] = {
      {"12f629/675", 0x1000, 0x3FFF, true, 0x1FFF, 0x11FF},  // the chip reads 11FFh; bits 11-9 read 0
      {"12f629/675", 0x1000, 0x3FFF, false, 0x3FFF, 0x31FF},
      {"16f630/676", 0x2000, 0xC184, true, 0x2184, 0x2184},  // bits 15-14 of the word dropped
      {"16f630/676", 0x0000, 0x31FF, true, 0x01FF, 0x01FF},
      {"16f628a", 0x0000, 0x3F10, true, 0x3F10, 0x3F10},  // no band-gap bits: nothing read first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.keep ? " keep" : ""));
    Program p = Use(c.device);
    // The first argument becomes the word at PMLast; only the second, the chip's band-gap bits,
    // matters in this test.
    sim.SetCalibration(0x3400, c.chipBandgap);
    ASSERT_TRUE(p.WritePicConfig(c.word, c.keep));
    // Exactly one word is programmed in every row.
    EXPECT_THAT(ProgrammedWords(), ElementsAre(c.sent));
    EXPECT_EQ(sim.ConfigWord(), c.stored);
    // An OR of 04h into 21h is a word read. The chip's band-gap bits are read back once only when
    // keeping them on a part that has them; the 16f628a row reads nothing.
    EXPECT_EQ(Count(LogEntry::Kind::Or, 0x21, 0x04), c.keep && p.HasBandgap() ? 1u : 0u);
  }
}

// ---- oscillator calibration word --------------------------------------------------

TEST_F(ChipSequences, CalibrationWordAtTheLastProgramAddress) {
  // factory is what the simulator holds at PMLast at the start; written is what PicWriteOscal must
  // put there.
  struct Case {
    const char* device;
    uint16_t factory, written;
  };
  const Case cases[] = {
      {"12c508/518", 0x0C24, 0x0C28},  // family 4: IncAddress before the advance to PMLast
      {"12c509/519", 0x0C50, 0x0C44}, {"12f629/675", 0x3438, 0x3480},
      {"16f630/676", 0x3444, 0x34FF}, {"12ce673", 0x3410, 0x3420},  // EPROM, family 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Program p = Use(c.device);
    sim.SetCalibration(c.factory, 0x1000);
    // A nonzero Core means the 14-bit blank 3FFFh, otherwise 0FFFh.
    const uint16_t blank = p.dev.Core ? 0x3FFF : 0x0FFF;
    uint16_t w = 0;
    // The read must return the factory value held at PMLast.
    ASSERT_TRUE(p.PicReadOscal(w));
    EXPECT_EQ(w, c.factory);
    // EPROM cells can only be programmed from blank, as after a window erase.
    sim.SetProgramWord(p.dev.PMLast, blank);
    ASSERT_TRUE(p.PicWriteOscal(c.written));
    // The new value lands at PMLast, while the word before it stays blank.
    EXPECT_EQ(sim.ProgramWord(p.dev.PMLast), c.written);
    EXPECT_EQ(sim.ProgramWord(p.dev.PMLast - 1), blank);
    // The calibration write leaves the configuration word alone: it stays 11FFh on the band-gap
    // parts, as SetCalibration left it, and blank otherwise.
    EXPECT_EQ(sim.ConfigWord(), p.HasBandgap() ? 0x11FF : blank);
    EXPECT_FALSE(sim.Powered());
  }
}

// ---- bulk erase -------------------------------------------------------------------

TEST_F(ChipSequences, EveryEraseGroupLeavesTheChipBlankToTheBlankChecks) {
  // Each part here is taken through UnProtect from a fully written and protected state, and every
  // area must then pass its blank check.
  const char* devices[] = {"16f873a/874a", "16f876a/877a", "16f628a",    "16f84",      "16f83",     "16c84",
                           "16f628",       "16f873/874",   "16f876/877", "12f629/675", "16f630/676"};
  for (const char* device : devices) {
    SCOPED_TRACE(device);
    Program p = Use(device);
    p.advanceWait = 1ms;  // whole memories: the simulator needs no settling time
    // Program, data, IDs and configuration all start at zero, so any area the erase misses fails
    // its blank check below.
    sim.FillProgram(0x0000);
    for (unsigned a = 0; a <= p.dev.DMLast; ++a) sim.SetDataByte(uint16_t(a), 0x00);
    for (int i = 0; i < 4; ++i) sim.SetIdWord(i, 0x0000);
    sim.SetConfigWord(0x0000);  // fully protected
    // Band-gap parts also get a known calibration word and known band-gap bits, which the erase
    // must bring back.
    if (p.HasBandgap()) sim.SetCalibration(0x3438, 0x1000);

    ASSERT_TRUE(p.UnProtect());
    // Group B writes the calibration word back, so its blank check stops short of it.
    const uint16_t lastBlank = p.HasBandgap() ? uint16_t(p.dev.PMLast - 1) : p.dev.PMLast;
    EXPECT_TRUE(p.BlankRange(false, 0, lastBlank));
    EXPECT_TRUE(p.BlankRange(true, 0, p.dev.DMLast));
    EXPECT_TRUE(p.PicBlancIDCode());
    EXPECT_TRUE(p.PicBlancConfig());
    // On band-gap parts, the calibration word 3438h and the 1000h band-gap bits survive the erase,
    // so a blank check that includes PMLast fails.
    if (p.HasBandgap()) {
      uint16_t w = 0;
      ASSERT_TRUE(p.PicReadOscal(w));
      EXPECT_EQ(w, 0x3438);
      EXPECT_EQ(sim.ConfigWord() & 0x3000, 0x1000);
      EXPECT_FALSE(p.BlankRange(false, 0, p.dev.PMLast));
    }
    EXPECT_FALSE(sim.Powered());
  }
}

// After the erase, what is written back depends on EraseChoice. Each row sets whether the
// calibration word and the band-gap bits are restored. The count of ORs of 04h into 20h, the
// power-on that LinkOps' PowerOn also sends, grows by two for each restored item: 1, 3, 3, 5.
TEST_F(ChipSequences, GroupBRestoresWhatTheUserChose) {
  struct Case {
    EraseChoice choice;
    uint16_t oscal, config;
    std::size_t powerCycles;
  };
  // 21FFh is the erased 31FFh with bits 13-12 taken from the saved 2084h, that is 2000h.
  // Unrestored, the configuration stays 31FFh and the calibration word 3FFFh.
  const Case cases[] = {
      {{true, true}, 0x3450, 0x21FF, 5},  // saved 2084h comes back as 21FFh
      {{false, true}, 0x3FFF, 0x21FF, 3},
      {{true, false}, 0x3450, 0x31FF, 3},
      {{false, false}, 0x3FFF, 0x31FF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.choice.restoreOscal) + std::to_string(c.choice.restoreBandgap));
    Program p = Use("12f629/675");
    sim.SetConfigWord(0x2084);
    sim.SetCalibration(0x3450, 0x2000);
    // Confirms that SetCalibration with band-gap bits 2000h left the configuration word at 2084h,
    // so 2000h is what the erase has to save.
    ASSERT_EQ(sim.ConfigWord(), 0x2084);
    ASSERT_TRUE(p.UnProtect(c.choice));
    EXPECT_EQ(sim.ProgramWord(p.dev.PMLast), c.oscal);
    EXPECT_EQ(sim.ConfigWord(), c.config);
    EXPECT_EQ(Count(LogEntry::Kind::Or, 0x20, 0x04), c.powerCycles);
    if (c.choice.restoreBandgap) {
      // When band-gap bits are restored, the configuration word is the last word programmed.
      EXPECT_EQ(ProgrammedWords().back(), 0x21FF);
    }
  }
}

// ---- write and verify streams -----------------------------------------------------

constexpr const char* kClean20 = "B0000+8 R B0008+8 C R B0010+4 C R F";

// The same 20 words are written and then verified on five parts, at block times from none to 30
// ms. The program's trace must be identical in each case, so its overlap of receipt and completion
// cannot depend on the chip's speed. The 20 words split as 8 + 8 + 4.
TEST_F(ChipSequences, WriteThenVerifyTwentyWordsOverlapReceiptAndCompletion) {
  struct Case {
    const char* device;
    std::chrono::microseconds blockTime;
  };
  const Case cases[] = {
      {"16f628a", 0us}, {"16f84", 30ms}, {"16c558", 0us}, {"12c509/519", 0us}, {"16f876/877", 5ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Program p = Use(c.device);
    sim.SetBlockTime(c.blockTime);
    for (unsigned a = 0; a < 20; ++a) p.prog[a] = Pattern(a);
    ASSERT_TRUE(p.WorkLoop(false, false, 0x0000, 0x0013));
    EXPECT_EQ(p.Trace(), kClean20);
    EXPECT_TRUE(p.workDone);
    // Words 20-23 stay blank, so the short last block wrote no more than its 4 words.
    for (unsigned a = 0; a < 24; ++a)
      EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a < 20 ? Pattern(a) : (p.dev.Core ? 0x3FFF : 0x0FFF)) << a;
    // Clearing the trace keeps the verify run's trace apart from the write run's.
    p.trace.clear();
    ASSERT_TRUE(p.WorkLoop(true, false, 0x0000, 0x0013));
    EXPECT_EQ(p.Trace(), kClean20);
    // A clean verify opens no dialog.
    EXPECT_THAT(p.dialogs, IsEmpty());
    EXPECT_FALSE(sim.Powered());
  }
}

// A write or verify error inside block 1 makes the program show a dialog for the failing address
// and act on the answer. Block 1 starts at 0008h and holds 8 words, so position 3 from its end
// gives 0008h + 8 - 3 = 000Dh, the address in both the dialog and the restart.
TEST_F(ChipSequences, FailedBlockGivesTheWordToTheDialogAndRestarts) {
  struct Case {
    const char* what;
    bool verify;
    Answer answer;
    bool fixInDialog;  // verify: the chip word is put right before Retry
    const char* trace;
    bool word0DWritten;
  };
  // Shared start of every trace: block 1's completion fails with 15h, and X shows the byte the
  // error step discards, here block 2's refused receipt. Register 35h then reads 03h, the position
  // from the block end.
  const char* head = "B0000+8 R B0008+8 C R B0010+4 C=15 X=15 35=03 ";
  // Retry restarts at 000Dh with the 7 words up to 0013h. Ignore steps past 000Dh and restarts at
  // 000Eh with 6 words. Abort ends the run after the dialog.
  const Case cases[] = {
      {"write, Retry", false, Answer::Retry, false, "Retry Start B000D+7 R F", true},
      {"write, Ignore", false, Answer::Ignore, false, "Ignore Inc Start B000E+6 R F", false},
      {"write, Abort", false, Answer::Abort, false, "Abort", false},
      {"verify, Retry", true, Answer::Retry, true, "Retry Start B000D+7 R F", true},
      {"verify, Ignore", true, Answer::Ignore, false, "Ignore Inc Start B000E+6 R F", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p = Use("16f628a");
    for (unsigned a = 0; a < 20; ++a) p.prog[a] = Pattern(a);
    // For verify, the chip already holds the image except at 000Dh, which is left at 3FFFh so the
    // comparison fails there.
    if (c.verify) {
      for (unsigned a = 0; a < 20; ++a) sim.SetProgramWord(uint16_t(a), Pattern(a));
      sim.SetProgramWord(0x000D, 0x3FFF);
    } else {
      // For write, the simulator makes block 1 fail at position 3 from its end.
      sim.FailStreamBlock(1, 3);
    }
    // The dialog callback can put the chip word right before answering, so a verify Retry then
    // passes.
    p.answer = [&](const std::string&) {
      if (c.fixInDialog) sim.SetProgramWord(0x000D, Pattern(0x0D));
      return c.answer;
    };
    ASSERT_TRUE(p.WorkLoop(c.verify, false, 0x0000, 0x0013));
    EXPECT_EQ(p.Trace(), head + std::string(c.trace));
    EXPECT_THAT(p.dialogs, ElementsAre(std::string("Error ") + (c.verify ? "Verify " : "Writing ") +
                                       "Program Memory Address $000D"));
    EXPECT_EQ(p.abortRequested, c.answer == Answer::Abort);
    // 000Dh holds its pattern only after a Retry.
    EXPECT_EQ(sim.ProgramWord(0x000D), c.word0DWritten ? Pattern(0x0D) : 0x3FFF);
    const unsigned written = c.answer == Answer::Abort ? 0x0D : 20;  // an abort leaves the rest unwritten
    for (unsigned a = 0; a < 20; ++a)
      if (a != 0x0D) {
        EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a < written ? Pattern(a) : 0x3FFF) << a;
      }
    EXPECT_FALSE(sim.Powered());
  }
}

// A failure on the range's last word, 0013h, is reported by the final reply rather than by a
// completion. The write case fails block 2 (0010h, 4 words) at position 1, giving 0010h + 4 - 1 =
// 0013h. The verify case leaves 0013h blank on the chip.
TEST_F(ChipSequences, FinalReplyFailureAtTheRangesLastWord) {
  struct Case {
    const char* what;
    bool verify;
    Answer answer;
    const char* tail;
  };
  const Case cases[] = {
      {"write, Ignore ends the run", false, Answer::Ignore, "Ignore"},
      {"write, Retry", false, Answer::Retry, "Retry Start B0013+1 R F"},
      {"verify, Ignore", true, Answer::Ignore, "Ignore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p = Use("16f628a");
    for (unsigned a = 0; a < 20; ++a) p.prog[a] = Pattern(a);
    if (c.verify) {
      for (unsigned a = 0; a < 19; ++a) sim.SetProgramWord(uint16_t(a), Pattern(a));
    } else {
      sim.FailStreamBlock(2, 1);
    }
    p.answer = [&](const std::string&) { return c.answer; };
    ASSERT_TRUE(p.WorkLoop(c.verify, false, 0x0000, 0x0013));
    // Nothing follows a failed final reply, so the byte the error step discards never comes.
    EXPECT_EQ(p.Trace(), std::string("B0000+8 R B0008+8 C R B0010+4 C R F=15 X- 35=01 ") + c.tail);
    EXPECT_THAT(p.dialogs, ElementsAre(std::string("Error ") + (c.verify ? "Verify " : "Writing ") +
                                       "Program Memory Address $0013"));
    // workDone is set even when Ignore ends the run with nothing left to send.
    EXPECT_TRUE(p.workDone);
    EXPECT_EQ(sim.ProgramWord(0x0012), Pattern(0x12));
    // Only Retry sends 0013h again.
    EXPECT_EQ(sim.ProgramWord(0x0013), c.answer == Answer::Retry ? Pattern(0x13) : 0x3FFF);
  }
}

// A refused receipt of block 1 makes WorkLoop return false without any dialog; the callback
// records a test failure if it is ever reached.
TEST_F(ChipSequences, RefusedReceiptEndsTheRunWithoutDialog) {
  Program p = Use("16f628a");
  sim.FailStreamReceipt(1);
  p.answer = [](const std::string&) -> Answer {
    ADD_FAILURE() << "no dialog for a receipt";
    return Answer::Abort;
  };
  EXPECT_FALSE(p.WorkLoop(false, false, 0x0000, 0x0013));
  EXPECT_EQ(p.Trace(), "B0000+8 R B0008+8 C R=15");
  EXPECT_FALSE(sim.Powered());
  // Block 1 at 0008h was refused, so its first word stays blank.
  EXPECT_EQ(sim.ProgramWord(0x0008), 0x3FFF);
}

// WorkLoopPkg8, the 8-word parts' write, sends the 24 words as three whole blocks and opens no
// dialog. A failed completion of block 1, or a failed final reply, ends it with false. Their
// verify still goes through WorkLoop and its dialog.
TEST_F(ChipSequences, EightWordPartsWriteWholeBlocksWithoutDialog) {
  struct Case {
    const char* device;
    int failBlock;
    bool ok;
    const char* trace;
  };
  const Case cases[] = {
      {"16f873a/874a", -1, true, "B0000+8 R B0008+8 C R B0010+8 C R F"},
      {"16f876a/877a", -1, true, "B0000+8 R B0008+8 C R B0010+8 C R F"},
      {"16f873a/874a", 1, false, "B0000+8 R B0008+8 C R B0010+8 C=15"},
      {"16f873a/874a", 2, false, "B0000+8 R B0008+8 C R B0010+8 C R F=15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.failBlock));
    Program p = Use(c.device);
    for (unsigned a = 0; a < 24; ++a) p.prog[a] = Pattern(a);
    if (c.failBlock >= 0) sim.FailStreamBlock(c.failBlock, 3);
    p.answer = [](const std::string&) -> Answer {
      ADD_FAILURE() << "no dialog in an 8-word write";
      return Answer::Abort;
    };
    EXPECT_EQ(p.WorkLoopPkg8(0x0000, 0x0017), c.ok);
    EXPECT_EQ(p.Trace(), c.trace);
    if (c.ok) {
      for (unsigned a = 0; a < 24; ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), Pattern(a)) << a;
      // Their verify is the ordinary stream, dialog included.
      sim.SetProgramWord(0x0011, 0x0000);
      p.trace.clear();
      p.answer = [](const std::string&) { return Answer::Abort; };
      EXPECT_TRUE(p.WorkLoop(true, false, 0x0000, 0x0017));
      EXPECT_EQ(p.Trace(), "B0000+8 R B0008+8 C R B0010+8 C R F=15 X- 35=07 Abort");
      EXPECT_THAT(p.dialogs, ElementsAre("Error Verify Program Memory Address $0011"));
    }
    EXPECT_FALSE(sim.Powered());
    // A failed completion leaves the next block's refused receipt on the line; the
    // program does not discard it here, so the power-off takes it as its reply.
    EXPECT_EQ(Drain(), c.failBlock == 1 ? "\x06" : "");
  }
}

// Data streams on four parts: the 20 bytes 10h..23h are written in blocks of 8, 8 and 4, then
// verified with one dirty byte.
TEST_F(ChipSequences, DataStreamsSelectDataMemory) {
  struct Case {
    const char* device;
    std::size_t modeWrites;
  };
  // The 8-word parts get their mode byte rewritten without bit 4 (32h -> 22h) before the OR.
  const Case cases[] = {{"16f876a/877a", 2}, {"16f873a/874a", 2}, {"16f628", 1}, {"12f629/675", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Program p = Use(c.device);
    for (unsigned a = 0x10; a < 0x24; ++a) p.data[a] = uint8_t(0x5A ^ a);
    ASSERT_TRUE(p.WorkLoop(false, true, 0x10, 0x23));
    EXPECT_EQ(p.Trace(), "B0010+8 R B0018+8 C R B0020+4 C R F");
    EXPECT_EQ(Count(LogEntry::Kind::Write, 0x24), c.modeWrites);
    // Exactly one OR of 01h into 24h selects data memory.
    EXPECT_EQ(Count(LogEntry::Kind::Or, 0x24, 0x01), 1u);
    // The final mode byte is the part's flags, with bit 4 cleared on the 8-word parts, and with
    // bit 0 set.
    EXPECT_EQ(sim.Register(0x24), (p.dev.Flags & (c.modeWrites == 2 ? 0xEF : 0xFF)) | 0x01);
    for (unsigned a = 0; a <= p.dev.DMLast; ++a)
      EXPECT_EQ(sim.DataByte(uint16_t(a)), a >= 0x10 && a < 0x24 ? uint8_t(0x5A ^ a) : 0xFF) << a;
    // Program memory at 10h stays blank, because the stream went to data memory only.
    EXPECT_EQ(sim.ProgramWord(0x10), 0x3FFF);

    p.trace.clear();
    // 1Dh sits in block 1 (18h..1Fh), at 20h - 1Dh = 3 from its end. The callback restores the
    // byte and answers Retry, so the stream restarts at 1Dh with the 7 bytes up to 23h.
    sim.SetDataByte(0x1D, 0x00);
    p.answer = [&](const std::string&) {
      sim.SetDataByte(0x1D, uint8_t(0x5A ^ 0x1D));
      return Answer::Retry;
    };
    ASSERT_TRUE(p.WorkLoop(true, true, 0x10, 0x23));
    EXPECT_EQ(p.Trace(), "B0010+8 R B0018+8 C R B0020+4 C=15 X=15 35=03 Retry Start B001D+7 R F");
    EXPECT_THAT(p.dialogs, ElementsAre("Error Verify Data Memory Address $001D"));
  }
}

// 12-bit parts power on at the configuration word, so each stream must first step to address 0 and
// then advance as needed.
TEST_F(ChipSequences, TwelveBitStreamsStepOffTheConfigurationWordFirst) {
  struct Case {
    const char* device;
    uint16_t first, last;
    const char* trace;
  };
  const Case cases[] = {
      {"12c508/518", 0x0000, 0x0007, "B0000+8 R F"},
      {"12c509/519", 0x0100, 0x010F, "B0100+8 R B0108+8 C R F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Program p = Use(c.device);
    sim.SetConfigWord(0x0FEA);
    for (unsigned a = c.first; a <= c.last; ++a) p.prog[a] = Pattern(a);
    ASSERT_TRUE(p.WorkLoop(false, false, c.first, c.last));
    EXPECT_EQ(p.Trace(), c.trace);
    auto log = sim.Log();
    ASSERT_GE(log.size(), 4u);
    // An OR of 08h into 21h is Inc in LinkOps terms. It comes before anything is sent, so the
    // counter leaves the configuration word before the first block.
    EXPECT_EQ(log[3].kind, LogEntry::Kind::Or);  // right after the three power-on commands
    EXPECT_EQ(log[3].reg, 0x21);
    EXPECT_EQ(log[3].value, 0x08);
    EXPECT_EQ(sim.ConfigWord(), 0x0FEA);  // the configuration word was stepped over, not written
    // One word on either side of the range must stay 0FFFh. When the range starts at 0, the lower
    // bound stays 0, since c.first - 1 would otherwise wrap to a huge unsigned value.
    for (unsigned a = c.first - (c.first ? 1 : 0); a <= c.last + 1u; ++a)
      EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a >= c.first && a <= c.last ? Pattern(a) : 0x0FFF) << a;
    p.trace.clear();
    // The verify of the same range takes the same path and gives the same trace.
    ASSERT_TRUE(p.WorkLoop(true, false, c.first, c.last));
    EXPECT_EQ(p.Trace(), c.trace);
  }
}

}  // namespace
