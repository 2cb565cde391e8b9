// The simulated programmer, exercised through the real link over its pty.
#include "tools/picsim/PicSim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/picsim/LinkOps.h"
#include "tests/picsim/SimFixture.h"

using namespace std::chrono_literals;
using namespace linkops;
using picsim::CommandMatch;
using picsim::LogEntry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Reply bytes the tests compare against: kAck is the 06h that acknowledges a command, and kNak is
// the 15h of a refusal.
constexpr int kAck = 0x06, kNak = 0x15;

// Fixture that drives the simulator with LinkOps' raw link commands and checks what it answers,
// stores and logs. dev holds the selected part's specs, so Use must refresh it after any change of
// device.
class SimTest : public SimOnPty {
 protected:
  // A fatal assertion here ends only this helper, not the calling test.
  void Use(std::string_view device) {
    ASSERT_TRUE(sim.SelectDevice(device));
    dev = sim.Device();
  }
  // Sends raw bytes one by one, as the link does.
  static void SendRaw(const std::string& bytes) {
    // Bytes go out one at a time through PortWriteByte, and the first failed write stops the loop.
    for (unsigned char c : bytes) ASSERT_TRUE(PortWriteByte(c));
  }
  // Everything the simulator still sends, up to the first 0.2 s of silence.
  static std::string Drain() {
    std::string s;
    uint8_t b = 0;
    while (PortReadByte(b)) s += char(b);
    return s;
  }
  // The stream events of the log, e.g. "B0 R0 B1 C0 R1"; a reply other than 06h shows as "C1=15".
  std::string StreamEvents() const {
    std::string s;
    for (const LogEntry& e : sim.Log()) {
      const char* k = e.kind == LogEntry::Kind::Block        ? "B"
                      : e.kind == LogEntry::Kind::Receipt    ? "R"
                      : e.kind == LogEntry::Kind::Completion ? "C"
                                                             : nullptr;
      if (!k) continue;
      if (!s.empty()) s += ' ';
      s += k + std::to_string(e.block);
      // Only receipts and completions carry a reply. Any reply other than 06h is appended as two
      // hex digits, as in "C1=15".
      if (e.kind != LogEntry::Kind::Block && e.reply != kAck) {
        // "=XX" plus the terminating zero fits in eight bytes.
        char buf[8];
        std::snprintf(buf, sizeof buf, "=%02X", e.reply);
        s += buf;
      }
    }
    return s;
  }
  // Words step by 0101h from first and are cut to 14 bits; from 0100h they run 0100h, 0201h, 0302h
  // and so on. High and low bytes differ and neighbours differ, which exposes swapped bytes or
  // shifted addresses.
  std::vector<uint16_t> Words(uint16_t first, std::size_t n) const {
    std::vector<uint16_t> w;
    for (std::size_t i = 0; i < n; ++i) w.push_back(uint16_t(first + 0x101 * i) & 0x3FFF);
    return w;
  }

  // Initialized when the fixture is built. The base class, with its sim, is constructed first, so
  // this picks up the simulator's default part.
  PicDevices::DevSpecs dev = sim.Device();
};

// ---- registers and frames ------------------------------------------------

TEST_F(SimTest, RegisterWriteOrAndReadBack) {
  // Each row writes a register, ORs it and ANDs it, so expect is (write | orv) & andv. For
  // example, (0Fh | F0h) & 3Ch = 3Ch, and (5Ah | 01h) & FFh = 5Bh.
  struct Case {
    uint8_t reg, write, orv, andv, expect;
  };
  const Case cases[] = {
      {0x40, 0x0F, 0xF0, 0x3C, 0x3C},
      {0x00, 0x00, 0x00, 0xFF, 0x00},
      {0xFF, 0x5A, 0x01, 0xFF, 0x5B},
      {0x7F, 0xFF, 0x00, 0x80, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reg);
    uint8_t v = 0xAA;
    ASSERT_TRUE(RegWrite(c.reg, c.write));
    ASSERT_TRUE(RegRead(c.reg, v));
    EXPECT_EQ(v, c.write);
    ASSERT_TRUE(RegOr(c.reg, c.orv));
    ASSERT_TRUE(RegAnd(c.reg, c.andv));
    ASSERT_TRUE(RegRead(c.reg, v));
    EXPECT_EQ(v, c.expect);
    EXPECT_EQ(sim.Register(c.reg), c.expect);
  }
  auto log = sim.Log();
  // Each row leaves five log entries: write, read, OR, AND, read. So log[2] to log[4] belong to
  // the first row.
  ASSERT_EQ(log.size(), 5 * std::size(cases));
  EXPECT_EQ(log[0].kind, LogEntry::Kind::Write);
  EXPECT_EQ(log[2].kind, LogEntry::Kind::Or);
  EXPECT_EQ(log[3].kind, LogEntry::Kind::And);
  EXPECT_EQ(log[4].kind, LogEntry::Kind::Read);
  EXPECT_EQ(log[4].value, 0x3C);
  EXPECT_EQ(log[2].reg, 0x40);
  EXPECT_EQ(log[2].value, 0xF0);
  // Every command, of every kind, was acknowledged with 06h.
  for (const auto& e : log) EXPECT_EQ(e.reply, kAck);
}

// Registers 20h and 21h act on an OR and then read back as 0.
TEST_F(SimTest, ActionRegistersClearThemselves) {
  ASSERT_TRUE(PowerOn(dev));
  uint8_t v = 0xAA;
  ASSERT_TRUE(RegRead(0x20, v));
  EXPECT_EQ(v, 0);
  // A later OR must not repeat the power-on: the counter keeps its place.
  ASSERT_TRUE(Inc());
  ASSERT_TRUE(RegOr(0x20, 0x00));
  EXPECT_EQ(sim.Counter(), 1);
  ASSERT_TRUE(RegRead(0x21, v));
  EXPECT_EQ(v, 0);
}

// Power-on with the part's own socket code and then with code 3 both power the chip, and PowerOff
// clears it each time.
TEST_F(SimTest, PowerOnAndOff) {
  Use("16f628");
  ASSERT_TRUE(PowerOn(dev));
  EXPECT_TRUE(sim.Powered());
  ASSERT_TRUE(PowerOff());
  EXPECT_FALSE(sim.Powered());
  ASSERT_TRUE(PowerOn(3, dev.Flags));  // ICSP
  EXPECT_TRUE(sim.Powered());
  ASSERT_TRUE(PowerOff());
}

