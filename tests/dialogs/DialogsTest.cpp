// The port selection, erase options and About dialogs: their windows and how
// their modal showings end.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "forms/AboutPicture.h"
#include "forms/Definitions.h"
#include "tests/dialogs/DialogsFixture.h"

namespace {

using namespace platform;

using DialogsTest = dt::WindowsTest;

// One control's expected kind, bounds, text and tab order; unlike the pad's table it has no hint.
struct Placed {
  const char* name;
  Kind kind;
  int left, top, width, height;
  const char* text;  // caption, or an edit's text
  int tabOrder;      // -1: none given
};

// Checks the control count first, so a control left out of the table fails, then each listed
// control. A failed ASSERT ends the whole check and skips the controls after it.
void ExpectPlaced(const TForm& form, const std::vector<Placed>& controls) {
  EXPECT_EQ(form.Components().size(), controls.size());
  for (const Placed& p : controls) {
    SCOPED_TRACE(p.name);
    auto* c = dynamic_cast<TControl*>(form.FindComponent(p.name));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetKind(), p.kind);
    EXPECT_EQ(c->Parent(), &form);
    EXPECT_EQ(c->Left(), p.left);
    EXPECT_EQ(c->Top(), p.top);
    EXPECT_EQ(c->Width(), p.width);
    EXPECT_EQ(c->Height(), p.height);
    if (auto* e = dynamic_cast<TEdit*>(c))
      EXPECT_EQ(e->Text(), p.text);
    else
      EXPECT_EQ(c->Caption(), p.text);
    EXPECT_EQ(c->TabOrder(), p.tabOrder);
    EXPECT_TRUE(c->IsEffectivelyEnabled());
    EXPECT_TRUE(c->Visible());
  }
}

// The ways a showing can end, and the result each gives.
struct Ending {
  const char* what;
  // Runs inside the modal showing, given the headless widgetset and the dialog as shown.
  std::function<void(headless::Headless&, TForm&)> act;
  // The result ShowModal must return for this ending.
  TModalResult result;
};

// Shows `dlg` modally once per ending; each showing must end with its result
// and leave the window hidden and no longer modal.
void ExpectEndings(headless::Headless& ws, TForm& dlg, const std::vector<Ending>& endings) {
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    // The action is registered before ShowModal and runs during the showing. ShowModal's return
    // and the dialog's ModalResult must both equal the expected result.
    ws.ExpectModal(dlg.ClassName(), [&](TForm& f) { e.act(ws, f); });
    EXPECT_EQ(dlg.ShowModal(), e.result);
    EXPECT_EQ(dlg.ModalResult(), e.result);
    EXPECT_FALSE(dlg.Showing());
    EXPECT_FALSE(dlg.IsModal());
    ws.VerifyExpectations();
  }
  // No ending may raise a message box.
  EXPECT_TRUE(ws.Boxes().empty());
}

// ---- port selection -----------------------------------------------------------

TEST_F(DialogsTest, PortSelectionWindowIsBuiltAsDefined) {
  auto& d = *comselectu::ComSelectDlg;
  EXPECT_EQ(d.Caption(), "Select Communication Port");
  EXPECT_EQ(d.BorderStyle(), TBorderStyle::bsDialog);
  EXPECT_EQ(d.Position(), TPosition::poScreenCenter);
  EXPECT_EQ(d.ClientWidth(), 343);
  EXPECT_EQ(d.ClientHeight(), 105);
  EXPECT_EQ(d.Icon(), forms::ProgramIcon());
  EXPECT_TRUE(d.FixedSize());
  // The tab order puts Ok first, then Cancel, then the path edit.
  ExpectPlaced(d, {{"Bevel1", Kind::Bevel, 8, 8, 330, 56, "", -1},
                   {"ComNameEdit", Kind::Edit, 24, 24, 296, 23, "/dev/ttyS0", 2},
                   {"OkBtn", Kind::Button, 160, 72, 75, 25, "Ok", 0},
                   {"CancelBtn", Kind::Button, 248, 72, 75, 25, "Cancel", 1}});
  EXPECT_EQ(d.Bevel1->Shape(), TBevelShape::bsFrame);
  // 0 leaves the path without a length limit, which the long path below relies on.
  EXPECT_EQ(d.ComNameEdit->MaxLength(), 0);
  EXPECT_EQ(d.OkBtn->ModalResult(), mrOk);
  EXPECT_EQ(d.CancelBtn->ModalResult(), mrCancel);
  // Neither button is Default or Cancel, so Enter and Escape end nothing; the last ending checks
  // this.
  for (TButton* b : {d.OkBtn, d.CancelBtn}) {
    EXPECT_FALSE(b->Default()) << b->Name();
    EXPECT_FALSE(b->Cancel()) << b->Name();
  }
}

