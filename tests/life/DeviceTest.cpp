// Device selection: what every one of the 27 profiles does to the lists,
// boxes, ranges, calibration and data memory controls, the device list's
// change, its key handlers, and the data memory window.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "images/DataMem.h"
#include "tests/life/LifeFixture.h"

namespace lifetest {
namespace {

using toviku::TMainForm;

// The oscillator lists a profile can put into OscBox. Each profile row names one of them by a
// letter.
const std::vector<std::string> kListA = {"LP", "XT", "HS", "RC"};
const std::vector<std::string> kListB = {
    "LP", "XT", "HS", "ExtClk", "IntOsc IO", "IntOsc Clockout", "RCOsc IO", "RCOsc Clockout"};
const std::vector<std::string> kListC = {"LP", "XT", "HS", "EC", "IntRC IO", "IntRC Clockout", "ER IO", "ER Clockout"};
const std::vector<std::string> kListD = {
    "LP", "XT", "HS", "Invalid !", "IntRC IO", "IntRC Clockout", "ExtRC IO", "ExtRC Clockout"};
const std::vector<std::string> kListE = {"LP", "XT", "Internal RC", "External RC"};
// Each letter gives the list and the index OscBox selects after SetDeviceValues. 'A' and 'E' pick
// index 3 ("RC", "External RC"), while 'B', 'C' and 'D' pick 7, their last entry. So 16f628, with
// 'C', ends on "ER Clockout".
const std::map<char, std::pair<const std::vector<std::string>*, int>> kOscLists = {
    {'A', {&kListA, 3}}, {'B', {&kListB, 7}}, {'C', {&kListC, 7}}, {'D', {&kListD, 7}}, {'E', {&kListE, 3}}};

// One expected outcome of SetDeviceValues per device. It is checked against the main form's
// controls after every box was ticked and every range overwritten.
struct Profile {
  const char* name;
  char osc;
  std::set<std::string> options;  // enabled option boxes
  // Number of entries ProtectComboBox must hold: 2 gives None and All, and 4 adds two partial
  // levels.
  int levels;
  // True only for 16f873a/874a and 16f876a/877a, where PMProtectUpDown is shown and the write box
  // is captioned as a write protect.
  bool upDown;
  // Enables OscalBox and both oscal menu items together.
  bool oscal;
  // Enables the data memory box, its menu items and the two data memory ticks. Those ticks also
  // stay ticked only when this is true.
  bool eeprom;
  // Expected hex text of ProgEndMaskEdit. The start becomes 0000 for every profile.
  const char* progEnd;
  // Expected hex text of DataEndMaskEdit, "00" for the parts whose eeprom flag is false.
  const char* dataEnd;
};

// Rows follow kDevices index by index. The first test compares names position by position, so a
// reordered or inserted row fails there first.
const std::vector<Profile> kProfiles = {
    {"12c508/518", 'E', {"WDT", "MCLR"}, 2, false, true, false, "01FE", "00"},
    {"12c509/519", 'E', {"WDT", "MCLR"}, 2, false, true, false, "03FE", "00"},
    {"12f629/675", 'B', {"WDT", "PWRT", "BOR", "MCLR", "CPD"}, 2, false, true, true, "03FE", "7F"},
    {"12ce673", 'D', {"WDT", "PWRT", "MCLR"}, 4, false, true, false, "03FE", "00"},
    {"12ce674", 'D', {"WDT", "PWRT", "MCLR"}, 4, false, true, false, "07FE", "00"},
    {"16c554", 'A', {"WDT", "PWRT"}, 2, false, false, false, "01FF", "00"},
    {"16c558", 'A', {"WDT", "PWRT"}, 4, false, false, false, "07FF", "00"},
    {"16c61/71", 'A', {"WDT", "PWRT"}, 2, false, false, false, "03FF", "00"},
    {"16c62", 'A', {"WDT", "PWRT"}, 2, false, false, false, "07FF", "00"},
    {"16c62A/62B/72/72A", 'A', {"WDT", "PWRT", "BOR"}, 2, false, false, false, "07FF", "00"},
    {"16c63/63A/73A/73B", 'A', {"WDT", "PWRT", "BOR"}, 4, false, false, false, "0FFF", "00"},
    {"16c64", 'A', {"WDT", "PWRT"}, 4, false, false, false, "07FF", "00"},
    {"16c65/74", 'A', {"WDT", "PWRT"}, 4, false, false, false, "0FFF", "00"},
    {"16c65A/65B/74A/74B", 'A', {"WDT", "PWRT", "BOR"}, 4, false, false, false, "0FFF", "00"},
    {"16c73", 'A', {"WDT", "PWRT"}, 4, false, false, false, "0FFF", "00"},
    {"16f83", 'A', {"WDT", "PWRT"}, 2, false, false, true, "01FF", "3F"},
    {"16c84", 'A', {"WDT", "PWRT"}, 2, false, false, true, "03FF", "3F"},
    {"16f84", 'A', {"WDT", "PWRT"}, 2, false, false, true, "03FF", "3F"},
    {"16c710", 'A', {"WDT", "PWRT", "BOR"}, 2, false, false, false, "01FF", "00"},
    {"16c711", 'A', {"WDT", "PWRT", "BOR"}, 2, false, false, false, "03FF", "00"},
    {"16f628", 'C', {"WDT", "PWRT", "LVP", "BOR", "MCLR", "CPD"}, 4, false, false, true, "07FF", "7F"},
    {"16f628a", 'B', {"WDT", "PWRT", "LVP", "BOR", "MCLR", "CPD"}, 2, false, false, true, "07FF", "7F"},
    {"16f630/676", 'B', {"WDT", "PWRT", "BOR", "MCLR", "CPD"}, 2, false, true, true, "03FE", "7F"},
    {"16f873/874", 'A', {"WDT", "PWRT", "LVP", "BOR", "DBG", "CPD", "WRT"}, 4, false, false, true, "0FFF", "7F"},
    {"16f876/877", 'A', {"WDT", "PWRT", "LVP", "BOR", "DBG", "CPD", "WRT"}, 4, false, false, true, "1FFF", "FF"},
    {"16f873a/874a", 'A', {"WDT", "PWRT", "LVP", "BOR", "DBG", "CPD", "WRT"}, 2, true, false, true, "0FFF", "7F"},
    {"16f876a/877a", 'A', {"WDT", "PWRT", "LVP", "BOR", "DBG", "CPD", "WRT"}, 2, true, false, true, "1FFF", "FF"},
};

// Keys match Profile::options. "PARITY" is in no row, so its box must end disabled and unticked
// for every profile.
std::map<std::string, platform::TCheckBox*> OptionBoxes(TMainForm& m) {
  return {{"WDT", m.WatchdogCbx},        {"PWRT", m.PowerupTimerCbx}, {"LVP", m.LvpCbx},
          {"BOR", m.BrownoutCbx},        {"MCLR", m.MclrCbx},         {"DBG", m.DebugCbx},
          {"CPD", m.DataCodeProtectCbx}, {"WRT", m.ProgMemWriteCbx},  {"PARITY", m.ParityErrCbx}};
}

class Device : public Life {
 protected:
  // Each test starts on the default settings, with only the port set, so 16f628 is the selected
  // part. The window is shown only when start-up did not fail fatally.
  void SetUp() override {
    Start();
    if (!HasFatalFailure()) ShowMain();
  }
};

TEST_F(Device, EveryProfileAdaptsTheWindowAsItsTableRowSays) {
  TMainForm& m = Main();
  // Guards the loops below, which would otherwise test fewer parts without failing.
  ASSERT_EQ(kProfiles.size(), 27u);
  for (std::size_t i = 0; i < kProfiles.size(); ++i) EXPECT_EQ(kProfiles[i].name, kDevices[i]);
  for (const Profile& p : kProfiles) {
    // Failures inside the loop then name the profile they came from.
    SCOPED_TRACE(p.name);
    // Every box ticked and every range changed beforehand: what the profile
    // leaves alone must keep its state, what it lacks must be cleared.
    for (auto& [key, box] : OptionBoxes(m)) box->SetChecked(true);
    // These two ticks are set too, so their end state shows whether the profile keeps or clears
    // them.
    m.DataMemTargetCbx->SetChecked(true);
    m.ToDoEraseCbx->SetChecked(true);
    // Non-default range texts prove that the profile rewrites both starts and both ends rather
    // than leaving them.
    m.ProgStartMaskEdit->SetText("0123");
    m.DataStartMaskEdit->SetText("12");
    m.ConfigMaskEdit->SetText("1234");
    // Set apart from the field's default, so an untouched word can be told from one the profile
    // reset.
    toviku::ConfigWord = 0x1234;

    // Called directly with false, the way start-up and project loading select a part, not through
    // the list's change handler.
    m.SetDeviceValues(p.name, false);
    EXPECT_EQ(toviku::CurDev.Name, p.name);

    // Looks up the expected list by the row's letter. at() throws on a letter the map lacks, which
    // fails the test.
    const auto& [list, selected] = kOscLists.at(p.osc);
    EXPECT_EQ(Items(*m.OscBox), *list);
    EXPECT_EQ(m.OscBox->ItemIndex(), selected);
    EXPECT_EQ(m.OscBox->Text(), (*list)[std::size_t(selected)]);

    // Two-level parts show None and All; four-level parts show four entries. Only 12ce673 has
    // "Invalid !" in place of "Upper 1/2", and the selection returns to None in every case.
    std::vector<std::string> levels = {"None", "All"};
    if (p.levels == 4)
      levels = {"None", std::string(p.name) == "12ce673" ? "Invalid !" : "Upper 1/2", "Upper 3/4", "All"};
    EXPECT_EQ(Items(*m.ProtectComboBox), levels);
    EXPECT_EQ(m.ProtectComboBox->ItemIndex(), 0);
    EXPECT_EQ(m.ProtectComboBox->Text(), "None");

    // A box is enabled exactly when the row lists its key. Since all boxes were ticked beforehand,
    // an enabled box stays ticked and a disabled one is cleared.
    for (auto& [key, box] : OptionBoxes(m)) {
      SCOPED_TRACE(key);
      const bool has = p.options.count(key) != 0;
      EXPECT_EQ(box->Enabled(), has);
      // The write box of the two write-protect parts shows position 0: unticked.
      const bool ticked = has && !(key == "WRT" && p.upDown);
      EXPECT_EQ(box->Checked(), ticked);
    }
    // The up-down control and the write box's caption switch together: a range caption for the
    // up-down parts, an enable caption for the rest.
    EXPECT_EQ(m.PMProtectUpDown->Visible(), p.upDown);
    if (p.upDown) {
      EXPECT_EQ(m.PMProtectUpDown->Position(), 0);
      EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Write Protect Program Memory");
    } else {
      EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Program Memory Write Enable");
    }

    EXPECT_EQ(m.OscalBox->Enabled(), p.oscal);
    EXPECT_EQ(m.LoadOscalMenuItem->Enabled(), p.oscal);
    EXPECT_EQ(m.SaveOscalMenuItem->Enabled(), p.oscal);

    // These six follow the data EEPROM flag. The two ticks set before the call end ticked only on
    // parts that have it: 16f84 keeps them, 16c554 clears them.
    EXPECT_EQ(m.DataMemBox->Enabled(), p.eeprom);
    EXPECT_EQ(m.ViewDataMemoryMenuItem->Enabled(), p.eeprom);
    EXPECT_EQ(m.ActionErasePicMenuItem->Enabled(), p.eeprom);
    EXPECT_EQ(m.DataMemTargetCbx->Enabled(), p.eeprom);
    EXPECT_EQ(m.DataMemTargetCbx->Checked(), p.eeprom);
    EXPECT_EQ(m.ToDoEraseCbx->Enabled(), p.eeprom);
    EXPECT_EQ(m.ToDoEraseCbx->Checked(), p.eeprom);

    // Both starts go back to zero whatever was typed, and the ends come from the row.
    EXPECT_EQ(m.ProgStartMaskEdit->Text(), "0000");
    EXPECT_EQ(m.ProgEndMaskEdit->Text(), p.progEnd);
    EXPECT_EQ(m.DataStartMaskEdit->Text(), "00");
    EXPECT_EQ(m.DataEndMaskEdit->Text(), p.dataEnd);

    // SetDeviceValues leaves the configuration word and its field alone, so 0x1234 survives all 27
    // profiles.
    EXPECT_EQ(toviku::ConfigWord, 0x1234) << "the word is not touched";
    EXPECT_EQ(m.ConfigMaskEdit->Text(), "1234");
  }
}

// Start-up selects 16f628. A field typed before the pick is parsed into ConfigWord when the list's
// choice arrives, and the new part's controls are set from that word rather than from the part's
// blank word.
TEST_F(Device, ChoosingAPartShowsTheFieldsWordOnItsControls) {
  TMainForm& m = Main();
  ASSERT_EQ(m.DeviceComboBox->Text(), "16f628");
  m.ConfigMaskEdit->SetText("3F1B");
  // Pick goes through the list's change, unlike the direct SetDeviceValues call of the profile
  // test.
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16f84"));
  EXPECT_EQ(toviku::CurDev.Name, "16f84");
  EXPECT_EQ(toviku::ConfigWord, 0x3F1B);
  EXPECT_EQ(m.ConfigMaskEdit->Text(), "3F1B") << "the field is not rewritten";
  // With 0x3F1B on 16f84, the boxes read: watchdog and power-up unticked, oscillator RC,
  // protection None.
  EXPECT_FALSE(m.WatchdogCbx->Checked());
  EXPECT_FALSE(m.PowerupTimerCbx->Checked());
  EXPECT_EQ(m.OscBox->Text(), "RC");
  EXPECT_EQ(m.ProtectComboBox->Text(), "None");
}

// The field is converted with a "$" prefix, so "3F_B" fails as an integer. The error is shown as
// an exception box, yet the part still changes.
TEST_F(Device, AFieldThatIsNoNumberSwitchesThePartAndReportsTheConversionError) {
  TMainForm& m = Main();
  m.ConfigMaskEdit->SetText("3F_B");
  ws.ExpectException("\"$3F_B\" is an invalid integer");
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16f84"));
  EXPECT_EQ(toviku::CurDev.Name, "16f84");
  EXPECT_EQ(m.OscBox->Text(), "RC");
  EXPECT_EQ(m.ProtectComboBox->Text(), "None");
  // 0x3FFF is the word start-up left, so the failed parse stores nothing.
  EXPECT_EQ(toviku::ConfigWord, 0x3FFF) << "the word is left as it was";
}

// Three texts the list does not hold: an unknown name, an empty text and a name that differs only
// in case. The change handler keeps the current part and writes its name and index back.
TEST_F(Device, AListTextNoProfileCarriesKeepsThePreviousPartAndPutsItsNameBack) {
  TMainForm& m = Main();
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16f876/877"));
  const std::string end = m.ProgEndMaskEdit->Text();
  for (const char* text : {"16f999", "", "16F876/877"}) {
    SCOPED_TRACE(text);
    // The change handler is called by hand after SetText, with the list as sender.
    m.DeviceComboBox->SetText(text);
    m.DeviceComboBoxChange(m.DeviceComboBox);
    EXPECT_EQ(toviku::CurDev.Name, "16f876/877");
    EXPECT_EQ(m.DeviceComboBox->Text(), "16f876/877");
    // 24 is the position of 16f876/877 in kDevices, counting from 0.
    EXPECT_EQ(m.DeviceComboBox->ItemIndex(), 24);
    EXPECT_EQ(m.ProgEndMaskEdit->Text(), end);
    // Four protect levels are those of 16f876/877, so no other part's lists were built.
    EXPECT_EQ(m.ProtectComboBox->Items.Count(), 4);
  }
}

// Follows ProgMemWriteCbx across three kinds of part: one with the up-down, one with the
// write-enable box, and one without the box.
TEST_F(Device, TheWriteBoxFollowsThePartFromRangeToEnableToNothing) {
  TMainForm& m = Main();
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16f876a/877a"));
  EXPECT_TRUE(m.PMProtectUpDown->Visible());
  EXPECT_EQ(m.PMProtectUpDown->Position(), 0);
  EXPECT_FALSE(m.ProgMemWriteCbx->Checked());
  EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Write Protect Program Memory");
  // Two Next steps move the up-down off 0. At that position the box is ticked and the caption
  // names the protected range 0000 to 07FF.
  ASSERT_TRUE(ws.Step(*m.PMProtectUpDown, platform::TUDBtnType::btNext));
  ASSERT_TRUE(ws.Step(*m.PMProtectUpDown, platform::TUDBtnType::btNext));
  EXPECT_TRUE(m.ProgMemWriteCbx->Checked());
  EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Write Protect 0000 to 07FF");

  // A part without the up-down restores the enable caption. The box stays enabled and keeps the
  // tick the range left.
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16f876/877"));
  EXPECT_FALSE(m.PMProtectUpDown->Visible());
  EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Program Memory Write Enable");
  EXPECT_TRUE(m.ProgMemWriteCbx->Enabled());
  EXPECT_TRUE(m.ProgMemWriteCbx->Checked());

  // 16f84 has no WRT, so the box is disabled and cleared while the caption stays on the enable
  // text.
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16f84"));
  EXPECT_FALSE(m.ProgMemWriteCbx->Enabled());
  EXPECT_FALSE(m.ProgMemWriteCbx->Checked());
  EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Program Memory Write Enable");
}

// Each pick starts from a typed range. Both starts return to zero and the end changes, since none
// of these three parts ends at 0200.
TEST_F(Device, EveryChoicePresetsTheRangesWhateverTheyHeld) {
  TMainForm& m = Main();
  for (const char* part : {"16f876/877", "12c509/519", "16f84"}) {
    SCOPED_TRACE(part);
    m.ProgStartMaskEdit->SetText("0100");
    m.ProgEndMaskEdit->SetText("0200");
    m.DataStartMaskEdit->SetText("10");
    m.DataEndMaskEdit->SetText("20");
    ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, part));
    EXPECT_EQ(m.ProgStartMaskEdit->Text(), "0000");
    EXPECT_EQ(m.DataStartMaskEdit->Text(), "00");
    EXPECT_NE(m.ProgEndMaskEdit->Text(), "0200");
  }
  // After the last pick these are 16f84's row values.
  EXPECT_EQ(m.ProgEndMaskEdit->Text(), "03FF");
  EXPECT_EQ(m.DataEndMaskEdit->Text(), "3F");
}

