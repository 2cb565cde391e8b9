// The single chip operations: the R and W buttons of the configuration word,
// the ID code and the calibration value, "Write Config (Test)" and "Protect
// All", with their questions, guards and messages.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "BatchFixture.h"

namespace batchtest {
namespace {

using picsim::CommandMatch;
using platform::mbOK;
using platform::mbOKCancel;
using platform::mbYesNo;

// Fixture for the single operations: besides the batch fixture it records the state of the
// controls at every message box, so each test can prove the question was asked while the guard
// held.
class SingleOps : public BatchFixture {
 protected:
  // The guard's state while a question is open: true when the controls were locked.
  std::vector<bool> lockedAtBox;
  // The onBox hook runs whenever a box is shown; it pushes true only when StartBtn and ConfigBox
  // are both disabled at that moment, so one enabled control is enough to record false.
  void SetUp() override {
    BatchFixture::SetUp();
    ws.onBox = [this] { lockedAtBox.push_back(!Main().StartBtn->Enabled() && !Main().ConfigBox->Enabled()); };
  }
  // Makes the simulator refuse the acknowledgement of the matching command on its given
  // occurrence: 1 refuses the first power-on of the operation, 2 lets the first through and
  // refuses the second, as Protect All's write needs.
  void RefusePowerOn(int occurrence = 1) { sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04, occurrence}); }
};

// ---- the guarded operations: question, guard, decline -----------------------

struct Guarded {
  // Used both as the gtest name of the case and as its printed form.
  const char* name;
  const char* device;
  // Called directly as (Main().*handler)(nullptr), so the test runs the handler without a button
  // click.
  void (toviku::TMainForm::*handler)(platform::TObject*);
  const char* question;
  TMsgDlgType type;
  platform::TMsgDlgButtons buttons;
  // mrYes for Yes/No boxes and mrOk for OK/Cancel; the test picks its refusal from this, mrNo for
  // the first and mrCancel for the second.
  platform::TModalResult yes;
  // Protect All leaves "Ready" after a refusal while the other operations leave "Ready...", so the
  // caption is kept per case.
  const char* statusAfter;
};

// Lets gtest print a parameter by its name instead of a dump of the struct's bytes.
void PrintTo(const Guarded& g, std::ostream* os) { *os << g.name; }

// Shared by the guarded table, the Write Config (Test) test and the bad-field table; each \r
// starts a new line of the dialog text, and the text must match exactly.
const char kTestQuestion[] =
    "Write Configuration Word?...\rCAUTION!... This function does NOT use controls !...\r"
    "What is seen in the Configuration Word Edit Box will be written exactly.\rContinue?...";

// One row per guarded operation; the calibration write uses 12f629/675 while the others use
// 16f628a.
const Guarded kGuarded[] = {
    {"WriteConfig", "16f628a", &toviku::TMainForm::WriteConfigBtnClick, "Write Configuration Word?...",
     TMsgDlgType::mtWarning, mbYesNo, mrYes, "Ready..."},
    {"WriteIDCode", "16f628a", &toviku::TMainForm::WriteIDCodeBtnClick, "Write ID Code?...",
     TMsgDlgType::mtConfirmation, mbYesNo, mrYes, "Ready..."},
    {"WriteOscal", "12f629/675", &toviku::TMainForm::WriteOscalBtnClick, "Write Oscillator Calibration Value?...",
     TMsgDlgType::mtConfirmation, mbYesNo, mrYes, "Ready..."},
    {"WriteConfigTest", "16f628a", &toviku::TMainForm::WriteConfigTestMenuItemClick, kTestQuestion,
     TMsgDlgType::mtWarning, mbYesNo, mrYes, "Ready..."},
    {"ProtectAll", "16f628a", &toviku::TMainForm::ActionProtectMenuItemClick,
     "This Process will Protect ALL Device!... Proceed?", TMsgDlgType::mtWarning, mbOKCancel, mrOk, "Ready"},
};

class GuardedOps : public SingleOps, public ::testing::WithParamInterface<Guarded> {};

