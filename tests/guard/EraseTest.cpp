// Bulk erase on the simulated programmer: the command sequence and waits of
// every erase group, the erase options of the two band-gap parts with the
// calibration data saved and written back, "Erase Flash" with its
// confirmation, and what each failure leaves behind.
#include <string>
#include <vector>

#include "GuardFixture.h"
#include "dialogs/EraseOpt.h"
#include "images/ProgMem.h"

namespace guardtest {
namespace {

constexpr const char* kConfirm = "This Process will Unprotect and Erase the Device! Proceed?";
constexpr const char* kFailed = "Error! UnProtecting Pic...";

class EraseTest : public GuardOnSim {
 protected:
  // A chip with something in every memory, protected.
  void Fill() {
    sim.FillProgram(0x0123);
    sim.SetDataByte(0, 0x55);
    sim.SetConfigWord(0x0000);
  }
  // The chip as an erase leaves it.
  void ExpectErased() {
    EXPECT_EQ(sim.ProgramWord(0), 0x3FFF);
    EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast - 1), 0x3FFF);
    EXPECT_EQ(sim.DataByte(0), 0xFF);
  }
  void ExpectUntouched() {
    EXPECT_EQ(sim.ProgramWord(0), 0x0123);
    EXPECT_EQ(sim.DataByte(0), 0x55);
  }
  void ExpectConfirmation(platform::TModalResult answer = mrOk) {
    ws.ExpectMessage(kConfirm).OfType(TMsgDlgType::mtWarning).WithButtons(platform::mbOKCancel).Answer(answer);
  }
  void ExpectFailure() { ws.ExpectMessage(kFailed).OfType(TMsgDlgType::mtError).WithButtons(platform::mbOK); }
  void EraseFromMenu() {
    ASSERT_TRUE(ws.Click(*Main().ActionErasePicMenuItem));
    EXPECT_EQ(Buttons(), kIdle) << "the guard is released on every way out";
    EXPECT_EQ(Main().MsgLabel->Caption(), "Ready...");
  }
  static EraseOpt::TEraseOptionsForm& Options() { return *EraseOpt::EraseOptionsForm; }
};

TEST_F(EraseTest, EveryPartWithDataEepromErasesWithTheSequenceOfItsGroup) {
  const std::string groupA = Cmd(0x1F) + " ~20";
  const std::string groupC =
      LoadConfig(0x3FFF) + " " + LoadData(0x3FFF) + " " + Cmd(0x09) + " ~20 " + Cmd(0x0B) + " ~20";
  std::string groupD = LoadConfig(0x3FFF);
  for (int i = 0; i < 7; ++i) groupD += " 21|08";
  groupD += " " + Cmd(0x01) + " " + Cmd(0x07) + " " + Cmd(0x08) + " ~20 " + Cmd(0x01) + " " + Cmd(0x07) + " ~20";
  const struct {
    const char* part;
    const std::string& sequence;
  } cases[] = {
      {"16f873a/874a", groupA}, {"16f876a/877a", groupA}, {"16f628a", groupC},
      {"16f83", groupD},        {"16c84", groupD},        {"16f84", groupD},
      {"16f628", groupD},       {"16f873/874", groupD},   {"16f876/877", groupD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Use(c.part);
    Fill();
    ASSERT_TRUE(Main().ActionErasePicMenuItem->Enabled());
    ExpectConfirmation();
    EraseFromMenu();
    EXPECT_EQ(LoggedWithWaits(), PowerOn() + " " + c.sequence + " 20|02");
    ExpectErased();
    EXPECT_EQ(sim.ConfigWord(), 0x3FFF) << "the protection is gone";
    EXPECT_EQ(ws.Boxes().size(), 1u) << "no success message";
  }
}

TEST_F(EraseTest, AStepThatFailsEndsTheSequenceWithThePowerOffAndTheMessage) {
  std::string toCommand08 = LoadConfig(0x3FFF);
  for (int i = 0; i < 7; ++i) toCommand08 += " 21|08";
  toCommand08 += " " + Cmd(0x01) + " " + Cmd(0x07) + " 27=08!15";
  const struct {
    const char* part;
    CommandMatch fault;
    std::string sent;  // after the power-on
  } cases[] = {
      {"16f876a/877a", {CommandMatch::Kind::Write, 0x27, 0x1F}, "27=1F!15"},
      {"16f628a", {CommandMatch::Kind::Or, 0x21, 0x02}, LoadConfig(0x3FFF) + " 22=3F 23=FF 21|02!15"},
      {"16f84", {CommandMatch::Kind::Write, 0x27, 0x08}, toCommand08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Use(c.part);
    Fill();
    sim.FailAck(c.fault);
    ExpectConfirmation();
    ExpectFailure();
    EraseFromMenu();
    EXPECT_EQ(LoggedWithWaits(), PowerOn() + " " + c.sent + " 20|02") << "no wait after a refused command";
    ExpectUntouched();
    sim.ClearFaults();
  }
}

TEST_F(EraseTest, AFailedPowerOnStillSendsThePowerOff) {
  Use("16f876a/877a");
  Fill();
  sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04});
  ExpectConfirmation();
  ExpectFailure();
  EraseFromMenu();
  EXPECT_EQ(LoggedWithWaits(), PowerOn() + "!15 20|02");
  ExpectUntouched();
}

