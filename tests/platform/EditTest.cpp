// Edit fields with a selection, driven as the user on the headless widgetset:
// typing, Delete, Backspace and the clipboard keys act on the selection, Shift
// with the cursor keys makes one, and OnChange runs once per real change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestForms.h"

using namespace platform;

namespace tt {
namespace {

// Adds nothing to PlatformTest; each test reaches the headless widgetset through ws and the form's
// fields through MainShown(). The plain Edit starts as "/dev/ttyS0" with the caret at 10, as the
// tests that do not set a text rely on.
class EditTest : public PlatformTest {};

// One user action on a field: characters typed, else a key going down.
struct Action {
  // When not null, the action types this UTF-8 text and RunCases ignores key and shift; when null,
  // key goes down with shift held.
  const char* typed;
  uint16_t key;
  TShiftState shift;
};
constexpr Action Typed(const char* s) { return {s, 0, 0}; }
constexpr Action Key(uint16_t k, TShiftState s = 0) { return {nullptr, k, s}; }
// The upper-case letter serves as the key code, as in the later tests that press 'V' with ssCtrl
// to paste.
constexpr Action Ctrl(char letter) { return {nullptr, static_cast<uint16_t>(letter), ssCtrl}; }

// Cases are written as positional aggregates in field order, so a new field must go after
// unfiltered or every list below would shift.
struct SelectionCase {
  const char* name;
  const char* text;       // Text written by the code first
  // Both positions count characters, not bytes; anchor greater than caret makes a leftward
  // selection, as in the case with anchor 10 and caret 5.
  int anchor, caret;      // the user's selection before the action
  const char* clipboard;  // before the action
  Action action;
  const char* after;  // Text afterwards
  // The expected selection is normalised: a leftward selection 10 to 7 with Shift+Right gives
  // selStart 8 and selLength 2.
  int selStart, selLength;
  const char* clipboardAfter;
  // Counted only from just before the action, so the text and selection written while preparing
  // the case are never counted.
  int changes;  // OnChange runs
  // The cases without a limit leave this at 0, and RunCases still writes it, so the previous
  // case's limit never carries over.
  int maxLength = 0;
  bool unfiltered = false;  // the key handlers taken off for the case
};

// Runs every case on a fresh state of the field and checks the whole outcome.
void RunCases(platform::headless::Headless& ws, TEdit& e, const std::vector<SelectionCase>& cases) {
  // The handlers the form installed are saved once, so a case may take them off and the next case,
  // and the field after the loop, get them back.
  const TKeyEvent keyDown = e.OnKeyDown;
  const TKeyPressEvent keyPress = e.OnKeyPress;
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropped before SetText so that writing the case's starting text does not reach a counter
    // from the previous case.
    e.OnChange = nullptr;
    // The limit is set before the text, so each case's text is written under that case's own
    // limit.
    e.SetMaxLength(c.maxLength);
    e.SetText(c.text);
    e.OnKeyDown = c.unfiltered ? nullptr : keyDown;
    e.OnKeyPress = c.unfiltered ? nullptr : keyPress;
    ws.SetClipboardText(c.clipboard);
    // Selecting as the user does, from anchor to caret, so which end the caret sits on matters for
    // Shift and the cursor keys.
    ASSERT_TRUE(ws.Select(e, c.anchor, c.caret));
    int changes = 0;
    // Installed last, so only the action itself is counted; typing a ten-character path counts ten
    // changes, one per character.
    e.OnChange = [&](TObject*) { ++changes; };
    // Typed text goes through Type, which for a masked field passes each character through the
    // key-press filter; otherwise one key goes down with its Shift state.
    if (c.action.typed)
      ASSERT_TRUE(ws.Type(e, c.action.typed));
    else
      ASSERT_TRUE(ws.KeyDown(e, c.action.key, c.action.shift));
    // The whole outcome is checked, including the clipboard, so a copy or cut that should leave it
    // alone is caught too.
    EXPECT_EQ(e.Text(), c.after);
    EXPECT_EQ(e.SelStart(), c.selStart);
    EXPECT_EQ(e.SelLength(), c.selLength);
    EXPECT_EQ(ws.ClipboardText(), c.clipboardAfter);
    EXPECT_EQ(changes, c.changes);
  }
  // Restored after the loop, so later code on this field sees the form's handlers even if the last
  // case was unfiltered.
  e.OnKeyDown = keyDown;
  e.OnKeyPress = keyPress;
}

// Example: "/dev/ttyS0" with 5 to 10 selected holds "ttyS0"; typing "c" replaces it, giving
// "/dev/c" with the caret at 6. A typed character equal to the one it replaces counts no change.
// At MaxLength 10, replacing the two selected characters with one still fits.
TEST_F(EditTest, PlainEditReplacesAndRemovesTheSelection) {
  const std::vector<SelectionCase> cases = {
      {"a typed character replaces the selection", "/dev/ttyS0", 5, 10, "", Typed("c"), "/dev/c", 6, 0, "", 1},
      {"a path typed over all of it", "/dev/ttyS0", 0, 10, "", Typed("/dev/pts/3"), "/dev/pts/3", 10, 0, "", 10},
      {"a leftward selection is replaced too", "/dev/ttyS0", 10, 5, "", Typed("x"), "/dev/x", 6, 0, "", 1},
      {"the same character over itself is no change", "/dev/ttyS0", 9, 10, "", Typed("0"), "/dev/ttyS0", 10, 0, "", 0},
      {"Delete removes the selection", "/dev/ttyS0", 4, 8, "", Key(VK_DELETE), "/devS0", 4, 0, "", 1},
      {"Backspace removes it, the caret at its start", "/dev/ttyS0", 10, 8, "", Key(VK_BACK), "/dev/tty", 8, 0, "", 1},
      {"Backspace without a selection takes one character", "/dev/ttyS0", 10, 10, "", Key(VK_BACK), "/dev/ttyS", 9, 0,
       "", 1},
      {"Delete without a selection takes one character", "/dev/ttyS0", 0, 0, "", Key(VK_DELETE), "dev/ttyS0", 0, 0, "",
       1},
      {"cut moves the selection to the clipboard", "/dev/ttyS0", 5, 10, "old", Ctrl('X'), "/dev/", 5, 0, "ttyS0", 1},
      {"copy leaves text and selection", "/dev/ttyS0", 0, 4, "old", Ctrl('C'), "/dev/ttyS0", 0, 4, "/dev", 0},
      {"copy without a selection keeps the clipboard", "/dev/ttyS0", 3, 3, "old", Ctrl('C'), "/dev/ttyS0", 3, 0, "old",
       0},
      {"cut without a selection does nothing", "/dev/ttyS0", 3, 3, "old", Ctrl('X'), "/dev/ttyS0", 3, 0, "old", 0},
      {"paste replaces the selection", "/dev/ttyS0", 8, 10, "USB1", Ctrl('V'), "/dev/ttyUSB1", 12, 0, "USB1", 1},
      {"paste inserts at the caret", "/dev/ttyS0", 5, 5, "x", Ctrl('V'), "/dev/xttyS0", 6, 0, "x", 1},
      {"paste takes the first line", "/dev/ttyS0", 0, 10, "/dev/ttyACM0\r\nmore", Ctrl('V'), "/dev/ttyACM0", 12, 0,
       "/dev/ttyACM0\r\nmore", 1},
      {"paste drops control characters", "", 0, 0, "a\tb", Ctrl('V'), "ab", 2, 0, "a\tb", 1},
      {"an empty clipboard pastes nothing", "/dev/ttyS0", 0, 10, "", Ctrl('V'), "/dev/ttyS0", 0, 10, "", 0},
      {"Ctrl+A selects all", "/dev/ttyS0", 3, 3, "", Ctrl('A'), "/dev/ttyS0", 0, 10, "", 0},
      {"Shift+Left extends from the caret", "/dev/ttyS0", 10, 10, "", Key(VK_LEFT, ssShift), "/dev/ttyS0", 9, 1, "", 0},
      {"Shift+Right shrinks a leftward selection", "/dev/ttyS0", 10, 7, "", Key(VK_RIGHT, ssShift), "/dev/ttyS0", 8, 2,
       "", 0},
      {"Shift+Home selects to the start", "/dev/ttyS0", 4, 4, "", Key(VK_HOME, ssShift), "/dev/ttyS0", 0, 4, "", 0},
      {"Shift+End selects to the end", "/dev/ttyS0", 5, 5, "", Key(VK_END, ssShift), "/dev/ttyS0", 5, 5, "", 0},
      {"Left collapses a selection to its start", "/dev/ttyS0", 6, 2, "", Key(VK_LEFT), "/dev/ttyS0", 2, 0, "", 0},
      {"Right collapses a selection to its end", "/dev/ttyS0", 2, 6, "", Key(VK_RIGHT), "/dev/ttyS0", 6, 0, "", 0},
      {"Home drops the selection", "/dev/ttyS0", 2, 6, "", Key(VK_HOME), "/dev/ttyS0", 0, 0, "", 0},
      {"at MaxLength a typed character still replaces the selection", "/dev/ttyS0", 8, 10, "", Typed("U"), "/dev/ttyU",
       9, 0, "", 1, 10},
      {"at MaxLength nothing is inserted without a selection", "/dev/ttyS0", 10, 10, "", Typed("1"), "/dev/ttyS0", 10,
       0, "", 0, 10},
      {"paste is cut at MaxLength", "/dev/ttyS0", 8, 10, "USB12345", Ctrl('V'), "/dev/ttyUSB1", 12, 0, "USB12345", 1,
       12},
  };
  // The plain, unmasked field receives the whole list in one run.
  RunCases(ws, *MainShown().Edit, cases);
}

// Example: "12AB" with 1 to 3 selected; typing "f" first blanks "2A" to "1__B", then writes the
// upper-cased "F" at the selection's start, giving "1F_B" with the caret at 2.
TEST_F(EditTest, MaskedFieldBlanksAndOverwritesTheSelection) {
  // Mask4: "AAAA;1;_", upper case, Backspace discarded on key-down, hexadecimal digits, "%" and "'" typed only.
  const std::vector<SelectionCase> cases = {
      {"a typed character blanks the selection and writes at its start", "12AB", 1, 3, "", Typed("f"), "1F_B", 2, 0, "",
       1},
      {"a leftward selection is typed over from its start", "12AB", 3, 1, "", Typed("9"), "19_B", 2, 0, "", 1},
      {"four digits over all of it", "12AB", 0, 4, "", Typed("3f70"), "3F70", 4, 0, "", 4},
      {"a character the mask refuses leaves the selection", "12AB", 1, 3, "", Typed("%"), "12AB", 1, 2, "", 0},
      {"a character the key-press filter discards leaves it", "12AB", 1, 3, "", Typed("g"), "12AB", 1, 2, "", 0},
      {"Backspace is still discarded", "12AB", 1, 3, "", Key(VK_BACK), "12AB", 1, 2, "", 0},
      {"without the filter Backspace blanks the selection", "12AB", 1, 3, "", Key(VK_BACK), "1__B", 1, 0, "", 1, 0,
       true},
      {"Delete blanks the selection", "12AB", 1, 3, "", Key(VK_DELETE), "1__B", 1, 0, "", 1},
      {"Delete without a selection blanks at the caret", "12AB", 2, 2, "", Key(VK_DELETE), "12_B", 2, 0, "", 1},
      {"cut copies the selection and blanks it", "12AB", 0, 2, "old", Ctrl('X'), "__AB", 0, 0, "12", 1},
      {"copy leaves the field", "12AB", 2, 4, "old", Ctrl('C'), "12AB", 2, 2, "AB", 0},
      {"paste overwrites from the selection's start", "12AB", 1, 3, "9c", Ctrl('V'), "19CB", 3, 0, "9c", 1},
      {"a short paste blanks the rest of the selection", "12AB", 0, 4, "7", Ctrl('V'), "7___", 1, 0, "7", 1},
      {"paste at the caret is cut at the mask's end", "12AB", 2, 2, "12345678", Ctrl('V'), "1212", 4, 0, "12345678", 1},
      {"paste drops what the mask refuses", "12AB", 0, 0, "a-b c", Ctrl('V'), "ABCB", 3, 0, "a-b c", 1},
      {"a paste the mask takes nothing of changes nothing", "12AB", 1, 3, "-%", Ctrl('V'), "12AB", 1, 2, "-%", 0},
      {"Ctrl+A selects the whole mask", "12AB", 2, 2, "", Ctrl('A'), "12AB", 0, 4, "", 0},
  };
  // The masked field keeps its form handlers except in the one case marked unfiltered.
  RunCases(ws, *MainShown().Mask4, cases);
}

// Shift+Delete, Ctrl+Insert and Shift+Insert are checked to behave like Ctrl+X, Ctrl+C and Ctrl+V,
// on the plain field and then the masked one.
TEST_F(EditTest, ShiftDeleteCtrlInsertAndShiftInsertCutCopyAndPaste) {
  // The o-umlaut case selects 7 to 9, two characters but three bytes, and the clipboard receives
  // all three bytes.
  const std::vector<SelectionCase> plain = {
      {"Shift+Delete cuts the selection", "/dev/ttyS0", 5, 10, "old", Key(VK_DELETE, ssShift), "/dev/", 5, 0, "ttyS0",
       1},
      {"Shift+Delete cuts whole characters", "/home/j\xC3\xB6rg", 7, 9, "", Key(VK_DELETE, ssShift), "/home/jg", 7, 0,
       "\xC3\xB6r", 1},
      {"Shift+Delete without a selection cuts nothing and deletes nothing", "/dev/ttyS0", 3, 3, "old",
       Key(VK_DELETE, ssShift), "/dev/ttyS0", 3, 0, "old", 0},
      {"Ctrl+Insert copies the selection", "/dev/ttyS0", 0, 4, "old", Key(VK_INSERT, ssCtrl), "/dev/ttyS0", 0, 4,
       "/dev", 0},
      {"Ctrl+Insert without a selection keeps the clipboard", "/dev/ttyS0", 3, 3, "old", Key(VK_INSERT, ssCtrl),
       "/dev/ttyS0", 3, 0, "old", 0},
      {"Shift+Insert pastes over the selection", "/dev/ttyS0", 8, 10, "USB1", Key(VK_INSERT, ssShift), "/dev/ttyUSB1",
       12, 0, "USB1", 1},
      {"Shift+Insert pastes the first line, cut at MaxLength", "/dev/ttyS0", 8, 10, "USB12345\nmore",
       Key(VK_INSERT, ssShift), "/dev/ttyUSB1", 12, 0, "USB12345\nmore", 1, 12},
      {"Insert alone is no command", "/dev/ttyS0", 0, 4, "x", Key(VK_INSERT), "/dev/ttyS0", 0, 4, "x", 0},
  };
  // Run on the plain field first, with its handlers in place throughout.
  RunCases(ws, *MainShown().Edit, plain);

  // Mask4: "AAAA;1;_", upper case, hexadecimal digits, "%" and "'" typed only.
  const std::vector<SelectionCase> masked = {
      {"Shift+Delete copies the selection and blanks it", "12AB", 0, 2, "old", Key(VK_DELETE, ssShift), "__AB", 0, 0,
       "12", 1},
      {"Shift+Delete without a selection blanks nothing", "12AB", 2, 2, "old", Key(VK_DELETE, ssShift), "12AB", 2, 0,
       "old", 0},
      {"Ctrl+Insert copies", "12AB", 2, 4, "old", Key(VK_INSERT, ssCtrl), "12AB", 2, 2, "AB", 0},
      {"Shift+Insert pastes through the key filter and the mask", "3FFF", 0, 4, "/dev/tovik-zx3C9q",
       Key(VK_INSERT, ssShift), "DE3C", 4, 0, "/dev/tovik-zx3C9q", 1},
      {"Shift+Insert of what the key filter discards changes nothing", "12AB", 1, 3, "xyz", Key(VK_INSERT, ssShift),
       "12AB", 1, 2, "xyz", 0},
  };
  // Shift+Insert of "/dev/tovik-zx3C9q" over all of "3FFF": the filter passes d, e, 3, C and 9;
  // the mask takes the first four, giving "DE3C".
  RunCases(ws, *MainShown().Mask4, masked);
}

// Every position, length and limit here counts characters. Example: "/home/jörg" with 10 to 7
// selected covers "örg", four bytes; typing "Q" gives "/home/jQ", with the caret at 8.
TEST_F(EditTest, PositionsCountCharactersAndNoEditSplitsOne) {
  // "/home/jörg": ten characters, the o-umlaut two bytes of them. The plug
  // (U+1F50C) is four bytes. E0 80 80 (overlong), ED A0 80 (a surrogate) and
  // a sequence cut short are no UTF-8: every byte of them is a character.
  const char* jorg = "/home/j\xC3\xB6rg";
  // In the overlong case "a", E0, 80, 80, "b" are five characters; selecting 5 to 3 and deleting
  // removes the second 80 and "b", leaving "a" E0 80.
  const std::vector<SelectionCase> cases = {
      {"a character typed over a selection of whole characters", jorg, 10, 7, "", Typed("Q"), "/home/jQ", 8, 0, "", 1},
      {"Backspace takes the whole o-umlaut", "/home/j\xC3\xB6", 8, 8, "", Key(VK_BACK), "/home/j", 7, 0, "", 1},
      {"Delete takes the whole o-umlaut", jorg, 7, 7, "", Key(VK_DELETE), "/home/jrg", 7, 0, "", 1},
      {"Backspace takes all four bytes of the plug", "/dev/\xF0\x9F\x94\x8C", 6, 6, "", Key(VK_BACK), "/dev/", 5, 0, "",
       1},
      {"Left steps over the o-umlaut", jorg, 8, 8, "", Key(VK_LEFT), jorg, 7, 0, "", 0},
      {"Shift+Right selects the o-umlaut", jorg, 7, 7, "", Key(VK_RIGHT, ssShift), jorg, 7, 1, "", 0},
      {"Shift+Home selects to the start", jorg, 8, 8, "", Key(VK_HOME, ssShift), jorg, 0, 8, "", 0},
      {"End counts characters", jorg, 0, 0, "", Key(VK_END), jorg, 10, 0, "", 0},
      {"copy takes whole characters", jorg, 6, 8, "", Ctrl('C'), jorg, 6, 2, "j\xC3\xB6", 0},
      {"cut takes whole characters", jorg, 7, 9, "", Ctrl('X'), "/home/jg", 7, 0, "\xC3\xB6r", 1},
      {"paste of characters beyond ASCII", jorg, 7, 8, "\xC3\xBC\xF0\x9F\x94\x8C", Ctrl('V'),
       "/home/j\xC3\xBC\xF0\x9F\x94\x8Crg", 9, 0, "\xC3\xBC\xF0\x9F\x94\x8C", 1},
      {"Ctrl+A selects every character", jorg, 3, 3, "", Ctrl('A'), jorg, 0, 10, "", 0},
      {"MaxLength counts characters: a two-byte character fits in the last place", jorg, 10, 10, "", Typed("\xC3\xB6"),
       "/home/j\xC3\xB6rg\xC3\xB6", 11, 0, "", 1, 11},
      {"a character that does not fit is not put in at all", jorg, 10, 10, "", Typed("\xC3\xB6"), jorg, 10, 0, "", 0,
       10},
      {"typing stops at MaxLength on a whole character", jorg, 10, 10, "", Typed("\xC3\xA4\xC3\xB6"),
       "/home/j\xC3\xB6rg\xC3\xA4", 11, 0, "", 1, 11},
      {"a paste is cut at MaxLength on a whole character", jorg, 10, 10, "\xC3\xA4\xF0\x9F\x94\x8Cx", Ctrl('V'),
       "/home/j\xC3\xB6rg\xC3\xA4\xF0\x9F\x94\x8C", 12, 0, "\xC3\xA4\xF0\x9F\x94\x8Cx", 1, 12},
      {"an overlong sequence is three characters",
       "a\xE0\x80\x80"
       "b",
       5, 3, "", Key(VK_DELETE), "a\xE0\x80", 3, 0, "", 1},
      {"a surrogate's bytes are three characters", "\xED\xA0\x80", 3, 3, "", Key(VK_BACK), "\xED\xA0", 2, 0, "", 1},
      {"above U+10FFFF: four characters", "\xF4\x90\x80\x80", 0, 0, "", Key(VK_END), "\xF4\x90\x80\x80", 4, 0, "", 0},
      {"a character typed after a sequence cut short leaves its bytes", "x\xE2\x82", 3, 3, "", Typed("\xC3\xB6"),
       "x\xE2\x82\xC3\xB6", 4, 0, "", 1},
      {"a lone byte of another code is one character",
       "/dev/\xDD"
       "0",
       6, 6, "", Key(VK_LEFT, ssShift),
       "/dev/\xDD"
       "0",
       5, 1, "", 0},
  };
  // The plain field again; the MaxLength cases use limits of 11 and 12 so that exactly one extra
  // character fits.
  RunCases(ws, *MainShown().Edit, cases);
}

// Deleting with Backspace and retyping must keep whole characters, so a later selection of three
// characters holds the full "örg".
TEST_F(EditTest, BackspacesAndRetypingANonAsciiNameSelectWholeCharacters) {
  TEdit& e = *MainShown().Edit;
  e.SetText("/home/j\xC3\xB6rg");
  // The caret goes to the end, character 10, so the three Backspaces take "g", "r" and then the
  // whole two-byte o-umlaut.
  ASSERT_TRUE(ws.KeyDown(e, VK_END));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ws.KeyDown(e, VK_BACK));
  EXPECT_EQ(e.Text(), "/home/j");
  ASSERT_TRUE(ws.Type(e, "\xC3\xB6rg"));
  // Three Shift+Left steps from the end select three characters, four bytes.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ws.KeyDown(e, VK_LEFT, ssShift));
  EXPECT_EQ(e.SelText(), "\xC3\xB6rg");
  ASSERT_TRUE(ws.Type(e, "Q"));
  EXPECT_EQ(e.Text(), "/home/jQ");
}