// Each operation is refused twice, once with its own negative answer and once with mrNone as a box
// closed without a choice; both must end the same way.
TEST_P(GuardedOps, DecliningSendsNothingShowsNothingAndReleasesTheControls) {
  const Guarded& g = GetParam();
  // The device is switched only when the fixture's current one differs.
  if (std::string(g.device) != device) UseDevice(g.device);
  // Worked example: ProtectAll has yes == mrOk, so it is answered mrCancel and then mrNone;
  // WriteConfig has mrYes, so it gets mrNo and then mrNone.
  for (platform::TModalResult no : {g.yes == mrYes ? mrNo : mrCancel, mrNone}) {
    // Both records are cleared per pass so the second refusal is judged only on its own boxes and
    // guard states.
    ws.trace.clear();
    lockedAtBox.clear();
    ws.ExpectMessage(g.question).OfType(g.type).WithButtons(g.buttons).Answer(no);
    (Main().*g.handler)(nullptr);
    ws.VerifyExpectations();
    // Exactly one box was shown, the question itself, in the bracketed form Boxes() gives; a
    // refusal adds no message of its own.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"[" + std::string(g.question) + "]"});
    EXPECT_EQ(lockedAtBox, std::vector<bool>{true});  // asked with the controls already locked
    // An empty simulator log means no command reached the chip.
    EXPECT_TRUE(sim.Log().empty());
    // The guard must release the controls again even though nothing ran.
    EXPECT_TRUE(Main().StartBtn->Enabled());
    EXPECT_TRUE(Main().ConfigBox->Enabled());
    EXPECT_EQ(Main().MsgLabel->Caption(), g.statusAfter);
  }
}

// The generator names each case after its param name, so a failure reads as
// Each/GuardedOps....../WriteConfig rather than by index.
INSTANTIATE_TEST_SUITE_P(Each, GuardedOps, ::testing::ValuesIn(kGuarded),
                         [](const ::testing::TestParamInfo<Guarded>& i) { return std::string(i.param.name); });

// ---- the configuration word ----------------------------------------------------

TEST_F(SingleOps, ReadConfigShowsTheChipsWordWithoutLockingAnything) {
  // The chip holds 0x3F25, which the read must show as the four hex digits "3F25".
  sim.SetConfigWord(0x3F25);
  // Counts Enabled changes before the click; an unchanged count afterwards proves the read neither
  // locked nor released any control.
  const std::size_t enables = ws.Changes(platform::Prop::Enabled);
  ASSERT_TRUE(ws.Click(*Main().ReadConfigBtn));
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3F25");
  EXPECT_EQ(toviku::ConfigWord, 0x3F25);
  EXPECT_EQ(Main().MsgLabel->Caption(), "Ready");
  EXPECT_EQ(ws.Changes(platform::Prop::Enabled), enables);
  EXPECT_TRUE(Boxes().empty());

  // Second read, refused: an error box appears and the earlier "3F25" must stay in the field, so a
  // failed read overwrites nothing.
  RefusePowerOn();
  ws.ExpectMessage("Error!... Reading Configuration Word...").OfType(TMsgDlgType::mtCustom).WithButtons(mbOK);
  ASSERT_TRUE(ws.Click(*Main().ReadConfigBtn));
  ws.VerifyExpectations();
  EXPECT_EQ(Main().MsgLabel->Caption(), "Ready");
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3F25");
}

TEST_F(SingleOps, WriteConfigWritesTheWordOfTheControls) {
  toviku::TMainForm& f = Main();
  // Flipping the watchdog box gives the controls a word that differs from the one they had, which
  // the write must then carry.
  Set(f.WatchdogCbx, !f.WatchdogCbx->Checked());
  // Mode 0 computes the global ConfigWord from the controls; its hex text becomes the expected
  // value for the chip and the field.
  f.ControlsToConfig(0);
  const std::string expected = simlog::Hex4(toviku::ConfigWord);
  ws.ExpectMessage("Write Configuration Word?...").Answer(mrYes);
  ASSERT_TRUE(ws.Click(*f.WriteConfigBtn));
  ws.VerifyExpectations();
  EXPECT_EQ(simlog::Hex4(sim.ConfigWord()), expected);
  EXPECT_EQ(f.ConfigMaskEdit->Text(), expected);
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready...");
  // A successful write logs exactly one operation.
  EXPECT_EQ(Ops(), std::vector<std::string>{"L"});

  // The log is cleared so the refused write is checked on its own.
  sim.ClearLog();
  RefusePowerOn();
  ws.ExpectMessage("Write Configuration Word?...").Answer(mrYes);
  ws.ExpectMessage("Error!... Writing Configuration Word...").OfType(TMsgDlgType::mtCustom).WithButtons(mbOK);
  ASSERT_TRUE(ws.Click(*f.WriteConfigBtn));
  ws.VerifyExpectations();
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready...");
  // After a refused write the controls are enabled again and the caption is "Ready...".
  EXPECT_TRUE(f.StartBtn->Enabled());
}

