// Every failure ends the batch at once with its own message: later targets
// and steps are not attempted, and the controls are released.
#include <ostream>
#include <string>
#include <vector>

#include "BatchFixture.h"

namespace batchtest {
namespace {

using picsim::CommandMatch;

// One row of the failure table: the targets and steps to tick, the silent box, which power-on the
// simulator refuses, and what the user and the simulator's log must show afterwards.
struct FailCase {
  const char* targets;
  const char* steps;
  bool silent;
  int failingPowerOn;                      // the operation whose power-on the programmer refuses, from 1
  // Names as Operations() gives them, so the list also proves that no operation after the failing
  // one was attempted.
  std::vector<std::string> ops;            // the failing one last
  std::vector<std::string> successBefore;  // boxes before the failure (none in silent mode)
  // Text of the box that ends the batch; it is expected with the dialog type in `type` and only an
  // OK button.
  const char* failure;
  TMsgDlgType type;
};

// Lets gtest print a failing row readably, for example "WV on PDIC, power-on 5 silent", instead of
// dumping the struct's bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.steps << " on " << c.targets << ", power-on " << c.failingPowerOn << (c.silent ? " silent" : "");
}

class StepFailure : public BatchFixture, public ::testing::WithParamInterface<FailCase> {};

TEST_P(StepFailure, StopsTheBatchWithTheMessageOfTheStepAndTarget) {
  const FailCase& c = GetParam();
  toviku::TMainForm& f = Main();
  Choose(c.targets, c.steps);
  Set(f.SilentCbx, c.silent);
  // Small ranges keep each block operation short; they are the same in every row so that only the
  // refused power-on differs.
  Ranges("0000", "000F", "00", "07");
  f.IDCodeMaskEdit->SetText("0000");
  // Operations() reads an OR of bit 04h into register 20h as a power-on, so this refuses the
  // operation numbered failingPowerOn; for example 3 with "R" on PDIC lets both memory reads
  // finish and refuses the ID read, giving {"RP", "RD", "L!"}.
  sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04, c.failingPowerOn});
  // Success boxes are expected in table order before the failure; silent rows list none because
  // silent mode shows no per-step box.
  for (const std::string& box : c.successBefore) ws.ExpectMessage(box).OfType(TMsgDlgType::mtInformation);
  ws.ExpectMessage(c.failure).OfType(c.type).WithButtons(platform::mbOK);
  // Ops() then names only what Start() sent, not anything from the setup clicks.
  sim.ClearLog();
  Start();
  ws.VerifyExpectations();
  // An exact match shows the batch stopped at the refused operation rather than skipping it and
  // going on to the next target.
  EXPECT_EQ(Ops(), c.ops);
  ExpectReleased();
}

const TMsgDlgType kWarn = TMsgDlgType::mtWarning;

// "L!": the refused power-on was the operation's last command. The erase
// sends its power-off also then ("L").

INSTANTIATE_TEST_SUITE_P(
    EachStepAndTarget, StepFailure,
    ::testing::Values(
        FailCase{"PDIC", "R", false, 1, {"L!"}, {}, "Error... Reading Program Memory.", kWarn},
        FailCase{"PDIC", "R", false, 2, {"RP", "L!"}, {}, "Error... Reading Data Memory.", kWarn},
        FailCase{"PDIC", "R", false, 3, {"RP", "RD", "L!"}, {}, "Error... Reading ID Code.", kWarn},
        FailCase{"PDIC", "R", true, 4, {"RP", "RD", "L", "L!"}, {}, "Error!... Reading Configuration Word...", kWarn},
        FailCase{"PDIC", "B", false, 1, {"L!"}, {}, "Error...Blanc Checking Program Memory.", kWarn},
        FailCase{"PDIC",
                 "B",
                 false,
                 2,
                 {"BP", "L!"},
                 {"Program Memory Blanc Check... OK!"},
                 "Error... Blanc Checking Data Memory.",
                 kWarn},
        FailCase{"PDIC",
                 "B",
                 false,
                 3,
                 {"BP", "BD", "L!"},
                 {"Program Memory Blanc Check... OK!", "Data Memory Blanc Check... OK!"},
                 "Error... Blanc Checking ID Code.",
                 kWarn},
        FailCase{
            "PDIC", "B", true, 4, {"BP", "BD", "L", "L!"}, {}, "Error... Blanc Checking Configuration Word.", kWarn},
        FailCase{"PDIC", "WV", false, 1, {"L!"}, {}, "Error... Writing Program Memory.", kWarn},
        FailCase{"PDIC", "WV", true, 2, {"WP", "L!"}, {}, "Error... Writing Data Memory.", kWarn},
        FailCase{"PDIC", "WV", true, 3, {"WP", "WD", "L!"}, {}, "Error... Writing ID Code.", kWarn},
        FailCase{"PDIC",
                 "WV",
                 false,
                 4,
                 {"WP", "WD", "L", "L!"},
                 {"Program Memory Write... OK!", "Data Memory Write... OK!", "ID Code Write... OK!"},
                 "Error... Writing Configuration Word.",
                 kWarn},
        FailCase{"PDIC", "WV", true, 5, {"WP", "WD", "L", "L", "L!"}, {}, "Error... Verifying Program Memory.", kWarn},
        FailCase{
            "PDIC", "WV", true, 6, {"WP", "WD", "L", "L", "VP", "L!"}, {}, "Error... Verifying Data Memory.", kWarn},
        FailCase{
            "PDIC", "WV", true, 7, {"WP", "WD", "L", "L", "VP", "VD", "L!"}, {}, "Error... Verifying ID Code.", kWarn},
        FailCase{"PDIC",
                 "WV",
                 true,
                 8,
                 {"WP", "WD", "L", "L", "VP", "VD", "L", "L!"},
                 {},
                 "Error... Verifying Configuration Word.",
                 kWarn},
        // Protect writes the configuration word after Write skipped it.
        FailCase{"PC",
                 "WP",
                 false,
                 2,
                 {"WP", "L!"},
                 {"Program Memory Write... OK!"},
                 "Error... Writing Configuration Word.",
                 kWarn},
        FailCase{"PI", "EW", false, 1, {"L"}, {}, "Error! UnProtecting Pic...", TMsgDlgType::mtError},
        FailCase{"PI", "EW", true, 1, {"L"}, {}, "Error! UnProtecting Pic...", TMsgDlgType::mtError}));

