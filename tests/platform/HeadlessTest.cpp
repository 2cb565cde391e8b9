// Message boxes, file dialogs and the headless widgetset's scripts.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TestForms.h"
#include "tests/services/TempDir.h"

using namespace platform;

namespace tt {
namespace {

// Boxes, dialogs and modal forms below are announced to ws beforehand with an Expect call. One
// that is shown without an announcement fails the test.
class HeadlessTest : public PlatformTest {};

TEST_F(HeadlessTest, MessageDlgReturnsTheScriptedButtonAndRecordsTheBox) {
  struct {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    TModalResult answer;
    const char* caption;
  } const cases[] = {
      {TMsgDlgType::mtInformation, mbYesNo, mrNo, "Information"},
      {TMsgDlgType::mtWarning, mbOKCancel, mrOk, "Warning"},
      {TMsgDlgType::mtError, mbAbortRetryIgnore, mrRetry, "Error"},
      {TMsgDlgType::mtConfirmation, mbYesNo, mrYes, "Confirmation"},
      {TMsgDlgType::mtError, mbOK, mrNone, "Error"},  // closed without a button
  };
  for (const auto& c : cases) {
    // Each expectation pins the text, type and buttons and supplies the answer MessageDlg returns.
    // The box is then recorded with its caption and answer.
    ws.ExpectMessage("You really want to exit?").OfType(c.type).WithButtons(c.buttons).Answer(c.answer);
    EXPECT_EQ(MessageDlg("You really want to exit?", c.type, c.buttons), c.answer);
    ASSERT_FALSE(ws.Boxes().empty());
    // The caption follows the box type, so mtError gives "Error" whatever the buttons.
    EXPECT_EQ(ws.Boxes().back().caption, c.caption);
    EXPECT_EQ(ws.Boxes().back().answer, c.answer);
  }
  ws.ExpectMessage("Communication Error").OfType(TMsgDlgType::mtCustom).WithButtons(mbOK);
  // ShowMessage shows an mtCustom box with only OK, and a box of that kind is captioned with the
  // application title.
  ShowMessage("Communication Error");
  EXPECT_EQ(ws.Boxes().back().caption, Application().Title());
  // One recorded box per case, plus the ShowMessage box.
  EXPECT_EQ(ws.Boxes().size(), std::size(cases) + 1);
}

TEST_F(HeadlessTest, PartOfTheTextCanBeExpected) {
  // Containing relaxes the text check to a substring, so "Memory Address $" matches the longer
  // message below.
  ws.ExpectMessage("Memory Address $").Containing().Answer(mrIgnore);
  EXPECT_EQ(MessageDlg("Error Writing Program Memory Address $000D", TMsgDlgType::mtError, mbAbortRetryIgnore),
            mrIgnore);
}

TEST_F(HeadlessTest, BoxNobodyExpectedFailsTheTestAndAnswersNone) {
  TModalResult r = mrOk;
  // An unexpected box is a non-fatal failure. MessageDlg still returns, answering mrNone.
  EXPECT_NONFATAL_FAILURE(r = MessageDlg("Proceed?", TMsgDlgType::mtWarning, mbOKCancel),
                          "unexpected warning box \"Proceed?\"");
  EXPECT_EQ(r, mrNone);
  ASSERT_EQ(ws.Boxes().size(), 1u);
  EXPECT_EQ(ws.Boxes()[0].answer, mrNone);
}

TEST_F(HeadlessTest, BoxThatDiffersFromTheScriptFailsTheTest) {
  struct {
    const char* name;
    std::function<void(platform::headless::Headless&)> script;
    const char* failure;
  } const cases[] = {
      {"text", [](auto& h) { h.ExpectMessage("Other text"); }, "expected the text \"Other text\""},
      {"type", [](auto& h) { h.ExpectMessage("Proceed?").OfType(TMsgDlgType::mtError); }, "expected the type error"},
      {"buttons", [](auto& h) { h.ExpectMessage("Proceed?").WithButtons(mbYesNo); }, "expected the buttons [Yes, No]"},
      {"answer not offered", [](auto& h) { h.ExpectMessage("Proceed?").Answer(mrRetry); }, "has no such button"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(ws);
    // Each mismatch fails and the box answers mrNone, but the expectation is still consumed, so
    // the next case starts with an empty queue.
    EXPECT_NONFATAL_FAILURE(MessageDlg("Proceed?", TMsgDlgType::mtWarning, mbOKCancel), c.failure);
    EXPECT_EQ(ws.Boxes().back().answer, mrNone);
    EXPECT_EQ(ws.PendingExpectations(), 0u) << "the box took the expectation meant for it";
  }
  ws.ExpectMessage("Proceed?");
  // VerifyExpectations reports any expectation whose box never appeared.
  EXPECT_NONFATAL_FAILURE(ws.VerifyExpectations(), "expected but never shown: box \"Proceed?\"");
}

TEST_F(HeadlessTest, FileDialogsAnswerAPathOrCancel) {
  TTestForm& f = MainShown();
  const TempDir dir("headless");
  const std::string path = dir.File("existing.hex");
  { std::ofstream(path) << ":00000001FF\n"; }

  // The filter index and file name set before Execute are handed to the dialog and recorded, as
  // Dialogs()[0] shows.
  f.OpenDlg->SetFilterIndex(2);
  f.OpenDlg->SetFileName("last.hex");
  ws.ExpectOpenDialog("Open existing file").Accept(path);
  EXPECT_TRUE(f.OpenDlg->Execute());
  EXPECT_EQ(f.OpenDlg->FileName(), path);
  EXPECT_EQ(f.OpenDlg->FilterIndex(), 2);
  ASSERT_EQ(ws.Dialogs().size(), 1u);
  EXPECT_EQ(ws.Dialogs()[0].fileName, "last.hex");
  EXPECT_EQ(ws.Dialogs()[0].filterIndex, 2);

  ws.ExpectOpenDialog().Cancel();
  EXPECT_FALSE(f.OpenDlg->Execute());
  EXPECT_EQ(f.OpenDlg->FileName(), path) << "a cancel keeps the name";

  // A save dialog accepts a path that does not exist yet.
  ws.ExpectSaveDialog("Save file as").Accept("/nonexistent/new.hex", 1);
  EXPECT_TRUE(f.SaveDlg->Execute()) << "a save dialog may name a new file";
  EXPECT_EQ(f.SaveDlg->FileName(), "/nonexistent/new.hex");

  ws.ExpectOpenDialog().Accept("/nonexistent/old.hex");
  // The open dialog, with the must-exist option, refuses a missing path: Execute returns false and
  // the scripted answer fails the test.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(f.OpenDlg->Execute()), "accepts only existing files");

  // The earlier save expectation is used up, so this Execute fails as unexpected.
  EXPECT_NONFATAL_FAILURE(f.SaveDlg->Execute(), "unexpected save dialog \"Save file as\"");

  const auto filters = f.OpenDlg->Filters();
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[1].name, "Project Files");
  EXPECT_EQ(filters[1].pattern, "*.hexprj");
}

TEST_F(HeadlessTest, ModalFormNobodyExpectedFailsAndIsCancelled) {
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  TModalResult r = mrOk;
  // With no expectation, the modal form fails the test and is cancelled. With one that has neither
  // a script nor a result, it stays open, fails after the script and is cancelled.
  EXPECT_NONFATAL_FAILURE(r = dlg->ShowModal(), "modal form TDlgForm shown, but expected: nothing");
  EXPECT_EQ(r, mrCancel);
  ws.ExpectModal("TDlgForm");  // no script, no result: left open
  EXPECT_NONFATAL_FAILURE(r = dlg->ShowModal(), "still open after its script");
  EXPECT_EQ(r, mrCancel);
  // Both showings are recorded, the unexpected one included.
  EXPECT_EQ(ws.Modals().size(), 2u);
}

TEST_F(HeadlessTest, ScriptsAreConsumedInOrderAcrossKinds) {
  TTestForm& f = MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  // The expectations form one queue in the order they are made. The modal script's MessageDlg
  // consumes "inside", and the ShowMessage after ShowModal consumes "after".
  ws.ExpectModal(
      "TDlgForm", [&](TForm&) { EXPECT_EQ(MessageDlg("inside", TMsgDlgType::mtInformation, mbOK), mrOk); }, mrOk);
  ws.ExpectMessage("inside");
  ws.ExpectMessage("after");
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  ShowMessage("after");
  EXPECT_EQ(ws.PendingExpectations(), 0u);
  (void)f;
}

TEST_F(HeadlessTest, InsertedBeforeTheModalIsTheOneThatMatches) {
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  ws.ExpectModal(
      "TDlgForm",
      [&](TForm&) {
        // An expectation added while the modal script runs is matched by the box that script shows
        // next.
        ws.ExpectMessage("inside");  // scripted while the modal form runs
        ShowMessage("inside");
      },
      mrCancel);
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
}

TEST_F(HeadlessTest, PostNeverDeliveredFailsTheTest) {
  MainShown();
  ws.Post([] {});
  // Posts still queued at verification are reported with their count and then dropped, so none
  // remain pending.
  EXPECT_NONFATAL_FAILURE(ws.VerifyExpectations(), "1 posted user action(s) never delivered");
  EXPECT_EQ(ws.PendingPosts(), 0u);
}

TEST_F(HeadlessTest, RepaintsAtOnceAreRecordedPerControl) {
  TTestForm& f = MainShown();
  f.Mask2->SetText("A5");
  EXPECT_EQ(ws.Repaints(*f.Mask2), 0u) << "a write alone paints later";
  // Repaint counts only for the control it is called on; Mask4 stays at zero.
  f.Mask2->Repaint();
  EXPECT_EQ(ws.Repaints(*f.Mask2), 1u);
  EXPECT_EQ(ws.Repaints(*f.Mask4), 0u);
}

TEST_F(HeadlessTest, RefusedUserActionFailsTheTest) {
  TTestForm& f = MainShown();
  // Three refusals, each with its own message: a disabled button, a button on a hidden form, and a
  // combo entry that does not exist.
  f.ThrowBtn->SetEnabled(false);
  EXPECT_NONFATAL_FAILURE(ws.Click(*f.ThrowBtn), "click refused: button ThrowBtn");
  f.Hide();
  EXPECT_NONFATAL_FAILURE(ws.Click(*f.GroupBtn), "click refused");
  EXPECT_NONFATAL_FAILURE(ws.Pick(*f.Combo, "no such"), "has no entry");
}

}  // namespace
}  // namespace tt
