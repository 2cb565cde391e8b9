// The rules of the control kinds, driven as the user and as the code.
#include <gtest/gtest.h>

#include <chrono>

#include "TestForms.h"

using namespace platform;
using namespace std::chrono_literals;

namespace tt {
namespace {

// Each test drives controls either through ws, as the user would, or through their setters, as the
// code would.
class ModelTest : public PlatformTest {};

// ---- check box: OnClick on a change of Checked only -------------------------

struct CheckCase {
  const char* name;
  // Checked as set before the case, written while OnClick is detached.
  bool initial;
  bool byUser;  // the user's click, else a write of Checked
  bool value;   // the value written (ignored for a click)
  // Checked as expected afterwards.
  bool after;
  // The number of OnClick runs expected, counted by the entries BoxClick leaves in f.userFlags.
  int clicks;
};

TEST_F(ModelTest, CheckedRunsOnClickOnlyOnAChangeAndTellsTheUserApart) {
  const CheckCase cases[] = {
      {"code ticks", false, false, true, true, 1},
      {"code unticks", true, false, false, false, 1},
      {"code writes the same true", true, false, true, true, 0},
      {"code writes the same false", false, false, false, false, 0},
      {"user ticks", false, true, false, true, 1},
      {"user unticks", true, true, false, false, 1},
  };
  TTestForm& f = MainShown();
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // OnClick is detached while the initial value is written, so the set-up itself records
    // nothing.
    f.Box->OnClick = nullptr;
    f.Box->SetChecked(c.initial);
    f.Box->OnClick = [&f](TObject* s) { f.BoxClick(s); };
    f.log.clear();
    f.userFlags.clear();
    // For a click, the value field plays no part: clicking an unticked box ticks it, and clicking
    // a ticked one unticks it.
    if (c.byUser)
      ASSERT_TRUE(ws.Click(*f.Box));
    else
      f.Box->SetChecked(c.value);
    EXPECT_EQ(f.Box->Checked(), c.after);
    EXPECT_EQ(static_cast<int>(f.userFlags.size()), c.clicks);
    // Each recorded flag must match who caused the change, true only for the user's click.
    for (bool u : f.userFlags) EXPECT_EQ(u, c.byUser);
    EXPECT_FALSE(f.Box->ClickedByUser()) << "the flag holds only during OnClick";
  }
}

TEST_F(ModelTest, CodeWriteInsideAUserClickIsTheCodes) {
  TTestForm& f = MainShown();
  // The user's tick of one box makes the code tick another: only the first is the user's.
  bool outerUser = false, innerUser = true;
  f.Box->OnClick = [&](TObject*) {
    outerUser = f.Box->ClickedByUser();
    // This code write inside the user's OnClick runs IcspRbtn's OnClick with ClickedByUser false.
    f.IcspRbtn->SetChecked(true);
  };
  f.IcspRbtn->OnClick = [&](TObject*) { innerUser = f.IcspRbtn->ClickedByUser(); };
  ASSERT_TRUE(ws.Click(*f.Box));
  EXPECT_TRUE(outerUser);
  EXPECT_FALSE(innerUser);
  EXPECT_TRUE(f.IcspRbtn->Checked());
  // A box whose OnClick writes its own Checked sees the nested click as the code's.
  std::vector<bool> flags;
  f.Box->SetChecked(false);
  f.Box->OnClick = [&](TObject*) {
    flags.push_back(f.Box->ClickedByUser());
    // The user's click ticks the box, with the flag true. The handler's write of false is a
    // change, so OnClick runs again with the flag false. Checked is then false, so it stops,
    // giving {true, false}.
    if (f.Box->Checked()) f.Box->SetChecked(false);
  };
  ASSERT_TRUE(ws.Click(*f.Box));
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
  EXPECT_FALSE(f.Box->Checked());
}

// ---- radio pair -----------------------------------------------------------------

TEST_F(ModelTest, RadioButtonsOfOneGroupExcludeEachOther) {
  TTestForm& f = MainShown();
  ASSERT_TRUE(f.ZifRbtn->Checked());
  ASSERT_FALSE(f.IcspRbtn->Checked());

  // The user's click ticks IcspRbtn and unticks ZifRbtn of the same group. Only the newly ticked
  // button runs OnClick.
  ASSERT_TRUE(ws.Click(*f.IcspRbtn));
  EXPECT_TRUE(f.IcspRbtn->Checked());
  EXPECT_FALSE(f.ZifRbtn->Checked());
  EXPECT_EQ(f.log.back(), "radio:IcspRbtn");
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "radio:ZifRbtn"), 0) << "the unchecked one runs no OnClick";

  f.log.clear();
  ASSERT_TRUE(ws.Click(*f.IcspRbtn));  // already ticked
  EXPECT_TRUE(f.IcspRbtn->Checked());
  EXPECT_TRUE(f.log.empty());

  // A code write runs OnClick too, for the button it ticks.
  f.ZifRbtn->SetChecked(true);  // from the code
  EXPECT_TRUE(f.ZifRbtn->Checked());
  EXPECT_FALSE(f.IcspRbtn->Checked());
  EXPECT_EQ(f.log, (std::vector<std::string>{"radio:ZifRbtn"}));
}

