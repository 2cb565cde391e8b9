// The batch's order: the steps in their fixed order, each over the ticked
// targets in theirs, with the status texts and boxes the user sees in
// between, and the chip operations the programmer carried out.
#include <ostream>
#include <string>
#include <vector>

#include "BatchFixture.h"

namespace batchtest {
namespace {

// One row of the order table: the part, the ticked targets and steps, and everything the user and
// the programmer log must show for them.
struct OrderCase {
  const char* name;
  // When this differs from the fixture's start-up part, the test switches to it first, which also
  // clears the trace and the log.
  const char* device;
  const char* targets;  // "PDIC"
  const char* steps;    // "RLEBWVP"
  bool silent;
  std::vector<std::string> trace;  // status texts and "[box]", as Seen() gives them
  // Names as Operations() gives them, one per powered stretch, in the order the batch ran them.
  std::vector<std::string> ops;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class BatchOrder : public BatchFixture, public ::testing::WithParamInterface<OrderCase> {
 protected:
  // These values differ from the 0500h-based words the test puts on the chip, so a write that
  // really ran is visible; the largest, for a = 1Fh, is 0A1Fh.
  static uint16_t ProgPattern(unsigned a) { return uint16_t(0x0A00 + a); }  // fits 12-bit words too
  // For a up to 0Fh this gives A0h–AFh, distinct from the 50h-based bytes placed on the chip.
  static uint8_t DataPattern(unsigned a) { return uint8_t(0xA0 + a); }
};

TEST_P(BatchOrder, StepsRunInOrderEachOverItsTargetsInOrder) {
  const OrderCase& c = GetParam();
  if (std::string(c.device) != device) UseDevice(c.device);
  toviku::TMainForm& f = Main();
  Choose(c.targets, c.steps);
  Set(f.SilentCbx, c.silent);
  // These ranges match the loops below: 20h program words and 10h data bytes.
  Ranges("0000", "001F", "00", "0F");
  for (unsigned a = 0; a < 0x20; ++a) SetProgCell(a, simlog::Hex4(ProgPattern(a)));
  for (unsigned a = 0; a < 0x10; ++a) SetDataCell(a, simlog::Hex2(DataPattern(a)));
  // The write check below compares this value nibble by nibble with the four ID words.
  f.IDCodeMaskEdit->SetText("1A2B");
  const std::string steps = c.steps;
  // Only read and erase need content on the chip; the other rows keep the simulator's initial
  // memory.
  if (steps.find('R') != std::string::npos || steps.find('E') != std::string::npos) {
    // Something on the chip for the read to find and the erase to clear.
    for (unsigned a = 0; a < 0x20; ++a) sim.SetProgramWord(uint16_t(a), uint16_t(0x0500 + a));
    for (unsigned a = 0; a < 0x10; ++a) sim.SetDataByte(uint16_t(a), uint8_t(0x50 + a));
    // Sets the four ID words to 9, 8, 7, 6, so a read must leave "9876" in the ID field.
    for (int i = 0; i < 4; ++i) sim.SetIdWord(i, uint16_t(0x9 - i));
    sim.SetConfigWord(0x3F25);
  }
  // Stays empty unless the row expects an open dialog; the write checks below then follow the file
  // rather than the images.
  std::string file;
  // The expectations are derived from the row's own trace, so each expected box is also registered
  // with the widgetset in the same order.
  for (const std::string& t : c.trace) {
    if (t == "[open]") {
      // Three words at address 0 followed by an end-of-file record; a write must then put 1111h
      // and 3333h at words 0 and 2.
      file = WriteHex("reload.hex", {HexLine(0, {0x1111, 0x2222, 0x3333}), ":00000001FF"});
      ws.ExpectOpenDialog().Accept(file);
    } else if (t == "[Batch Done]") {
      // The summary carries a duration that varies, so only its fixed start is matched; Seen()
      // shows it as "[Batch Done]".
      ExpectSummary();
    } else if (t.front() == '[') {
      // Strips the brackets: "[Data Memory Write... OK!]" becomes the text that is expected in the
      // box.
      ws.ExpectMessage(t.substr(1, t.size() - 2)).WithButtons(platform::mbOK);
    }
  }
  sim.ClearLog();
  // Both are cleared after the setup so that Seen() and Ops() cover only the batch started next.
  ws.trace.clear();
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Seen(), c.trace);
  EXPECT_EQ(Ops(), c.ops);
  ExpectReleased();