// Typing calls OnKeyDown once per character and OnKeyPress once, with only the character's first
// byte; discarding that byte drops the whole character.
TEST_F(EditTest, EachCharacterPassesTheKeyHandlersOnceWhole) {
  TEdit& e = *MainShown().Edit;
  e.SetText("");
  std::vector<uint16_t> down;
  std::string pressed;
  e.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { down.push_back(key); };
  e.OnKeyPress = [&](TObject*, char& key) {
    pressed += key;
    if (key == '\xF0') key = 0;  // the plug is discarded by its first byte
  };
  // Four characters: the o-umlaut, "a", the four-byte plug, and "b".
  ASSERT_TRUE(ws.Type(e,
                      "\xC3\xB6"
                      "a\xF0\x9F\x94\x8C"
                      "b"));
  EXPECT_EQ(down.size(), 4U) << "one key-down per character";
  EXPECT_EQ(pressed,
            "\xC3"
            "a\xF0"
            "b")
      << "OnKeyPress sees the first byte of each character";
  // The plug is gone entirely, none of its trailing bytes left behind, so the text is three
  // characters and the caret sits at 3.
  EXPECT_EQ(e.Text(),
            "\xC3\xB6"
            "ab");
  EXPECT_EQ(e.CaretPos(), 3);
}

