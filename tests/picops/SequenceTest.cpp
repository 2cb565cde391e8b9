// Each primitive's register commands as the simulated programmer received them,
// the waits between them, and the first failing step ending the sequence.
#include <chrono>
#include <functional>
#include <string>

#include "tests/picops/PicOpsFixture.h"

using namespace picops_test;
using namespace PicOps;
namespace pl = ProgrammerLink;

namespace {

using Step = std::function<bool()>;

// Loads w into registers 22h (high byte) and 23h (low byte) as two separate writes, and stops at
// the first refused one. The blank-check cases use it as their setup, with 3FFFh for program
// memory and 00FFh for data.
bool SetWord(uint16_t w) { return pl::RegWrite(0x22, uint8_t(w >> 8)) && pl::RegWrite(0x23, uint8_t(w)); }
// Wraps ReadWord as a bool() Step and discards the word read, so it fits the case table.
bool ReadsWord() {
  uint16_t w = 0;
  return ReadWord(w);
}

// Adds nothing to the fixture. Each case picks its chip and power state through Use.
class Sequences : public PicOpsOnSim {};

// In each expected log, "=" is a register write, "|" an OR, "&" an AND and "?" a read, in the
// order the simulated programmer took them. Waits lists each ended DelayTimer interval in ms.
TEST_F(Sequences, EveryPrimitiveSendsItsRegisterCommandsInOrder) {
  struct Case {
    const char* what;
    const char* device;
    bool powered;
    // Runs before Clear(), so its commands and waits stay out of the compared log.
    Step setup;  // not logged
    Step op;
    const char* log;
    const char* waits;
  };
  // Receives the result of every reading case. The lambdas capture it by reference, so they share
  // this one variable.
  uint16_t word = 0;
  // For example, BlancCheckProgBlock(256) sends only the low byte, so 25h gets 00. Family 4's 201h
  // is reached with 25=00, two 20|80 (512), then 25=01 20|80 (+1), with three 25 ms waits.
  // ReadOscalWord's 3FFh takes three 256-advances and one of FFh, so four waits.
  const Case cases[] = {
      {"PowerOn from the ZIF socket", "16f628a", false, {}, [] { return PowerOn(1, 0x0A); }, "26=01 24=0A 20|04", ""},
      {"PowerOn over ICSP", "16f876a/877a", false, {}, [] { return PowerOn(3, 0x32); }, "26=03 24=32 20|04", ""},
      {"PowerOff", "16f628a", true, {}, [] { return PowerOff(); }, "20|02", ""},
      {"IncAddress", "16f628a", true, {}, [] { return IncAddress(); }, "21|08", ""},
      {"SendDeviceCommand", "16f628a", true, {}, [] { return SendDeviceCommand(0x08); }, "27=08 20|01", ""},
      {"LoadConfiguration", "16f628a", true, {}, [] { return LoadConfiguration(0x3FFF); }, "22=3F 23=FF 21|01", ""},
      {"LoadDataForProgMem", "16f628a", true, {}, [] { return LoadDataForProgMem(0x1234); }, "22=12 23=34 21|02", ""},
      {"PrepareProgMemRead", "16f628a", true, {}, [] { return PrepareProgMemRead(8); }, "25=08 2E=00 32=00 24&FE", ""},
      {"PrepareDataMemRead", "16f628a", true, {}, [] { return PrepareDataMemRead(3); }, "25=03 2E=00 32=00 24|01", ""},
      {"ReceiveBlock", "16f628a", true, [] { return PrepareProgMemRead(2); }, [] { return ReceiveBlock(2); }, "21|20",
       ""},
      {"ReadProgMemBlock", "16f628a", true, [] { return PrepareProgMemRead(1); }, [] { return ReadProgMemBlock(0, 1); },
       "21|20", ""},
      {"ReadDataMemBlock", "16f628a", true, [] { return PrepareDataMemRead(1); }, [] { return ReadDataMemBlock(0, 1); },
       "21|20", ""},
      {"BlancCheckProgBlock of 64", "16f628a", true, [] { return SetWord(0x3FFF); },
       [] { return BlancCheckProgBlock(64); }, "25=40 21|80", "25"},
      {"BlancCheckProgBlock of 256 sends the low byte", "16f628a", true, [] { return SetWord(0x3FFF); },
       [] { return BlancCheckProgBlock(256); }, "25=00 21|80", "25"},
      {"BlancCheckDataBlock", "16f628a", true, [] { return SetWord(0x00FF) && pl::RegOr(0x24, 0x01); },
       [] { return BlancCheckDataBlock(16); }, "25=10 21|80", ""},
      {"WriteWord, flash part (Flags bit 1)",
       "16f628a",
       true,
       {},
       [] { return WriteWord(0x0123); },
       "22=01 23=23 20|10 73?",
       ""},
      {"WriteWord, EPROM part", "16c558", true, {}, [] { return WriteWord(0x0123); }, "22=01 23=23 20|08 73?", ""},
      {"ReadWord", "16f628a", true, {}, [] { return ReadsWord(); }, "21|04 22? 23?", ""},
      {"ReadIDCode, family 3",
       "16f628a",
       true,
       {},
       [&] { return ReadIDCode(word); },
       "22=00 23=00 21|01 25=04 2E=00 32=00 24&FE 21|20",
       ""},
      {"ReadIDCode, family 2",
       "16c558",
       true,
       {},
       [&] { return ReadIDCode(word); },
       "22=00 23=00 21|01 25=04 2E=00 32=00 24&FE 21|20",
       ""},
      {"ReadIDCode, family 4: IDAddr + 1 = 201h on",
       "12c508/518",
       true,
       {},
       [&] { return ReadIDCode(word); },
       "25=00 20|80 20|80 25=01 20|80 25=04 2E=00 32=00 24&FE 21|20",
       "25 25 25"},
      {"WriteIDCode, one WriteWord per location",
       "16f628",
       true,
       {},
       [] { return WriteIDCode(0x1234); },
       "22=00 23=00 21|01 22=00 23=01 20|10 73? 21|08 22=00 23=02 20|10 73? 21|08 22=00 23=03 20|10 73? 21|08 "
       "22=00 23=04 20|10 73?",
       ""},
      {"WriteIDCode, four loads and command 08h",
       "16f876a/877a",
       true,
       {},
       [] { return WriteIDCode(0x1234); },
       "22=00 23=00 21|01 22=00 23=01 21|02 21|08 22=00 23=02 21|02 21|08 22=00 23=03 21|02 21|08 22=00 23=04 21|02 "
       "27=08 20|01",
       "20"},
      {"WriteIDCode, family 4",
       "12c508/518",
       true,
       {},
       [] { return WriteIDCode(0x1234); },
       "25=00 20|80 20|80 25=01 20|80 22=00 23=01 20|08 73? 21|08 22=00 23=02 20|08 73? 21|08 22=00 23=03 20|08 73? "
       "21|08 "
       "22=00 23=04 20|08 73?",
       "25 25 25"},
      {"ReadConfigWord, family 3: 2000h + 7",
       "16f628a",
       true,
       {},
       [&] { return ReadConfigWord(word); },
       "22=00 23=00 21|01 25=00 25=07 20|80 25=01 2E=00 32=00 24&FE 21|20",
       "25"},
      {"ReadConfigWord, family 4 stands on it",
       "12c508/518",
       true,
       {},
       [&] { return ReadConfigWord(word); },
       "25=01 2E=00 32=00 24&FE 21|20",
       ""},
      {"WriteConfigWord",
       "16f628a",
       true,
       {},
       [] { return WriteConfigWord(0x3F10, false); },
       "22=00 23=00 21|01 25=00 25=07 20|80 22=3F 23=10 20|10 73?",
       "25"},
      {"WriteConfigWord, KeepBandgap reads the chip's word first",
       "12f629/675",
       true,
       {},
       [] { return WriteConfigWord(0x3FFF, true); },
       "22=00 23=00 21|01 25=00 25=07 20|80 21|04 22? 23? 22=2F 23=FF 20|10 73?",
       "25"},
      {"WriteConfigWord, KeepBandgap on a part without band-gap bits",
       "16f628a",
       true,
       {},
       [] { return WriteConfigWord(0x3F10, true); },
       "22=00 23=00 21|01 25=00 25=07 20|80 22=3F 23=10 20|10 73?",
       "25"},
      {"WriteConfigWord, family 4",
       "12c508/518",
       true,
       {},
       [] { return WriteConfigWord(0x0FEA, false); },
       "22=0F 23=EA 20|08 73?",
       ""},
      {"ReadOscalWord: 3FFh = 3 x 256 + 255",
       "12f629/675",
       true,
       {},
       [&] { return ReadOscalWord(word); },
       "25=00 20|80 20|80 20|80 25=FF 20|80 21|04 22? 23?",
       "25 25 25 25"},
      {"WriteOscalWord",
       "12f629/675",
       true,
       {},
       [] { return WriteOscalWord(0x3480); },
       "25=00 20|80 20|80 20|80 25=FF 20|80 22=34 23=80 20|10 73?",
       "25 25 25 25"},
      {"ReadOscalWord, family 4 after its increment", "12c508/518", true, [] { return IncAddress(); },
       [&] { return ReadOscalWord(word); }, "25=00 20|80 25=FF 20|80 21|04 22? 23?", "25 25"},
  };
  // Setup runs before Clear(), so only the operation's own commands and waits are compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.device, c.powered);
    if (c.setup) {
      ASSERT_TRUE(c.setup());
    }
    Clear();
    // EXPECT rather than ASSERT, so a failing step still shows its log and waits.
    EXPECT_TRUE(c.op());
    EXPECT_EQ(Logged(), c.log);
    EXPECT_EQ(Waits(), c.waits);
  }
}