// The field's word reaches the chip as typed: the controls are not consulted
// and the band-gap bits are not read from the chip first.
TEST_F(SingleOps, WriteConfigTestWritesTheFieldExactlyBandGapBitsIncluded) {
  // The device of the band-gap case, where the usual write would take those bits from the chip.
  UseDevice("16f630/676");
  toviku::TMainForm& f = Main();
  sim.SetCalibration(0x3480, 0x3000);
  f.ConfigMaskEdit->SetText("1184");
  // Snapshots of the global word and one control, which the test write must leave as they are.
  const uint16_t configWord = toviku::ConfigWord;
  const bool watchdog = f.WatchdogCbx->Checked();
  ws.ExpectMessage(kTestQuestion).Answer(mrYes);
  ASSERT_TRUE(ws.Click(*f.WriteConfigTestMenuItem));
  ws.VerifyExpectations();
  // The chip receives 0x1184 exactly as typed, in a single operation.
  EXPECT_EQ(sim.ConfigWord(), 0x1184);
  EXPECT_EQ(Ops(), std::vector<std::string>{"L"});
  EXPECT_EQ(toviku::ConfigWord, configWord);
  EXPECT_EQ(f.WatchdogCbx->Checked(), watchdog);
  EXPECT_EQ(f.ConfigMaskEdit->Text(), "1184");
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready...");

  // The refused write must still show the writing error.
  sim.ClearLog();
  RefusePowerOn();
  ws.ExpectMessage(kTestQuestion).Answer(mrYes);
  ws.ExpectMessage("Error!... Writing Configuration Word...").OfType(TMsgDlgType::mtCustom);
  ASSERT_TRUE(ws.Click(*f.WriteConfigTestMenuItem));
  ws.VerifyExpectations();
}

// ---- Protect All -------------------------------------------------------------------

class ProtectAll : public SingleOps {
 protected:
  // The words the controls describe once set from `chip`: with the level of
  // the list (mode 0) and fully protected (mode 2).
  std::pair<std::string, uint16_t> WordsFor(uint16_t chip) {
    // Saves the global word and the field text, because the computation below overwrites both.
    toviku::TMainForm& f = Main();
    const uint16_t keep = toviku::ConfigWord;
    const std::string keepText = f.ConfigMaskEdit->Text();
    // Loads `chip` into the controls, then reads them back in mode 0 as hex text and in mode 2 as
    // a number.
    toviku::ConfigWord = chip;
    f.ConfigToControls();
    f.ControlsToConfig(0);
    const std::string mode0 = simlog::Hex4(toviku::ConfigWord);
    f.ControlsToConfig(2);
    const uint16_t mode2 = toviku::ConfigWord;
    // Restores the word and the field text, then redraws the controls, so the test starts from the
    // form it had.
    toviku::ConfigWord = keep;
    f.ConfigMaskEdit->SetText(keepText);
    f.ConfigToControls();
    return {mode0, mode2};
  }
};

TEST_F(ProtectAll, ProtectsTheChipsOwnWordAndKeepsTheReadWordInTheField) {
  toviku::TMainForm& f = Main();
  // The chip starts at 0x3F25; WordsFor gives the text that a read would put in the field and the
  // fully protected word.
  sim.SetConfigWord(0x3F25);
  const auto [asRead, protectedWord] = WordsFor(0x3F25);
  // The protected word must differ from the read word, or the later checks could not tell which
  // one was written.
  ASSERT_NE(simlog::Hex4(protectedWord), asRead);
  ws.ExpectMessage("This Process will Protect ALL Device!... Proceed?").Answer(mrOk);
  ws.ExpectMessage("Success!... Device All Code Protection Activated")
      .OfType(TMsgDlgType::mtInformation)
      .WithButtons(mbOK);
  ASSERT_TRUE(ws.Click(*f.ActionProtectMenuItem));
  ws.VerifyExpectations();
  // The chip gets the protected word, while the field and the global keep the word as read.
  EXPECT_EQ(sim.ConfigWord(), protectedWord);
  EXPECT_EQ(f.ConfigMaskEdit->Text(), asRead);
  EXPECT_EQ(simlog::Hex4(toviku::ConfigWord), asRead);
  // Two operations: the read of the chip's word, then the write.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"L", "L"}));
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready");
  EXPECT_TRUE(f.ActionMenuItem->Enabled());
}