  // What the steps did to the chip and the images.
  const std::string targets = c.targets;
  auto has = [](const std::string& s, char x) { return s.find(x) != std::string::npos; };
  if (has(steps, 'R')) {
    // After a read, the program image must hold the chip's 0500h + a pattern and no longer the
    // 0A00h + a one written into it above.
    for (unsigned a = 0; a < 0x20; ++a) EXPECT_EQ(ProgCell(a), simlog::Hex4(0x0500 + a)) << a;
    if (has(targets, 'D')) {
      for (unsigned a = 0; a < 0x10; ++a) EXPECT_EQ(DataCell(a), simlog::Hex2(0x50 + a)) << a;
    }
    if (has(targets, 'I')) {
      EXPECT_EQ(f.IDCodeMaskEdit->Text(), "9876");
    }
    if (has(targets, 'C')) {
      EXPECT_EQ(f.ConfigMaskEdit->Text(), "3F25");
    }
  }
  if (has(steps, 'W') && !file.empty()) {
    EXPECT_EQ(sim.ProgramWord(0), 0x1111);
    EXPECT_EQ(sim.ProgramWord(2), 0x3333);
    // After the reload the program end field holds 0002, the last of the three words the file
    // supplied.
    EXPECT_EQ(f.ProgEndMaskEdit->Text(), "0002");  // the range the file gave
    // Word 3 lies past the file's range, so a write that stopped at 0002 leaves it at 3FFFh.
    EXPECT_EQ(sim.ProgramWord(3), 0x3FFF);
  } else if (has(steps, 'W')) {
    if (has(targets, 'P')) {
      for (unsigned a = 0; a < 0x20; ++a) EXPECT_EQ(sim.ProgramWord(uint16_t(a)), ProgPattern(a)) << a;
    }
    if (has(targets, 'D')) {
      for (unsigned a = 0; a < 0x10; ++a) EXPECT_EQ(sim.DataByte(uint16_t(a)), DataPattern(a)) << a;
    }
    if (has(targets, 'I')) {
      // Only the low nibble of each ID word is compared: i = 0 shifts 1A2Bh by 12 to get 1, i = 1
      // by 8 to get A, i = 2 by 4 to get 2, and i = 3 by 0 to get B.
      for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.IdWord(i) & 0x0F, unsigned(0x1A2B >> (12 - 4 * i) & 0x0F)) << i;
    }
    // With Protect also ticked, the chip ends with the protected word instead (see ProtectStep),
    // so the field is compared only without it.
    if (has(targets, 'C') && !has(steps, 'P')) {
      EXPECT_EQ(simlog::Hex4(sim.ConfigWord()), f.ConfigMaskEdit->Text());
    }
  }
  // A write after the erase would overwrite word 0, so the erased value is checked only when no
  // write follows.
  if (has(steps, 'E') && !has(steps, 'W')) {
    EXPECT_EQ(sim.ProgramWord(0), 0x3FFF);
  }
}

// The non-silent write-and-verify trace: each status text is followed by its OK box, and the trace
// ends with "Ready" and then the released "Ready...".
const std::vector<std::string> kWriteVerifyAll = {"Writing Program Memory ...",
                                                  "[Program Memory Write... OK!]",
                                                  "Writing Data Memory ...",
                                                  "[Data Memory Write... OK!]",
                                                  "Writing ID Code...",
                                                  "[ID Code Write... OK!]",
                                                  "Writing Configuration Word...",
                                                  "[Configuration Word Write... OK!]",
                                                  "Verify Program Memory ...",
                                                  "[Program Memory Verify... OK!]",
                                                  "Verify Data Memory ...",
                                                  "[Data Memory Verify... OK!]",
                                                  "Verify ID Code...",
                                                  "[ID Code Verify... OK!]",
                                                  "Verify Configuration Word...",
                                                  "[Configuration Word Verify... OK!]",
                                                  "Ready",
                                                  "Ready..."};

// The last argument names each instance after its row's name field, so a failing row shows up by
// that name.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchOrder,
    ::testing::Values(
        OrderCase{"ReadAllShowsNoMessage",
                  "16f628a",
                  "PDIC",
                  "R",
                  false,
                  {"Reading Program Memory ...", "Reading Data Memory ...", "Reading ID Code ...",
                   "Reading Configuration Word ...", "Ready", "Ready..."},
                  {"RP", "RD", "L", "L"}},
        OrderCase{"ReadAllSilentEndsWithTheSummary",
                  "16f628a",
                  "PDIC",
                  "R",
                  true,
                  {"Reading Program Memory ...", "Reading Data Memory ...", "Reading ID Code ...",
                   "Reading Configuration Word ...", "Ready", "[Batch Done]", "Ready..."},
                  {"RP", "RD", "L", "L"}},
        OrderCase{"WriteVerifyAll",
                  "16f628a",
                  "PDIC",
                  "WV",
                  false,
                  kWriteVerifyAll,
                  {"WP", "WD", "L", "L", "VP", "VD", "L", "L"}},
        OrderCase{"WriteVerifyAllSilent",
                  "16f628a",
                  "PDIC",
                  "WV",
                  true,
                  {"Writing Program Memory ...", "Writing Data Memory ...", "Writing ID Code...",
                   "Writing Configuration Word...", "Verify Program Memory ...", "Verify Data Memory ...",
                   "Verify ID Code...", "Verify Configuration Word...", "Ready", "[Batch Done]", "Ready..."},
                  {"WP", "WD", "L", "L", "VP", "VD", "L", "L"}},
        OrderCase{"BlancCheckOfTwoTargets",
                  "16f628a",
                  "DC",
                  "B",
                  false,
                  {"Data Memory Blanc Check...", "[Data Memory Blanc Check... OK!]",
                   "Configuration Word Blanc Check...", "[Configuration Word Blanc Check... OK!]", "Ready", "Ready..."},
                  {"BD", "L"}},
        OrderCase{"ProtectWritesTheConfigurationWordOnce",
                  "16f628a",
                  "PC",
                  "WVP",
                  false,
                  {"Writing Program Memory ...", "[Program Memory Write... OK!]", "Verify Program Memory ...",
                   "[Program Memory Verify... OK!]", "Writing Configuration Word...", "[Code Protect Device... OK!]",
                   "Ready", "Ready..."},
                  {"WP", "VP", "L"}},
        OrderCase{
            "EraseThenBlancCheckThenWrite",
            "16f628a",
            "PI",
            "EBW",
            false,
            {"Erasing chip...", "Program Memory Blanc Check...", "[Program Memory Blanc Check... OK!]",
             "ID Code Blanc Check...", "[ID Code Blanc Check... OK!]", "Writing Program Memory ...",
             "[Program Memory Write... OK!]", "Writing ID Code...", "[ID Code Write... OK!]", "Ready", "Ready..."},
            {"E", "BP", "L", "WP", "L"}},
        OrderCase{"EraseAloneSilent",
                  "16f628a",
                  "P",
                  "E",
                  true,
                  {"Erasing chip...", "Ready", "[Batch Done]", "Ready..."},
                  {"E"}},
        OrderCase{"ReloadAsksForTheFileWhenNoneWasLoaded",
                  "16f628a",
                  "P",
                  "LW",
                  false,
                  {"Reloading from file...", "[open]", "[File loaded successfully]", "Writing Program Memory ...",
                   "[Program Memory Write... OK!]", "Ready", "Ready..."},
                  {"WP"}},
        OrderCase{
            "ReloadSilentShowsNoLoadResult",
            "16f628a",
            "P",
            "LW",
            true,
            {"Reloading from file...", "[open]", "Writing Program Memory ...", "Ready", "[Batch Done]", "Ready..."},
            {"WP"}},
        // The 12-bit core reaches its ID and configuration words by address
        // steps: their verify reads show as block reads of program memory.
        OrderCase{"TwelveBitPart",
                  "12c508/518",
                  "PIC",
                  "WV",
                  true,
                  {"Writing Program Memory ...", "Writing ID Code...", "Writing Configuration Word...",
                   "Verify Program Memory ...", "Verify ID Code...", "Verify Configuration Word...", "Ready",
                   "[Batch Done]", "Ready..."},
                  {"WP", "L", "L", "VP", "RP", "RP"}}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// Protect with "None" chosen still protects the whole chip; any other
// choice writes the level chosen.
class ProtectStep : public BatchFixture {
 protected:
  // Runs Write (configuration word) or Protect with the protection list at
  // `level`; the chip's configuration word afterwards.
  uint16_t Run(const std::string& steps, const std::string& level) {
    toviku::TMainForm& f = Main();
    Choose("C", steps);
    Set(f.SilentCbx, true);
    // EXPECT rather than ASSERT is used because gtest's ASSERT macros need a function that returns
    // void, and Run returns the word.
    EXPECT_TRUE(ws.Pick(*f.ProtectComboBox, level));
    ExpectSummary();
    sim.ClearLog();
    Start();
    ws.VerifyExpectations();
    // Writing or protecting only the configuration word is a single powered location stretch.
    EXPECT_EQ(Ops(), std::vector<std::string>{"L"});
    return sim.ConfigWord();
  }
};

TEST_F(ProtectStep, NoneWritesTheFullyProtectedWordAndOtherLevelsTheirOwn) {
  UseDevice("16f628");  // offers several protection levels
  // Write with "None" chosen writes the unprotected word, which matches the configuration field.
  const uint16_t open = Run("W", "None");
  EXPECT_EQ(simlog::Hex4(open), Main().ConfigMaskEdit->Text());
  const uint16_t all = Run("P", "All");
  EXPECT_EQ(simlog::Hex4(all), Main().ConfigMaskEdit->Text());  // mode 0: the field shows what was written
  const uint16_t none = Run("P", "None");
  // Protect with "None" writes the same word as "All": the whole chip is protected.
  EXPECT_EQ(none, all);
  EXPECT_NE(none, open);
  // The field keeps the word of the controls, not the protected one.
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), simlog::Hex4(open));
  const uint16_t upper = Run("P", "Upper 3/4");
  EXPECT_EQ(simlog::Hex4(upper), Main().ConfigMaskEdit->Text());
  // A partial level gives a word distinct from both the fully protected one and the unprotected
  // one.
  EXPECT_NE(upper, all);
  EXPECT_NE(upper, open);
}

