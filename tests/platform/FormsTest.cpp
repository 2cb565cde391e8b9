// Forms, modal showings, the application's exception capture and window definitions.
#include <gtest/gtest.h>

#include "TestForms.h"

using namespace platform;

namespace tt {
namespace {

// The tests below use the shared PlatformTest fixture as it stands, reaching its widgetset ws, its
// main pointer and its MainShown helper.
class FormsTest : public PlatformTest {};

TEST_F(FormsTest, CreateFormBuildsBindsAndMakesTheFirstFormTheMainForm) {
  TTestForm* seenInCreate = nullptr;
  // CreateForm fills the pointer passed by reference with the new form. No form exists yet in this
  // fixture, so the application takes this one as its main form.
  Application().CreateForm(main);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Application().MainForm(), main);
  // Only "create" is logged: building the form runs OnCreate but neither OnShow nor OnActivate,
  // because nothing has shown it yet.
  EXPECT_EQ(main->log, (std::vector<std::string>{"create"}));
  EXPECT_EQ(main->ClassName(), "TTestForm");
  EXPECT_EQ(main->Caption(), "Test");
  EXPECT_EQ(main->Left(), 359);
  EXPECT_EQ(main->ClientWidth(), 575);
  EXPECT_TRUE(main->FixedSize());
  EXPECT_EQ(main->Menu(), main->MainMenu);
  // Fields point at the components of the same name, with the definition's state.
  EXPECT_EQ(main->FindComponent("Box"), main->Box);
  EXPECT_EQ(main->GroupBtn->Parent(), main->Group);
  EXPECT_EQ(main->Mask4->Text(), "0000");
  EXPECT_EQ(main->Mask4->EditMask(), "AAAA;1;_");
  EXPECT_EQ(main->OpenDlg->Filters().size(), 3u);
  // Options is a bit set, so the mask checks the ofFileMustExist flag alone, whatever other
  // options the definition sets.
  EXPECT_EQ(main->OpenDlg->Options() & ofFileMustExist, ofFileMustExist);
  EXPECT_FALSE(main->Timer->Enabled());
  EXPECT_EQ(main->QuitItem->ParentItem(), main->FileItem);
  EXPECT_EQ(main->MainMenu->Items.Count(), 2);

  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  EXPECT_EQ(Application().MainForm(), main) << "only the first form is the main form";
  (void)seenInCreate;
}

TEST_F(FormsTest, ShowRunsOnShowThenOnActivateAndPlacesCentredForms) {
  // MainShown yields the main form already shown, so its log holds the creation, then OnShow, then
  // OnActivate, in that order.
  TTestForm& f = MainShown();
  EXPECT_EQ(f.log, (std::vector<std::string>{"create", "show", "activate"}));
  EXPECT_TRUE(f.Showing());
  EXPECT_TRUE(f.Active());
  f.Show();  // already showing: no second OnShow
  EXPECT_EQ(f.log.size(), 3u);
  EXPECT_EQ(f.Left(), 359) << "designed position";

  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  // The screen size is set before Show, so the dialog placed at the centre is placed against 1000
  // by 800, which works out to Left 323 and Top 338.
  ws.SetScreen({1000, 800});
  dlg->Show();
  EXPECT_EQ(dlg->Left(), (1000 - 354) / 2);
  EXPECT_EQ(dlg->Top(), (800 - 124) / 2);
  // Hiding the active dialog hands activation back to the main form, which runs its OnActivate
  // once more and logs a fresh "activate".
  dlg->Hide();
  EXPECT_TRUE(f.Active()) << "the main form takes the focus back";
  EXPECT_EQ(f.log.back(), "activate");
}

TEST_F(FormsTest, WindowPositionIsReadAtCloseAndWrittenWhenShownAgain) {
  // The memory windows' and the Comm Pad's way of remembering where they stood.
  MainShown();
  // The pad keeps its designed position, so only its own OnShow decides where it appears.
  TDlgForm* pad = nullptr;
  Application().CreateForm(pad);
  pad->SetPosition(TPosition::poDesigned);
  int rememberedTop = 0, rememberedLeft = 0;
  // OnShow writes back the last position OnClose saw. On the first showing those are the zero
  // start values, hence Top 0 below.
  pad->OnShow = [&](TObject*) {
    pad->SetTop(rememberedTop);
    pad->SetLeft(rememberedLeft);
  };
  pad->OnClose = [&](TObject*, TCloseAction&) {
    rememberedTop = pad->Top();
    rememberedLeft = pad->Left();
  };
  EXPECT_FALSE(pad->Visible()) << "created hidden";
  pad->SetVisible(true);  // as Show
  EXPECT_TRUE(pad->Visible());
  EXPECT_TRUE(pad->Showing());
  EXPECT_EQ(pad->Top(), 0);
  // UserMoved stands for a drag by the user, changing the bounds without going through the code's
  // setters.
  pad->UserMoved(739, 520);  // the user drags it
  // OnClose reads the position before the form is hidden, so the remembered pair is 739, 520.
  ASSERT_TRUE(ws.CloseByFrame(*pad));
  EXPECT_FALSE(pad->Visible());
  EXPECT_EQ(rememberedTop, 520);
  EXPECT_EQ(rememberedLeft, 739);
  // Moving the pad to 0, 0 first makes the next check meaningful: only OnShow can bring it back to
  // 739, 520.
  pad->SetBounds(0, 0, pad->Width(), pad->Height());
  pad->Show();
  EXPECT_EQ(pad->Top(), 520);
  EXPECT_EQ(pad->Left(), 739);
  pad->SetVisible(false);
  EXPECT_FALSE(pad->Showing());
}

TEST_F(FormsTest, CloseRunsCloseQueryAndOnCloseAndEndsTheApplicationForTheMainForm) {
  TTestForm& f = MainShown();
  // With allowClose false the form's CloseQuery refuses. The frame's close then leaves the main
  // form showing and the application running, and OnClose never runs.
  f.allowClose = false;
  ASSERT_TRUE(ws.CloseByFrame(f));
  EXPECT_TRUE(f.Showing());
  EXPECT_FALSE(Application().Terminated());
  EXPECT_EQ(f.log.back(), "closequery");

  f.allowClose = true;
  f.log.clear();
  // The quit item's handler logs "quit" and calls Close. Closing the main form once CloseQuery
  // agrees is what marks the application terminated.
  ASSERT_TRUE(ws.Click(*f.QuitItem));  // the handler calls Close
  EXPECT_EQ(f.log, (std::vector<std::string>{"quit", "closequery", "close"}));
  EXPECT_FALSE(f.Showing());
  EXPECT_TRUE(Application().Terminated());
}

TEST_F(FormsTest, RunShowsTheMainFormAndReturnsWhenItCloses) {
  Application().CreateForm(main);
  // The main-loop script runs inside Run once the main form is up. Its click on the quit item
  // closes the main form, which lets Run return.
  ws.SetMainLoop([this] {
    EXPECT_TRUE(main->Showing());
    ws.Click(*main->QuitItem);
  });
  Application().Run();
  EXPECT_EQ(main->log, (std::vector<std::string>{"create", "show", "activate", "quit", "closequery", "close"}));
  EXPECT_TRUE(Application().Terminated());
}

// ---- ShowModal ----------------------------------------------------------------------

struct ModalCase {
  // Label that SCOPED_TRACE shows when a case fails.
  const char* name;
  // Ends the modal showing from inside the script, as the user or the code would.
  std::function<void(platform::headless::Headless&, TDlgForm&)> act;
  // The result that ShowModal and ModalResult must both report.
  TModalResult want;
};

TEST_F(FormsTest, ShowModalReturnsTheResultOfTheWayItEnded) {
  const ModalCase cases[] = {
      {"OK button", [](auto& h, TDlgForm& d) { h.Click(*d.OkBtn); }, mrOk},
      {"Cancel button", [](auto& h, TDlgForm& d) { h.Click(*d.CancelBtn); }, mrCancel},
      {"closed by the frame", [](auto& h, TDlgForm& d) { h.CloseByFrame(d); }, mrCancel},
      {"Escape on the form", [](auto& h, TDlgForm& d) { h.PressKey(d, VK_ESCAPE); }, mrCancel},
      {"Escape in the edit", [](auto& h, TDlgForm& d) { h.KeyDown(*d.NameEdit, VK_ESCAPE); }, mrCancel},
      {"Close from the code", [](auto&, TDlgForm& d) { d.Close(); }, mrCancel},
      {"ModalResult from the code", [](auto&, TDlgForm& d) { d.SetModalResult(mrOk); }, mrOk},
  };
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  // One dialog serves every case. Its log is cleared before each ShowModal, so a case sees only
  // its own entries.
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    dlg->log.clear();
    // ExpectModal queues a script that the headless widgetset runs while ShowModal is in progress;
    // the case's act inside it ends the showing.
    ws.ExpectModal("TDlgForm", [&](TForm&) { c.act(ws, *dlg); });
    EXPECT_EQ(dlg->ShowModal(), c.want);
    EXPECT_EQ(dlg->ModalResult(), c.want);
    EXPECT_FALSE(dlg->Showing());
    EXPECT_FALSE(dlg->IsModal());
    // Whatever ended the showing, it went through CloseQuery and then OnClose, and those are the
    // last two logged steps.
    ASSERT_GE(dlg->log.size(), 2u);
    EXPECT_EQ(dlg->log[dlg->log.size() - 2], "closequery");
    EXPECT_EQ(dlg->log.back(), "close");
  }
  // After the dialog's last showing, activation is back with the main form.
  EXPECT_TRUE(main->Active());
}