TEST_F(EraseTest, CancelInTheConfirmationSendsNothing) {
  Use("16f628a");
  Fill();
  ExpectConfirmation(mrCancel);
  EraseFromMenu();
  EXPECT_TRUE(sim.Log().empty());
  ExpectUntouched();
}

// ---- the two parts with band-gap bits ----------------------------------------

class BandgapEraseTest : public EraseTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EraseTest::SetUp();
    if (HasFatalFailure()) return;
    Use(GetParam());
    Fill();
    // The factory's calibration: RETLW 80h at the last address, band gap 10b;
    // the options the user programmed below it.
    sim.SetCalibration(kOscal, 0x2000);
    sim.SetConfigWord(0x2084);
    ASSERT_EQ(sim.ConfigWord(), 0x2084);
    Clear();
  }
  // The dialog as the erase shows it: both boxes ticked, whatever they were;
  // then the user's unticks and OK.
  void ExpectOptions(bool keepOscal, bool keepBandgap, platform::TModalResult answer = mrOk) {
    ws.ExpectModal("TEraseOptionsForm", [this, keepOscal, keepBandgap, answer](platform::TForm&) {
      EXPECT_TRUE(Options().RestoreOscalCbx->Checked());
      EXPECT_TRUE(Options().BGBitsCbx->Checked());
      EXPECT_FALSE(Main().ActionMenuItem->Enabled()) << "the guard holds while the dialog is up";
      if (!keepOscal) {
        EXPECT_TRUE(ws.Click(*Options().RestoreOscalCbx));
      }
      if (!keepBandgap) {
        EXPECT_TRUE(ws.Click(*Options().BGBitsCbx));
      }
      EXPECT_TRUE(ws.Click(answer == mrOk ? *Options().OkBtn : *Options().CancelBtn));
    });
  }
  std::string EraseCycle() const {
    return PowerOn() + " " + LoadConfig(0x0000) + " " + Cmd(0x09) + " ~20 " + Cmd(0x0B) + " ~20 20|02";
  }
  static constexpr uint16_t kOscal = 0x3480;
};

TEST_P(BandgapEraseTest, BothRestoresPutTheCalibrationWordAndTheBandGapBitsBack) {
  ExpectConfirmation();
  ExpectOptions(true, true);
  EraseFromMenu();
  EXPECT_THAT(LoggedWithWaits(), ::testing::HasSubstr(EraseCycle()));
  // Read the calibration word, read the configuration, erase, write both back.
  EXPECT_EQ(PowerCycles(), 5u);
  EXPECT_EQ(ProgrammedWords(), (std::vector<uint16_t>{kOscal, 0x21FF})) << "2084h comes back as 21FFh";
  EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast), kOscal);
  EXPECT_EQ(sim.ConfigWord(), 0x21FF);
  EXPECT_EQ(sim.ProgramWord(0), 0x3FFF);
  EXPECT_EQ(sim.DataByte(0), 0xFF);
}

TEST_P(BandgapEraseTest, AnUntickedOptionIsNeitherReadNorWrittenBack) {
  const struct {
    bool oscal, bandgap;
    size_t cycles;
    std::vector<uint16_t> written;
  } cases[] = {
      {false, true, 3, {0x21FF}},
      {true, false, 3, {kOscal}},
      {false, false, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("oscal ") + (c.oscal ? "kept" : "dropped") + ", band gap " +
                 (c.bandgap ? "kept" : "dropped"));
    sim.SetCalibration(kOscal, 0x2000);
    sim.SetConfigWord(0x2084);
    Clear();
    ExpectConfirmation();
    ExpectOptions(c.oscal, c.bandgap);  // also shows the boxes ticked again each time
    EraseFromMenu();
    EXPECT_EQ(PowerCycles(), c.cycles);
    EXPECT_EQ(ProgrammedWords(), c.written);
    EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast) == kOscal, c.oscal);
    EXPECT_EQ((sim.ConfigWord() & 0x3000) == 0x2000, c.bandgap);
    if (c.cycles == 1) {
      EXPECT_EQ(LoggedWithWaits(), EraseCycle());
    }
  }
}