// A wrong socket code or mode byte is still acknowledged, but each leaves one violation naming the
// value.
TEST_F(SimTest, PowerOnWithWrongSocketOrModeIsRecorded) {
  Use("16f628");
  ASSERT_TRUE(PowerOn(0, dev.Flags));
  ASSERT_TRUE(PowerOff());
  ASSERT_TRUE(PowerOn(dev.Socket, 0x0A));
  ASSERT_TRUE(PowerOff());
  auto v = sim.Violations();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_THAT(v[0], HasSubstr("socket code 00h"));
  EXPECT_THAT(v[1], HasSubstr("mode byte 0Ah"));
  sim.ClearViolations();
}

// ---- the address counter ---------------------------------------------------

TEST_F(SimTest, CounterStartsWhereThePartsFamilyPutsIt) {
  // 12-bit parts power on at 0FFFh and the others at 0. Inc adds one modulo 1000h, so 0FFFh steps
  // to 0000h.
  struct Case {
    const char* device;
    uint16_t start;
  };
  for (const Case& c :
       {Case{"12c508/518", 0x0FFF}, Case{"12c509/519", 0x0FFF}, Case{"16f628a", 0}, Case{"16c558", 0}}) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    ASSERT_TRUE(PowerOn(dev));
    EXPECT_EQ(sim.Counter(), c.start);
    ASSERT_TRUE(Inc());
    EXPECT_EQ(sim.Counter(), uint16_t((c.start + 1) % 0x1000));
    ASSERT_TRUE(PowerOff());
  }
}

// A 25h count of 0 advances 256, from 0 to 256; a count of 7 then gives 263. Skip(201h) is 513 = 2
// × 256 + 1: it writes 25h = 0, ORs twice, then writes 1 and ORs once more.
TEST_F(SimTest, AdvanceCountsZeroAs256) {
  Use("16f876/877");
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(RegWrite(0x25, 0));
  ASSERT_TRUE(RegOr(0x20, 0x80));
  EXPECT_EQ(sim.Counter(), 256);
  ASSERT_TRUE(RegWrite(0x25, 7));
  ASSERT_TRUE(RegOr(0x20, 0x80));
  EXPECT_EQ(sim.Counter(), 263);
  ASSERT_TRUE(PowerOff());
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(Skip(0x201));
  EXPECT_EQ(sim.Counter(), 0x201);
  ASSERT_TRUE(PowerOff());
}

// LoadConfig puts the counter at 2000h whatever it held, here 5. ID 2 is then at 2002h and the
// configuration word at 2007h.
TEST_F(SimTest, LoadConfigurationMovesToTheConfigurationArea) {
  Use("16f84");
  sim.SetIdWord(2, 0x0003);
  sim.SetConfigWord(0x3FF1);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(Skip(5));
  ASSERT_TRUE(LoadConfig(0x0000));
  EXPECT_EQ(sim.Counter(), 0x2000);
  ASSERT_TRUE(Skip(2));
  uint16_t w = 0;
  ASSERT_TRUE(ReadWord(w));
  EXPECT_EQ(w, 0x0003);
  ASSERT_TRUE(Skip(5));
  EXPECT_EQ(sim.Counter(), 0x2007);
  ASSERT_TRUE(ReadWord(w));
  EXPECT_EQ(w, 0x3FF1);
  ASSERT_TRUE(PowerOff());
}

// From 0FFFh, an advance of IDAddr + 1 wraps through 0000h to IDAddr. That is how the 12-bit IDs
// are reached without loading a configuration.
TEST_F(SimTest, TwelveBitCounterReachesIdsFromTheConfigurationWord) {
  Use("12c508/518");
  sim.SetConfigWord(0x0FEA);
  sim.SetIdWord(0, 0x0005);
  ASSERT_TRUE(PowerOn(dev));
  uint16_t w = 0;
  ASSERT_TRUE(ReadWord(w));  // power-on leaves it on the configuration word
  EXPECT_EQ(w, 0x0FEA);
  ASSERT_TRUE(Skip(dev.IDAddr + 1u));
  EXPECT_EQ(sim.Counter(), dev.IDAddr);
  ASSERT_TRUE(ReadWord(w));
  EXPECT_EQ(w, 0x0005);
  ASSERT_TRUE(PowerOff());
}

// ---- block read and blank check ---------------------------------------------

TEST_F(SimTest, BlockReadSendsHighThenLowAndTheInvertedSum) {
  // Three words give 14 characters: 4 hex digits per word, high byte first, then 2 for the check.
  Use("16f628a");
  sim.SetProgramWord(0, 0x2A05);
  sim.SetProgramWord(1, 0x3FFF);
  sim.SetProgramWord(2, 0x0000);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(PrepareRead(3, false));
  ASSERT_TRUE(RegOr(0x21, 0x20));
  std::string chars;
  uint8_t b = 0;
  for (int i = 0; i < 14; ++i) {
    ASSERT_TRUE(PortReadByte(b));
    chars += char(b);
  }
  // 2Ah + 05h + 3Fh + FFh = 16Dh; NOT 6Dh = 92h.
  EXPECT_EQ(chars, "2A053FFF000092");
  // The read leaves the counter just past the third word.
  EXPECT_EQ(sim.Counter(), 3);
  ASSERT_TRUE(PowerOff());
}

// A count of 0 reads 8 words, and one preparation serves two blocks in a row. The second block
// continues at 8, leaving the counter at 16.
TEST_F(SimTest, BlockReadOfCountZeroIsEightWords) {
  Use("16f628a");
  for (uint16_t a = 0; a < 16; ++a) sim.SetProgramWord(a, uint16_t(0x1000 + a));
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(PrepareRead(0, false));
  std::vector<uint16_t> w;
  ASSERT_TRUE(ReceiveBlock(8, w));
  EXPECT_EQ(w, (std::vector<uint16_t>{0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007}));
  ASSERT_TRUE(ReceiveBlock(8, w));
  EXPECT_EQ(w.front(), 0x1008);
  EXPECT_EQ(sim.Counter(), 16);
  ASSERT_TRUE(PowerOff());
}