TEST_F(FormsTest, OkButtonRunsItsOnClickInsideTheShowingBeforeItCloses) {
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  ws.ExpectModal("TDlgForm", [&](TForm&) { ws.Click(*dlg->OkBtn); });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  // The OK button's OnClick runs and logs first. Its modal result then closes the showing through
  // CloseQuery and OnClose.
  EXPECT_EQ(dlg->log, (std::vector<std::string>{"okclick", "closequery", "close"}));
}

TEST_F(FormsTest, ButtonWhoseOnClickClosesTheFormClosesItOnce) {
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  // Replacing OnClick with a Close ends the showing inside the handler. The result is the cancel
  // that Close gives, and the button's own result starts no second close.
  dlg->OkBtn->OnClick = [&](TObject*) { dlg->Close(); };
  ws.ExpectModal("TDlgForm", [&](TForm&) { ws.Click(*dlg->OkBtn); });
  EXPECT_EQ(dlg->ShowModal(), mrCancel) << "the Close inside OnClick ended the showing first";
  EXPECT_EQ(dlg->log, (std::vector<std::string>{"closequery", "close"}));
}

TEST_F(FormsTest, EscapeWithoutACancelButtonLeavesTheShowingRunning) {
  // The platform is reset and the forms are registered again with false: the set-up in which, per
  // the test's name, the dialog has no cancel button.
  ResetPlatform();
  RegisterTestForms(false);
  Application().Initialize(ws);
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  bool stillOpen = false;
  ws.ExpectModal(
      "TDlgForm",
      [&](TForm& f) {
        ws.PressKey(f, VK_ESCAPE);
        // Escape left ModalResult at mrNone, so the showing was still running. The third
        // ExpectModal argument, mrOk, then ends it and is what ShowModal returns.
        stillOpen = f.ModalResult() == mrNone;
      },
      mrOk);
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_TRUE(stillOpen);
}