// ---- combo box --------------------------------------------------------------------

TEST_F(ModelTest, ComboRunsOnChangeOnlyWhenTheUserPicksAnotherEntry) {
  TTestForm& f = MainShown();
  TComboBox& c = *f.Combo;
  f.log.clear();
  ASSERT_EQ(c.Items.Count(), 3);
  // No entry is selected at the start.
  EXPECT_EQ(c.ItemIndex(), -1);

  c.SetItemIndex(1);
  EXPECT_EQ(c.Text(), "16f628a");
  // A text equal to an entry selects that entry. A text matching none sets ItemIndex to -1 and
  // keeps the text.
  c.SetText("16f84a");
  EXPECT_EQ(c.ItemIndex(), 2);
  c.SetText("no such part");  // a text no item has
  EXPECT_EQ(c.ItemIndex(), -1);
  EXPECT_EQ(c.Text(), "no such part");
  EXPECT_TRUE(f.log.empty()) << "code writes run no OnChange";

  // Picking by text selects index 0 and runs OnChange once. Picking the entry already selected
  // runs nothing.
  ASSERT_TRUE(ws.Pick(c, "16f628"));
  EXPECT_EQ(c.ItemIndex(), 0);
  EXPECT_EQ(c.Text(), "16f628");
  EXPECT_EQ(f.log, (std::vector<std::string>{"combochange"}));
  ASSERT_TRUE(ws.Pick(c, 0));  // the same entry again
  EXPECT_EQ(f.log.size(), 1u);

  // Clearing and refilling the list leaves the text in place.
  c.SetText("16f628a");
  // Clearing the items drops the selection but not the text, and adding an entry selects none.
  c.Items.Clear();
  EXPECT_EQ(c.ItemIndex(), -1);
  EXPECT_EQ(c.Text(), "16f628a");
  c.Items.Add("12f629/675");
  EXPECT_EQ(c.Text(), "16f628a");
  // Index 5 lies past the single remaining entry, so it throws out_of_range.
  EXPECT_THROW(c.SetItemIndex(5), std::out_of_range);
}

TEST_F(ModelTest, ComboKeyPressCanDiscardTypedCharacters) {
  TTestForm& f = MainShown();
  TComboBox& c = *f.Combo;
  c.SetText("16f");
  // Setting the character to 0 in OnKeyPress discards it, and the text stays unchanged.
  c.OnKeyPress = [](TObject*, char& k) { k = 0; };
  ASSERT_TRUE(ws.KeyPress(c, 'x'));
  EXPECT_EQ(c.Text(), "16f");
  c.OnKeyPress = nullptr;
  ASSERT_TRUE(ws.KeyPress(c, 'x'));
  EXPECT_EQ(c.Text(), "16fx");
}

TEST_F(ModelTest, ComboTypingSkipsTheKeyPressOfAKeyDiscardedOnItsWayDown) {
  TTestForm& f = MainShown();
  TComboBox& c = *f.Combo;
  c.SetText("16f");
  f.log.clear();
  std::string pressed;
  // The key-down handler zeroes the code of z, so z never reaches OnKeyPress or the text. 6 and 2
  // do, and each is a change that runs OnChange.
  c.OnKeyDown = [](TObject*, uint16_t& k, TShiftState) {
    if (k == KeyCodeOfChar('z')) k = 0;
  };
  c.OnKeyPress = [&](TObject*, char& k) { pressed += k; };
  ASSERT_TRUE(ws.Type(c, "6z2"));
  EXPECT_EQ(pressed, "62");
  EXPECT_EQ(c.Text(), "16f62");
  EXPECT_EQ(f.log, (std::vector<std::string>{"combochange", "combochange"}));
}