// Data bytes come back in word slots with a zero high byte.
TEST_F(SimTest, DataMemoryReadsAsWordsWithTheByteLow) {
  Use("16f628a");
  sim.SetDataByte(0x10, 0x12);
  sim.SetDataByte(0x11, 0xAB);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(Skip(0x10));
  ASSERT_TRUE(PrepareRead(2, true));
  std::vector<uint16_t> w;
  ASSERT_TRUE(ReceiveBlock(2, w));
  EXPECT_THAT(w, ElementsAre(0x0012, 0x00AB));
  ASSERT_TRUE(PowerOff());
}

// Each run checks two consecutive blocks of count words against the blank value in 22h/23h, with
// bit 0 of 24h choosing data or program memory. dirtyAddr always falls in the first block.
TEST_F(SimTest, BlankCheckAnswersAfterItsAcknowledgement) {
  struct Case {
    const char* device;
    bool data;
    uint16_t blank;
    uint8_t count;
    uint16_t dirtyAddr;
  };
  const Case cases[] = {
      {"16f628a", false, 0x3FFF, 64, 0x30},
      {"12c508/518", false, 0x0FFF, 64, 0x3F},
      {"16f628a", true, 0x00FF, 16, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.data ? " data" : " program"));
    Use(c.device);
    auto run = [&](uint8_t& first, uint8_t& second) {
      ASSERT_TRUE(PowerOn(dev));
      // Algo 4 parts start at the configuration word, so Inc takes them to address 0 first.
      if (dev.Algo == 4) {
        ASSERT_TRUE(Inc());
      }
      ASSERT_TRUE(SetWord(c.blank));
      ASSERT_TRUE(c.data ? RegOr(0x24, 0x01) : RegAnd(0x24, 0xFE));
      ASSERT_TRUE(BlankCheck(c.count, first));
      ASSERT_TRUE(BlankCheck(c.count, second));
      ASSERT_TRUE(PowerOff());
    };
    uint8_t a = 0, b = 0;
    run(a, b);
    EXPECT_EQ(a, kAck);
    EXPECT_EQ(b, kAck);
    if (c.data)
      sim.SetDataByte(c.dirtyAddr, 0xFE);
    else
      sim.SetProgramWord(c.dirtyAddr, 0x0000);
    run(a, b);
    EXPECT_EQ(a, kNak);
    EXPECT_EQ(b, kAck);  // the check advanced past the dirty block
  }
}

// ---- word programming, IDs and configuration --------------------------------

TEST_F(SimTest, IdLocationsByFamily) {
  // Latched parts take all four IDs through LoadData and program them together with command 08h.
  // The other parts program each ID with WriteWord.
  struct Case {
    const char* device;
    bool latched;
  };
  for (const Case& c : {Case{"16f628", false}, Case{"16c558", false}, Case{"12c508/518", false},
                        Case{"16f876a/877a", true}, Case{"16f873a/874a", true}}) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    auto position = [&] {
      // Algo 4 parts reach the IDs by wrapping from 0FFFh; the others use LoadConfig to jump to
      // 2000h.
      if (dev.Algo == 4) return Skip(dev.IDAddr + 1u);
      return LoadConfig(0x0000);
    };
    ASSERT_TRUE(PowerOn(dev));
    ASSERT_TRUE(position());
    for (uint16_t d = 1; d <= 4; ++d) {
      // Inc runs only between words, so the counter ends on the fourth ID.
      ASSERT_TRUE(c.latched ? LoadData(d) : WriteWord(d, dev));
      if (d < 4) {
        ASSERT_TRUE(Inc());
      }
    }
    if (c.latched) {
      EXPECT_EQ(sim.IdWord(0), dev.Core ? 0x3FFF : 0x0FFF);  // nothing programmed before 08h
      ASSERT_TRUE(Command(0x08));
    }
    ASSERT_TRUE(PowerOff());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.IdWord(i), i + 1);

    ASSERT_TRUE(PowerOn(dev));
    ASSERT_TRUE(RegWrite(0x32, 0));
    ASSERT_TRUE(position());
    // The four IDs are then read back as one block of 4.
    ASSERT_TRUE(PrepareRead(4, false));
    std::vector<uint16_t> w;
    ASSERT_TRUE(ReceiveBlock(4, w));
    EXPECT_THAT(w, ElementsAre(1, 2, 3, 4));
    ASSERT_TRUE(PowerOff());
  }
}

// Parts outside family 4 reach the configuration word at 2000h + 7, while family 4 is already on
// it after power-on. The stored values show masking: FFEAh on a 12-bit part keeps 0FEAh, and 3FFFh
// on the 12f629 keeps 31FFh.
TEST_F(SimTest, ConfigurationWordByFamily) {
  struct Case {
    const char* device;
    uint16_t write, stored;
  };
  for (const Case& c : {Case{"16f628a", 0x3F10, 0x3F10}, Case{"12c508/518", 0xFFEA, 0x0FEA},
                        Case{"16c558", 0x3FB0, 0x3FB0}, Case{"12f629/675", 0x3FFF, 0x31FF}}) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    ASSERT_TRUE(PowerOn(dev));
    if (dev.Algo != 4) {
      ASSERT_TRUE(LoadConfig(0x0000));
      ASSERT_TRUE(Skip(7));
    }
    ASSERT_TRUE(WriteWord(c.write, dev));
    ASSERT_TRUE(PowerOff());
    EXPECT_EQ(sim.ConfigWord(), c.stored);
  }
}