TEST_F(ProtectAll, AFailedReadWritesNothingAndAFailedWriteSaysSo) {
  toviku::TMainForm& f = Main();
  // The first power-on, the read's, is refused.
  RefusePowerOn();
  ws.ExpectMessage("This Process will Protect ALL Device!... Proceed?").Answer(mrOk);
  ws.ExpectMessage("Error! Reading Configuration Word...\rDevice NOT Protected")
      .OfType(TMsgDlgType::mtError)
      .WithButtons(mbOK);
  ASSERT_TRUE(ws.Click(*f.ActionProtectMenuItem));
  ws.VerifyExpectations();
  // Only the read ran and it is marked failed as "L!"; no write followed.
  EXPECT_EQ(Ops(), std::vector<std::string>{"L!"});
  // Nothing was written, so the chip word is still 0x3FFF.
  EXPECT_EQ(sim.ConfigWord(), 0x3FFF);
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready");

  sim.ClearLog();
  RefusePowerOn(2);  // the write's power-on
  ws.ExpectMessage("This Process will Protect ALL Device!... Proceed?").Answer(mrOk);
  ws.ExpectMessage("Error! Writing Configuration Word...\rDevice NOT Protected").OfType(TMsgDlgType::mtError);
  ASSERT_TRUE(ws.Click(*f.ActionProtectMenuItem));
  ws.VerifyExpectations();
  // The read succeeds and the write is the failed operation.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"L", "L!"}));
  EXPECT_EQ(sim.ConfigWord(), 0x3FFF);
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready");
}

// ---- the ID code ---------------------------------------------------------------------

TEST_F(SingleOps, ReadAndWriteTheIDCode) {
  toviku::TMainForm& f = Main();
  // ID word i gets low nibble 0xC + i, for example 0x3FF0 | 0xC = 0x3FFC for word 0; the read
  // joins the four low nibbles in order into "CDEF".
  for (int i = 0; i < 4; ++i) sim.SetIdWord(i, uint16_t(0x3FF0 | (0xC + i)));
  ASSERT_TRUE(ws.Click(*f.ReadIDCodeBtn));
  EXPECT_EQ(f.IDCodeMaskEdit->Text(), "CDEF");
  EXPECT_EQ(toviku::IDCode, 0xCDEF);
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready");

  // Writing "5A3C" puts one hex digit into the low nibble of each ID word, in order: 5, A, 3, C.
  f.IDCodeMaskEdit->SetText("5A3C");
  sim.ClearLog();
  ws.ExpectMessage("Write ID Code?...").Answer(mrYes);
  ASSERT_TRUE(ws.Click(*f.WriteIDCodeBtn));
  ws.VerifyExpectations();
  EXPECT_EQ(sim.IdWord(0) & 0xF, 0x5);
  EXPECT_EQ(sim.IdWord(1) & 0xF, 0xA);
  EXPECT_EQ(sim.IdWord(2) & 0xF, 0x3);
  EXPECT_EQ(sim.IdWord(3) & 0xF, 0xC);
  EXPECT_EQ(toviku::IDCode, 0xCDEF);  // only a read or a file changes it
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready...");

  // A refused read shows its error and leaves the typed "5A3C" in the field.
  RefusePowerOn();
  ws.ExpectMessage("Error!... Reading IDCode...").OfType(TMsgDlgType::mtCustom).WithButtons(mbOK);
  ASSERT_TRUE(ws.Click(*f.ReadIDCodeBtn));
  ws.VerifyExpectations();
  EXPECT_EQ(f.IDCodeMaskEdit->Text(), "5A3C");
  // A refused write shows its error after the question has been answered yes.
  RefusePowerOn();
  ws.ExpectMessage("Write ID Code?...").Answer(mrYes);
  ws.ExpectMessage("Error!... Writing ID Code...").OfType(TMsgDlgType::mtCustom).WithButtons(mbOK);
  ASSERT_TRUE(ws.Click(*f.WriteIDCodeBtn));
  ws.VerifyExpectations();
}