TEST_F(DialogsTest, PortSelectionEndsWithOkOrCancel) {
  auto& d = *comselectu::ComSelectDlg;
  // Closing by the frame gives mrCancel, the same as Cancel.
  ExpectEndings(ws, d,
                {{"Ok", [&](auto& h, TForm&) { h.Click(*d.OkBtn); }, mrOk},
                 {"Cancel", [&](auto& h, TForm&) { h.Click(*d.CancelBtn); }, mrCancel},
                 {"the frame", [](auto& h, TForm& f) { h.CloseByFrame(f); }, mrCancel},
                 {"Escape and Enter do nothing, then Ok",
                  [&](auto& h, TForm& f) {
                    h.PressKey(f, VK_ESCAPE);
                    h.PressKey(f, VK_RETURN);
                    h.KeyDown(*d.ComNameEdit, VK_ESCAPE);
                    EXPECT_EQ(f.ModalResult(), mrNone);
                    EXPECT_TRUE(f.Showing());
                    h.Click(*d.OkBtn);
                  },
                  mrOk}});
}

TEST_F(DialogsTest, PortSelectionIsCentredAndKeepsTheTypedPath) {
  auto& d = *comselectu::ComSelectDlg;
  ws.SetScreen({1024, 768});
  ws.ExpectModal("TComSelectDlg", [&](TForm& f) {
    // Centred on the 1024 x 768 screen with integer division: (1024 - 343) / 2 = 340 and (768 -
    // 105) / 2 = 331.
    EXPECT_EQ(f.Left(), (1024 - 343) / 2);
    EXPECT_EQ(f.Top(), (768 - 105) / 2);
    // Position 10 is just past "/dev/ttyS0", so the typing appends.
    ws.SetCursor(*d.ComNameEdit, 10);
    ws.Type(*d.ComNameEdit, "-long-name");
    ws.Click(*d.OkBtn);
  });
  EXPECT_EQ(d.ShowModal(), mrOk);
  EXPECT_EQ(d.ComNameEdit->Text(), "/dev/ttyS0-long-name");
  // Shown again, it starts from what it held; no length limit.
  const std::string longPath = "/dev/" + std::string(300, 'p');
  ws.ExpectModal("TComSelectDlg", [&](TForm&) {
    EXPECT_EQ(d.ComNameEdit->Text(), "/dev/ttyS0-long-name");
    // A 305-character path goes in whole, and Cancel does not restore the earlier text.
    d.ComNameEdit->UserSetText(longPath);
    ws.Click(*d.CancelBtn);
  });
  EXPECT_EQ(d.ShowModal(), mrCancel);
  EXPECT_EQ(d.ComNameEdit->Text(), longPath);
}

// ---- erase options ----------------------------------------------------------