// A paste runs each clipboard character through OnKeyPress as typing would, but yields a single
// OnChange, or none if every character is discarded.
TEST_F(EditTest, PasteHandsEachCharacterToTheKeyPressFilter) {
  // What typing the clipboard's characters one by one gives, in one change.
  TEdit& plain = *MainShown().Edit;
  std::string pressed;
  plain.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { key = 0; };  // Ctrl+V too: nothing pasted
  plain.OnKeyPress = [&](TObject*, char& key) {
    pressed += key;
    // Digits are discarded and "x" becomes "X"; the o-umlaut's first byte passes unchanged, so the
    // whole character is kept.
    if (key >= '0' && key <= '9') key = 0;
    if (key == 'x') key = 'X';
  };
  ws.SetClipboardText(
      "a1x\xC3\xB6"
      "2");
  // The key-down handler zeroes the Ctrl+V, so no paste starts and OnKeyPress is never called, as
  // the empty pressed string shows.
  ASSERT_TRUE(ws.KeyDown(plain, 'V', ssCtrl));
  EXPECT_EQ(plain.Text(), "/dev/ttyS0");
  EXPECT_EQ(pressed, "");
  plain.OnKeyDown = nullptr;
  int changes = 0;
  plain.OnChange = [&](TObject*) { ++changes; };
  ASSERT_TRUE(ws.KeyDown(plain, 'A', ssCtrl));
  ASSERT_TRUE(ws.KeyDown(plain, 'V', ssCtrl));
  // One call per character: "a", "1", "x", the o-umlaut's first byte, and "2".
  EXPECT_EQ(pressed,
            "a1x\xC3"
            "2");
  // "1" and "2" are dropped and "x" becomes "X", leaving three characters in four bytes, all in a
  // single change.
  EXPECT_EQ(plain.Text(), "aX\xC3\xB6");
  EXPECT_EQ(changes, 1);
  ws.SetClipboardText("123");  // every character discarded: the selection stays
  ASSERT_TRUE(ws.KeyDown(plain, 'A', ssCtrl));
  ASSERT_TRUE(ws.KeyDown(plain, 'V', ssCtrl));
  EXPECT_EQ(plain.Text(), "aX\xC3\xB6");
  // The selection of all three characters stays, because nothing reached the field.
  EXPECT_EQ(plain.SelLength(), 3);
  EXPECT_EQ(changes, 1);

  // The masked hex field: its filter passes "d", "e", "3", "C" and "9", the mask takes four.
  TMaskEdit& hex = *MainShown().Mask4;
  // The typed run below repeats the paste from the same start, showing that Type and Ctrl+V give
  // the same "DE3C".
  hex.SetText("3FFF");
  ws.SetClipboardText("/dev/tovik-zx3C9q");
  ASSERT_TRUE(ws.KeyDown(hex, 'A', ssCtrl));
  ASSERT_TRUE(ws.KeyDown(hex, 'V', ssCtrl));
  EXPECT_EQ(hex.Text(), "DE3C");
  hex.SetText("3FFF");
  ASSERT_TRUE(ws.KeyDown(hex, 'A', ssCtrl));
  ASSERT_TRUE(ws.Type(hex, "/dev/tovik-zx3C9q"));
  EXPECT_EQ(hex.Text(), "DE3C") << "typed as pasted";
}