// Checks how SkipAddresses splits a count into programmer advances, and that a 25 ms wait follows
// each one.
TEST_F(Sequences, SkipAddressesAdvancesAtMost256PerCommandAndWaitsAfterEach) {
  struct Case {
    uint16_t n;
    const char* log;
    std::size_t advances;
  };
  // 25h is first written 00, and an advance with 25h at 00 moves 256. So 513 = 2 × 256 + 1 gives
  // two 20|80, then 25=01 20|80: three advances.
  const Case cases[] = {
      {0, "25=00", 0},
      {7, "25=00 25=07 20|80", 1},
      {255, "25=00 25=FF 20|80", 1},
      {256, "25=00 20|80", 1},  // 25h stays 0: the programmer advances 256 for it
      {513, "25=00 20|80 20|80 25=01 20|80", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // The counter starts at 0 after power-on, so after the skip it must equal n itself.
    Use("16f876/877");  // 8K words: the counter does not wrap within these counts
    ASSERT_EQ(sim.Counter(), 0x0000);
    EXPECT_TRUE(SkipAddresses(c.n));
    EXPECT_EQ(sim.Counter(), c.n);
    // PowerOff comes before the log check, so every expected log ends in its 20|02.
    ASSERT_TRUE(PowerOff());
    EXPECT_EQ(Logged(), std::string(c.log) + " 20|02");
    // One 25 ms wait per advance. n = 0 sends 25=00 with no advance and no wait.
    EXPECT_EQ(waits, std::vector<unsigned>(c.advances, 25u));
    // Each wait lies between its advance and the next command.
    const auto log = sim.Log();
    // Uses the log's timestamps: the command after each 20|80 must arrive at least 25 ms later.
    for (std::size_t i = 0; i + 1 < log.size(); ++i) {
      if (log[i].kind == LogEntry::Kind::Or && log[i].reg == 0x20 && log[i].value == 0x80) {
        EXPECT_GE(log[i + 1].at - log[i].at, std::chrono::milliseconds(25)) << "after command " << i;
      }
    }
  }
}

// A refused command shows in the log with "!15" and nothing after it. Each case also checks which
// waits had already ended.
TEST_F(Sequences, AFailedStepOrAnswerEndsThePrimitiveWithFalse) {
  struct Case {
    const char* what;
    const char* device;
    bool powered;
    std::function<void(picsim::Simulator&)> fault;
    Step op;
    const char* log;
    const char* waits;
  };
  using K = CommandMatch::Kind;
  // Shared output for the reading cases, captured by reference as in the table above.
  uint16_t word = 0;
  const Case cases[] = {
      {"PowerOn: mode byte refused", "16f628a", false,
       [](auto& s) {
         // Refuses the write of the mode byte to 24h, so PowerOn ends there. The target staying
         // off is checked after the loop.
         s.FailAck({K::Write, 0x24});
       },
       [] { return PowerOn(1, 0x0A); }, "26=01 24=0A!15", ""},
      {"SkipAddresses: second advance refused, no wait after it", "16f628a", true,
       [](auto& s) {
         // The trailing 2 selects the second matching 20|80. The first advance's wait has ended,
         // but none follows the refused one.
         s.FailAck({K::Or, 0x20, 0x80, 2});
       },
       [] { return SkipAddresses(513); }, "25=00 20|80 20|80!15", "25"},
      {"SendDeviceCommand: command register refused", "16f628a", true,
       [](auto& s) {
         s.FailAck({K::Write, 0x27});
       },
       [] { return SendDeviceCommand(0x08); }, "27=08!15", ""},
      {"PrepareDataMemRead: 2Eh refused", "16f628a", true,
       [](auto& s) {
         s.FailAck({K::Write, 0x2E});
       },
       [] { return PrepareDataMemRead(3); }, "25=03 2E=00!15", ""},
      {"ReceiveBlock: block read refused, nothing received", "16f628a", true,
       [](auto& s) {
         s.FailAck({K::Or, 0x21});
       },
       [] { return ReceiveBlock(4); }, "21|20!15", ""},
      {"BlancCheckProgBlock: count refused, no wait", "16f628a", true,
       [](auto& s) {
         s.FailAck({K::Write, 0x25});
       },
       [] { return BlancCheckProgBlock(64); }, "25=40!15", ""},
      {"BlancCheckProgBlock: not blank", "16f628a", true,
       [](auto& s) {
         // Word 20h lies within the 64 words checked from counter 0. It now differs from the 3FFFh
         // in 22h:23h, so the full sequence runs with its wait and still returns false.
         s.SetProgramWord(0x0020, 0x0000);
         s.SetRegister(0x22, 0x3F);
         s.SetRegister(0x23, 0xFF);
       },
       [] { return BlancCheckProgBlock(64); }, "25=40 21|80", "25"},
      {"BlancCheckDataBlock: no answer", "16f628a", true,
       [](auto& s) {
         // The reply stops after its first byte, so the check's answer never arrives.
         s.CutReply({K::Or, 0x21}, 1);
       },
       [] { return BlancCheckDataBlock(16); }, "25=10 21|80", ""},
      {"WriteWord: programming refused, 73h not read", "16f628a", true,
       [](auto& s) {
         // The programming command is refused, so 73h is never read.
         s.FailAck({K::Or, 0x20});
       },
       [] { return WriteWord(0x0123); }, "22=01 23=23 20|10!15", ""},
      {"WriteWord: 73h bit 0 clear", "16f628a", true, [](auto& s) { s.FailWordProgram(); },
       [] { return WriteWord(0x0123); }, "22=01 23=23 20|10 73?", ""},
      {"ReadWord: high byte refused", "16f628a", true,
       [](auto& s) {
         // The read of 22h is refused, so 23h is never read.
         s.FailAck({K::Read, 0x22});
       },
       [] { return ReadsWord(); }, "21|04 22?!15", ""},
      {"ReadIDCode: load configuration refused", "16f628a", true,
       [](auto& s) {
         // The very first step that fails is 21|01, after the 00 word load.
         s.FailAck({K::Or, 0x21, 0x01});
       },
       [&] { return ReadIDCode(word); }, "22=00 23=00 21|01!15", ""},
      {"WriteIDCode: second increment refused, two IDs stay written", "16f628", true,
       [](auto& s) {
         // The second increment is refused after two IDs are programmed. The chip's contents are
         // checked below.
         s.FailAck({K::Or, 0x21, 0x08, 2});
       },
       [] { return WriteIDCode(0x1234); },
       "22=00 23=00 21|01 22=00 23=01 20|10 73? 21|08 22=00 23=02 20|10 73? 21|08!15", ""},
      {"WriteIDCode: programming command refused, no wait", "16f876a/877a", true,
       [](auto& s) {
         // 20|01 after 27=08 is refused, so the 20 ms wait that would follow it never happens.
         s.FailAck({K::Or, 0x20, 0x01});
       },
       [] { return WriteIDCode(0x1234); },
       "22=00 23=00 21|01 22=00 23=01 21|02 21|08 22=00 23=02 21|02 21|08 22=00 23=03 21|02 21|08 22=00 23=04 21|02 "
       "27=08 20|01!15",
       ""},
      {"WriteConfigWord: band-gap read fails, nothing programmed", "12f629/675", true,
       [](auto& s) {
         // Refusing the 23h read of the chip's word stops WriteConfigWord before any 22h/23h load
         // of the new word.
         s.FailAck({K::Read, 0x23});
       },
       [] { return WriteConfigWord(0x3FFF, true); }, "22=00 23=00 21|01 25=00 25=07 20|80 21|04 22? 23?!15", "25"},
      {"ReadOscalWord: advance refused", "12f629/675", true,
       [](auto& s) {
         // The first 256-advance is refused, so no wait has ended.
         s.FailAck({K::Or, 0x20, 0x80});
       },
       [&] { return ReadOscalWord(word); }, "25=00 20|80!15", ""},
  };
  // Use selects a fresh chip, but faults stay on the simulator until ClearFaults at the end of the
  // case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.device, c.powered);
    c.fault(sim);
    // Log and waits are still compared when the result is wrong.
    EXPECT_FALSE(c.op());
    EXPECT_EQ(Logged(), c.log);
    EXPECT_EQ(Waits(), c.waits);
    sim.ClearFaults();
  }
  // The refused power-on left the target off; the partial ID write stays on the chip.
  Use("16f628a", false);
  sim.FailAck({K::Write, 0x24});
  EXPECT_FALSE(PowerOn(1, 0x0A));
  // A refused mode byte leaves the target unpowered.
  EXPECT_FALSE(sim.Powered());
  // A 16f628 programs one word per ID location. After the second increment is refused, IDs 0 and 1
  // hold nibbles 1 and 2, and IDs 2 and 3 stay blank at 3FFFh.
  Use("16f628");
  sim.FailAck({K::Or, 0x21, 0x08, 2});
  EXPECT_FALSE(WriteIDCode(0x1234));
  EXPECT_EQ(sim.IdWord(0), 0x0001);
  EXPECT_EQ(sim.IdWord(1), 0x0002);
  EXPECT_EQ(sim.IdWord(2), 0x3FFF);
  EXPECT_EQ(sim.IdWord(3), 0x3FFF);
}

}  // namespace