// ---- masked edit --------------------------------------------------------------------

struct MaskCase {
  const char* name;
  bool fourWide;      // Mask4 "AAAA;1;_" or Mask2 "AA;1;_"
  const char* start;  // Text written by the code first
  // Cursor position set before typing.
  int cursor;
  // Characters typed from that position.
  const char* typed;
  const char* text;  // Text afterwards
};

TEST_F(ModelTest, MaskedTypingOverwritesInUpperCaseWithinItsLength) {
  const MaskCase cases[] = {
      {"overwrite from the start", true, "0000", 0, "1f", "1F00"},
      {"overwrite in the middle", true, "0000", 2, "ab", "00AB"},
      {"at most its length", true, "0000", 0, "123456", "1234"},
      {"nothing past the end", true, "1234", 4, "5", "1234"},
      {"filter discards g, blank and minus", true, "0000", 0, "g -1", "1000"},
      {"percent passes the filter, not the mask", true, "0000", 0, "%'7", "7000"},
      {"two positions", false, "00", 0, "a5c", "A5"},
      {"short text shows blanks", false, "0", 1, "", "0_"},
      {"blank filled by typing", false, "0", 1, "e", "0E"},
      {"empty text is all blanks", true, "", 0, "", "____"},
      {"long text is cut", false, "ABCD", 0, "", "AB"},
  };
  TTestForm& f = MainShown();
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMaskEdit& m = c.fourWide ? *f.Mask4 : *f.Mask2;
    // The code's SetText brings the text to the mask's width: blanks fill a short text and a long
    // one is cut, as the last cases show.
    m.SetText(c.start);
    ASSERT_TRUE(ws.SetCursor(m, c.cursor));
    // "overwrite from the start" types 1 over the first 0 and F over the second, giving 1F00. "at
    // most its length" drops 5 and 6 once the cursor reaches 4. The percent sign arrives with key
    // code 5 (see ModelTextTest), which passes the filter, but the mask still keeps it out.
    ASSERT_TRUE(ws.Type(m, c.typed));
    EXPECT_EQ(m.Text(), c.text);
    EXPECT_EQ(static_cast<int>(m.Text().size()), m.MaskLength());
  }
}

TEST_F(ModelTest, MaskedKeysDiscardedByTheHandlersDoNothing) {
  TTestForm& f = MainShown();
  TMaskEdit& m = *f.Mask4;
  m.SetText("12AB");
  ASSERT_TRUE(ws.SetCursor(m, 4));
  f.log.clear();
  ASSERT_TRUE(ws.KeyDown(m, VK_BACK));  // the key-down filter discards Backspace
  EXPECT_EQ(m.Text(), "12AB");
  // Nothing changed, so the cursor stays at 4 as well.
  EXPECT_EQ(m.SelStart(), 4);
  EXPECT_TRUE(f.log.empty()) << "nothing changed, so no OnChange";

  m.OnKeyDown = nullptr;  // without the filter Backspace blanks the position before the cursor
  ASSERT_TRUE(ws.KeyDown(m, VK_BACK));
  EXPECT_EQ(m.Text(), "12A_");
  // Backspace at 4 blanks position 3 to the underscore and moves the cursor to 3; the text keeps
  // its length.
  EXPECT_EQ(m.SelStart(), 3);
  EXPECT_EQ(f.log, (std::vector<std::string>{"maskchange"}));

  ASSERT_TRUE(ws.KeyPress(m, 'z'));  // discarded by the key-press filter
  EXPECT_EQ(m.Text(), "12A_");
}

TEST_F(ModelTest, MaskedOnChangeRunsForCodeAndUserChangesOnly) {
  TTestForm& f = MainShown();
  TMaskEdit& m = *f.Mask4;
  m.SetText("0000");
  f.log.clear();
  // Writing the text it already holds is no change and runs no OnChange. The lower-case a below is
  // stored as A, and that write runs OnChange once.
  m.SetText("0000");
  EXPECT_TRUE(f.log.empty());
  m.SetText("00a0");
  EXPECT_EQ(m.Text(), "00A0");
  EXPECT_EQ(f.log.size(), 1u);
  ASSERT_TRUE(ws.SetCursor(m, 0));
  ASSERT_TRUE(ws.Type(m, "0"));  // the same character over itself
  EXPECT_EQ(f.log.size(), 1u);
  ASSERT_TRUE(ws.Type(m, "1"));
  EXPECT_EQ(f.log.size(), 2u);
}