// The menu calls do what their keys do on the masked field and return true; with the field
// disabled, UserCut returns false and leaves the text alone.
TEST_F(EditTest, MenuEntriesDoWhatTheirKeysDo) {
  TMaskEdit& hex = *MainShown().Mask4;
  hex.SetText("3FFF");
  ASSERT_TRUE(ws.Select(hex, 0, 2));
  // "3F" at 0 to 2 goes to the clipboard and its places are blanked, leaving "__FF".
  ASSERT_TRUE(hex.UserCut());
  EXPECT_EQ(hex.Text(), "__FF");
  EXPECT_EQ(ws.ClipboardText(), "3F");
  // After the cut the caret is at 0, so the paste overwrites from there and puts back "3FFF".
  ASSERT_TRUE(hex.UserPaste());
  EXPECT_EQ(hex.Text(), "3FFF");
  ASSERT_TRUE(hex.UserSelectAll());
  ASSERT_TRUE(hex.UserCopy());
  EXPECT_EQ(ws.ClipboardText(), "3FFF");
  ASSERT_TRUE(ws.Select(hex, 1, 3));
  // Positions 1 to 3 are blanked, giving "3__F".
  ASSERT_TRUE(hex.UserDeleteSelection());
  EXPECT_EQ(hex.Text(), "3__F");
  ws.SetClipboardText("/dev/tovik-zx3C9q");
  ASSERT_TRUE(hex.UserSelectAll());
  ASSERT_TRUE(hex.UserPaste());
  EXPECT_EQ(hex.Text(), "DE3C") << "the menu's paste keeps the key filter too";
  hex.SetEnabled(false);
  EXPECT_FALSE(hex.UserCut());
  EXPECT_EQ(hex.Text(), "DE3C");
}