TEST_F(DialogsTest, EraseOptionsWindowIsBuiltAsDefined) {
  auto& d = *EraseOpt::EraseOptionsForm;
  EXPECT_EQ(d.Caption(), "Erase Options");
  EXPECT_EQ(d.BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_EQ(d.Position(), TPosition::poDesktopCenter);
  EXPECT_EQ(d.ClientWidth(), 354);
  EXPECT_EQ(d.ClientHeight(), 124);
  EXPECT_EQ(d.Icon(), forms::ProgramIcon());
  ExpectPlaced(d, {{"BGBitsCbx", Kind::CheckBox, 23, 26, 302, 20, "Restore Bandgap Bits in Configuration Word", 2},
                   {"RestoreOscalCbx", Kind::CheckBox, 23, 51, 305, 20, "Restore Oscal Value", 3},
                   {"OkBtn", Kind::Button, 160, 88, 75, 25, "OK", 1},
                   {"CancelBtn", Kind::Button, 250, 88, 75, 25, "Cancel", 0}});
  // Both boxes start unticked with graying allowed.
  for (TCheckBox* b : {d.BGBitsCbx, d.RestoreOscalCbx}) {
    EXPECT_FALSE(b->Checked()) << b->Name();
    EXPECT_TRUE(b->AllowGrayed()) << b->Name();
  }
  EXPECT_EQ(d.OkBtn->ModalResult(), mrOk);
  EXPECT_EQ(d.CancelBtn->ModalResult(), mrCancel);
  // Escape ends the showing through this button's Cancel flag; with no Default button, Enter ends
  // nothing.
  EXPECT_TRUE(d.CancelBtn->Cancel());
  EXPECT_FALSE(d.OkBtn->Cancel());
  EXPECT_FALSE(d.OkBtn->Default());
  EXPECT_FALSE(d.CancelBtn->Default());
}

TEST_F(DialogsTest, EraseOptionsEndsWithOkOrCancelAndEscapeCancels) {
  auto& d = *EraseOpt::EraseOptionsForm;
  ExpectEndings(ws, d,
                {{"OK", [&](auto& h, TForm&) { h.Click(*d.OkBtn); }, mrOk},
                 {"Cancel", [&](auto& h, TForm&) { h.Click(*d.CancelBtn); }, mrCancel},
                 {"Escape", [](auto& h, TForm& f) { h.PressKey(f, VK_ESCAPE); }, mrCancel},
                 {"the frame", [](auto& h, TForm& f) { h.CloseByFrame(f); }, mrCancel},
                 {"Enter does nothing, then OK",
                  [&](auto& h, TForm& f) {
                    h.PressKey(f, VK_RETURN);
                    EXPECT_EQ(f.ModalResult(), mrNone);
                    h.Click(*d.OkBtn);
                  },
                  mrOk}});
}

TEST_F(DialogsTest, EraseOptionsBoxesAreTwoStateAndKeepTheirStates) {
  auto& d = *EraseOpt::EraseOptionsForm;
  d.BGBitsCbx->SetChecked(true);
  d.RestoreOscalCbx->SetChecked(true);
  ws.SetScreen({1280, 1024});
  ws.ExpectModal("TEraseOptionsForm", [&](TForm& f) {
    // (1280 - 354) / 2 = 463 and (1024 - 124) / 2 = 450.
    EXPECT_EQ(f.Left(), (1280 - 354) / 2);
    EXPECT_EQ(f.Top(), (1024 - 124) / 2);
    ws.Click(*d.RestoreOscalCbx);  // unticks
    ws.Click(*d.BGBitsCbx);
    // Two clicks from ticked return to ticked.
    ws.Click(*d.BGBitsCbx);  // and back: two states only
    ws.Click(*d.OkBtn);
  });
  EXPECT_EQ(d.ShowModal(), mrOk);
  EXPECT_TRUE(d.BGBitsCbx->Checked());
  EXPECT_FALSE(d.RestoreOscalCbx->Checked());

  ws.ExpectModal("TEraseOptionsForm", [&](TForm& f) {
    EXPECT_TRUE(d.BGBitsCbx->Checked());
    EXPECT_FALSE(d.RestoreOscalCbx->Checked());
    ws.Click(*d.BGBitsCbx);
    ws.PressKey(f, VK_ESCAPE);
  });
  EXPECT_EQ(d.ShowModal(), mrCancel);
  EXPECT_FALSE(d.BGBitsCbx->Checked()) << "Cancel does not undo a tick";
}

// ---- About ---------------------------------------------------------------------

TEST_F(DialogsTest, AboutWindowIsBuiltAsDefinedAndCannotBeResized) {
  auto& a = *about::AboutForm;
  EXPECT_EQ(a.Caption(), "tovik - Pic Programmer");
  EXPECT_EQ(a.BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_EQ(a.Position(), TPosition::poScreenCenter);
  EXPECT_EQ(a.ClientWidth(), 300);
  EXPECT_EQ(a.ClientHeight(), 150);
  EXPECT_EQ(a.MinWidth(), 300);
  EXPECT_EQ(a.MaxWidth(), 300);
  EXPECT_EQ(a.MinHeight(), 150);
  EXPECT_EQ(a.MaxHeight(), 150);
  EXPECT_TRUE(a.FixedSize());
  EXPECT_EQ(a.Icon(), forms::ProgramIcon());
  // Only the close button has a tab order.
  ExpectPlaced(a, {{"Image1", Kind::Image, 17, 16, 100, 112, "", -1},
                   {"Label1", Kind::Label, 128, 16, 140, 12, "Pic Programmer for Linux", -1},
                   {"BuildLabel", Kind::Label, 128, 32, 128, 12, "tovik - Build - 040914", -1},
                   {"Label2", Kind::Label, 128, 56, 113, 12, "The tovik developers", -1},
                   {"Label3", Kind::Label, 128, 72, 121, 12, "tovik@example.org", -1},
                   {"Label5", Kind::Label, 130, 90, 112, 12, "https://example.org/tovik", -1},
                   {"CloseAboutButton", Kind::Button, 200, 112, 75, 25, "Close", 0}});
  EXPECT_TRUE(a.Image1->Transparent());
  EXPECT_EQ(a.Image1->Picture(), forms::AboutPicture());
  EXPECT_EQ(a.CloseAboutButton->ModalResult(), mrNone) << "its click handler ends the showing";
}

TEST_F(DialogsTest, AboutEndsByCloseOrTheFrameAndThePictureDoesNothing) {
  auto& a = *about::AboutForm;
  // Close and the frame both end with mrCancel.
  ExpectEndings(ws, a,
                {{"Close", [&](auto& h, TForm&) { h.Click(*a.CloseAboutButton); }, mrCancel},
                 {"the frame", [](auto& h, TForm& f) { h.CloseByFrame(f); }, mrCancel},
                 {"a click on the picture, then Close",
                  [&](auto& h, TForm& f) {
                    h.Click(*a.Image1);
                    // Neither the picture click nor Escape sets a result or hides the dialog.
                    h.PressKey(f, VK_ESCAPE);
                    EXPECT_EQ(f.ModalResult(), mrNone);
                    EXPECT_TRUE(f.Showing());
                    h.Click(*a.CloseAboutButton);
                  },
                  mrCancel}});

  // The caller's build line stays from one showing to the next.
  a.BuildLabel->SetCaption("tovik - Build 060126");
  ws.SetScreen({800, 600});
  ws.ExpectModal("TAboutForm", [&](TForm& f) {
    // (800 - 300) / 2 = 250 and (600 - 150) / 2 = 225.
    EXPECT_EQ(f.Left(), (800 - 300) / 2);
    EXPECT_EQ(f.Top(), (600 - 150) / 2);
    // Calling the picture's handler directly leaves the caption and the showing as they were.
    a.Image1Click(a.Image1);
    EXPECT_EQ(a.BuildLabel->Caption(), "tovik - Build 060126");
    ws.Click(*a.CloseAboutButton);
  });
  a.ShowModal();
  EXPECT_EQ(a.BuildLabel->Caption(), "tovik - Build 060126");
  // Ending the About dialog does not end the application.
  EXPECT_FALSE(Application().Terminated());
}

// The picture is XPM text of 87 x 102 pixels whose every pixel names one of its colours.
TEST(AboutPicture, IsAnXpmOf87By102Pixels) {
  const std::string& xpm = forms::AboutPicture();
  // rfind from position 0 finds the marker only at the very start of the text.
  ASSERT_EQ(xpm.rfind("/* XPM */\n", 0), 0u);
  std::vector<std::string> strings;  // the quoted strings, in order
  // Collects every quoted string. p moves to each string's closing quote, so the next search
  // starts after it; an unmatched quote fails the test.
  for (size_t p = xpm.find('"'); p != std::string::npos; p = xpm.find('"', p + 1)) {
    const size_t end = xpm.find('"', p + 1);
    ASSERT_NE(end, std::string::npos);
    strings.push_back(xpm.substr(p + 1, end - p - 1));
    p = end;
  }
  ASSERT_FALSE(strings.empty());
  std::istringstream header(strings[0]);
  int w = 0, h = 0, colours = 0, perPixel = 0;
  // The first string holds the width, height, colour count and characters per pixel.
  header >> w >> h >> colours >> perPixel;
  EXPECT_EQ(w, 87);
  EXPECT_EQ(h, 102);
  ASSERT_EQ(perPixel, 1);
  // One header string, one per colour and one per row, and nothing else quoted.
  ASSERT_EQ(strings.size(), static_cast<size_t>(1 + colours + h));
  std::set<char> keys;
  // With one character per pixel, a colour line's first character is its key. A set size equal to
  // the count shows that no key repeats.
  for (int i = 1; i <= colours; ++i) keys.insert(strings[static_cast<size_t>(i)][0]);
  EXPECT_EQ(keys.size(), static_cast<size_t>(colours));
  EXPECT_TRUE(keys.count('.')) << "a transparent background";
  for (int y = 0; y < h; ++y) {
    const std::string& row = strings[static_cast<size_t>(1 + colours + y)];
    // Each row is exactly w characters long, and each character is a defined key.
    ASSERT_EQ(row.size(), static_cast<size_t>(w)) << "row " << y;
    for (char c : row) ASSERT_TRUE(keys.count(c)) << "row " << y << ": " << c;
  }
}

}  // namespace