class BatchFailure : public BatchFixture {};

// Word 002A lies inside the 0000–003F range, so the program blank check meets it; "BP" without "!"
// shows the check powered off before reporting, and the data and ID checks never started.
TEST_F(BatchFailure, AWordThatIsNotBlankFailsTheBlancCheckAndTheRestIsNotChecked) {
  Choose("PDI", "B");
  Ranges("0000", "003F", "00", "0F");
  sim.SetProgramWord(0x002A, 0x1234);
  ws.ExpectMessage("Error...Blanc Checking Program Memory.").OfType(TMsgDlgType::mtWarning);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Ops(), std::vector<std::string>{"BP"});
  ExpectReleased();
}

TEST_F(BatchFailure, AnIDCodeOtherThanTheFieldFailsItsVerify) {
  Choose("PIC", "V");
  Ranges("0000", "0007", "00", "0F");
  Main().IDCodeMaskEdit->SetText("1234");
  // Only ID word 2 is changed, so the mismatch comes from that one word against the 1234 in the
  // field.
  sim.SetIdWord(2, 0x0004);  // the chip holds FF4F
  ws.ExpectMessage("Program Memory Verify... OK!");
  ws.ExpectMessage("Error... Verifying ID Code.").OfType(TMsgDlgType::mtWarning);
  Start();
  ws.VerifyExpectations();
  // "L" with no second "L" shows the configuration word, though ticked, was never verified after
  // the ID failure.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"VP", "L"}));
  ExpectReleased();
}

TEST_F(BatchFailure, AWriteBlockThatIsRefusedEndsTheBatchBeforeTheVerify) {
  Choose("PD", "WV");
  Set(Main().SilentCbx, true);
  Ranges("0000", "001F", "00", "0F");
  // The first write block gets no receipt, so the batch stops inside "WP" and neither the data
  // write nor any verify follows.
  sim.FailStreamReceipt(1);
  ws.ExpectMessage("Error... Writing Program Memory.").OfType(TMsgDlgType::mtWarning);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Ops(), std::vector<std::string>{"WP"});
  ExpectReleased();
}

// The batch does not test whether the port was initialised: its first
// operation fails on the closed port, and the release opens it again.
TEST_F(BatchFailure, WithThePortReleasedTheFirstOperationFailsAndTheReleaseReopensIt) {
  Choose("PD", "W");
  Ranges("0000", "0007", "00", "07");
  ProgrammerLink::PortClose();
  ws.ExpectMessage("Error... Writing Program Memory.").OfType(TMsgDlgType::mtWarning);
  Start();
  ws.VerifyExpectations();
  // No command reached the simulator, so the failed write left no stretch in the log at all.
  EXPECT_TRUE(Ops().empty());
  ExpectReleased();
  // Open again: the same batch now runs.
  ws.ExpectMessage("Program Memory Write... OK!");
  ws.ExpectMessage("Data Memory Write... OK!");
  // The identical second batch succeeds only because the release reopened the port.
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Ops(), (std::vector<std::string>{"WP", "WD"}));
}

// An image cell that is no number ends the write through the platform's
// error report, after the controls are released and the target powered off.
TEST_F(BatchFailure, AnErrorInsideAStepReleasesTheControlsBeforeTheErrorReport) {
  Choose("PD", "WV");
  Ranges("0000", "000F", "00", "07");
  // "G" is not a hexadecimal digit, so the write step fails on the first cell it converts.
  SetProgCell(0x0000, "12G4");
  const std::string error = "Program memory address 0000h: \"12G4\" is not a hexadecimal number";
  // The report comes through the platform's exception path, not as one of the batch's own boxes;
  // answering OK lets Start() return.
  ws.ExpectException(error).Answer(mrOk);
  Start();
  ws.VerifyExpectations();
  const std::vector<std::string> ops = Ops();
  // "WP" without "!" and the unpowered simulator show the power-off was sent before the report
  // appeared.
  EXPECT_EQ(ops, std::vector<std::string>{"WP"});
  EXPECT_FALSE(sim.Powered());
  ExpectReleased();
  // The exception report is the only box: no failure box of the batch's own follows it.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[" + error + "]"});
}

}  // namespace
}  // namespace batchtest