TEST_F(FormsTest, RefusedCloseQueryKeepsTheModalShowing) {
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  ws.ExpectModal("TDlgForm", [&](TForm&) {
    // Refusing CloseQuery during the click keeps ModalResult at mrNone and the dialog showing.
    // Allowing it again lets the frame close end the showing with mrCancel.
    dlg->allowClose = false;
    ws.Click(*dlg->OkBtn);
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    EXPECT_TRUE(dlg->Showing());
    dlg->allowClose = true;
    ws.CloseByFrame(*dlg);
  });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
}

TEST_F(FormsTest, ModalFormBlocksTheUserFromOtherForms) {
  TTestForm& f = MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  bool mainReachable = true;
  ws.ExpectModal(
      "TDlgForm", [&](TForm&) { mainReachable = f.ThrowBtn->IsReachable(); }, mrCancel);
  dlg->ShowModal();
  EXPECT_FALSE(mainReachable);
  EXPECT_TRUE(f.ThrowBtn->IsReachable());
}

TEST_F(FormsTest, ShowModalReturnsCancelAtOnceWhenTerminating) {
  MainShown();
  TDlgForm* dlg = nullptr;
  Application().CreateForm(dlg);
  // Once Terminate has run, ShowModal returns mrCancel without showing the form. No modal is
  // recorded, so no ExpectModal script is needed.
  Application().Terminate();
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_TRUE(ws.Modals().empty());
}

// ---- exception capture -------------------------------------------------------------

TEST_F(FormsTest, ExceptionLeavingAHandlerIsReportedAndOkGoesBack) {
  TTestForm& f = MainShown();
  f.throwText = "\"$00_0\" is an invalid integer";
  // The report box must carry exactly the exception's text. Answering OK returns to the program
  // without terminating it.
  ws.ExpectException("\"$00_0\" is an invalid integer").Answer(mrOk);
  EXPECT_TRUE(ws.Click(*f.ThrowBtn));
  ASSERT_EQ(ws.Boxes().size(), 1u);
  const auto& box = ws.Boxes()[0];
  EXPECT_TRUE(box.isException);
  EXPECT_EQ(box.type, TMsgDlgType::mtError);
  // The report offers both OK and Cancel, and the next two tests show what each choice does.
  EXPECT_EQ(box.buttons, mbOK | mbCancel);
  EXPECT_EQ(box.caption, Application().Title());
  EXPECT_FALSE(Application().Terminated());
  // The program goes on: the next click runs normally.
  ASSERT_TRUE(ws.Click(*f.GroupBtn));
  EXPECT_EQ(f.log.back(), "groupbtn");
}