TEST_F(ModelTest, PlainEditInsertsAtTheCursor) {
  TTestForm& f = MainShown();
  TEdit& e = *f.Edit;
  EXPECT_EQ(e.Text(), "/dev/ttyS0");
  // The cursor starts at the end: two Backspaces remove "S0", then "USB0" is inserted.
  ASSERT_TRUE(ws.KeyDown(e, VK_BACK));
  ASSERT_TRUE(ws.KeyDown(e, VK_BACK));
  ASSERT_TRUE(ws.Type(e, "USB0"));
  EXPECT_EQ(e.Text(), "/dev/ttyUSB0");
  // Home moves the cursor to 0, so Delete removes the leading slash.
  ASSERT_TRUE(ws.KeyDown(e, VK_HOME));
  ASSERT_TRUE(ws.KeyDown(e, VK_DELETE));
  EXPECT_EQ(e.Text(), "dev/ttyUSB0");
}

// ---- string grid ----------------------------------------------------------------------

TEST_F(ModelTest, GridSelectionRunsOnSelectCellAndCanBeRefused) {
  TTestForm& f = MainShown();
  TStringGrid& g = *f.Grid;
  // Column 0 and row 0 are headers, so the selection starts at 1, 1 and selecting a header cell
  // runs nothing.
  EXPECT_EQ(g.ColCount(), 17);
  EXPECT_EQ(g.RowCount(), 513);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 1);

  struct {
    int col, row;
    bool refuse;
    int wantCol, wantRow;
    const char* logged;  // nullptr: no OnSelectCell
  } const cases[] = {
      {3, 2, false, 3, 2, "select:3,2"},
      {3, 2, false, 3, 2, nullptr},  // the current cell again
      {16, 512, true, 3, 2, "select:16,512"},
      {0, 5, false, 3, 2, nullptr},   // header column
      {5, 0, false, 3, 2, nullptr},   // header row
      {17, 1, false, 3, 2, nullptr},  // outside
      {16, 512, false, 16, 512, "select:16,512"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    f.log.clear();
    // refuseCells makes OnSelectCell refuse: the handler still runs and logs, but the selection
    // stays at 3, 2. A header cell, a cell past the last column, or the current cell again runs no
    // OnSelectCell and moves nothing.
    f.refuseCells = c.refuse;
    // SelectCell returns true even when the move is refused or ignored; the outcome shows only in
    // Col and Row.
    ASSERT_TRUE(ws.SelectCell(g, c.col, c.row));
    EXPECT_EQ(g.Col(), c.wantCol);
    EXPECT_EQ(g.Row(), c.wantRow);
    if (c.logged)
      EXPECT_EQ(f.log, (std::vector<std::string>{c.logged}));
    else
      EXPECT_TRUE(f.log.empty());
  }
  // Moving from the code runs it too.
  f.log.clear();
  f.refuseCells = false;
  // MoveTo returns whether the move was accepted, and from the code it runs OnSelectCell as well.
  EXPECT_TRUE(g.MoveTo(1, 1));
  EXPECT_EQ(f.log, (std::vector<std::string>{"select:1,1"}));
}

TEST_F(ModelTest, GridCellWritesNotifyTheCellOnceAndOnlyOnAChange) {
  TTestForm& f = MainShown();
  TStringGrid& g = *f.Grid;
  // The count is cumulative, so the checks compare against the value taken here.
  const size_t before = ws.Changes(Prop::Cell);
  g.SetCells(16, 512, "3FFF");
  EXPECT_EQ(ws.Changes(Prop::Cell), before + 1);
  EXPECT_EQ(ws.LastChanged(), &g);
  EXPECT_EQ(ws.LastCol(), 16);
  EXPECT_EQ(ws.LastRow(), 512);
  // Writing the same text is no change and sends no notification.
  g.SetCells(16, 512, "3FFF");
  EXPECT_EQ(ws.Changes(Prop::Cell), before + 1);
  EXPECT_EQ(g.Cells(16, 512), "3FFF");
  EXPECT_EQ(g.Cells(1, 2), "");
  // Outside the grid: reads empty, writes ignored.
  g.SetCells(17, 0, "X");
  g.SetCells(-1, 3, "X");
  EXPECT_EQ(g.Cells(17, 0), "");
  EXPECT_EQ(ws.Changes(Prop::Cell), before + 1);
  // Every cell keeps its own text.
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) g.SetCells(c, r, std::to_string(c * 1000 + r));
  EXPECT_EQ(g.Cells(0, 0), "0");
  // c * 1000 + r makes each text unique: column 7, row 300 holds "7300".
  EXPECT_EQ(g.Cells(7, 300), "7300");
  EXPECT_EQ(g.Cells(16, 512), "16512");
  EXPECT_EQ(g.ColWidths(3), 50);
  EXPECT_EQ(g.RowHeights(3), 24);
  g.SetRowCount(17);  // cells that stay keep their texts
  EXPECT_EQ(g.Cells(7, 16), "7016");
  // Row 300 lies past the new 17 rows, so it reads empty like any outside cell.
  EXPECT_EQ(g.Cells(7, 300), "");
}