TEST_P(BandgapEraseTest, CancelInTheOptionsEndsSilentlyWithNothingSent) {
  ExpectConfirmation();
  ExpectOptions(true, true, mrCancel);
  EraseFromMenu();
  EXPECT_TRUE(sim.Log().empty());
  ExpectUntouched();
  EXPECT_EQ(ws.Boxes().size(), 1u) << "only the confirmation";

  // Cancelled in the options: the erase counts as done (a batch goes on).
  ExpectOptions(true, true, mrCancel);
  Main().HideAll();
  EXPECT_TRUE(Main().UnProtect(true));
  Main().UnHideAll();
  EXPECT_TRUE(sim.Log().empty());
}

TEST_P(BandgapEraseTest, ASilentEraseShowsNoDialogAndRestoresBoth) {
  Options().RestoreOscalCbx->SetChecked(false);  // a choice left from an earlier showing
  Options().BGBitsCbx->SetChecked(false);
  EXPECT_TRUE(Main().UnProtect(false));
  EXPECT_TRUE(ws.Modals().empty());
  EXPECT_EQ(ProgrammedWords(), (std::vector<uint16_t>{kOscal, 0x21FF}));
  EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast), kOscal);
  EXPECT_EQ(sim.ConfigWord(), 0x21FF);
}

TEST_P(BandgapEraseTest, AFailedCalibrationReadErasesNothing) {
  sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04});  // the first power-on: the calibration read's
  ExpectConfirmation();
  ExpectOptions(true, true);
  ExpectFailure();
  EraseFromMenu();
  EXPECT_EQ(Count(LogEntry::Kind::Write, 0x27), 0u) << "no erase command";
  EXPECT_EQ(PowerCycles(), 1u);
  ExpectUntouched();
  EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast), kOscal);
}

TEST_P(BandgapEraseTest, AFailedConfigurationReadErasesNothing) {
  sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04, 2});  // the configuration read's power-on
  ExpectConfirmation();
  ExpectOptions(true, true);
  ExpectFailure();
  EraseFromMenu();
  EXPECT_EQ(Count(LogEntry::Kind::Write, 0x27), 0u);
  ExpectUntouched();
}

// A failure after the calibration word was read: the chip may have lost it,
// so the saved word goes into the image and the calibration field, ready to
// be written back with the calibration's "W".
TEST_P(BandgapEraseTest, AFailureAfterTheSaveKeepsTheCalibrationWordForTheUser) {
  const struct {
    const char* step;
    CommandMatch fault;  // a register command that fails
    int failingProgram;  // or the n-th word programming that fails (0: none)
    std::vector<uint16_t> written;
  } cases[] = {
      {"the data erase", {CommandMatch::Kind::Write, 0x27, 0x0B}, 0, {}},
      {"the calibration write", {}, 1, {kOscal}},
      {"the configuration write", {}, 2, {kOscal, 0x21FF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    sim.SetCalibration(kOscal, 0x2000);
    sim.SetConfigWord(0x2084);
    Clear();
    const unsigned last = toviku::CurDev.PMLast;
    ProgMem::ProgMemForm->PMemViewSG->SetCells(int(last % 16 + 1), int(last / 16 + 1), "3FFF");
    Main().OscalMaskEdit->SetText("00");
    if (c.failingProgram)
      sim.FailWordProgram(c.failingProgram);
    else
      sim.FailAck(c.fault);
    ExpectConfirmation();
    ExpectOptions(true, true);
    ExpectFailure();
    EraseFromMenu();
    EXPECT_EQ(ProgrammedWords(), c.written);
    EXPECT_EQ(LastCommand(), "20|02");
    EXPECT_EQ(ProgMem::ProgMemForm->PMemViewSG->Cells(int(last % 16 + 1), int(last / 16 + 1)), "3480");
    EXPECT_EQ(Main().OscalMaskEdit->Text(), "80");
    sim.ClearFaults();
  }
  // The chip lost its word in the failed erase; the user writes it back.
  sim.SetCalibration(kOscal, 0x2000);
  sim.SetConfigWord(0x2084);
  sim.FailAck({CommandMatch::Kind::Write, 0x27, 0x0B});
  ExpectConfirmation();
  ExpectOptions(true, true);
  ExpectFailure();
  EraseFromMenu();
  ASSERT_EQ(sim.ProgramWord(toviku::CurDev.PMLast), 0x3FFF) << "erased before the failing step";
  ws.ExpectMessage("Write Oscillator Calibration Value?...").Answer(mrYes);
  ASSERT_TRUE(ws.Click(*Main().WriteOscalBtn));
  EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast), kOscal);
}

INSTANTIATE_TEST_SUITE_P(Parts, BandgapEraseTest, ::testing::Values("12f629/675", "16f630/676"), [](const auto& param) {
  return std::string(param.param).substr(0, 6) == "12f629" ? "12f629" : "16f630";
});

}  // namespace
}  // namespace guardtest