// Only a list pick of a part without data EEPROM closes the window. Direct SetDeviceValues calls
// leave it open.
TEST_F(Device, OnlyAChoiceFromTheListClosesTheDataMemoryWindow) {
  TMainForm& m = Main();
  ASSERT_TRUE(ws.Click(*m.ViewDataMemoryMenuItem));
  // Arguments are left then top, as the stored DataMemFormLeft 70 and DataMemFormTop 80 below
  // show.
  DataMem::DataMemForm->UserMoved(70, 80);
  // Start-up and project loading select without closing.
  m.SetDeviceValues("16c554", false);
  EXPECT_TRUE(DataMem::DataMemForm->Showing());
  // The menu item follows the part even while the window stays open, since 16c554 has no data
  // EEPROM.
  EXPECT_FALSE(m.ViewDataMemoryMenuItem->Enabled());
  // Back to a part with data EEPROM before the list picks begin.
  m.SetDeviceValues("16f84", false);
  // A part with data EEPROM chosen from the list leaves it open.
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16f628a"));
  EXPECT_TRUE(DataMem::DataMemForm->Showing());
  // One without closes it through its normal close, which notes its place.
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "12c508/518"));
  EXPECT_FALSE(DataMem::DataMemForm->Showing());
  // Closing through the form's own path records its last place and marks it closed.
  EXPECT_EQ(DataMem::DataMemFormLeft, 70);
  EXPECT_EQ(DataMem::DataMemFormTop, 80);
  EXPECT_TRUE(DataMem::DataMemFormClosed);
  // Closed already: another such choice does nothing more.
  ASSERT_TRUE(ws.Pick(*m.DeviceComboBox, "16c554"));
  EXPECT_FALSE(DataMem::DataMemForm->Showing());
}