// ---- progress bar, up-down -----------------------------------------------------------------

TEST_F(ModelTest, StepItAddsStepClampedToTheRange) {
  // Traces of the cases: 95 + 10 clamps to 100, three steps from 100 stay at 100, and 5 − 10
  // clamps to 0. 10 + 3 + 3 = 16. A step of 2147483647 from 50 would pass the int range, and the
  // position must still end at 100.
  struct {
    int min, max, step, start;
    int steps;
    int want;
  } const cases[] = {
      {0, 100, 1, 0, 1, 1},   {0, 100, 10, 95, 1, 100}, {0, 100, 10, 100, 3, 100},
      {0, 100, -10, 5, 1, 0}, {10, 20, 3, 10, 2, 16},   {0, 100, 2147483647, 50, 1, 100},
  };
  TTestForm& f = MainShown();
  TProgressBar& b = *f.Bar;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + " from " + std::to_string(c.start));
    b.SetMin(c.min);
    b.SetMax(c.max);
    b.SetStep(c.step);
    b.SetPosition(c.start);
    for (int i = 0; i < c.steps; ++i) b.StepIt();
    EXPECT_EQ(b.Position(), c.want);
  }
  b.SetMin(0);
  b.SetMax(100);
  // SetPosition clamps as well: 150 gives 100 and −5 gives 0.
  b.SetPosition(150);
  EXPECT_EQ(b.Position(), 100);
  b.SetPosition(-5);
  EXPECT_EQ(b.Position(), 0);
}

TEST_F(ModelTest, UpDownMovesOneStepPerUserClickWithinItsRange) {
  TTestForm& f = MainShown();
  TUpDown& u = *f.UpDown;
  // The steps show a range of 0 to 3: btNext stops at 3 and btPrev stops at 0.
  ASSERT_EQ(u.Position(), 1);
  const std::pair<TUDBtnType, int> steps[] = {{TUDBtnType::btNext, 2}, {TUDBtnType::btNext, 3}, {TUDBtnType::btNext, 3},
                                              {TUDBtnType::btPrev, 2}, {TUDBtnType::btPrev, 1}, {TUDBtnType::btPrev, 0},
                                              {TUDBtnType::btPrev, 0}};
  for (const auto& [button, want] : steps) {
    ASSERT_TRUE(ws.Step(u, button));
    EXPECT_EQ(u.Position(), want);
  }
  // OnClick runs for each user click, even when the position is already at its limit: three "up"
  // and four "down".
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "up"), 3) << "also at the limit";
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "down"), 4);
  f.log.clear();
  u.SetPosition(2);  // from the code: no OnClick
  EXPECT_TRUE(f.log.empty());
}

// ---- group box, label, menu ----------------------------------------------------------------

TEST_F(ModelTest, DisabledGroupBoxDisablesEverythingInside) {
  TTestForm& f = MainShown();
  ASSERT_TRUE(ws.Click(*f.GroupBtn));
  // Disabling the group disables its children in effect without touching their own Enabled flags,
  // and UserClick returns false for them.
  f.Group->SetEnabled(false);
  EXPECT_TRUE(f.GroupBtn->Enabled()) << "its own flag stays";
  EXPECT_FALSE(f.GroupBtn->IsEffectivelyEnabled());
  EXPECT_FALSE(f.GroupBtn->UserClick());
  EXPECT_FALSE(f.IcspRbtn->UserClick());
  // The refused click left the radio button unticked.
  EXPECT_FALSE(f.IcspRbtn->Checked());
  f.Group->SetEnabled(true);
  // Enabling the group again gives the button back, so "groupbtn" is logged twice: once before and
  // once after.
  ASSERT_TRUE(ws.Click(*f.GroupBtn));
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "groupbtn"), 2);
}