TEST_F(FormsTest, ExceptionReportAnsweredCancelEndsTheProgram) {
  TTestForm& f = MainShown();
  ws.ExpectException("boom").Answer(mrCancel);
  ws.Click(*f.ThrowBtn);
  EXPECT_TRUE(Application().Terminated());
}

TEST_F(FormsTest, ExceptionReportClosedWithoutAButtonGoesBack) {
  TTestForm& f = MainShown();
  // Closing the report without a button is treated like OK: the program goes on.
  ws.ExpectException("boom").ClosedWithoutButton();
  ws.Click(*f.ThrowBtn);
  EXPECT_FALSE(Application().Terminated());
}

TEST_F(FormsTest, ExceptionInOnCreateIsReportedAndTheFormStillExists) {
  // A copy of the registered definition has its OnCreate bound to the throwing handler and is
  // registered again, so the next CreateForm uses it.
  FormDef def = *FormRegistry::Find("TTestForm");
  def.events = {{"OnCreate", "ThrowBtnClick"}};
  FormRegistry::Register(def);
  ws.ExpectException("boom");
  Application().CreateForm(main);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Application().MainForm(), main);
  // Only "throw" is logged, because OnCreate ran the throwing handler. Even so, CreateForm
  // returned a form, and that form became the main form.
  EXPECT_EQ(main->log, (std::vector<std::string>{"throw"}));
}

TEST_F(FormsTest, ExceptionUnwindsTheCodeUpToTheUserAction) {
  // A code write of Checked whose OnClick throws ends the whole user action.
  TTestForm& f = MainShown();
  bool after = false;
  f.Box->OnClick = [](TObject*) { throw std::runtime_error("inner"); };
  f.GroupBtn->OnClick = [&](TObject*) {
    // SetChecked stores the value and then runs Box's OnClick. That handler's exception leaves
    // this one before after is set, yet Checked stays true.
    f.Box->SetChecked(true);
    after = true;
  };
  ws.ExpectException("inner");
  ws.Click(*f.GroupBtn);
  EXPECT_FALSE(after);
  EXPECT_TRUE(f.Box->Checked());
}

TEST_F(FormsTest, ExceptionInATimerIsReportedToo) {
  TTestForm& f = MainShown();
  f.Timer->OnTimer = [&](TObject*) {
    // The handler disables the timer before throwing, so the single 1 ms advance yields exactly
    // one report.
    f.Timer->SetEnabled(false);
    throw std::runtime_error("timer failed");
  };
  f.Timer->SetInterval(1);
  f.Timer->SetEnabled(true);
  ws.ExpectException("timer failed");
  ws.AdvanceAndProcess(std::chrono::milliseconds(1));
  EXPECT_EQ(ws.Boxes().size(), 1u);
}

// ---- window definitions --------------------------------------------------------------

class DefinitionTest : public PlatformTest {
 protected:
  // The test form's definition with one change applied, registered again.
  void Patch(const std::function<void(FormDef&)>& change) {
    // Patch copies the registered definition, so the change takes effect only through the
    // re-registration.
    FormDef def = *FormRegistry::Find("TTestForm");
    change(def);
    FormRegistry::Register(def);
  }
  // Returns the runtime_error message thrown by CreateForm and checks that main was left null. If
  // CreateForm succeeds it returns an empty string, in which no expected message can be found.
  std::string CreateError() {
    try {
      Application().CreateForm(main);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(main, nullptr);
      return e.what();
    }
    return "";
  }
  // Returns a reference into d.controls, so the caller's edit changes the definition itself. An
  // unknown name throws logic_error.
  ControlDef& Control(FormDef& d, const std::string& name) {
    for (ControlDef& c : d.controls)
      if (c.name == name) return c;
    throw std::logic_error("no " + name);
  }
};

