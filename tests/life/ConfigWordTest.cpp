// The configuration word and its controls: building with "B", expanding with
// "E", the protection levels of the modes, the write-protect range of the
// two 16f87xa parts, and the band-gap bits of layout 6.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/services/Conversions.h"
#include "tests/life/LifeFixture.h"

namespace lifetest {
namespace {

using toviku::TMainForm;

// Maps each name used in a case's `ticked` set to its check box; Set, Read and Scramble all walk
// this map, so the eight boxes listed here are the only ones they touch, and the parity box is not
// among them.
std::map<std::string, platform::TCheckBox*> Boxes(TMainForm& m) {
  return {{"WDT", m.WatchdogCbx},        {"PWRT", m.PowerupTimerCbx}, {"LVP", m.LvpCbx},
          {"BOR", m.BrownoutCbx},        {"MCLR", m.MclrCbx},         {"DBG", m.DebugCbx},
          {"CPD", m.DataCodeProtectCbx}, {"WRT", m.ProgMemWriteCbx}};
}

// What the controls show: the ticked boxes, the two list indexes, the up-down.
struct Shown {
  // A std::set, so two Shown values compare equal however the boxes were ticked, and the printer
  // below lists the names in sorted order.
  std::set<std::string> ticked;
  int osc = 0;
  int protection = 0;
  // Read gives 0 here whenever the up-down is hidden, so cases for parts without a write-protect
  // range write 0.
  int position = 0;
  // Compares all four fields; the assertions of the tests use it, and operator<< below prints both
  // sides when they differ.
  bool operator==(const Shown&) const = default;
};

// gtest prints a Shown through this operator in a failure message, e.g. "{LVP WDT osc 1,
// protection 1, position 1}".
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  os << "{";
  for (const std::string& t : s.ticked) os << t << " ";
  return os << "osc " << s.osc << ", protection " << s.protection << ", position " << s.position << "}";
}

class ConfigWord : public Life {
 protected:
  // ShowMain is skipped after a fatal failure in Start, so the test stops at the first broken
  // step.
  void SetUp() override {
    Start();
    if (!HasFatalFailure()) ShowMain();
  }