// The same address is programmed twice: flash replaces the word, while EPROM can only clear bits.
// Since 1234h & 1030h = 1030h, 1030h programs. 3FFFh would set bits, so it is refused: WriteWord
// returns false and 1234h stays.
TEST_F(SimTest, WordProgrammingMasksAndEpromOnlyClearsBits) {
  struct Case {
    const char* device;
    uint16_t first, second, stored;
    bool secondOk;
  };
  const Case cases[] = {
      {"16f84", 0x1234, 0x3FFF, 0x3FFF, true},  // flash: the word is replaced
      {"16f84", 0xFFFF, 0x0000, 0x0000, true},
      {"16c558", 0x1234, 0x1030, 0x1030, true},   // EPROM: clearing more bits is fine
      {"16c558", 0x1234, 0x3FFF, 0x1234, false},  // setting bits again is not
      {"12c508/518", 0x0ABC, 0x0ABC, 0x0ABC, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    ASSERT_TRUE(PowerOn(dev));
    // Family 4 steps off the configuration word first, so that Skip(5) lands on address 5.
    if (dev.Algo == 4) {
      ASSERT_TRUE(Inc());
    }
    ASSERT_TRUE(Skip(5));
    EXPECT_TRUE(WriteWord(c.first, dev));
    EXPECT_EQ(WriteWord(c.second, dev), c.secondOk);
    ASSERT_TRUE(PowerOff());
    EXPECT_EQ(sim.ProgramWord(5), c.stored);
  }
}

// Bit 1 of this part's mode flags selects 10h. Sending 08h is still acknowledged and reported as
// programmed, but it leaves a violation.
TEST_F(SimTest, ProgramCommandBitMustMatchTheModeByte) {
  Use("16f628");
  ASSERT_TRUE(PowerOn(dev));
  EXPECT_TRUE(WriteWord(0x0123, 0x08));  // flash parts take 10h
  ASSERT_TRUE(PowerOff());
  auto v = sim.Violations();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_THAT(v[0], HasSubstr("bit 08h"));
  sim.ClearViolations();
}

// ---- erase ---------------------------------------------------------------------

TEST_F(SimTest, EraseSequencesBlankTheChip) {
  // Each row's sequence runs between power-on and power-off, with the chip fully written and
  // protected. The 20 ms sleeps let each erase finish before the next command; a command that
  // comes too soon is recorded by the simulator.
  struct Case {
    const char* device;
    // A captureless lambda converts to this plain function pointer, and an ASSERT inside it ends
    // only the lambda.
    void (*sequence)();
  };
  const Case cases[] = {
      {"16f876a/877a",
       [] {
         ASSERT_TRUE(Command(0x1F));
         std::this_thread::sleep_for(20ms);
       }},
      {"16f628a",
       [] {
         ASSERT_TRUE(LoadConfig(0x3FFF));
         ASSERT_TRUE(LoadData(0x3FFF));
         ASSERT_TRUE(Command(0x09));
         std::this_thread::sleep_for(20ms);
         ASSERT_TRUE(Command(0x0B));
         std::this_thread::sleep_for(20ms);
       }},
      {"16f84",
       [] {
         ASSERT_TRUE(LoadConfig(0x3FFF));
         for (int i = 0; i < 7; ++i) ASSERT_TRUE(Inc());
         for (uint8_t c : {0x01, 0x07, 0x08}) ASSERT_TRUE(Command(c));
         std::this_thread::sleep_for(20ms);
         for (uint8_t c : {0x01, 0x07}) ASSERT_TRUE(Command(c));
         std::this_thread::sleep_for(20ms);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    sim.FillProgram(0x0000);
    // A non-zero last word shows that the erase reaches PMLast too.
    sim.SetProgramWord(dev.PMLast, 0x1234);
    for (uint16_t a = 0; a <= dev.DMLast; ++a) sim.SetDataByte(a, 0x00);
    for (int i = 0; i < 4; ++i) sim.SetIdWord(i, 0x0000);
    sim.SetConfigWord(0x0000);  // protected
    ASSERT_TRUE(PowerOn(dev));
    c.sequence();
    ASSERT_TRUE(PowerOff());
    EXPECT_EQ(sim.ProgramMemory(), std::vector<uint16_t>(dev.PMLast + 1u, 0x3FFF));
    EXPECT_EQ(sim.DataMemory(), std::vector<uint8_t>(dev.DMLast + 1u, 0xFF));
    EXPECT_EQ(sim.IdWord(3), 0x3FFF);
    EXPECT_EQ(sim.ConfigWord(), 0x3FFF);
  }
}

// On the 12f629, an erase after LoadConfig clears the factory calibration at PMLast and sets the
// band-gap bits, so 11FFh becomes 31FFh.
TEST_F(SimTest, EraseWipesTheFactoryCalibrationOf12f629) {
  Use("12f629/675");
  sim.SetCalibration(0x3444, 0x1000);
  EXPECT_EQ(sim.ProgramWord(dev.PMLast), 0x3444);
  EXPECT_EQ(sim.ConfigWord(), 0x11FF);  // bits 11-9 read 0
  sim.SetProgramWord(0x10, 0x2800);
  sim.SetDataByte(0x7F, 0x42);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(LoadConfig(0x0000));
  ASSERT_TRUE(Command(0x09));
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(Command(0x0B));
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(PowerOff());
  EXPECT_EQ(sim.ProgramWord(dev.PMLast), 0x3FFF);
  EXPECT_EQ(sim.ProgramWord(0x10), 0x3FFF);
  EXPECT_EQ(sim.ConfigWord(), 0x31FF);  // band-gap bits erased to 1
  EXPECT_EQ(sim.DataByte(0x7F), 0xFF);
}

// Command 09h without a LoadConfig first leaves the counter in program memory. Program words are
// erased, but ID 0 and the configuration word keep their values.
TEST_F(SimTest, ProgramEraseOutsideTheConfigurationAreaKeepsIdsAndConfiguration) {
  Use("12f629/675");
  sim.SetIdWord(0, 0x0001);
  const uint16_t cfg = sim.ConfigWord();
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(Command(0x09));
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(PowerOff());
  EXPECT_EQ(sim.ProgramWord(dev.PMLast), 0x3FFF);
  EXPECT_EQ(sim.IdWord(0), 0x0001);
  EXPECT_EQ(sim.ConfigWord(), cfg);
}

// With a 10-minute erase time, the power-off straight after 1Fh always comes too early. The
// violation reports that time as 600000 ms.
TEST_F(SimTest, CommandRightAfterAnEraseIsRecorded) {
  Use("16f876a/877a");
  // Long enough that no slow turn of either thread can let the power-off
  // below come late enough to be allowed.
  sim.SetEraseTime(std::chrono::minutes(10));
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(Command(0x1F));
  ASSERT_TRUE(PowerOff());  // no wait
  auto v = sim.Violations();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_THAT(v[0], HasSubstr("after an erase (the chip needs 600000 ms)"));
  sim.ClearViolations();
}

// ---- streams -------------------------------------------------------------------

// Sends a range the way the stream engine does: a block goes out once the one
// before it has been received; replies are read in the order they come. What
// the simulator answers does not depend on how soon this thread sends: each
// receipt follows the completion of the block before it, and a completion
// goes out no sooner than the block time after its block arrived. Whether
// block k + 1 arrives before or after completion k went out is up to the
// scheduler, so the log is checked against those rules, not one order.
TEST_F(SimTest, WriteAndVerifyStreamsOverlapReceiptAndCompletion) {
  Use("16f628a");
  const auto blockTime = 20ms;
  sim.SetBlockTime(blockTime);
  const auto words = Words(0x0100, 20);
  // Copies words [first, first + n) for one block.
  auto block = [&](std::size_t first, std::size_t n) {
    return std::vector<uint16_t>(words.begin() + long(first), words.begin() + long(first + n));
  };
  for (bool verify : {false, true}) {
    SCOPED_TRACE(verify ? "verify" : "write");
    sim.ClearLog();
    ASSERT_TRUE(PowerOn(dev));
    ASSERT_TRUE(StartStream(verify));
    ASSERT_TRUE(SendBlock(block(0, 8)));
    // The replies are read in the order noted; the 20 words go as 8 + 8 + 4.
    EXPECT_EQ(Reply(), kAck);  // receipt of B0
    ASSERT_TRUE(SendBlock(block(8, 8)));
    EXPECT_EQ(Reply(), kAck);  // completion of B0
    EXPECT_EQ(Reply(), kAck);  // receipt of B1
    ASSERT_TRUE(SendBlock(block(16, 4)));
    EXPECT_EQ(Reply(), kAck);  // completion of B1
    EXPECT_EQ(Reply(), kAck);  // receipt of B2
    EXPECT_EQ(Reply(), kAck);  // final reply
    ASSERT_TRUE(PowerOff());

    // Where in the log each block's arrival, receipt and completion stand.
    struct Events {
      // Log indices start at -1, so a missing event fails the ordering checks below.
      std::ptrdiff_t block = -1, receipt = -1, completion = -1;
      std::chrono::steady_clock::time_point arrived{}, completed{};
      uint16_t addr = 0;
    };
    std::vector<Events> ev(3);
    const auto log = sim.Log();
    for (std::size_t i = 0; i < log.size(); ++i) {
      const LogEntry& e = log[i];
      // Entries that belong to no block 0..2, including those with a negative block number, are
      // skipped.
      if (e.block < 0 || e.block >= 3) continue;
      Events& b = ev[std::size_t(e.block)];
      if (e.kind == LogEntry::Kind::Block) {
        b.block = std::ptrdiff_t(i);
        b.arrived = e.at;
        EXPECT_EQ(e.verify, verify);
      } else if (e.kind == LogEntry::Kind::Receipt) {
        b.receipt = std::ptrdiff_t(i);
        EXPECT_EQ(e.reply, kAck);
      } else if (e.kind == LogEntry::Kind::Completion) {
        b.completion = std::ptrdiff_t(i);
        b.completed = e.at;
        b.addr = e.addr;
        EXPECT_EQ(e.reply, kAck);
      }
    }
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      ASSERT_GE(ev[k].block, 0);
      // Within each block, arrival, receipt and completion must appear in that order in the log.
      EXPECT_LT(ev[k].block, ev[k].receipt);
      EXPECT_LT(ev[k].receipt, ev[k].completion);
      EXPECT_GE(ev[k].completed - ev[k].arrived, blockTime);  // the chip's time on it
      // Block k starts at address 8k.
      EXPECT_EQ(ev[k].addr, 8 * k);
      if (k > 0) {
        EXPECT_LT(ev[k - 1].completion, ev[k].receipt);  // the overlap's one rule
      }
    }
    for (std::size_t a = 0; a < words.size(); ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), words[a]);
    // Word 20, just past the stream, stays blank.
    EXPECT_EQ(sim.ProgramWord(20), 0x3FFF);
  }
}

// Word 5 differs on the chip, so block 0's completion is refused. 35h counts from the block end, 8
// - 5 = 3, and the counter stops on word 5. The next block is then refused at receipt.
TEST_F(SimTest, VerifyMismatchReportsThePositionFromTheBlockEnd) {
  Use("16f628a");
  const auto words = Words(0x0200, 16);
  for (std::size_t a = 0; a < words.size(); ++a) sim.SetProgramWord(uint16_t(a), words[a]);
  sim.SetProgramWord(5, 0x0000);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(StartStream(true));
  ASSERT_TRUE(SendBlock({words.begin(), words.begin() + 8}));
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(SendBlock({words.begin() + 8, words.end()}));
  EXPECT_EQ(Reply(), kNak);  // completion of B0
  EXPECT_EQ(Reply(), kNak);  // the stream stopped: B1 is refused
  uint8_t n = 0;
  ASSERT_TRUE(RegRead(0x35, n));
  EXPECT_EQ(n, 3);  // word 5 of 0..7
  EXPECT_EQ(sim.Counter(), 5);
  ASSERT_TRUE(PowerOff());
  EXPECT_EQ(StreamEvents(), "B0 R0 C0=15 B1 R1=15");
}

// The image's blank 3FFFh must match the chip's blank 0FFFh, because the comparison uses only 12
// bits.
TEST_F(SimTest, TwelveBitVerifyComparesAtTheCoreWidth) {
  Use("12c508/518");
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(Inc());
  ASSERT_TRUE(StartStream(true));
  ASSERT_TRUE(SendBlock(std::vector<uint16_t>(8, 0x3FFF)));  // the image's blank text
  EXPECT_EQ(Reply(), kAck);
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(PowerOff());
}

// Bit 0 of 24h selects data memory. The three words land as bytes 12h, 34h and 56h at 10h..12h,
// with 0Fh and 13h still FFh.
TEST_F(SimTest, DataMemoryStreamUsesTheDataAddress) {
  Use("16f628");
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(RegOr(0x24, 0x01));
  ASSERT_TRUE(Skip(0x10));
  ASSERT_TRUE(StartStream(false));
  ASSERT_TRUE(SendBlock({0x12, 0x34, 0x56}));
  EXPECT_EQ(Reply(), kAck);
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(PowerOff());
  auto data = sim.DataMemory();
  EXPECT_THAT(std::vector<uint8_t>(data.begin() + 0x0F, data.begin() + 0x14),
              ElementsAre(0xFF, 0x12, 0x34, 0x56, 0xFF));
  EXPECT_EQ(sim.ProgramWord(0x10), 0x3FFF);
}

// Three runs on an 8-word part. A data stream with bit 4 of 24h cleared leaves no violation. A
// data stream started with bit 4 still set is recorded, and so is a 2-word program block, although
// it is still acknowledged.
TEST_F(SimTest, EightWordPartsWantBit4ClearForDataAndWholeBlocksForProgram) {
  Use("16f876a/877a");
  ASSERT_TRUE(PowerOn(dev));
  // The mode byte is rewritten from the part's flags with bit 4 cleared, before data memory is
  // selected.
  ASSERT_TRUE(RegWrite(0x24, dev.Flags & 0xEF));
  ASSERT_TRUE(RegOr(0x24, 0x01));
  ASSERT_TRUE(StartStream(false));
  ASSERT_TRUE(SendBlock({0x01}));
  EXPECT_EQ(Reply(), kAck);
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(PowerOff());
  EXPECT_THAT(sim.Violations(), IsEmpty());

  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(RegOr(0x24, 0x01));  // bit 4 left set
  ASSERT_TRUE(StartStream(false));
  ASSERT_TRUE(PowerOff());
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(StartStream(false));
  ASSERT_TRUE(SendBlock({0x01, 0x02}));  // a short program block
  EXPECT_EQ(Reply(), kAck);
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(PowerOff());
  auto v = sim.Violations();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_THAT(v[0], HasSubstr("bit 4 set"));
  EXPECT_THAT(v[1], HasSubstr("8-word write of 2 words"));
  sim.ClearViolations();
}

// ---- the simulator's own checks ---------------------------------------------------

TEST_F(SimTest, MalformedFramesAreRefusedAndRecorded) {
  // Each row sends raw bytes and expects a 15h refusal plus a violation containing the given text;
  // a good frame must then still be served. inStream rows first start a write stream, so block
  // errors are judged as blocks.
  struct Case {
    const char* what;
    std::string bytes;
    bool inStream;
    const char* violation;
  };
  const Case cases[] = {
      {"wrong check digit", "4155EJ", false, "check digit E, F expected"},
      {"lower-case digits", "2a01bJ", false, "lower-case digit 'a'"},
      {"read of two digits", "73e", false, "2 digits, 3 expected"},
      {"unknown byte", "26\r019J", false, "unexpected byte 0Dh"},
      {"unknown command byte", "2601\x01", false, "unexpected byte 01h"},
      {"bad block sum", "50A210E\xCA", true, "check E0h, D0h expected"},
      {"bad count digit", "50A220D\xCA", true, "count digit 2"},
      {"short block", "50A\xCA", true, "block of 3 digits"},
      {"missing CAh", "50A210D26019J", false, "12 digits, 5 expected"},
      {"block outside a stream", "50A210D\xCA", false, "no stream started"},
  };
  Use("16f628a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(PowerOn(dev));
    if (c.inStream) {
      ASSERT_TRUE(StartStream(false));
    }
    SendRaw(c.bytes);
    if (std::string(c.what) == "unknown command byte") SendRaw("J");  // the frame ends at the next command byte
    EXPECT_EQ(Reply(), kNak);
    auto v = sim.Violations();
    ASSERT_FALSE(v.empty());
    EXPECT_THAT(v.front(), HasSubstr(c.violation));
    sim.ClearViolations();
    // The next good frame is served as usual.
    uint8_t r = 0;
    EXPECT_TRUE(RegWrite(0x40, 0x11));
    EXPECT_TRUE(RegRead(0x40, r));
    EXPECT_EQ(r, 0x11);
    ASSERT_TRUE(PowerOff());
    EXPECT_EQ(sim.ProgramWord(0), 0x3FFF);  // nothing malformed reached the chip
  }
  EXPECT_EQ(sim.Register(0x41), 0x00);  // the refused frames wrote nothing
}

// A fixed seed gives the same 40000 bytes on each run. Half are uniform bytes; half are drawn from
// digits and command bytes, so more of them parse partway.
TEST_F(SimTest, RandomGarbageNeverStopsTheServer) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string garbage;
  for (int i = 0; i < 20000; ++i) garbage += char(byte(rng));
  // Some of it in plausible shapes: digits and command bytes.
  const char alphabet[] = "0123456789ABCDEFabcdefJje\x9A\xCA";
  // sizeof alphabet counts the terminating zero, hence the - 1.
  for (int i = 0; i < 20000; ++i) garbage += alphabet[std::size_t(byte(rng)) % (sizeof alphabet - 1)];
  // The byte count the simulator must reach: what it had taken before, plus the garbage and the
  // closing "J".
  const std::size_t settled = sim.Received() + garbage.size() + 1;
  SendRaw(garbage);
  SendRaw("J");
  // Until the simulator has taken every byte and sent every reply: a slow
  // turn of its thread must not leave a reply to the garbage for the
  // register commands below to read.
  for (int round = 0; !sim.WaitReceived(settled, std::chrono::milliseconds(200)); ++round) {
    // At 200 ms a round and at most 500 rounds, the wait gives up after about 100 s, draining the
    // replies that arrive in each round.
    ASSERT_LT(round, 500) << "the simulator took " << sim.Received() << " of " << settled << " bytes";
    Drain();
  }
  Drain();
  EXPECT_TRUE(sim.Running());
  // The garbage must produce over 100 violations, while the kept list stays within 1000 entries.
  EXPECT_GT(sim.ViolationCount(), 100u);
  EXPECT_LE(sim.Violations().size(), 1000u);
  sim.ClearViolations();
  sim.ClearFaults();
  uint8_t r = 0;
  // A good write and read afterwards show that the server still answers normally.
  ASSERT_TRUE(RegWrite(0x40, 0x5A));
  ASSERT_TRUE(RegRead(0x40, r));
  EXPECT_EQ(r, 0x5A);
  sim.ClearViolations();  // the garbage may have left the stream or power in any state
}