TEST_F(ModelTest, MenuItemsAreClickedWhenReachable) {
  TTestForm& f = MainShown();
  ASSERT_TRUE(ws.Click(*f.AboutItem));  // top-level item without sub-items
  EXPECT_EQ(f.log.back(), "about");
  f.log.clear();
  // The click on GreyItem is refused.
  EXPECT_FALSE(f.GreyItem->UserClick());
  f.FileItem->SetEnabled(false);
  EXPECT_FALSE(f.QuitItem->UserClick()) << "a disabled parent closes the way";
  f.FileItem->SetEnabled(true);
  // A hidden item cannot be clicked either, and the empty log shows that no handler ran.
  f.AboutItem->SetVisible(false);
  EXPECT_FALSE(f.AboutItem->UserClick());
  EXPECT_TRUE(f.log.empty());
}

TEST_F(ModelTest, SettersTellTheWidgetsetOnlyOnARealChange) {
  TTestForm& f = MainShown();
  const size_t captions = ws.Changes(Prop::Caption);
  // The label already reads "Ready", so this write sends no caption change; "Busy" sends one.
  f.Lbl->SetCaption("Ready");
  EXPECT_EQ(ws.Changes(Prop::Caption), captions);
  f.Lbl->SetCaption("Busy");
  EXPECT_EQ(ws.Changes(Prop::Caption), captions + 1);
  const size_t enabled = ws.Changes(Prop::Enabled);
  // Both are already enabled, so neither write counts; disabling the button counts once.
  f.ThrowBtn->SetEnabled(true);
  f.QuitItem->SetEnabled(true);
  EXPECT_EQ(ws.Changes(Prop::Enabled), enabled);
  f.ThrowBtn->SetEnabled(false);
  EXPECT_EQ(ws.Changes(Prop::Enabled), enabled + 1);
  const size_t pos = ws.Changes(Prop::Position);
  // The bar already stands at 0, so the write sends nothing.
  f.Bar->SetPosition(0);
  EXPECT_EQ(ws.Changes(Prop::Position), pos);
}

// ---- timer --------------------------------------------------------------------------------------

TEST_F(ModelTest, TimerFiresOnlyInsideProcessMessages) {
  TTestForm& f = MainShown();
  f.log.clear();
  // The clock is the real one, shifted: intervals of seconds, so that a test
  // descheduled under load between two steps cannot reach a due time early.
  f.Timer->SetInterval(20000);
  f.Timer->SetEnabled(true);
  // AdvanceClock moves the headless clock without processing anything; the timer runs only when a
  // ProcessMessages pass looks at it.
  ws.AdvanceClock(1000s);
  EXPECT_TRUE(f.log.empty()) << "time alone runs nothing";
  Application().ProcessMessages();
  EXPECT_EQ(f.log, (std::vector<std::string>{"timer"})) << "one run per pass, however late";
  Application().ProcessMessages();
  EXPECT_EQ(f.log.size(), 1u) << "not due again yet";
  // The next due time counts from the run: nothing after 15 s, the second run after 20 s, even
  // though the clock was 1000 s past the first due time.
  ws.AdvanceAndProcess(15s);
  EXPECT_EQ(f.log.size(), 1u);
  ws.AdvanceAndProcess(5s);
  EXPECT_EQ(f.log.size(), 2u);
}

TEST_F(ModelTest, TimerThatDisablesItselfFiresOnce) {
  TTestForm& f = MainShown();
  f.log.clear();
  // With timerStopsItself set, the timer runs once in five 5 ms passes and is then disabled, with
  // nothing left scheduled.
  f.timerStopsItself = true;
  f.Timer->SetInterval(1);
  f.Timer->SetEnabled(true);
  for (int i = 0; i < 5; ++i) ws.AdvanceAndProcess(5ms);
  EXPECT_EQ(f.log, (std::vector<std::string>{"timer"}));
  EXPECT_FALSE(f.Timer->Enabled());
  EXPECT_FALSE(ws.TimerScheduled(*f.Timer));
}