TEST_F(EditTest, AMaskPositionTakesOneCharacterOrNone) {
  TMaskEdit& m = *MainShown().Mask4;
  // The key-press filter is removed, so the o-umlaut reaches the mask itself.
  m.OnKeyPress = nullptr;
  m.SetText(
      "\xC3\xB6"
      "1A");  // the o-umlaut is one character: the digit stays in the second position
  // Written as text, the refused o-umlaut still occupies position 0 as a blank, pushing "1" and
  // "A" to positions 1 and 2.
  EXPECT_EQ(m.Text(), "_1A_");
  ASSERT_TRUE(ws.KeyDown(m, 'A', ssCtrl));
  // Typed, the refused o-umlaut takes no position, so "b" is written upper-cased at position 0;
  // the select-all first blanks everything, giving "B___".
  ASSERT_TRUE(ws.Type(m,
                      "\xC3\xB6"
                      "b"));
  EXPECT_EQ(m.Text(), "B___");
}

TEST_F(EditTest, MaskLiteralsStayWhenTheSelectionIsBlankedOrPastedOver) {
  TMaskEdit& m = *MainShown().Mask2;
  m.OnKeyDown = nullptr;
  m.OnKeyPress = nullptr;
  // Two digits, the literal "-", two digits, with "_" shown for blanks.
  m.SetEditMask("00-00;1;_");
  m.SetText("12-34");
  ASSERT_TRUE(ws.KeyDown(m, 'A', ssCtrl));
  // Blanking all leaves the literal in place.
  ASSERT_TRUE(ws.KeyDown(m, VK_DELETE));
  EXPECT_EQ(m.Text(), "__-__");
  ws.SetClipboardText("5678");
  // Pasting "5678" over the blanked field skips the literal, giving "56-78".
  ASSERT_TRUE(ws.KeyDown(m, 'V', ssCtrl));
  EXPECT_EQ(m.Text(), "56-78");
  ASSERT_TRUE(ws.Select(m, 1, 4));
  ASSERT_TRUE(ws.Type(m, "9"));  // the literal in the selection is passed over
  // Positions 1 to 3, "6" and "7", are blanked around the kept "-"; "9" lands at 1, and the caret
  // skips the literal to position 3.
  EXPECT_EQ(m.Text(), "59-_8");
  EXPECT_EQ(m.CaretPos(), 3);
}