// ---- fault injection --------------------------------------------------------------

TEST_F(SimTest, RefusedAcknowledgementSkipsTheCommand) {
  // The match is the second OR of 04h into 20h, the power-on. Its reply becomes 00h and the
  // command is not carried out.
  sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04, 2}, 0x00);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(PowerOff());
  EXPECT_FALSE(PowerOn(dev));  // the second power-on is refused
  EXPECT_FALSE(sim.Powered());
  EXPECT_TRUE(PowerOn(dev));  // and only that one
  ASSERT_TRUE(PowerOff());
  auto log = sim.Log();
  // 11 entries: three per power-on over three power-ons, plus two power-offs. log[6] is the third
  // entry of the second power-on, after entries 0-2 and the power-off at 3, which is the refused
  // OR.
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(log[6].reply, 0x00);
}

// Block 1 fails at position 3, that is 0008h + 8 - 3 = 000Dh, so 000Ch is written and 000Dh is
// not. Block 2's receipt is then refused.
TEST_F(SimTest, FailedStreamBlockStopsUntilRestarted) {
  Use("16f628a");
  const auto words = Words(0x0300, 20);
  sim.FailStreamBlock(1, 3);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(StartStream(false));
  ASSERT_TRUE(SendBlock({words.begin(), words.begin() + 8}));
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(SendBlock({words.begin() + 8, words.begin() + 16}));
  EXPECT_EQ(Reply(), kAck);
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(SendBlock({words.begin() + 16, words.end()}));
  EXPECT_EQ(Reply(), kNak);  // completion of the block at 0008h
  EXPECT_EQ(Reply(), kNak);  // receipt of the block at 0010h, refused
  uint8_t n = 0;
  ASSERT_TRUE(RegRead(0x35, n));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(sim.Counter(), 0x000D);  // on the failing word
  EXPECT_EQ(sim.ProgramWord(0x000C), words[0x0C]);
  EXPECT_EQ(sim.ProgramWord(0x000D), 0x3FFF);
  // Retry: restart at the failing word with no address sent.
  ASSERT_TRUE(StartStream(false));
  ASSERT_TRUE(SendBlock({words.begin() + 0x0D, words.end()}));
  EXPECT_EQ(Reply(), kAck);
  EXPECT_EQ(Reply(), kAck);
  ASSERT_TRUE(PowerOff());
  for (std::size_t a = 0; a < words.size(); ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), words[a]) << a;
  // The restarted stream numbers its blocks from 0 again.
  EXPECT_EQ(StreamEvents(), "B0 R0 C0 B1 R1 C1=15 B2 R2=15 B0 R0 C0");
}