TEST_F(ModelTest, TimerWithIntervalZeroNeverRuns) {
  TTestForm& f = MainShown();
  f.log.clear();
  // Interval 0 keeps an enabled timer idle through three seconds of passes.
  f.Timer->SetInterval(0);
  f.Timer->SetEnabled(true);
  for (int i = 0; i < 3; ++i) ws.AdvanceAndProcess(1000ms);
  EXPECT_TRUE(f.log.empty());
  f.Timer->SetInterval(10);  // a real interval starts it
  ws.AdvanceAndProcess(10ms);
  EXPECT_EQ(f.log.size(), 1u);
}

TEST_F(ModelTest, WritingTheIntervalRestartsTheCount) {
  TTestForm& f = MainShown();
  f.log.clear();
  // Seconds, as above: real time passing between the steps must not count.
  f.Timer->SetInterval(20000);
  f.Timer->SetEnabled(true);
  ws.AdvanceAndProcess(15s);
  f.Timer->SetInterval(20000);  // same value, still a restart
  ws.AdvanceAndProcess(15s);
  EXPECT_TRUE(f.log.empty());
  // The restart put the due time at 20 s after it, so this step reaches it. Without the restart,
  // the timer would have run during the second 15 s step.
  ws.AdvanceAndProcess(5s);
  EXPECT_EQ(f.log.size(), 1u);
}

TEST_F(ModelTest, TimerRunsOnTheRealClockWithoutAdvancing) {
  // A wait loop as the program's Delay writes it: set, start, pump until fired.
  TTestForm& f = MainShown();
  bool done = false;
  f.Timer->OnTimer = [&](TObject*) {
    f.Timer->SetEnabled(false);
    done = true;
  };
  // Taken before the timer is armed: its due time must not precede the start.
  const auto start = std::chrono::steady_clock::now();
  f.Timer->SetInterval(2);
  f.Timer->SetEnabled(true);
  size_t passes = 0;
  // The 2 s bound ends the loop if the timer never fires, so the test fails rather than hangs.
  while (!done && std::chrono::steady_clock::now() - start < 2s) {
    Application().ProcessMessages();
    ++passes;
  }
  EXPECT_TRUE(done);
  EXPECT_GE(passes, 1u);
  // A 2 ms interval cannot end the wait sooner than 2 ms after start.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2ms);
}

// The main window's timed wait: set the interval, clear the flag, start, then
// pump events until the timer's handler has set the flag.
struct Waiter {
  // The timer is borrowed, not owned, and the constructor replaces its OnTimer.
  TTimer& timer;
  // Set by the handler; each Delay clears it before arming the timer.
  bool done = false;
  // Counts timer runs across all Delay calls.
  int expiries = 0;
  explicit Waiter(TTimer& t) : timer(t) {
    timer.OnTimer = [this](TObject*) {
      timer.SetEnabled(false);
      done = true;
      ++expiries;
    };
  }
  void Delay(unsigned ms) {
    // The interval is written first, which also restarts the count. done is cleared before the
    // timer is enabled, and the do-while pumps at least once before testing it.
    timer.SetInterval(ms);
    done = false;
    timer.SetEnabled(true);
    // A Delay begun inside another's pumping rewrites the interval and clears the shared done. The
    // first expiry then sets done, and the outer loop ends as soon as the inner Delay returns.
    do Application().ProcessMessages();
    while (!done);
  }
};

TEST_F(ModelTest, WaitStartedInsideAWaitEndsBothAtTheNextExpiry) {
  TTestForm& f = MainShown();
  // Instant timers make the headless clock jump straight to the next due time.
  ws.SetInstantTimers(true);
  Waiter w(*f.Timer);
  bool innerReturned = false;
  f.GroupBtn->OnClick = [&](TObject*) {
    w.Delay(20);
    innerReturned = true;
  };
  f.ThrowBtn->OnClick = [&](TObject*) { w.Delay(25); };
  // The posted click arrives during the outer Delay(25)'s pumping and starts the inner Delay(20).
  ws.Post([&] { ws.Click(*f.GroupBtn); });  // clicked while the outer wait pumps events
  // The headless clock is real time plus the jumps of instant timers; the
  // jumps alone show which due time was waited for, whatever the machine's load.
  const auto jumped = [&] { return ws.Now() - std::chrono::steady_clock::now(); };
  const auto start = ws.Now();
  const auto startJumps = jumped();
  ASSERT_TRUE(ws.Click(*f.ThrowBtn));
  EXPECT_TRUE(innerReturned);
  EXPECT_EQ(w.expiries, 1) << "one expiry ended both waits";
  // At least the inner 20 ms passed on the headless clock.
  EXPECT_GE(ws.Now() - start, 20ms);
  // The inner interval restarted the count: the clock never jumped to the outer 25 ms.
  EXPECT_LT(jumped() - startJumps, 22ms);
  EXPECT_FALSE(f.Timer->Enabled());
  EXPECT_FALSE(ws.TimerScheduled(*f.Timer));
}