  // Picks the part through the combo box as a user would, then checks the current device, so a
  // misspelt part name fails here and not in a later comparison.
  void Select(const std::string& part) {
    ASSERT_TRUE(ws.Pick(*Main().DeviceComboBox, part));
    ASSERT_EQ(toviku::CurDev.Name, part);
  }
  // Puts the controls into `s` as code does (no click of the user).
  void Set(const Shown& s) {
    TMainForm& m = Main();
    // Where the up-down is visible, the WRT box follows its position, so the box is left out here
    // and is set through the position below.
    for (auto& [name, box] : Boxes(m))
      if (name != "WRT" || !m.PMProtectUpDown->Visible()) box->SetChecked(s.ticked.count(name) != 0);
    m.OscBox->SetItemIndex(s.osc);
    m.ProtectComboBox->SetItemIndex(s.protection);
    if (m.PMProtectUpDown->Visible()) {
      m.PMProtectUpDown->SetPosition(s.position);
      // Run after the position so that the WRT tick and caption match it; e.g. position 2 on
      // 16f876a/877a reads back with WRT ticked.
      m.ShowPMProtect();
    }
  }
  Shown Read() {
    TMainForm& m = Main();
    Shown s;
    for (auto& [name, box] : Boxes(m))
      if (box->Checked()) s.ticked.insert(name);
    s.osc = m.OscBox->ItemIndex();
    s.protection = m.ProtectComboBox->ItemIndex();
    // A hidden up-down reads as 0, so a position left behind on a part without the range does not
    // count.
    s.position = m.PMProtectUpDown->Visible() ? m.PMProtectUpDown->Position() : 0;
    return s;
  }
  // The enabled boxes ticked, both lists at 0, the up-down at 0.
  void Scramble() {
    // Only enabled boxes are ticked, so boxes the part lacks keep the state Set gave them, and
    // Read after Expand can still match the case.
    TMainForm& m = Main();
    for (auto& [name, box] : Boxes(m))
      if (box->Enabled()) box->SetChecked(true);
    m.OscBox->SetItemIndex(0);
    m.ProtectComboBox->SetItemIndex(0);
    m.PMProtectUpDown->SetPosition(0);
  }
  // The ASSERT inside the helper only leaves the helper, so each caller wraps it in
  // ASSERT_NO_FATAL_FAILURE.
  void Build() { ASSERT_TRUE(ws.Click(*Main().BuildConfigBtn)); }
  void Expand(const std::string& field) {
    // "E" reads the word from this field, so the text must be four hex digits with no mask blank
    // (see the last test).
    Main().ConfigMaskEdit->SetText(field);
    ASSERT_TRUE(ws.Click(*Main().ExpandConfigBtn));
  }
};

// One case per layout and more: the controls, the word "B" builds from them,
// and "E" of that word shows the same controls again.
struct Case {
  const char* part;
  Shown controls;
  // Four hex digits, as the field shows them after "B".
  const char* word;
};

// E.g. "3F3B" and "3B3B" differ only in 0x0400; the second adds WRT at position 2, and 0x3B3B >> 9
// is 0x1D, whose low two bits are 1, as the range test checks.
const std::vector<Case> kCases = {
    // layout 1: write-protect range in bits 10-9
    {"16f876a/877a", {{}, 3, 0, 0}, "3F3B"},
    {"16f876a/877a", {{"WRT"}, 3, 0, 2}, "3B3B"},
    {"16f873a/874a", {{"WDT", "BOR", "LVP", "WRT"}, 1, 1, 1}, "1DFD"},
    {"16f873a/874a", {{"WDT", "PWRT", "BOR", "LVP", "CPD", "DBG", "WRT"}, 2, 0, 3}, "30F6"},
    // layout 2: write enable in bit 9
    {"16f876/877", {{"WDT", "PWRT", "BOR", "WRT"}, 2, 2, 0}, "1F56"},
    {"16f873/874", {{"WDT", "PWRT", "BOR", "LVP", "CPD", "WRT", "DBG"}, 0, 1, 0}, "26E4"},
    {"16f873/874", {{}, 3, 3, 0}, "0D0B"},
    // layout 3: three-bit oscillator code
    {"12ce674", {{"WDT", "MCLR"}, 5, 2, 0}, "15BD"},
    {"12ce673", {{}, 3, 1, 0}, "2A53"},
    {"12ce674", {{"PWRT"}, 7, 3, 0}, "0007"},
    // layout 4: oscillator code in bits 4, 1-0
    {"16f628", {{}, 7, 0, 0}, "3F1B"},
    {"16f628", {{"WDT", "PWRT", "MCLR", "BOR", "LVP", "CPD"}, 4, 3, 0}, "02F4"},
    {"16f628", {{"CPD"}, 2, 1, 0}, "2A0A"},
    // layout 5: as layout 4 with two levels
    {"16f628a", {{"WDT"}, 5, 1, 0}, "1F1D"},
    {"16f628a", {{"PWRT", "LVP"}, 0, 0, 0}, "3F80"},
    // layout 6: band-gap bits apart (built as 00 from a field of 0000)
    {"12f629/675", {{"WDT", "PWRT", "MCLR", "BOR", "CPD"}, 4, 1, 0}, "006C"},
    {"16f630/676", {{}, 7, 0, 0}, "0197"},
    // layout 7: from the profile
    {"12c508/518", {{"WDT", "MCLR"}, 2, 0, 0}, "0FFE"},
    {"12c509/519", {{}, 3, 1, 0}, "0003"},
    {"16c558", {{"WDT", "PWRT"}, 2, 1, 0}, "2AE6"},
    {"16c558", {{}, 1, 2, 0}, "15D9"},
    {"16c84", {{"PWRT"}, 3, 0, 0}, "3FFB"},
    {"16f84", {{"PWRT"}, 3, 0, 0}, "3FF3"},
    {"16c62A/62B/72/72A", {{"WDT", "BOR"}, 1, 1, 0}, "00CD"},
};

TEST_F(ConfigWord, BuildGivesTheWordAndExpandShowsTheSameControlsForEveryLayout) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.part) + " " + c.word);
    ASSERT_NO_FATAL_FAILURE(Select(c.part));
    // The field matters on layout 6, where "B" keeps the field's band-gap bits; starting from
    // "0000" makes them build as 00.
    Main().ConfigMaskEdit->SetText("0000");
    Set(c.controls);
    // Fails if a case names a box, an index or a position that the part does not offer, before any
    // word is compared.
    ASSERT_EQ(Read(), c.controls) << "the case sets only what the part has";
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), c.word);
    // Checks the global word as well as the field, so "B" must set both to the same value.
    EXPECT_EQ(platform::IntToHex(toviku::ConfigWord, 4), c.word);

    Scramble();
    ASSERT_NO_FATAL_FAILURE(Expand(c.word));
    EXPECT_EQ(Read(), c.controls);
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), c.word) << "E leaves the field alone";
    // Checks the visible text too, so the combo box must show the item and not only hold the
    // index.
    EXPECT_EQ(Main().OscBox->Text(), Main().OscBox->Items[c.controls.osc]);
    EXPECT_EQ(Main().ProtectComboBox->Text(), Main().ProtectComboBox->Items[c.controls.protection]);
  }
}