TEST_F(DefinitionTest, BadNamesFailAtStartUpWithAClearMessage) {
  struct {
    const char* name;
    std::function<void(FormDef&)> change;
    const char* message;
  } const cases[] = {
      {"unknown handler",
       [this](FormDef& d) {
         // A misspelt handler name must be rejected when the form is built, not when the event
         // first fires.
         Control(d, "ThrowBtn").events = {{"OnClick", "ThrowBtnKlick"}};
       },
       "TTestForm.ThrowBtn.OnClick: the class has no handler named ThrowBtnKlick"},
      {"unknown form handler",
       [](FormDef& d) {
         d.events.push_back({"OnShow", "Nothing"});
       },
       "TTestForm.(form).OnShow: the class has no handler named Nothing"},
      {"handler of the wrong kind",
       [this](FormDef& d) {
         Control(d, "Box").events = {{"OnClick", "HexKeyPress"}};
       },
       "handler HexKeyPress does not take the parameters of OnClick"},
      {"event the kind lacks",
       [this](FormDef& d) {
         Control(d, "Lbl").events = {{"OnTimer", "TimerTimer"}};
       },
       "a label has no event OnTimer"},
      {"field without a component", [this](FormDef& d) { Control(d, "Lbl").name = "Label1"; },
       "field Lbl names no component of the definition"},
      {"field of another kind", [this](FormDef& d) { Control(d, "Lbl").kind = Kind::Button; },
       "field Lbl cannot hold the button of that name"},
      {"unknown property",
       [this](FormDef& d) {
         Control(d, "Lbl").props.push_back({"Captoin", "x"});
       },
       "TTestForm.Lbl: a label has no property Captoin"},
      {"bad property value",
       [this](FormDef& d) {
         Control(d, "Bar").props.push_back({"Max", "lots"});
       },
       "TTestForm.Bar.Max: \"lots\" is not an integer"},
      {"unknown parent", [this](FormDef& d) { Control(d, "GroupBtn").parent = "Nowhere"; },
       "parent Nowhere is not defined before it"},
      {"name used twice",
       [](FormDef& d) {
         d.controls.push_back({Kind::Label, "Lbl", "", {}, {}, {}});
       },
       "TTestForm.Lbl: the name is used twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh platform and freshly registered forms, so one case's patch
    // never carries into the next.
    ResetPlatform();
    RegisterTestForms();
    Application().Initialize(ws);
    Patch(c.change);
    const std::string error = CreateError();
    // find rather than equality, because the thrown message may carry more text around the
    // expected part.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A failed build leaves the application without a main form.
    EXPECT_EQ(Application().MainForm(), nullptr);
  }
}

TEST_F(DefinitionTest, MissingDefinitionFails) {
  FormRegistry::Reset();
  // With the registry empty, creating the form fails with a message naming FORMDATA, and Find
  // returns null for the class.
  EXPECT_NE(CreateError().find("FORMDATA"), std::string::npos);
  EXPECT_EQ(FormRegistry::Find("TTestForm"), nullptr);
}

TEST_F(DefinitionTest, ResetGivesAFreshApplication) {
  MainShown();
  Application().Terminate();
  // ResetPlatform clears the forms, the terminated flag and the widgetset, so RegisterTestForms
  // and Initialize are needed before another CreateForm.
  ResetPlatform();
  EXPECT_EQ(Application().MainForm(), nullptr);
  EXPECT_TRUE(Application().Forms().empty());
  EXPECT_FALSE(Application().Terminated());
  EXPECT_EQ(Application().GetWidgetset(), nullptr);
  RegisterTestForms();
  Application().Initialize(ws);
  TTestForm* again = nullptr;
  Application().CreateForm(again);
  EXPECT_EQ(Application().MainForm(), again);
}

TEST_F(DefinitionTest, AlignedChildrenFillTheirParent) {
  Patch([](FormDef& d) {
    // The alTop panel keeps its designed height of 52 but takes the full client width; the
    // alClient label fills what is left below it.
    d.controls.push_back({Kind::Panel, "Panel1", "", {0, 0, 10, 52}, {{"Align", "alTop"}}, {}});
    d.controls.push_back({Kind::Label, "Fill", "", {0, 0, 1, 1}, {{"Align", "alClient"}}, {}});
  });
  Application().CreateForm(main);
  auto* panel = dynamic_cast<TControl*>(main->FindComponent("Panel1"));
  auto* fill = dynamic_cast<TControl*>(main->FindComponent("Fill"));
  ASSERT_TRUE(panel && fill);
  EXPECT_EQ(panel->Width(), 575);
  EXPECT_EQ(panel->Height(), 52);
  EXPECT_EQ(fill->Top(), 52);
  EXPECT_EQ(fill->Height(), 486 - 52);
  // After a resize the alignment is redone: the fill again takes the rest of the client height,
  // which at 300 is 300 − 52 = 248.
  main->SetClientSize(600, 300);
  EXPECT_EQ(fill->Height(), 300 - 52);
}

}  // namespace
}  // namespace tt
