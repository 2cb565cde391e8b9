// The rules that tie the step and target boxes together, the two "Max"
// buttons, and the checks that come before a batch touches the chip: the
// selection checks, the address check and the 8-word alignment.
#include <ostream>
#include <string>
#include <vector>

#include "BatchFixture.h"

namespace batchtest {
namespace {

using platform::TCheckBox;

// Adds to the batch fixture helpers that read and set the seven step boxes as one pattern string,
// so a test can state a whole tick state in one short literal.
class BoxRules : public BatchFixture {
 protected:
  // The order here is the order of the pattern letters: index i of a pattern, and the box field of
  // a row, both address Steps()[i].
  std::vector<TCheckBox*> Steps() {
    toviku::TMainForm& f = Main();
    return {f.ToDoReadCbx,  f.ToDoReloadCbx, f.ToDoEraseCbx,  f.ToDoBlancCbx,
            f.ToDoWriteCbx, f.ToDoVerifyCbx, f.ToDoProtectCbx};
  }
  // The ticks of the seven steps as "RLEBWVP" with "-" for an unticked box.
  std::string Ticks() {
    // Each letter stands at the index of its box in Steps(), so a ticked Write box shows as 'W' at
    // position 4.
    const char* letters = "RLEBWVP";
    std::string s;
    for (std::size_t i = 0; i < 7; ++i) s += Steps()[i]->Checked() ? letters[i] : '-';
    return s;
  }
  void TickOnly(const std::string& pattern) {
    Set(Main().ConfigTargetCbx, true);  // Protect can be ticked only with that target
    // The boxes are set from the code in pattern order, Read first, and the assertion checks that
    // the pattern still holds afterwards. A test whose starting state is not what its row claims
    // stops here, before the click under test.
    for (std::size_t i = 0; i < 7; ++i) Steps()[i]->SetChecked(pattern[i] != '-');
    ASSERT_EQ(Ticks(), pattern);
  }
};

// Protect is enabled only while the configuration target is ticked. Unticking that target both
// unticks and disables Protect. Ticking the target again does not restore Protect's earlier tick.
TEST_F(BoxRules, ProtectStartsDisabledAndFollowsTheConfigurationTarget) {
  toviku::TMainForm& f = Main();
  EXPECT_FALSE(f.ConfigTargetCbx->Checked());
  EXPECT_FALSE(f.ToDoProtectCbx->Enabled());
  Set(f.ConfigTargetCbx, true);
  EXPECT_TRUE(f.ToDoProtectCbx->Enabled());
  Set(f.ToDoProtectCbx, true);
  Set(f.ConfigTargetCbx, false);
  EXPECT_FALSE(f.ToDoProtectCbx->Checked());
  EXPECT_FALSE(f.ToDoProtectCbx->Enabled());
  // Ticked again from the code (a project load): the box is enabled, not ticked.
  f.ConfigTargetCbx->SetChecked(true);
  EXPECT_TRUE(f.ToDoProtectCbx->Enabled());
  EXPECT_FALSE(f.ToDoProtectCbx->Checked());
}

// One row of the step table: the pattern before, the box toggled, and the pattern the rules must
// leave.
struct StepRule {
  const char* before;  // ticks before, "RLEBWVP" with "-" for unticked
  int box;             // the box the user clicks, 0..6 as in the pattern
  const char* after;
};

// Lets gtest show a failing row as its starting pattern and the box clicked, instead of raw bytes.
void PrintTo(const StepRule& r, std::ostream* os) { *os << r.before << " click " << r.box; }

class StepRules : public BoxRules, public ::testing::WithParamInterface<StepRule> {};

TEST_P(StepRules, ReadRunsAloneAndAnUntickChangesNothingElse) {
  const StepRule& r = GetParam();
  TickOnly(r.before);
  // The click flips the box's current state. A row whose box is ticked in before therefore tests
  // an untick, and one whose box is blank tests a tick.
  Set(Steps()[std::size_t(r.box)], !Steps()[std::size_t(r.box)]->Checked());
  EXPECT_EQ(Ticks(), r.after);
  EXPECT_TRUE(ws.trace.empty()) << ws.trace.front();  // no note on this part
}

// For example, "-LEBWVP" with box 0 ticks Read, and Read clears all six others, leaving "R------".
// The same box from "R------" only unticks Read, giving "-------".
INSTANTIATE_TEST_SUITE_P(Table, StepRules,
                         ::testing::Values(
                             // Read unticks every other step.
                             StepRule{"-LEBWVP", 0, "R------"}, StepRule{"----W--", 0, "R------"},
                             // Any other step unticks Read.
                             StepRule{"R------", 1, "-L-----"}, StepRule{"R------", 2, "--E----"},
                             StepRule{"R------", 3, "---B---"}, StepRule{"R------", 4, "----W--"},
                             StepRule{"R------", 5, "-----V-"}, StepRule{"R------", 6, "------P"},
                             // Unticking never changes another box.
                             StepRule{"R------", 0, "-------"}, StepRule{"-LEBWVP", 1, "--EBWVP"},
                             StepRule{"-LEBWVP", 2, "-L-BWVP"}, StepRule{"-LEBWVP", 3, "-LE-WVP"},
                             StepRule{"-LEBWVP", 4, "-LEB-VP"}, StepRule{"-LEBWVP", 5, "-LEBW-P"},
                             StepRule{"-LEBWVP", 6, "-LEBWV-"}));

// The whole-row write of these two parts is always followed by a verify.
class WholeRowParts : public BoxRules, public ::testing::WithParamInterface<const char*> {};

// From both starting patterns, ticking Write must end at "----WV-". From "R------" Read is cleared
// as well. From "-----V-" the note still appears, although Verify was already ticked.
TEST_P(WholeRowParts, WriteTicksVerifyWithANoteAlsoWhenVerifyIsTicked) {
  UseDevice(GetParam());
  for (const char* before : {"R------", "-----V-"}) {
    SCOPED_TRACE(before);
    TickOnly(before);
    ws.trace.clear();
    // The expectation is registered before the click because the note is shown while the click is
    // being handled. The trace is cleared first so that notes from TickOnly do not count.
    ws.ExpectMessage("Verify process enabled automatically!...").OfType(TMsgDlgType::mtCustom);
    Set(Main().ToDoWriteCbx, true);
    EXPECT_EQ(Ticks(), "----WV-");
    ws.VerifyExpectations();
    // Unticking Write leaves Verify ticked and shows nothing.
    Set(Main().ToDoWriteCbx, false);
    EXPECT_EQ(Ticks(), "-----V-");
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, WholeRowParts, ::testing::Values("16f873a/874a", "16f876a/877a"));

// Expected end addresses of the program and data ranges after Max, written as the fields show
// them, with four hex digits and two hex digits.
struct MaxCase {
  const char* part;
  const char* progEnd;
  const char* dataEnd;
};

void PrintTo(const MaxCase& c, std::ostream* os) { *os << c.part; }

class MaxButtons : public BoxRules, public ::testing::WithParamInterface<MaxCase> {};

TEST_P(MaxButtons, SetTheWholeRangeOfThePartLeavingTheCalibrationWordOut) {
  const MaxCase& c = GetParam();
  UseDevice(c.part);
  toviku::TMainForm& f = Main();
  // The fields start off non-zero, so a start of "0000" or "00" afterwards can only have come from
  // the Max buttons.
  f.ProgStartMaskEdit->SetText("0123");
  f.ProgEndMaskEdit->SetText("0124");
  f.DataStartMaskEdit->SetText("12");
  f.DataEndMaskEdit->SetText("13");
  ASSERT_TRUE(ws.Click(*f.ProgMemMaxBtn));
  EXPECT_EQ(f.ProgStartMaskEdit->Text(), "0000");
  EXPECT_EQ(f.ProgEndMaskEdit->Text(), c.progEnd);
  EXPECT_EQ(f.DataStartMaskEdit->Text(), "12");  // the other range is left alone
  if (f.DataMemBaxBtn->IsEffectivelyEnabled()) {
    ASSERT_TRUE(ws.Click(*f.DataMemBaxBtn));
    EXPECT_EQ(f.DataStartMaskEdit->Text(), "00");
    EXPECT_EQ(f.DataEndMaskEdit->Text(), c.dataEnd);
  }
  f.DataMemBaxBtnClick(nullptr);  // from the code also without data EEPROM
  EXPECT_EQ(f.DataStartMaskEdit->Text(), "00");
  EXPECT_EQ(f.DataEndMaskEdit->Text(), c.dataEnd);
}

// For example, 12f629/675 ends at 03FE instead of 03FF, and 12c508/518 at 01FE, because the last
// word is left out. 16f84 covers all of 03FF.
INSTANTIATE_TEST_SUITE_P(Parts, MaxButtons,
                         ::testing::Values(MaxCase{"12f629/675", "03FE", "7F"}, MaxCase{"16f628", "07FF", "7F"},
                                           MaxCase{"16f876a/877a", "1FFF", "FF"}, MaxCase{"16f84", "03FF", "3F"},
                                           MaxCase{"12c508/518", "01FE", "00"}));

// ---- before the batch touches the chip ---------------------------------------

class SelectionChecks : public BoxRules {};

TEST_F(SelectionChecks, NoTargetOrNoStepShowsItsWarningAndTouchesNoControl) {
  toviku::TMainForm& f = Main();
  Set(f.ToDoBlancCbx, true);
  const std::string status = f.MsgLabel->Caption();
  // The count of enabled-state changes taken here lets the end of the test show that neither
  // warning disabled or re-enabled any control.
  const std::size_t enables = ws.Changes(platform::Prop::Enabled);
  ws.ExpectMessage("No target selected!...").OfType(TMsgDlgType::mtWarning).WithButtons(platform::mbOK);
  // First case: a step is ticked but no target.
  Start();
  ws.VerifyExpectations();

  Set(f.ToDoBlancCbx, false);
  // Second case: a target is ticked but no step. The cleared trace must then hold only the
  // warning's text.
  Set(f.IDCodeTargetCbx, true);
  ws.trace.clear();
  ws.ExpectMessage("Nothing to do!...").OfType(TMsgDlgType::mtWarning).WithButtons(platform::mbOK);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(ws.trace, std::vector<std::string>{"[Nothing to do!...]"});

  // Neither check disabled anything nor reached the programmer.
  EXPECT_EQ(ws.Changes(platform::Prop::Enabled), enables);
  // An empty simulator log shows that neither check opened a conversation with the programmer.
  EXPECT_TRUE(sim.Log().empty());
  EXPECT_EQ(f.MsgLabel->Caption(), status);
}

TEST_F(SelectionChecks, NothingToDoCountsEveryStepBox) {
  toviku::TMainForm& f = Main();
  // With nothing ticked, NothingToDo shows its warning and returns true. The expectation is set
  // inside the lambda so it is in place before the call.
  EXPECT_TRUE([&] {
    ws.ExpectMessage("Nothing to do!...");
    return f.NothingToDo();
  }());
  // The configuration target is ticked first so that Protect can be ticked. Each step box on its
  // own must then be enough to give work.
  Set(f.ConfigTargetCbx, true);
  for (TCheckBox* step : Steps()) {
    step->SetChecked(true);
    EXPECT_FALSE(f.NothingToDo()) << step->Name();
    step->SetChecked(false);
  }
}

// trace is the list of boxes expected in order, each in brackets as the trace records it, with
// "[Batch Done]" standing for the summary. ops is the list Ops() must report.
struct RangeCase {
  const char* name;
  bool prog, data;  // targets ticked besides the ID code
  const char *progStart, *progEnd, *dataStart, *dataEnd;
  std::vector<std::string> trace;
  std::vector<std::string> ops;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class AddressCheck : public BoxRules, public ::testing::WithParamInterface<RangeCase> {};

const char kProgReversed[] = "[Program Memory Start Address > End Address\rProcess can not start!...]";
const char kDataReversed[] = "[Data Memory Start Address > End Address\rProcess can not start!...]";

TEST_P(AddressCheck, AReversedRangeOfATickedTargetStopsTheBatchBeforeTheChip) {
  const RangeCase& c = GetParam();
  toviku::TMainForm& f = Main();
  Set(f.PrgMemTargetCbx, c.prog);
  Set(f.DataMemTargetCbx, c.data);
  Set(f.IDCodeTargetCbx, true);
  Set(f.ToDoBlancCbx, true);
  Set(f.SilentCbx, true);
  f.ProgStartMaskEdit->SetText(c.progStart);
  f.ProgEndMaskEdit->SetText(c.progEnd);
  f.DataStartMaskEdit->SetText(c.dataStart);
  f.DataEndMaskEdit->SetText(c.dataEnd);
  ws.trace.clear();
  // Each expected box becomes an expectation: the summary marker maps to ExpectSummary, and any
  // other entry is passed with its brackets stripped by substr.
  for (const std::string& box : c.trace) {
    if (box == "[Batch Done]")
      ExpectSummary();
    else
      ws.ExpectMessage(box.substr(1, box.size() - 2)).OfType(TMsgDlgType::mtCustom).WithButtons(platform::mbOK);
  }
  Start();
  EXPECT_EQ(Boxes(), c.trace);
  EXPECT_EQ(Ops(), c.ops);
  ExpectReleased();
}

// Only the ranges of ticked targets are checked, and the program range comes first. In
// BothReversedProgFirst both ranges are reversed, yet only the program box appears. In
// ReversedButUnticked both are reversed, but neither target is ticked, so the batch runs with the
// ID code alone.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressCheck,
    ::testing::Values(
        RangeCase{"ProgReversed", true, false, "0010", "000F", "00", "7F", {kProgReversed}, {}},
        RangeCase{"BothReversedProgFirst", true, true, "0010", "000F", "10", "0F", {kProgReversed}, {}},
        RangeCase{"DataReversed", true, true, "0000", "000F", "10", "0F", {kDataReversed}, {}},
        RangeCase{"ReversedButUnticked", false, false, "0010", "000F", "10", "0F", {"[Batch Done]"}, {"L"}},
        RangeCase{"DataUntickedProgRuns", true, false, "0000", "000F", "10", "0F", {"[Batch Done]"}, {"BP", "L"}},
        RangeCase{"OneWordOneByte", true, true, "0005", "0005", "11", "11", {"[Batch Done]"}, {"BP", "BD", "L"}}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

struct AlignCase {
  const char* name;
  const char* part;
  bool progTarget;
  const char *start, *end;
  const char* box;  // "": no box
  platform::TModalResult answer;
  const char *startAfter, *endAfter;
  std::vector<std::string> ops;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class Alignment : public BoxRules, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, TheWholeRowPartsWriteOnlyWholeRowsAfterTheUserAgrees) {
  const AlignCase& c = GetParam();
  UseDevice(c.part);
  toviku::TMainForm& f = Main();
  Set(f.PrgMemTargetCbx, c.progTarget);
  Set(f.IDCodeTargetCbx, !c.progTarget);
  Set(f.SilentCbx, true);
  // 16f628a has no whole-row write, so ticking Write shows no automatic-verify note for it.
  if (std::string(c.part) != "16f628a") ws.ExpectMessage("Verify process enabled automatically!...");
  Set(f.ToDoWriteCbx, true);
  Set(f.ToDoVerifyCbx, true);
  f.ProgStartMaskEdit->SetText(c.start);
  f.ProgEndMaskEdit->SetText(c.end);
  // Each image word from 0 to 3F holds 1000h plus its address. The chip contents then show exactly
  // which addresses the write covered.
  for (unsigned a = 0; a < 0x40; ++a) SetProgCell(a, simlog::Hex4(0x1000 + a));
  ws.VerifyExpectations();
  ws.trace.clear();
  if (*c.box)
    ws.ExpectMessage(c.box).OfType(TMsgDlgType::mtConfirmation).WithButtons(platform::mbOKCancel).Answer(c.answer);
  if (!c.ops.empty()) ExpectSummary();
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(f.ProgStartMaskEdit->Text(), c.startAfter);
  EXPECT_EQ(f.ProgEndMaskEdit->Text(), c.endAfter);
  EXPECT_EQ(Ops(), c.ops);
  // The range is parsed back from the fields as the batch left them. Inside it every word must
  // carry its image value, and outside it every word must still be blank (3FFF).
  if (c.progTarget && !c.ops.empty()) {
    // The write covered the aligned range and nothing beyond it.
    const unsigned from = unsigned(std::stoul(c.startAfter, nullptr, 16)),
                   to = unsigned(std::stoul(c.endAfter, nullptr, 16));
    for (unsigned a = 0; a < 0x40; ++a)
      EXPECT_EQ(sim.ProgramWord(uint16_t(a)), a >= from && a <= to ? 0x1000 + a : 0x3FFF) << a;
  }
  ExpectReleased();
}

const char kBoth[] =
    "Program memory start address will be aligned to 0000\rProgram memory end address will be aligned to 0FFF\r";

// Cancel and closing the box without a button both leave the fields as they were, and nothing
// reaches the chip. An already aligned range such as 0008..001F shows no box.
INSTANTIATE_TEST_SUITE_P(
    Table, Alignment,
    ::testing::Values(
        AlignCase{"BothCancelled", "16f876a/877a", true, "0003", "0FFA", kBoth, mrCancel, "0003", "0FFA", {}},
        AlignCase{"ClosedWithoutAButton", "16f876a/877a", true, "0003", "0FFA", kBoth, mrNone, "0003", "0FFA", {}},
        AlignCase{"BothAccepted",
                  "16f873a/874a",
                  true,
                  "0003",
                  "001A",
                  "Program memory start address will be aligned to 0000\r"
                  "Program memory end address will be aligned to 001F\r",
                  mrOk,
                  "0000",
                  "001F",
                  {"WP", "VP"}},
        AlignCase{"EndOnly",
                  "16f876a/877a",
                  true,
                  "0008",
                  "0010",
                  "Program memory end address will be aligned to 0017\r",
                  mrOk,
                  "0008",
                  "0017",
                  {"WP", "VP"}},
        AlignCase{"StartOnly",
                  "16f876a/877a",
                  true,
                  "0011",
                  "001F",
                  "Program memory start address will be aligned to 0010\r",
                  mrOk,
                  "0010",
                  "001F",
                  {"WP", "VP"}},
        AlignCase{"AlignedNoBox", "16f876a/877a", true, "0008", "001F", "", mrOk, "0008", "001F", {"WP", "VP"}},
        AlignCase{"ProgramTargetUnticked", "16f876a/877a", false, "0003", "0FFA", "", mrOk, "0003", "0FFA", {"L", "L"}},
        AlignCase{"OtherPartsWriteAnyRange", "16f628a", true, "0003", "001A", "", mrOk, "0003", "001A", {"WP", "VP"}}),
    [](const ::testing::TestParamInfo<AlignCase>& i) { return std::string(i.param.name); });

// The alignment reads both fields even when the program target is not ticked.
TEST_F(BoxRules, AnAddressFieldThatIsNoNumberEndsTheBatchThroughTheErrorReport) {
  UseDevice("16f876a/877a");
  toviku::TMainForm& f = Main();
  Set(f.IDCodeTargetCbx, true);
  ws.ExpectMessage("Verify process enabled automatically!...");
  Set(f.ToDoWriteCbx, true);
  // "0_FF" is not a number, and the alignment reads this field even though the program target is
  // unticked.
  f.ProgEndMaskEdit->SetText("0_FF");
  ws.VerifyExpectations();
  // The field's text reaches the integer conversion with a "$" in front, and the failure ends the
  // batch through the exception report with no operation done.
  ws.ExpectException("\"$0_FF\" is an invalid integer").Answer(mrOk);
  Start();
  ws.VerifyExpectations();
  EXPECT_TRUE(Ops().empty());
  ExpectReleased();
}

}  // namespace
}  // namespace batchtest