// Shift with the cursor keys moves the caret while the anchor stays where the selection began.
TEST_F(EditTest, ShiftWithTheCursorKeysSelectsAsInTheWindow) {
  TEdit& e = *MainShown().Edit;
  int changes = 0;
  e.OnChange = [&](TObject*) { ++changes; };
  // The test relies on the form's starting caret at the end of the ten-character "/dev/ttyS0".
  ASSERT_EQ(e.CaretPos(), 10);
  ASSERT_TRUE(ws.KeyDown(e, VK_LEFT, ssShift));
  ASSERT_TRUE(ws.KeyDown(e, VK_LEFT, ssShift));
  EXPECT_EQ(e.SelText(), "S0");
  EXPECT_EQ(e.CaretPos(), 8);
  ASSERT_TRUE(ws.KeyDown(e, VK_HOME, ssShift));  // the anchor stays at the end
  EXPECT_EQ(e.SelStart(), 0);
  EXPECT_EQ(e.SelLength(), 10);
  EXPECT_EQ(e.CaretPos(), 0);
  // With the anchor still at 10, moving the caret from 0 to 1 leaves "dev/ttyS0" selected.
  ASSERT_TRUE(ws.KeyDown(e, VK_RIGHT, ssShift));
  EXPECT_EQ(e.SelText(), "dev/ttyS0");
  ASSERT_TRUE(ws.KeyDown(e, VK_BACK));
  EXPECT_EQ(e.Text(), "/");
  ASSERT_TRUE(ws.Type(e, "dev/ttyUSB0"));
  EXPECT_EQ(e.Text(), "/dev/ttyUSB0");
  // Twelve changes: one for the Backspace and one for each of the eleven characters typed.
  EXPECT_EQ(changes, 12);
}