// A single 4-word block fails at position n from its end, with final reply 07h. For n from 1 to 4,
// the counter stops at 4 - n and that many words are written; for 0 and 9, it fails at word 0.
TEST_F(SimTest, InjectedFailurePositionOfASingleBlock) {
  struct Case {
    uint8_t n;
    uint16_t counter;
    std::size_t programmed;
  };
  // n = 1 is the block's last word; out-of-range positions fail at its first word.
  for (const Case& c : {Case{1, 3, 3}, Case{4, 0, 0}, Case{2, 2, 2}, Case{0, 0, 0}, Case{9, 0, 0}}) {
    SCOPED_TRACE(int(c.n));
    Use("16f628a");
    const auto words = Words(0x0010, 4);
    sim.FailStreamBlock(0, c.n, 0x07);
    ASSERT_TRUE(PowerOn(dev));
    ASSERT_TRUE(StartStream(false));
    ASSERT_TRUE(SendBlock(words));
    EXPECT_EQ(Reply(), kAck);
    EXPECT_EQ(Reply(), 0x07);  // the final reply, as injected
    uint8_t n = 0;
    ASSERT_TRUE(RegRead(0x35, n));
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(sim.Counter(), c.counter);
    ASSERT_TRUE(PowerOff());
    for (std::size_t a = 0; a < 4; ++a)
      EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a < c.programmed ? words[a] : 0x3FFF) << a;
  }
}