// ControlsToConfig(1) and (2) give fixed words that do not depend on the list index; mode 0 takes
// the index, and the list's last item gives the same word as mode 2.
TEST_F(ConfigWord, ModesOneAndTwoIgnoreTheProtectionList) {
  struct ModeCase {
    const char* part;
    uint16_t none, all;  // every box unticked, oscillator index 0
  };
  // E.g. for 16f628, 0x3F08 and 0x0308 differ only in 0x3C00, the bits the protection levels
  // change.
  for (const ModeCase c : {ModeCase{"16f876a/877a", 0x3F38, 0x1F38}, ModeCase{"16f876/877", 0x3D38, 0x0D08},
                           ModeCase{"12ce674", 0x3F70, 0x0010}, ModeCase{"16f628", 0x3F08, 0x0308},
                           ModeCase{"16f628a", 0x3F08, 0x1F08}, ModeCase{"12f629/675", 0x0190, 0x0110},
                           ModeCase{"16c558", 0x3FB8, 0x0088}, ModeCase{"12c508/518", 0x0FE8, 0x0000}}) {
    SCOPED_TRACE(c.part);
    ASSERT_NO_FATAL_FAILURE(Select(c.part));
    const int levels = Main().ProtectComboBox->Items.Count();
    for (int index = 0; index < levels; ++index) {
      Set({{}, 0, index, 0});
      Main().ControlsToConfig(1);
      EXPECT_EQ(toviku::ConfigWord, c.none);
      Main().ControlsToConfig(2);
      EXPECT_EQ(toviku::ConfigWord, c.all);
    }
    // The last item of the list is the "All" level, so mode 0 must give the same word as mode 2.
    Set({{}, 0, levels - 1, 0});
    Main().ControlsToConfig(0);
    EXPECT_EQ(toviku::ConfigWord, c.all) << "mode 0 takes the list: All";
  }
}

TEST_F(ConfigWord, AProtectionPatternThatIsNoLevelShowsNone) {
  struct Pattern {
    const char* part;
    const char* word;
  };
  // 16c62 has two levels: the bits of its Upper 3/4 word are no level of its.
  for (const Pattern p : {Pattern{"16c558", "3F1F"}, Pattern{"16c62", "3F93"}, Pattern{"16f876/877", "1F0F"},
                          Pattern{"12ce674", "2B47"}, Pattern{"16f628", "3000"}}) {
    SCOPED_TRACE(std::string(p.part) + " " + p.word);
    ASSERT_NO_FATAL_FAILURE(Select(p.part));
    // Starts on the last level, so showing "None" proves that Expand changed the list.
    Main().ProtectComboBox->SetItemIndex(Main().ProtectComboBox->Items.Count() - 1);
    ASSERT_NO_FATAL_FAILURE(Expand(p.word));
    EXPECT_EQ(Main().ProtectComboBox->Text(), "None");
  }
}

TEST_F(ConfigWord, TheInvalidEntriesOf12ce673BuildAndShowTheirCodes) {
  ASSERT_NO_FATAL_FAILURE(Select("12ce673"));
  Set({{}, 3, 1, 0});
  EXPECT_EQ(Main().OscBox->Text(), "Invalid !");
  EXPECT_EQ(Main().ProtectComboBox->Text(), "Invalid !");
  ASSERT_NO_FATAL_FAILURE(Build());
  // Index 3 of the oscillator list builds as code 3 in bits 2-0, and index 1 of the protection
  // list builds as 0x2A40 under the mask 0x3F60.
  EXPECT_EQ(toviku::ConfigWord & 7, 3);
  EXPECT_EQ(toviku::ConfigWord & 0x3F60, 0x2A40);
  Scramble();
  // 0x2A43 is those same bits: 0x2A43 & 7 is 3 and 0x2A43 & 0x3F60 is 0x2A40.
  ASSERT_NO_FATAL_FAILURE(Expand("2A43"));
  EXPECT_EQ(Main().OscBox->Text(), "Invalid !");
  EXPECT_EQ(Main().ProtectComboBox->Text(), "Invalid !");
}