// ---- the calibration value -------------------------------------------------------

TEST_F(SingleOps, ReadingTheCalibrationWordFillsTheFieldAndTheLastImageCell) {
  UseDevice("12f629/675");
  toviku::TMainForm& f = Main();
  // The calibration word 0x3480 is read from the last program address, 0x03FF on this part; the
  // field shows its low byte, 0x3480 & 0xFF = 0x80, as "80".
  sim.SetCalibration(0x3480, 0x3000);
  // A marker caption proves that the read leaves the status line alone.
  f.MsgLabel->SetCaption("before");
  ASSERT_TRUE(ws.Click(*f.OsCalReadBtn));
  EXPECT_EQ(f.OscalMaskEdit->Text(), "80");
  EXPECT_EQ(ProgCell(0x03FF), "3480");
  EXPECT_EQ(f.MsgLabel->Caption(), "before");
  EXPECT_TRUE(Boxes().empty());

  // The image cell is set back to "3FFF" so a refused read can be seen to leave it.
  SetProgCell(0x03FF, "3FFF");
  RefusePowerOn();
  ws.ExpectMessage("Error!... Reading Oscillator Calibration Data.").OfType(TMsgDlgType::mtCustom);
  ASSERT_TRUE(ws.Click(*f.OsCalReadBtn));
  ws.VerifyExpectations();
  EXPECT_EQ(ProgCell(0x03FF), "3FFF");
  EXPECT_EQ(f.OscalMaskEdit->Text(), "80");
}

// One part and the instruction word its calibration write must produce.
struct OscalWrite {
  const char* device;
  uint16_t word;  // 0: nothing may be written
};

// Prints a case by its device name.
void PrintTo(const OscalWrite& c, std::ostream* os) { *os << c.device; }

class CalibrationWrite : public SingleOps, public ::testing::WithParamInterface<OscalWrite> {};

TEST_P(CalibrationWrite, WritesTheValueAsTheInstructionOfItsCore) {
  const OscalWrite& c = GetParam();
  if (std::string(c.device) != device) UseDevice(c.device);
  toviku::TMainForm& f = Main();
  // The calibration location is the part's last program address, taken from the current device
  // record.
  const uint16_t last = toviku::CurDev.PMLast;
  sim.SetProgramWord(last, 0x3FFF);  // an erased calibration location
  const uint16_t before = sim.ProgramWord(last);
  const std::string cell = ProgCell(last);
  // "7C" becomes 0x0C7C on 12c508/518 and 12c509/519 and 0x347C on the other calibrated parts.
  f.OscalMaskEdit->SetText("7C");
  ws.ExpectMessage("Write Oscillator Calibration Value?...").Answer(mrYes);
  // On a part without a calibration value the handler refuses with an error box and sends nothing.
  if (!c.word) ws.ExpectMessage("Error!... Writing Oscillator Calibration Value...").OfType(TMsgDlgType::mtCustom);
  f.WriteOscalBtnClick(nullptr);  // also where the box is disabled: the handler itself decides
  ws.VerifyExpectations();
  if (c.word) {
    EXPECT_EQ(sim.ProgramWord(last), c.word);
    EXPECT_EQ(Ops(), std::vector<std::string>{"L"});
  } else {
    EXPECT_EQ(sim.ProgramWord(last), before);
    EXPECT_TRUE(sim.Log().empty());
  }
  EXPECT_EQ(ProgCell(last), cell);  // the image is not changed by the write
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready...");
}

// 16f628a and 16f84 have no HasOscal in the device table, so they expect no write.
INSTANTIATE_TEST_SUITE_P(Parts, CalibrationWrite,
                         ::testing::Values(OscalWrite{"12c508/518", 0x0C7C}, OscalWrite{"12c509/519", 0x0C7C},
                                           OscalWrite{"12ce674", 0x347C}, OscalWrite{"12ce673", 0x347C},
                                           OscalWrite{"16f630/676", 0x347C}, OscalWrite{"12f629/675", 0x347C},
                                           OscalWrite{"16f628a", 0}, OscalWrite{"16f84", 0}));