// Block 0's receipt is answered with 00h and the block is dropped, so word 0 stays blank.
TEST_F(SimTest, RefusedReceiptDropsTheBlock) {
  sim.FailStreamReceipt(0, 0x00);
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(StartStream(false));
  ASSERT_TRUE(SendBlock({0x0001}));
  EXPECT_EQ(Reply(), 0x00);
  ASSERT_TRUE(PowerOff());
  EXPECT_EQ(sim.ProgramWord(0), 0x3FFF);
}

// The second word programming fails once: 73h reads 0 and WriteWord returns false. The counter
// stays put, so the repeated write lands at address 1.
TEST_F(SimTest, WordProgrammingFailureClearsResultBit) {
  Use("16f628a");
  sim.FailWordProgram(2);
  ASSERT_TRUE(PowerOn(dev));
  EXPECT_TRUE(WriteWord(0x0011, dev));
  ASSERT_TRUE(Inc());
  EXPECT_FALSE(WriteWord(0x0022, dev));
  // 73h holds the result bit that WriteWord tests, and after the failure it is clear.
  EXPECT_EQ(sim.Register(0x73), 0x00);
  EXPECT_TRUE(WriteWord(0x0022, dev));  // the fault fired once
  ASSERT_TRUE(PowerOff());
  EXPECT_EQ(sim.ProgramWord(0), 0x0011);
  EXPECT_EQ(sim.ProgramWord(1), 0x0022);
}