class ReloadStep : public BatchFixture {};

// After a first successful load the step reads the open dialog's file again,
// without asking.
TEST_F(ReloadStep, ReadsTheSameFileAgainWithoutAskingOnceALoadSucceeded) {
  Choose("P", "LW");
  Set(Main().SilentCbx, true);
  // A single word at address 0; the dialog is expected only for this first batch.
  const std::string file = WriteHex("a.hex", {HexLine(0, {0x1111}), ":00000001FF"});
  ws.ExpectOpenDialog().Accept(file);
  ExpectSummary();
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(sim.ProgramWord(0), 0x1111);

  // The same path is rewritten with new contents; the second batch must pick these up without
  // opening the dialog again.
  WriteHex("a.hex", {HexLine(0, {0x2222, 0x0123}), ":00000001FF"});
  ws.trace.clear();
  ExpectSummary();
  Start();
  ws.VerifyExpectations();
  // The trace holds no "[open]", which proves the step did not ask for a file a second time.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"Reloading from file...", "Writing Program Memory ...", "Ready",
                                              "[Batch Done]", "Ready..."}));
  EXPECT_EQ(sim.ProgramWord(0), 0x2222);
  EXPECT_EQ(sim.ProgramWord(1), 0x0123);
}

// Cancelled or failed, the reload ends the batch before the erase with no
// message of the batch's own.
TEST_F(ReloadStep, ACancelledOrFailedReloadEndsTheBatchBeforeTheErase) {
  Choose("PI", "LEW");
  ws.ExpectOpenDialog().Cancel();
  Start();
  ws.VerifyExpectations();
  // After the cancel there is no box of the batch's own and no chip operation, and only the
  // released "Ready..." follows.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"Reloading from file...", "[open]", "Ready..."}));
  EXPECT_TRUE(Ops().empty());
  ExpectReleased();

  // A file without ID records: the load's own warning, then nothing.
  const std::string file = WriteHex("p.hex", {HexLine(0, {0x1111}), ":00000001FF"});
  ws.trace.clear();
  ws.ExpectOpenDialog().Accept(file);
  ws.ExpectMessage("<ID Code> Records NOT found").OfType(TMsgDlgType::mtWarning);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Seen(), (std::vector<std::string>{"Reloading from file...", "[open]", "[<ID Code> Records NOT found]",
                                              "Ready..."}));
  EXPECT_TRUE(Ops().empty());
  // The chip's word 0 still reads 3FFFh, so neither the erase nor the write ran.
  EXPECT_EQ(sim.ProgramWord(0), 0x3FFF);
  ExpectReleased();

  // Records for both areas, then a line that is no record: the file is refused.
  const std::string bad =
      WriteHex("bad.hex", {HexLine(0, {0x1111}), HexLine(0x2000, {1, 2, 3, 4}), "garbage", ":00000001FF"});
  // The refusal starts with the file's path and then names the line and column that failed.
  const std::string refusal = bad +
                              "\nLine 3: the byte count is not hexadecimal: column 3 holds \"r\".\n"
                              "The file was not loaded; nothing was changed.";
  // A known cell value lets the test show that a refused file leaves the image untouched.
  SetProgCell(0, "2222");
  ws.trace.clear();
  ws.ExpectOpenDialog().Accept(bad);
  ws.ExpectMessage(refusal).OfType(TMsgDlgType::mtError);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Seen(), (std::vector<std::string>{"Reloading from file...", "[open]", "[" + refusal + "]", "Ready..."}));
  EXPECT_TRUE(Ops().empty());
  EXPECT_EQ(ProgCell(0), "2222");
  ExpectReleased();
}

}  // namespace
}  // namespace batchtest