// A refused power-on during the calibration write must end in the writing error.
TEST_F(SingleOps, AFailedCalibrationWriteSaysSo) {
  UseDevice("12f629/675");
  RefusePowerOn();
  Main().OscalMaskEdit->SetText("7C");
  ws.ExpectMessage("Write Oscillator Calibration Value?...").Answer(mrYes);
  ws.ExpectMessage("Error!... Writing Oscillator Calibration Value...");
  ASSERT_TRUE(ws.Click(*Main().WriteOscalBtn));
  ws.VerifyExpectations();
}

// ---- a field that is no number --------------------------------------------------

struct BadField {
  const char* name;
  const char* device;
  void (toviku::TMainForm::*handler)(platform::TObject*);
  // Member pointer to the edit whose text the handler converts.
  platform::TMaskEdit* toviku::TMainForm::*field;
  // The underscore leaves a position of the mask unfilled, so the text is not a number.
  const char* text;
  const char* question;
  std::vector<std::string> ops;  // the ID write converts after the power-on
};

void PrintTo(const BadField& c, std::ostream* os) { *os << c.name; }

class BadFields : public SingleOps, public ::testing::WithParamInterface<BadField> {};

// The conversion error escapes the handler and must still leave the controls, the power and
// OperationDepth restored.
TEST_P(BadFields, EndThroughTheErrorReportWithTheControlsReleased) {
  const BadField& c = GetParam();
  if (std::string(c.device) != device) UseDevice(c.device);
  toviku::TMainForm& f = Main();
  (f.*c.field)->SetText(c.text);
  // The text read back from the edit builds the expected exception message, which shows it with a
  // leading '$'.
  const std::string shown = (f.*c.field)->Text();
  ws.ExpectMessage(c.question).Answer(mrYes);
  ws.ExpectException("\"$" + shown + "\" is an invalid integer").Answer(mrOk);
  // As a click runs it: the error that leaves the handler goes to the platform's report.
  platform::Application().HandleEvent([&] { (f.*c.handler)(nullptr); });
  ws.VerifyExpectations();
  EXPECT_EQ(Boxes().size(), 2u);  // no failure message of the handler's own
  // The ID write and the BandGapConfig write log "L" because they power on before converting; the
  // other two convert before any command.
  EXPECT_EQ(Ops(), c.ops);
  // The chip is unpowered again even when the error came after power-on.
  EXPECT_FALSE(sim.Powered());
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready...");
  EXPECT_TRUE(f.StartBtn->Enabled());
  EXPECT_TRUE(f.IDBox->Enabled());
  // The global operation depth is back at zero after the exception.
  EXPECT_EQ(toviku::OperationDepth, 0);
}

// The two configuration cases type the same "3F_F" but reach the conversion along different paths.
INSTANTIATE_TEST_SUITE_P(Each, BadFields,
                         ::testing::Values(BadField{"IDCode",
                                                    "16f628a",
                                                    &toviku::TMainForm::WriteIDCodeBtnClick,
                                                    &toviku::TMainForm::IDCodeMaskEdit,
                                                    "12_4",
                                                    "Write ID Code?...",
                                                    {"L"}},
                                           BadField{"Oscal",
                                                    "12f629/675",
                                                    &toviku::TMainForm::WriteOscalBtnClick,
                                                    &toviku::TMainForm::OscalMaskEdit,
                                                    "7_",
                                                    "Write Oscillator Calibration Value?...",
                                                    {}},
                                           BadField{"ConfigTest",
                                                    "16f628a",
                                                    &toviku::TMainForm::WriteConfigTestMenuItemClick,
                                                    &toviku::TMainForm::ConfigMaskEdit,
                                                    "3F_F",
                                                    kTestQuestion,
                                                    {}},
                                           BadField{"BandGapConfig",
                                                    "16f630/676",
                                                    &toviku::TMainForm::WriteConfigBtnClick,
                                                    &toviku::TMainForm::ConfigMaskEdit,
                                                    "3F_F",
                                                    "Write Configuration Word?...",
                                                    {"L"}}),
                         [](const ::testing::TestParamInfo<BadField>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace batchtest