// Ctrl combinations reach OnKeyDown but never OnKeyPress, and a handler that zeroes the key
// cancels the command.
TEST_F(EditTest, ClipboardKeysPassOnKeyDownButTypeNothing) {
  TEdit& e = *MainShown().Edit;
  std::vector<uint16_t> down;
  std::string pressed;
  e.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState shift) {
    down.push_back(key);
    if (key == 'V' && shift == ssCtrl) key = 0;  // a handler may forbid pasting
  };
  e.OnKeyPress = [&](TObject*, char& key) { pressed += key; };
  ws.SetClipboardText("pasted");
  ASSERT_TRUE(ws.KeyDown(e, 'A', ssCtrl));
  ASSERT_TRUE(ws.KeyDown(e, 'C', ssCtrl));
  ASSERT_TRUE(ws.KeyDown(e, 'V', ssCtrl));
  EXPECT_EQ(down, (std::vector<uint16_t>{'A', 'C', 'V'}));
  EXPECT_EQ(pressed, "");
  // Ctrl+A followed by Ctrl+C copied the whole field, replacing "pasted" on the clipboard.
  EXPECT_EQ(ws.ClipboardText(), "/dev/ttyS0");
  EXPECT_EQ(e.Text(), "/dev/ttyS0") << "the discarded Ctrl+V pasted nothing";
  // The selection of 10 comes from the earlier Ctrl+A; only the selection is checked after the
  // plain "A".
  ASSERT_TRUE(ws.KeyDown(e, 'A'));  // without Ctrl an A is no command
  EXPECT_EQ(e.SelLength(), 10);
}