TEST_F(ConfigWord, TheWriteProtectRangeShowsItsCaptionForEachPosition) {
  const std::map<std::string, std::vector<std::string>> captions = {
      {"16f873a/874a",
       {"Write Protect Program Memory", "Write Protect 0000 to 00FF", "Write Protect 0000 to 03FF",
        "Write Protect 0000 to 07FF"}},
      {"16f876a/877a",
       {"Write Protect Program Memory", "Write Protect 0000 to 00FF", "Write Protect 0000 to 07FF",
        "Write Protect 0000 to 0FFF"}}};
  for (const auto& [part, texts] : captions) {
    SCOPED_TRACE(part);
    TMainForm& m = Main();
    // A field of "3FFF" is written before the part is selected, so the up-down starts at 0.
    m.ConfigMaskEdit->SetText("3FFF");
    ASSERT_NO_FATAL_FAILURE(Select(part));
    ASSERT_EQ(m.PMProtectUpDown->Position(), 0);
    // Up to the top and one step past it, then down past the bottom.
    const std::vector<int> up = {1, 2, 3, 3};
    for (int expected : up) {
      ASSERT_TRUE(ws.Step(*m.PMProtectUpDown, platform::TUDBtnType::btNext));
      EXPECT_EQ(m.PMProtectUpDown->Position(), expected);
      EXPECT_TRUE(m.ProgMemWriteCbx->Checked());
      EXPECT_EQ(m.ProgMemWriteCbx->Caption(), texts[std::size_t(expected)]);
    }
    // Back at 0 the box is unticked; one more step down stays at 0.
    for (int expected : {2, 1, 0, 0}) {
      ASSERT_TRUE(ws.Step(*m.PMProtectUpDown, platform::TUDBtnType::btPrev));
      EXPECT_EQ(m.PMProtectUpDown->Position(), expected);
      EXPECT_EQ(m.ProgMemWriteCbx->Checked(), expected != 0);
      EXPECT_EQ(m.ProgMemWriteCbx->Caption(), texts[std::size_t(expected)]);
    }
    // Expanding a word shows the position its bits 10-9 give, with its caption.
    m.ProgMemWriteCbx->SetChecked(false);
    // The box was unticked just before, so Expand must tick it again from bits 10-9.
    ASSERT_NO_FATAL_FAILURE(Expand("3B3B"));
    EXPECT_EQ(m.PMProtectUpDown->Position(), 2);
    EXPECT_TRUE(m.ProgMemWriteCbx->Checked());
    EXPECT_EQ(m.ProgMemWriteCbx->Caption(), texts[2]);
    ASSERT_NO_FATAL_FAILURE(Build());
    // Position 2 builds back as 1 in bits 10-9, the same bits the word "3B3B" held.
    EXPECT_EQ((toviku::ConfigWord >> 9) & 3, 1);
  }
}

TEST_F(ConfigWord, TheUsersTickOfTheWriteBoxMovesTheRangeOnlyWhereThereIsOne) {
  TMainForm& m = Main();
  ASSERT_NO_FATAL_FAILURE(Select("16f876a/877a"));
  // Ticking the box from position 0 moves the up-down to 1.
  ASSERT_TRUE(ws.Click(*m.ProgMemWriteCbx));
  EXPECT_EQ(m.PMProtectUpDown->Position(), 1);
  EXPECT_TRUE(m.ProgMemWriteCbx->Checked());
  EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Write Protect 0000 to 00FF");
  ASSERT_TRUE(ws.Step(*m.PMProtectUpDown, platform::TUDBtnType::btNext));
  // Unticking the box from position 2 moves the up-down straight to 0.
  ASSERT_TRUE(ws.Click(*m.ProgMemWriteCbx));  // untick from position 2
  EXPECT_EQ(m.PMProtectUpDown->Position(), 0);
  EXPECT_FALSE(m.ProgMemWriteCbx->Checked());
  EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Write Protect Program Memory");

  // Where the up-down is hidden the box is a plain option.
  ASSERT_NO_FATAL_FAILURE(Select("16f876/877"));
  // The up-down is hidden on this part, so its position must survive the click on the box.
  m.PMProtectUpDown->SetPosition(2);
  const bool before = m.ProgMemWriteCbx->Checked();
  ASSERT_TRUE(ws.Click(*m.ProgMemWriteCbx));
  EXPECT_NE(m.ProgMemWriteCbx->Checked(), before);
  EXPECT_EQ(m.PMProtectUpDown->Position(), 2);
  EXPECT_EQ(m.ProgMemWriteCbx->Caption(), "Program Memory Write Enable");
}