// Registers 40h and 41h hold 3Fh and 41h. A garbled digit fails the read and leaves v as it was. A
// cut reply, even to a write, fails the link call, although the write is still done.
TEST_F(SimTest, GarbledMissingAndLateReplies) {
  sim.SetRegister(0x40, 0x3F);
  sim.SetRegister(0x41, 0x41);
  uint8_t v = 0x77;

  sim.GarbleReply({CommandMatch::Kind::Read, 0x40}, 1, 'Z');
  EXPECT_FALSE(RegRead(0x40, v));
  EXPECT_EQ(v, 0x77);

  sim.CutReply({CommandMatch::Kind::Read, 0x40}, 1);  // the 06h, no digits
  EXPECT_FALSE(RegRead(0x40, v));
  sim.CutReply({CommandMatch::Kind::Write}, 0);
  EXPECT_FALSE(RegWrite(0x42, 0x01));
  EXPECT_EQ(sim.Register(0x42), 0x01);  // carried out all the same

  // The reply to 40h comes 300 ms late, after the read's 0.2 s wait has ended. The read of 41h,
  // 150 ms later, takes that reply, 3Fh, and 41h's own reply is left on the line for Drain.
  sim.DelayReply({CommandMatch::Kind::Read, 0x40}, 300ms);
  EXPECT_FALSE(RegRead(0x40, v));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(RegRead(0x41, v));  // the late reply is taken as this one's
  EXPECT_EQ(v, 0x3F);
  EXPECT_EQ(Drain(), std::string("\x06"
                                 "41"));
}

// The first block read gets a garbled digit and fails, and Drain clears the rest of that block.
// The second gets a wrong check byte and fails without touching w, since ReceiveBlock replaces the
// words only after the check passes. The third succeeds.
TEST_F(SimTest, GarbledOrWrongBlockMakesTheReadFail) {
  Use("16f628a");
  ASSERT_TRUE(PowerOn(dev));
  ASSERT_TRUE(PrepareRead(2, false));
  std::vector<uint16_t> w{0xDEAD};
  sim.GarbleReply({CommandMatch::Kind::Or, 0x21, 0x20}, 3, 'Z');  // first digit of the second byte
  EXPECT_FALSE(ReceiveBlock(2, w));
  Drain();
  sim.BadBlockCheck({CommandMatch::Kind::Or, 0x21, 0x20});
  EXPECT_FALSE(ReceiveBlock(2, w));
  // w still holds its single DEADh, so neither failed read wrote into it.
  EXPECT_THAT(w, ElementsAre(0xDEAD));
  ASSERT_TRUE(ReceiveBlock(2, w));
  EXPECT_THAT(w, ElementsAre(0x3FFF, 0x3FFF));
  ASSERT_TRUE(PowerOff());
}

TEST_F(SimTest, ThrottledLineTakesAByteTimePerCharacter) {
  sim.SetThrottle(true);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(RegWrite(0x40, 0x12));  // 6 bytes out, 1 back
  uint8_t v = 0;
  ASSERT_TRUE(RegRead(0x40, v));  // 4 out, 3 back
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(v, 0x12);
  EXPECT_GE(took, 13ms);  // 14 characters at 1.04 ms each
}

// ---- life cycle -------------------------------------------------------------------

TEST(SimLifeCycle, StopsPromptlyWithThePortStillOpen) {
  picsim::Simulator sim("12c508/518");
  EXPECT_EQ(sim.ServeCpuSeconds(), 0.0);
  EXPECT_EQ(sim.Device().Name, "12c508/518");
  // Device names are matched exactly: upper case and the empty name are refused and leave the
  // selected part alone.
  EXPECT_FALSE(sim.SelectDevice("12C508/518"));
  EXPECT_FALSE(sim.SelectDevice(""));
  EXPECT_EQ(sim.Device().Name, "12c508/518");
  ASSERT_TRUE(sim.Start());
  // A second Start while serving is refused.
  EXPECT_FALSE(sim.Start());
  ASSERT_TRUE(ProgrammerLink::PortOpen(sim.SlavePath()));
  EXPECT_TRUE(ProgrammerLink::RegWrite(0x40, 1));
  // The program closes and re-opens the port between operations.
  ASSERT_TRUE(ProgrammerLink::PortClose());
  ASSERT_TRUE(ProgrammerLink::PortOpen(sim.SlavePath()));
  EXPECT_TRUE(ProgrammerLink::RegWrite(0x40, 2));
  // The serving thread's own clock, which benchmarks take off the process's.
  const double served = sim.ServeCpuSeconds();
  timespec process{};
  ASSERT_EQ(clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process), 0);
  EXPECT_GT(served, 0.0);
  // The serving thread's CPU time is part of the process's, so it can never exceed it.
  EXPECT_LE(served, double(process.tv_sec) + double(process.tv_nsec) / 1e9);
  const auto t0 = std::chrono::steady_clock::now();
  // Stop must end the server within 500 ms although the port is still open. Afterwards the CPU
  // figure reads 0 and link commands fail.
  sim.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
  EXPECT_FALSE(sim.Running());
  EXPECT_EQ(sim.ServeCpuSeconds(), 0.0);
  EXPECT_FALSE(ProgrammerLink::RegWrite(0x40, 3));
  ProgrammerLink::PortClose();
  // It can serve again on a new pty.
  ASSERT_TRUE(sim.Start());
  ASSERT_TRUE(ProgrammerLink::PortOpen(sim.SlavePath()));
  EXPECT_TRUE(ProgrammerLink::RegWrite(0x40, 4));
  ProgrammerLink::PortClose();
}

// Runs the simulator binary as a child with its stdout on a pipe. The first line it prints is the
// pty path, which the test opens and talks to; SIGTERM must then end it with exit status 0.
TEST(SimCommand, PrintsItsPathAndServesUntilTerminated) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's stdout becomes the pipe; _exit(127) runs only if execl fails, since execl
    // returns only on failure.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(PICSIM_COMMAND, PICSIM_COMMAND, "16f84", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its write end, so the read sees end of file if the child exits without
  // printing.
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // Only the first line is read, up to its newline.
  EXPECT_THAT(line, ::testing::StartsWith("/dev/pts/"));
  ASSERT_TRUE(ProgrammerLink::PortOpen(line));
  EXPECT_TRUE(ProgrammerLink::RegWrite(0x26, 0x01));
  uint8_t v = 0;
  EXPECT_TRUE(ProgrammerLink::RegRead(0x26, v));
  EXPECT_EQ(v, 0x01);
  ProgrammerLink::PortClose();
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