// Selection set in code notifies SelStart only when the value actually moves, and OnChange runs
// only when the text changes.
TEST_F(EditTest, CodeSetsAndReadsTheSelection) {
  TEdit& e = *MainShown().Edit;
  int changes = 0;
  e.OnChange = [&](TObject*) { ++changes; };
  // The SelStart notification count is taken as a baseline here, because the form's setup may
  // already have raised some.
  const size_t moves = ws.Changes(Prop::SelStart);
  // Each of these two calls moves the selection, so two notifications follow.
  e.SetSelStart(5);
  e.SetSelLength(3);
  EXPECT_EQ(e.SelText(), "tty");
  EXPECT_EQ(e.CaretPos(), 8);
  EXPECT_EQ(ws.Changes(Prop::SelStart), moves + 2);
  e.SetSelLength(3);  // no move, no notification
  EXPECT_EQ(ws.Changes(Prop::SelStart), moves + 2);
  // 99 is clamped to the five characters from position 5 to the end.
  e.SetSelLength(99);  // clamped to the text
  EXPECT_EQ(e.SelText(), "ttyS0");
  e.CopyToClipboard();
  EXPECT_EQ(ws.ClipboardText(), "ttyS0");
  // Removing "ttyS0" leaves "/dev/" and is the first text change.
  e.ClearSelection();
  EXPECT_EQ(e.Text(), "/dev/");
  EXPECT_EQ(changes, 1);
  // "ttyS0" is pasted back at the caret, 5, restoring "/dev/ttyS0"; that is the second change, and
  // the cut below is the third.
  e.PasteFromClipboard();
  e.SelectAll();
  EXPECT_EQ(e.SelText(), "/dev/ttyS0");
  e.CutToClipboard();
  EXPECT_EQ(e.Text(), "");
  EXPECT_EQ(ws.ClipboardText(), "/dev/ttyS0");
  EXPECT_EQ(changes, 3);
  e.SetText("/dev/ttyUSB0");  // a written text leaves nothing selected
  EXPECT_EQ(e.SelLength(), 0);
  // Writing the text puts the caret at the end of its twelve characters, with nothing selected.
  EXPECT_EQ(e.SelStart(), 12);
}

}  // namespace
}  // namespace tt