// None of the three lists takes typed text, and each key press handler zeroes the key it receives.
TEST_F(Device, NothingCanBeTypedIntoTheThreeLists) {
  TMainForm& m = Main();
  for (platform::TComboBox* list : {m.DeviceComboBox, m.OscBox, m.ProtectComboBox}) {
    SCOPED_TRACE(list->Name());
    const std::string text = list->Text();
    const int index = list->ItemIndex();
    // Typing leaves the text, the index and the current part (still 16f628) as they were.
    ws.Type(*list, "16f84a");
    EXPECT_EQ(list->Text(), text);
    EXPECT_EQ(list->ItemIndex(), index);
  }
  EXPECT_EQ(toviku::CurDev.Name, "16f628");
  // Runs c through every non-zero char value: ++c steps past the top value and wraps through the
  // rest back to 0, which ends the loop after 255 values.
  for (char c = 1; c != 0; ++c) {
    char key = c;
    // The handlers are called with a null sender. Only the key passed by reference is checked, and
    // it must come back as 0.
    m.DeviceComboBoxKeyPress(nullptr, key);
    EXPECT_EQ(key, 0);
    key = c;
    m.OscBoxKeyPress(nullptr, key);
    EXPECT_EQ(key, 0);
    key = c;
    m.ProtectComboBoxKeyPress(nullptr, key);
    EXPECT_EQ(key, 0);
  }
}

}  // namespace
}  // namespace lifetest