TEST_F(ConfigWord, BuildOnLayoutSixKeepsTheBandGapBitsOfTheField) {
  ASSERT_NO_FATAL_FAILURE(Select("12f629/675"));
  // The word is the field's bits 13-12 plus the controls' 0x0197; e.g. 0x1234 & 0x3000 is 0x1000,
  // which gives "1197".
  for (const auto& [field, word] : std::vector<std::pair<std::string, std::string>>{
           {"3FFF", "3197"}, {"2000", "2197"}, {"1234", "1197"}, {"0FFF", "0197"}}) {
    SCOPED_TRACE(field);
    Set({{}, 7, 0, 0});
    Main().ConfigMaskEdit->SetText(field);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), word);
  }
  // Expanding ignores them: the controls show the word without them.
  Scramble();
  ASSERT_NO_FATAL_FAILURE(Expand("3197"));
  EXPECT_EQ(Read(), (Shown{{}, 7, 0, 0}));
  // The global word keeps the expanded value with the bits, while Read shows the same controls as
  // for "0197".
  EXPECT_EQ(toviku::ConfigWord, 0x3197);
}

// The parity box is not in Boxes, so this test handles it directly.
TEST_F(ConfigWord, TheParityBoxMapsToNoBit) {
  TMainForm& m = Main();
  for (const char* part : {"16f628", "16f876/877", "12c508/518"}) {
    SCOPED_TRACE(part);
    ASSERT_NO_FATAL_FAILURE(Select(part));
    m.ParityErrCbx->SetChecked(false);
    m.ControlsToConfig(0);
    const uint16_t without = toviku::ConfigWord;
    m.ParityErrCbx->SetChecked(true);
    m.ControlsToConfig(0);
    EXPECT_EQ(toviku::ConfigWord, without);
    for (const char* w : {"0000", "3FFF"}) {
      ASSERT_NO_FATAL_FAILURE(Expand(w));
      // The box was ticked above, and neither an all-zero nor an all-one word unticks it.
      EXPECT_TRUE(m.ParityErrCbx->Checked()) << "never touched";
    }
  }
}

TEST_F(ConfigWord, BuildingAloneLeavesTheFieldAndExpandingLeavesTheWordsOtherBits) {
  TMainForm& m = Main();
  ASSERT_NO_FATAL_FAILURE(Select("16f628"));
  m.ConfigMaskEdit->SetText("1234");
  // ControlsToConfig only sets the global word; the field is written by "B".
  m.ControlsToConfig(0);
  EXPECT_EQ(m.ConfigMaskEdit->Text(), "1234");
  // Bits 14 and 15 come from the field only; no control shows them.
  ASSERT_NO_FATAL_FAILURE(Expand("FFFF"));
  EXPECT_EQ(toviku::ConfigWord, 0xFFFF);
  ASSERT_NO_FATAL_FAILURE(Build());
  // "B" writes the word from the controls, so bits 14 and 15 that "E" took from "FFFF" are gone.
  EXPECT_EQ(m.ConfigMaskEdit->Text(), "3FFF");
}

TEST_F(ConfigWord, AFieldWithABlankMakesExpandReportTheErrorAndChangesNothing) {
  TMainForm& m = Main();
  ASSERT_NO_FATAL_FAILURE(Select("16f628"));
  Set({{"WDT", "LVP"}, 5, 2, 0});
  m.ControlsToConfig(0);
  const uint16_t word = toviku::ConfigWord;
  const Shown shown = Read();
  m.ConfigMaskEdit->SetText("3F_1");
  // Registered before the click because the click raises the conversion error; the word and the
  // controls must stay as they were.
  ws.ExpectException("\"$3F_1\" is an invalid integer");
  ASSERT_TRUE(ws.Click(*m.ExpandConfigBtn));
  EXPECT_EQ(toviku::ConfigWord, word);
  EXPECT_EQ(Read(), shown);
  // "B" reads the field on layout 6 only: elsewhere it builds and writes it.
  ASSERT_NO_FATAL_FAILURE(Build());
  // On 16f628 "B" does not read the field, so the bad text is replaced by the word built before.
  EXPECT_EQ(m.ConfigMaskEdit->Text(), platform::IntToHex(word, 4));
  ASSERT_NO_FATAL_FAILURE(Select("16f630/676"));
  m.ConfigMaskEdit->SetText("_FFF");
  ws.ExpectException("\"$_FFF\" is an invalid integer");
  // On layout 6 "B" parses the field and fails at the blank, so the field keeps the bad text.
  ASSERT_TRUE(ws.Click(*m.BuildConfigBtn));
  EXPECT_EQ(m.ConfigMaskEdit->Text(), "_FFF") << "the field is not updated";
}

}  // namespace
}  // namespace lifetest