TEST_F(ModelTest, PostedClicksReachARunningLoopOnePerPass) {
  TTestForm& f = MainShown();
  int turns = 0;
  bool stopped = false;
  std::vector<int> seenAt;
  f.GroupBtn->OnClick = [&](TObject*) {
    // Records the turn at which each posted click arrived. The third click sets stopped, because
    // turns has reached 5.
    seenAt.push_back(turns);
    stopped = turns >= 5;
  };
  // A long operation's loop: one pass of event processing per turn.
  f.ThrowBtn->OnClick = [&](TObject*) {
    // The 100 bound keeps the loop finite if stopped is never set.
    while (!stopped && turns < 100) {
      ++turns;
      Application().ProcessMessages();
    }
  };
  ws.Post([&] { ws.Click(*f.GroupBtn); });
  ws.Post([&] { ws.Click(*f.GroupBtn); });
  // Posts are delivered one per pass: the two plain ones at turns 1 and 2, and the conditional one
  // only once turns reaches 5, giving {1, 2, 5}.
  ws.PostWhen([&] { return turns >= 5; }, [&] { ws.Click(*f.GroupBtn); });
  ASSERT_TRUE(ws.Click(*f.ThrowBtn));
  EXPECT_EQ(seenAt, (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(turns, 5);
  EXPECT_EQ(ws.PendingPosts(), 0u);
}

TEST(ModelTextTest, ItemsTextSplitsAtLineFeeds) {
  struct {
    const char* text;
    std::vector<std::string> lines;
  } const cases[] = {
      {"", {}}, {"a", {"a"}}, {"a\nb", {"a", "b"}}, {"a\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    int changes = 0;
    // The callback counts the list's change notifications.
    TStrings s([&] { ++changes; });
    // SetText notifies once per call, empty text included. A trailing line feed adds no empty
    // line, while two line feeds in a row make one.
    s.SetText(c.text);
    EXPECT_EQ(s.Lines(), c.lines) << c.text;
    EXPECT_EQ(changes, 1);
  }
}

TEST(ModelTextTest, TypedCharactersArriveWithTheirKeyCodes) {
  // Letters map to their upper-case key code and digits to themselves; % gives '5', and the quote
  // and minus give 222 and 189.
  const std::pair<char, uint16_t> cases[] = {{'a', 'A'}, {'F', 'F'},  {'7', '7'}, {' ', VK_SPACE},
                                             {'%', '5'}, {'\'', 222}, {'-', 189}, {'g', 'G'}};
  for (const auto& [c, code] : cases) EXPECT_EQ(KeyCodeOfChar(c), code) << c;
}

TEST_F(ModelTest, InstantTimersEndWaitsWithoutRealTime) {
  TTestForm& f = MainShown();
  ws.SetInstantTimers(true);
  int fired = 0;
  f.Timer->OnTimer = [&](TObject*) {
    f.Timer->SetEnabled(false);
    ++fired;
  };
  const auto realStart = std::chrono::steady_clock::now();
  const auto clockStart = ws.Now();
  // Each of the hundred waits arms a 25 ms timer and pumps until its handler disables it, with a
  // 1000 ms limit per wait.
  for (int wait = 0; wait < 100; ++wait) {  // a hundred 25 ms waits
    f.Timer->SetInterval(25);
    f.Timer->SetEnabled(true);
    ASSERT_TRUE(ws.ProcessUntil([&] { return !f.Timer->Enabled(); }, 1000ms));
  }
  EXPECT_EQ(fired, 100);
  // 100 × 25 ms = 2500 ms passes on the headless clock, while the next check requires that under
  // 2000 ms of real time elapse.
  EXPECT_GE(ws.Now() - clockStart, 2500ms) << "the simulated clock went through every wait";
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, 2000ms);
}

}  // namespace
}  // namespace tt
