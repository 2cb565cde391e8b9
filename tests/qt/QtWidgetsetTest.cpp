// The Qt widgetset on real widgets: model changes show in them, the user's
// input (QTest clicks and keys) reaches the model once, modal loops end with
// their results, and the grid view reads the grid's cells.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QStyle>
#include <QCheckBox>
#include <QRadioButton>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <memory>
#include <thread>

#include "platform/Forms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetset.h"

namespace {

using namespace platform;
using platform::qt::QtWidgetset;

// Formats v as upper-case hex, left-padded with zeros to at least `digits` characters; for
// example, Hex(10, 1) gives "A" and Hex(0x1FF, 3) gives "1FF". A longer value is not cut, so
// Hex(0x1000, 3) gives "1000".
std::string Hex(unsigned v, int digits) {
  // Sixteen bytes hold the at most eight hex digits of a 32-bit unsigned plus the terminator at
  // the widths used here.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Every control pointer and handler here is bound by name through Publish. The counters record
// what reached the model, so each test can compare what the widgets did with how often the form's
// handlers ran.
class TQtTestForm : public TForm {
 public:
  static constexpr const char* kClassName = "TQtTestForm";

  // Null until the form is built from its definition; each name matches a control name in
  // RegisterForms.
  TGroupBox* Group = nullptr;
  TCheckBox* InnerBox = nullptr;
  TCheckBox* Box = nullptr;
  TRadioButton* ZifRbtn = nullptr;
  TRadioButton* IcspRbtn = nullptr;
  TButton* Btn = nullptr;
  TButton* ThrowBtn = nullptr;
  TMaskEdit* Mask = nullptr;
  TComboBox* Combo = nullptr;
  TComboBox* ListCombo = nullptr;
  TStringGrid* Grid = nullptr;
  TTimer* Timer = nullptr;
  TUpDown* UpDown = nullptr;
  TLabel* Lbl = nullptr;
  TProgressBar* Bar = nullptr;
  TMenuItem* FileItem = nullptr;
  TMenuItem* OpenItem = nullptr;
  TMenuItem* SepItem = nullptr;
  TMenuItem* QuitItem = nullptr;
  TMenuItem* AboutItem = nullptr;
  TOpenDialog* OpenDlg = nullptr;

  // A true entry is a click the widgetset reported as the user's; a false entry is one caused by
  // SetChecked from code.
  std::vector<bool> boxClicks;  // ClickedByUser at each click of Box
  std::string listKeys;         // characters ListCombo's key-press handler saw
  // Each counter counts runs of the handler of the same name; comboChanges is shared by Combo and
  // ListCombo, whose OnChange both name ComboChange.
  int btnClicks = 0, comboChanges = 0, timerFires = 0, aboutClicks = 0, closeQueries = 0, lblClicks = 0;
  // Pairs in grid coordinates (col, row), counting the fixed header row and column, as
  // OnSelectCell passes them.
  std::vector<std::pair<int, int>> selected;
  std::vector<TUDBtnType> steps;
  // FormCloseQuery hands this to canClose, so a test can refuse or allow a close of the window.
  bool allowClose = true;

  // Runs as OnCreate, after the grid exists with its 17 columns and 513 rows, and fills the fixed
  // row 0 and column 0 as headers.
  void FormCreate(TObject*) {
    // Headers and blank image as the program memory window fills them.
    for (int c = 1; c < Grid->ColCount(); ++c) Grid->SetCells(c, 0, "   " + Hex(unsigned(c - 1), 1));
    // Row headers count in sixteens: r = 1 gives Hex(0, 3) + "0" = "0000" and r = 512 gives "1FF"
    // + "0" = "1FF0". The column headers above run "   0" at c = 1 to "   F" at c = 16.
    for (int r = 1; r < Grid->RowCount(); ++r) Grid->SetCells(0, r, Hex(unsigned(r - 1), 3) + "0");
    // Every non-header cell starts as "3FFF"; the grid test reads this back at the last cell.
    for (int r = 1; r < Grid->RowCount(); ++r)
      for (int c = 1; c < Grid->ColCount(); ++c) Grid->SetCells(c, r, "3FFF");
  }
  // Counts each query, so a test can tell that a close of the frame went through OnCloseQuery even
  // when it was refused.
  void FormCloseQuery(TObject*, bool& canClose) {
    ++closeQueries;
    canClose = allowClose;
  }
  // Reads ClickedByUser inside the handler, while the widgetset still marks whether the click came
  // from input or from code.
  void BoxClick(TObject*) { boxClicks.push_back(Box->ClickedByUser()); }
  void BtnClick(TObject*) { ++btnClicks; }
  // The message text reaches the error box unchanged; ExceptionLeavingAHandlerEndsInTheErrorBox
  // compares against this exact string.
  void ThrowBtnClick(TObject*) { throw std::runtime_error("\"$00_0\" is an invalid integer"); }
  // Setting key to 0 on key-down stops Backspace before the edit sees it, so typing can never
  // shorten the masked text.
  void MaskKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_BACK) key = 0;
  }
  void MaskKeyPress(TObject*, char& key) {
    // Only 0-9, A-F and a-f pass; a lower-case letter is upper-cased afterwards by the mask's
    // CharCase, so 'a' becomes 'A' in the text.
    const bool hex = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f');
    // A zeroed key-press is dropped: "g", "-" and " " in the masked edit test change neither text
    // nor caret.
    if (!hex) key = 0;
  }
  void ComboChange(TObject*) { ++comboChanges; }
  // As the device list: Q never gets past key-down, and no key is typed in.
  void ListKeyDown(TObject*, uint16_t& key, TShiftState) {
    // Letter keys arrive at key-down as their upper-case code, so a typed 'q' is stopped here and
    // never produces a key-press.
    if (key == 'Q') key = 0;
  }
  void ListKeyPress(TObject*, char& key) {
    // Records every key-press that got past ListKeyDown and then zeroes it, so nothing typed into
    // the combo changes its text or selection.
    listKeys += key;
    key = 0;
  }
  // The bool& is left untouched, so every cell move is allowed; the call is only recorded.
  void GridSelectCell(TObject*, int col, int row, bool&) { selected.emplace_back(col, row); }
  void TimerTimer(TObject*) { ++timerFires; }
  // Records the direction of every click, including one at the Max or Min limit, where Position
  // does not change.
  void UpDownClick(TObject*, TUDBtnType b) { steps.push_back(b); }
  void AboutItemClick(TObject*) { ++aboutClicks; }
  void LblClick(TObject*) { ++lblClicks; }

  // Each FORM_FIELD and FORM_HANDLER name must match a control name or an event's handler string
  // in RegisterForms; a member left out here stays null or is not called.
  static void Publish(FormClass<TQtTestForm>& c) {
    FORM_FIELD(c, TQtTestForm, Group);
    FORM_FIELD(c, TQtTestForm, InnerBox);
    FORM_FIELD(c, TQtTestForm, Box);
    FORM_FIELD(c, TQtTestForm, ZifRbtn);
    FORM_FIELD(c, TQtTestForm, IcspRbtn);
    FORM_FIELD(c, TQtTestForm, Btn);
    FORM_FIELD(c, TQtTestForm, ThrowBtn);
    FORM_FIELD(c, TQtTestForm, Mask);
    FORM_FIELD(c, TQtTestForm, Combo);
    FORM_FIELD(c, TQtTestForm, ListCombo);
    FORM_FIELD(c, TQtTestForm, Grid);
    FORM_FIELD(c, TQtTestForm, Timer);
    FORM_FIELD(c, TQtTestForm, UpDown);
    FORM_FIELD(c, TQtTestForm, Lbl);
    FORM_FIELD(c, TQtTestForm, Bar);
    FORM_FIELD(c, TQtTestForm, FileItem);
    FORM_FIELD(c, TQtTestForm, OpenItem);
    FORM_FIELD(c, TQtTestForm, SepItem);
    FORM_FIELD(c, TQtTestForm, QuitItem);
    FORM_FIELD(c, TQtTestForm, AboutItem);
    FORM_FIELD(c, TQtTestForm, OpenDlg);
    FORM_HANDLER(c, TQtTestForm, FormCreate);
    FORM_HANDLER(c, TQtTestForm, FormCloseQuery);
    FORM_HANDLER(c, TQtTestForm, BoxClick);
    FORM_HANDLER(c, TQtTestForm, BtnClick);
    FORM_HANDLER(c, TQtTestForm, ThrowBtnClick);
    FORM_HANDLER(c, TQtTestForm, MaskKeyDown);
    FORM_HANDLER(c, TQtTestForm, MaskKeyPress);
    FORM_HANDLER(c, TQtTestForm, ComboChange);
    FORM_HANDLER(c, TQtTestForm, ListKeyDown);
    FORM_HANDLER(c, TQtTestForm, ListKeyPress);
    FORM_HANDLER(c, TQtTestForm, GridSelectCell);
    FORM_HANDLER(c, TQtTestForm, TimerTimer);
    FORM_HANDLER(c, TQtTestForm, UpDownClick);
    FORM_HANDLER(c, TQtTestForm, AboutItemClick);
    FORM_HANDLER(c, TQtTestForm, LblClick);
  }
};

// A modal dialog with two buttons whose ModalResult ends ShowModal. The third control, PathEdit,
// has no field and is reached through FindComponent.
class TQtTestDialog : public TForm {
 public:
  static constexpr const char* kClassName = "TQtTestDialog";
  TButton* OkBtn = nullptr;
  TButton* CancelBtn = nullptr;
  static void Publish(FormClass<TQtTestDialog>& c) {
    FORM_FIELD(c, TQtTestDialog, OkBtn);
    FORM_FIELD(c, TQtTestDialog, CancelBtn);
  }
};

// Registers both definitions under the classes' kClassName; SetUp calls it before CreateForm
// builds the forms from them.
void RegisterForms() {
  FormDef f;
  // The definition is linked to TQtTestForm only through this name.
  f.className = TQtTestForm::kClassName;
  f.caption = "Test";
  // A single border makes the window fixed in size; the placement test expects equal minimum and
  // maximum sizes.
  f.borderStyle = TBorderStyle::bsSingle;
  f.left = 40;
  f.top = 30;
  // Client size: the window is 900 wide and 620 plus the menu bar's height tall.
  f.clientWidth = 900;
  f.clientHeight = 620;
  // Names the MainMenu control declared below, whose items become the window's menu bar.
  f.menu = "MainMenu";
  f.showHint = true;
  // Maps form events to the handler names published in TQtTestForm::Publish.
  f.events = {{"OnCreate", "FormCreate"}, {"OnCloseQuery", "FormCloseQuery"}};
  // Each entry gives kind, name, parent name, bounds, properties and events. A parent is listed
  // before its children, and a child's bounds are relative to its parent's client area: InnerBox
  // at (8, 8) sits at (8, 8) inside Group.
  f.controls = {
      {Kind::GroupBox, "Group", "", {8, 8, 200, 120}, {{"Caption", "Device"}}, {}},
      {Kind::CheckBox, "InnerBox", "Group", {8, 8, 150, 20}, {{"Caption", "Inner"}}, {}},
      {Kind::RadioButton, "ZifRbtn", "Group", {8, 32, 80, 20}, {{"Caption", "Zif"}, {"Checked", "1"}}, {}},
      {Kind::RadioButton, "IcspRbtn", "Group", {8, 56, 80, 20}, {{"Caption", "ICSP"}, {"Hint", "Use ICSP"}}, {}},
      {Kind::CheckBox, "Box", "", {8, 140, 200, 20}, {{"Caption", "Tick"}}, {{"OnClick", "BoxClick"}}},
      {Kind::Button,
       "Btn",
       "",
       {8, 170, 75, 25},
       {{"Caption", "Press"}, {"Hint", "Press me"}},
       {{"OnClick", "BtnClick"}}},
      {Kind::Button, "ThrowBtn", "", {90, 170, 75, 25}, {{"Caption", "Throw"}}, {{"OnClick", "ThrowBtnClick"}}},
      {Kind::MaskEdit,
       "Mask",
       "",
       {8, 200, 60, 24},
       {{"EditMask", "AAAA;1;_"}, {"CharCase", "ecUppercase"}, {"Text", "0000"}},
       {{"OnKeyDown", "MaskKeyDown"}, {"OnKeyPress", "MaskKeyPress"}}},
      {Kind::ComboBox,
       "Combo",
       "",
       {8, 230, 150, 24},
       {{"Items", "alpha\nbeta\ngamma"}},
       {{"OnChange", "ComboChange"}}},
      {Kind::ComboBox,
       "ListCombo",
       "",
       {8, 340, 150, 24},
       {{"Items", "16f628a\n12f629/675"}},
       {{"OnChange", "ComboChange"}, {"OnKeyDown", "ListKeyDown"}, {"OnKeyPress", "ListKeyPress"}}},
      {Kind::UpDown,
       "UpDown",
       "",
       {8, 260, 34, 20},
       {{"Min", "0"}, {"Max", "3"}, {"Position", "1"}, {"Orientation", "udHorizontal"}},
       {{"OnClick", "UpDownClick"}}},
      {Kind::Label, "Lbl", "", {8, 290, 100, 16}, {{"Caption", "Ready"}}, {{"OnClick", "LblClick"}}},
      {Kind::ProgressBar, "Bar", "", {8, 310, 200, 16}, {{"Max", "100"}, {"Step", "1"}}, {}},
      {Kind::StringGrid,
       "Grid",
       "",
       {220, 8, 670, 600},
       {{"ColCount", "17"},
        {"RowCount", "513"},
        {"DefaultColWidth", "50"},
        {"DefaultRowHeight", "24"},
        {"Options", "goRangeSelect,goSmoothScroll"}},
       {{"OnSelectCell", "GridSelectCell"}}},
      {Kind::Timer, "Timer", "", {}, {{"Interval", "1"}, {"Enabled", "0"}}, {{"OnTimer", "TimerTimer"}}},
      {Kind::MainMenu, "MainMenu", "", {}, {}, {}},
      {Kind::MenuItem, "FileItem", "MainMenu", {}, {{"Caption", "File"}}, {}},
      {Kind::MenuItem, "OpenItem", "FileItem", {}, {{"Caption", "Open"}}, {}},
      {Kind::MenuItem, "SepItem", "FileItem", {}, {{"Caption", "-"}}, {}},
      {Kind::MenuItem, "QuitItem", "FileItem", {}, {{"Caption", "Quit"}}, {}},
      {Kind::MenuItem, "AboutItem", "MainMenu", {}, {{"Caption", "About"}}, {{"OnClick", "AboutItemClick"}}},
      {Kind::ApplicationProperties,
       "ApplicationProperties1",
       "",
       {},
       {{"HintColor", "4194303"}, {"HintPause", "500"}, {"HintHidePause", "2500"}},
       {}},
      {Kind::OpenDialog,
       "OpenDlg",
       "",
       {},
       {{"Title", "Open existing file"},
        {"Filter", "Hex Files|*.hex|Project Files|*.hexprj|All Files|*"},
        {"Options", "ofFileMustExist, ofEnableSizing"}},
       {}},
  };
  // Registered before the dialog so both exist when SetUp creates the forms.
  FormRegistry::Register(f);

  FormDef d;
  d.className = TQtTestDialog::kClassName;
  d.caption = "Dialog";
  // A dialog border; the modal test expects the window centred on the screen by poScreenCenter.
  d.borderStyle = TBorderStyle::bsDialog;
  d.position = TPosition::poScreenCenter;
  d.clientWidth = 300;
  d.clientHeight = 120;
  // The tab order (PathEdit 0, CancelBtn 1, OkBtn 2) runs against the listing order, so
  // TabFollowsTheDefinitionsTabOrder can tell which order the widgetset used. ModalResult "1" ends
  // ShowModal with mrOk and "2" with mrCancel; Default and Cancel bind Return and Escape to these
  // buttons.
  d.controls = {
      {Kind::Button,
       "OkBtn",
       "",
       {40, 80, 75, 25},
       {{"Caption", "Ok"}, {"ModalResult", "1"}, {"Default", "1"}, {"TabOrder", "2"}},
       {}},
      {Kind::Button,
       "CancelBtn",
       "",
       {180, 80, 75, 25},
       {{"Caption", "Cancel"}, {"ModalResult", "2"}, {"Cancel", "1"}, {"TabOrder", "1"}},
       {}},
      {Kind::Edit, "PathEdit", "", {40, 20, 200, 24}, {{"Text", "/dev/ttyS0"}, {"TabOrder", "0"}}, {}},
  };
  FormRegistry::Register(d);
}

// Fails the test and terminates the application (which ends every modal
// loop) if a modal showing under way lasts more than 5 s.
class Watchdog {
 public:
  // Armed at construction, so it covers everything the test does while the object is in scope; the
  // QTimer stops when the object goes out of scope.
  Watchdog() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      ADD_FAILURE() << "a modal loop did not end";
      // Closing the active modal widget first lets its loop return before the application is
      // terminated.
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      // Terminate ends every modal loop still running, so a test waiting in ShowModal, MessageDlg
      // or Execute returns and fails instead of hanging.
      Application().Terminate();
    });
    timer_.start(5000);
  }

 private:
  QTimer timer_;
};

// Each test gets a fresh platform, widgetset and pair of forms; the main form is shown and exposed
// before the test body runs.
class QtWidgetsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears whatever an earlier test left in the platform before new definitions are registered.
    ResetPlatform();
    RegisterForms();
    // The widgetset must exist before Application().Initialize, which takes it by reference; ws_
    // keeps it alive until TearDown.
    ws_ = std::make_unique<QtWidgetset>();
    Application().Initialize(*ws_);
    // The main form is created first; FrameCloseGoesThroughCloseQuery depends on closing it
    // terminating the application.
    Application().CreateForm(form_);
    Application().CreateForm(dialog_);
    form_->Show();
    // Waits until the window is really on screen, so the geometry, focus and mouse tests below act
    // on a mapped window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetset::WindowOf(*form_)));
  }
  void TearDown() override {
    pollers_.reset();  // an answer a failed test left waiting must not answer the next one
    // Platform objects are torn down while the widgetset still exists; ws_ is released only
    // afterwards.
    ResetPlatform();
    ws_.reset();
  }

  // Runs `answer` on the modal widget `W` as soon as Qt shows one (polled
  // every 5 ms from inside the modal loop); after 5 s it fails the test and
  // closes whatever is modal so the loop cannot hang.
  template <class W>
  void WhenModal(std::function<void(W*)> answer) {
    // Parented to pollers_, so a timer still polling when a test ends is deleted with it in
    // TearDown.
    auto* poll = new QTimer(pollers_.get());
    // Shared so the lambda, which Qt stores as a copy and which is not mutable, can still count
    // its tries.
    auto tries = std::make_shared<int>(0);
    // poll is the context object, so the connection dies with the timer.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, tries] {
      QWidget* modal = QApplication::activeModalWidget();
      // Waits until the modal widget is of the asked kind and visible; a modal widget of another
      // kind keeps polling until the limit.
      if (W* w = dynamic_cast<W*>(modal); w && w->isVisible()) {
        // Stopped before answer runs, because answer may process events, and a timeout during that
        // would run answer a second time.
        poll->stop();
        // deleteLater, not delete, because the timer is still inside its own timeout signal.
        poll->deleteLater();
        answer(w);
      } else if (++*tries > 1000) {
        poll->stop();
        poll->deleteLater();
        ADD_FAILURE() << "no modal widget of the expected kind was shown";
        if (modal) modal->close();
        // Terminate ends the loop that is waiting, so the test returns with the failure recorded.
        Application().Terminate();
      }
    });
    // Started before the caller enters the modal call; the polling then runs inside that modal
    // loop's event processing.
    poll->start(5);
  }

  template <class W>
  W* Widget(const TComponent& c) {
    // Returns the widget behind a model component cast to the expected Qt class; a missing widget
    // or another class records a failure naming the component and returns null.
    W* w = dynamic_cast<W*>(QtWidgetset::WidgetOf(c));
    EXPECT_NE(w, nullptr) << c.Name();
    return w;
  }

  // Built with the fixture, so WhenModal can parent its timers to it from the first test on.
  std::unique_ptr<QObject> pollers_ = std::make_unique<QObject>();
  std::unique_ptr<QtWidgetset> ws_;
  TQtTestForm* form_ = nullptr;
  TQtTestDialog* dialog_ = nullptr;
};

// ---- model to widgets ------------------------------------------------------

TEST_F(QtWidgetsetTest, WidgetsStandWhereTheDefinitionPutsThem) {
  QWidget* window = QtWidgetset::WindowOf(*form_);
  EXPECT_EQ(window->windowTitle(), "Test");
  // The definition's left 40 and top 30 become the window position.
  EXPECT_EQ(window->pos(), QPoint(40, 30));
  // Held size: the client area plus the menu bar.
  auto* bar = window->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // The bar sits above the client area, so the window is taller than the defined clientHeight by
  // exactly the bar's height.
  EXPECT_EQ(window->size(), QSize(900, 620 + bar->height()));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(Widget<QPushButton>(*form_->Btn)->geometry(), QRect(8, 170, 75, 25));
  EXPECT_EQ(Widget<QTableView>(*form_->Grid)->geometry(), QRect(220, 8, 670, 600));
  // A child of a group box sits inside it, at its place in the group's client area.
  QWidget* inner = Widget<QCheckBox>(*form_->InnerBox);
  // The group box must be an ancestor, not only a sibling placed over it, or disabling the group
  // would not reach the check box.
  EXPECT_TRUE(Widget<QGroupBox>(*form_->Group)->isAncestorOf(inner));
  EXPECT_EQ(inner->pos(), QPoint(8, 8));
  EXPECT_EQ(Widget<QRadioButton>(*form_->IcspRbtn)->toolTip(), "Use ICSP");
}

TEST_F(QtWidgetsetTest, LabelsShowTheirWholeCaptionWhateverTheDesignedSize) {
  auto* lbl = Widget<QLabel>(*form_->Lbl);
  // Captured before any caption change; 100 x 16 is the designed box.
  EXPECT_EQ(lbl->geometry(), QRect(8, 290, 100, 16)) << "a caption that fits keeps the designed box";
  form_->Lbl->SetCaption("Program Memory Blank Check... Failed at 1FFFh");
  // A longer caption widens and heightens the widget to at least its size hint, while the position
  // and the model's Width stay as designed.
  EXPECT_GE(lbl->width(), lbl->sizeHint().width());
  EXPECT_GE(lbl->height(), lbl->sizeHint().height());
  EXPECT_EQ(lbl->pos(), QPoint(8, 290));
  EXPECT_EQ(form_->Lbl->Width(), 100) << "the model keeps the designed size";
  form_->Lbl->SetCaption("Ready");
  EXPECT_EQ(lbl->geometry(), QRect(8, 290, 100, 16)) << "and the box shrinks back with the caption";
}

TEST_F(QtWidgetsetTest, ModelChangesShowAtOnce) {
  form_->SetCaption("file.hex - Tovik");
  EXPECT_EQ(QtWidgetset::WindowOf(*form_)->windowTitle(), "file.hex - Tovik");

  form_->Box->SetChecked(true);
  EXPECT_TRUE(Widget<QCheckBox>(*form_->Box)->isChecked());

  form_->Btn->SetEnabled(false);
  EXPECT_FALSE(Widget<QPushButton>(*form_->Btn)->isEnabled());
  form_->Btn->SetCaption("Again");
  EXPECT_EQ(Widget<QPushButton>(*form_->Btn)->text(), "Again");

  form_->Lbl->SetCaption("Program Memory Write... OK!");
  EXPECT_EQ(Widget<QLabel>(*form_->Lbl)->text(), "Program Memory Write... OK!");

  form_->Mask->SetText("1a2b");
  // The model upper-cases the text on write through the mask's CharCase, and the widget shows the
  // result.
  EXPECT_EQ(Widget<QLineEdit>(*form_->Mask)->text(), "1A2B");

  // A text that names no item is still shown as the combo's current text.
  form_->Combo->SetText("no such item");
  auto* combo = Widget<QComboBox>(*form_->Combo);
  EXPECT_EQ(combo->currentText(), "no such item");
  // After the items are replaced, the widget holds exactly the model's one item.
  form_->Combo->Items.Clear();
  form_->Combo->Items.Add("16f628a");
  form_->Combo->SetItemIndex(0);
  EXPECT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->currentText(), "16f628a");

  form_->Bar->SetPosition(40);
  EXPECT_EQ(Widget<QProgressBar>(*form_->Bar)->value(), 40);
  form_->Bar->SetBarShowText(true);
  EXPECT_TRUE(Widget<QProgressBar>(*form_->Bar)->isTextVisible());

  form_->Btn->SetVisible(false);
  // isHidden, not isVisible, tests the widget's own flag regardless of its parent's state.
  EXPECT_TRUE(Widget<QPushButton>(*form_->Btn)->isHidden());

  form_->QuitItem->SetEnabled(false);
  EXPECT_FALSE(QtWidgetset::ActionOf(*form_->QuitItem)->isEnabled());
  form_->FileItem->SetVisible(false);
  // Hiding FileItem hides its action in the menu bar.
  EXPECT_FALSE(QtWidgetset::ActionOf(*form_->FileItem)->isVisible());

  form_->Btn->SetBounds(300, 10, 90, 30);
  EXPECT_EQ(Widget<QPushButton>(*form_->Btn)->geometry(), QRect(300, 10, 90, 30));
}

TEST_F(QtWidgetsetTest, DisabledGroupDisablesEverythingInside) {
  QWidget* inner = Widget<QCheckBox>(*form_->InnerBox);
  form_->Group->SetEnabled(false);
  EXPECT_FALSE(inner->isEnabled());
  // The point sits near the left edge at mid-height, where the check indicator is drawn; the click
  // on the disabled box must leave the model unchecked.
  QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(6, inner->height() / 2));
  EXPECT_FALSE(form_->InnerBox->Checked());
  form_->Group->SetEnabled(true);
  EXPECT_TRUE(inner->isEnabled());
}

// ---- the user's input to the model -----------------------------------------

TEST_F(QtWidgetsetTest, ClickOnCheckBoxRunsOnClickOnceAsTheUsers) {
  auto* box = Widget<QCheckBox>(*form_->Box);
  // The same indicator point is used by the radio test below.
  const QPoint indicator(6, box->height() / 2);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
  EXPECT_TRUE(form_->Box->Checked());
  EXPECT_TRUE(box->isChecked());
  // One entry only: a click must not run OnClick twice, once for the input and once for the
  // resulting state change.
  ASSERT_EQ(form_->boxClicks, std::vector<bool>{true});

  // The code's write runs OnClick too, not marked as the user's, and shows.
  form_->Box->SetChecked(false);
  // false: SetChecked from code runs OnClick, and ClickedByUser reports it as not the user's.
  EXPECT_EQ(form_->boxClicks, (std::vector<bool>{true, false}));
  EXPECT_FALSE(box->isChecked());

  // The keyboard's space bar is a click as well.
  box->setFocus();
  // The space bar must be reported as the user's like a mouse click, so the third entry is true.
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(form_->boxClicks, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(form_->Box->Checked());
}

TEST_F(QtWidgetsetTest, RadioPairExcludesThroughTheModel) {
  auto* zif = Widget<QRadioButton>(*form_->ZifRbtn);
  auto* icsp = Widget<QRadioButton>(*form_->IcspRbtn);
  // Zif starts checked by its definition; clicking ICSP must move the check in the model and in
  // both widgets.
  QTest::mouseClick(icsp, Qt::LeftButton, {}, QPoint(6, icsp->height() / 2));
  EXPECT_TRUE(form_->IcspRbtn->Checked());
  EXPECT_FALSE(form_->ZifRbtn->Checked());
  EXPECT_TRUE(icsp->isChecked());
  EXPECT_FALSE(zif->isChecked());
  // A click on the ticked one leaves it ticked.
  QTest::mouseClick(icsp, Qt::LeftButton, {}, QPoint(6, icsp->height() / 2));
  EXPECT_TRUE(form_->IcspRbtn->Checked());
  EXPECT_TRUE(icsp->isChecked());
}

TEST_F(QtWidgetsetTest, ButtonClickReachesTheModelOnceAndNotWhenDisabled) {
  auto* btn = Widget<QPushButton>(*form_->Btn);
  QTest::mouseClick(btn, Qt::LeftButton);
  EXPECT_EQ(form_->btnClicks, 1);
  form_->Btn->SetEnabled(false);
  // A disabled widget receives no click, so the count stays 1.
  QTest::mouseClick(btn, Qt::LeftButton);
  EXPECT_EQ(form_->btnClicks, 1);
}

TEST_F(QtWidgetsetTest, TypingIntoMaskedEditGoesThroughTheModelsRules) {
  auto* edit = Widget<QLineEdit>(*form_->Mask);
  edit->setFocus();
  // Resets the text and caret so the table below starts from "0000" with the caret at 0.
  form_->Mask->SetText("0000");
  ASSERT_EQ(form_->Mask->SelStart(), 0);

  struct Case {
    const char* keys;
    const char* text;  // model and widget text afterwards
    int caret;
  };
  // Cumulative: each row types into the field as the row before left it.
  const Case cases[] = {
      {"a", "A000", 1},    // upper case, overwrite
      {"g- ", "A000", 1},  // discarded by the key-press filter
      {"bcd", "ABCD", 4},  // fills the mask
      {"e", "ABCD", 4},    // never more than the mask holds
  };
  for (const Case& c : cases) {
    QTest::keyClicks(edit, c.keys);
    EXPECT_EQ(form_->Mask->Text(), c.text) << c.keys;
    EXPECT_EQ(edit->text().toStdString(), c.text) << c.keys;
    // Widget and model must agree on the caret after every row, which shows the caret is kept in
    // the model.
    EXPECT_EQ(edit->cursorPosition(), c.caret) << c.keys;
    EXPECT_EQ(form_->Mask->SelStart(), c.caret) << c.keys;
  }
  // Backspace is discarded on key-down; Home moves the caret in the model.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(form_->Mask->Text(), "ABCD");
  QTest::keyClick(edit, Qt::Key_Home);
  EXPECT_EQ(form_->Mask->SelStart(), 0);
  EXPECT_EQ(edit->cursorPosition(), 0);
  // With the caret back at 0, "9" overwrites the first place: "9BCD".
  QTest::keyClicks(edit, "9");
  EXPECT_EQ(edit->text().toStdString(), "9BCD");
}

TEST_F(QtWidgetsetTest, ComboPickReachesOnChangeOnceCodeChangeDoesNot) {
  auto* combo = Widget<QComboBox>(*form_->Combo);
  // A change from code moves the widget but must not run OnChange, so comboChanges stays 0.
  form_->Combo->SetItemIndex(2);
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(form_->comboChanges, 0);

  // The user opens the list and picks "beta" with the mouse.
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  // The popup is its own window; clicking before it is exposed would miss the item.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  // Row 1 is "beta"; clicking its centre is a mouse pick in the open list.
  const QRect item = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  EXPECT_EQ(form_->Combo->ItemIndex(), 1);
  EXPECT_EQ(form_->Combo->Text(), "beta");
  // The pick runs OnChange exactly once.
  EXPECT_EQ(form_->comboChanges, 1);
  EXPECT_EQ(combo->currentText(), "beta");

  // Typing into the edit part goes to the model, which appends the character.
  combo->setFocus();
  // The character goes to the model, and the widget shows the model's text "beta" + "x".
  QTest::keyClicks(combo, "x");
  EXPECT_EQ(form_->Combo->Text(), "betax");
  EXPECT_EQ(combo->currentText(), "betax");
}

TEST_F(QtWidgetsetTest, ComboKeysGoToItsKeyHandlersOnly) {
  auto* combo = Widget<QComboBox>(*form_->ListCombo);
  form_->ListCombo->SetItemIndex(0);
  combo->setFocus();
  QTest::keyClicks(combo, "qz1");
  // Down would normally pick the next item, but the handlers get every key, so the index must stay
  // 0.
  QTest::keyClick(combo, Qt::Key_Down);  // no keyboard pick behind the handlers' back
  // "q" arrived at key-down as Q and was zeroed; "z" and "1" got through and were swallowed by
  // ListKeyPress.
  EXPECT_EQ(form_->listKeys, "z1");      // Q was discarded on key-down: no key-press
  EXPECT_EQ(form_->ListCombo->Text(), "16f628a");
  EXPECT_EQ(form_->ListCombo->ItemIndex(), 0);
  EXPECT_EQ(combo->currentText(), "16f628a");
  EXPECT_EQ(combo->currentIndex(), 0);
  // No keystroke changed the item, so OnChange never ran.
  EXPECT_EQ(form_->comboChanges, 0);
}

TEST_F(QtWidgetsetTest, HintsShowWhereShowHintIsOn) {
  auto* btn = Widget<QPushButton>(*form_->Btn);
  // The button inherits the form's showHint, which is true in the definition.
  EXPECT_EQ(btn->toolTip(), "Press me");  // the form shows hints
  form_->SetShowHint(false);
  EXPECT_EQ(btn->toolTip(), "");
  // The control's own ShowHint overrides the form's false value.
  form_->Btn->SetShowHint(true);
  EXPECT_EQ(btn->toolTip(), "Press me");
  form_->Btn->SetHint("Set Full Address Range");
  EXPECT_EQ(btn->toolTip(), "Set Full Address Range");
}

TEST_F(QtWidgetsetTest, ApplicationPropertiesSetTheHintLook) {
  // The HintColor from the ApplicationProperties entry must come out as this tooltip base colour.
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xFF, 0xFF, 0x3F));
  // HintPause 500 becomes the tooltip wake-up delay in milliseconds.
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

TEST_F(QtWidgetsetTest, UpDownStepsOncePerClick) {
  // The up-down is built from two tool buttons; their order among the children is not relied on,
  // so the arrow type picks them apart.
  auto buttons = QtWidgetset::WidgetOf(*form_->UpDown)->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  // Horizontal: the right arrow steps up, the left one down.
  QToolButton* next = buttons[0]->arrowType() == Qt::RightArrow ? buttons[0] : buttons[1];
  QToolButton* prev = next == buttons[0] ? buttons[1] : buttons[0];
  QTest::mouseClick(next, Qt::LeftButton);
  // Min 0, Max 3, Position 1: next gives 2, next gives 3, a third next stays at 3, and prev gives
  // 2.
  EXPECT_EQ(form_->UpDown->Position(), 2);
  QTest::mouseClick(next, Qt::LeftButton);
  QTest::mouseClick(next, Qt::LeftButton);  // at the limit: OnClick still runs
  EXPECT_EQ(form_->UpDown->Position(), 3);
  QTest::mouseClick(prev, Qt::LeftButton);
  EXPECT_EQ(form_->UpDown->Position(), 2);
  // Four clicks, four OnClick calls, including the one at the limit that did not move Position.
  EXPECT_EQ(form_->steps,
            (std::vector<TUDBtnType>{TUDBtnType::btNext, TUDBtnType::btNext, TUDBtnType::btNext, TUDBtnType::btPrev}));
}

TEST_F(QtWidgetsetTest, LabelClickRunsOnClickOnce) {
  auto* lbl = Widget<QLabel>(*form_->Lbl);
  QTest::mouseClick(lbl, Qt::LeftButton);
  EXPECT_EQ(form_->lblClicks, 1);
  QTest::mouseClick(lbl, Qt::RightButton);
  // Only a left click counts; the right click leaves the count at 1.
  EXPECT_EQ(form_->lblClicks, 1) << "only the left button clicks";
  form_->Lbl->SetEnabled(false);
  QTest::mouseClick(lbl, Qt::LeftButton);
  // A disabled label takes no clicks.
  EXPECT_EQ(form_->lblClicks, 1);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(QtWidgetsetTest, RepaintPaintsWithoutTheEventLoop) {
  QWidget* lbl = QtWidgetset::WidgetOf(*form_->Lbl);
  // Flushes paints left over from showing the window, so the counter starts from a quiet state.
  QCoreApplication::processEvents();  // nothing pending
  PaintCounter counter;
  lbl->installEventFilter(&counter);
  form_->Lbl->SetCaption("1F");
  // SetCaption only schedules a paint, and no events are processed between the write and this
  // check.
  EXPECT_EQ(counter.paints, 0) << "a write alone paints when events are processed";
  form_->Lbl->Repaint();
  // Repaint paints synchronously, once, with no event loop turn.
  EXPECT_EQ(counter.paints, 1);
  lbl->removeEventFilter(&counter);
}

TEST_F(QtWidgetsetTest, PicturesAndIconsCanBeXpmText) {
  // The XPM header "3 2 2 1" declares width 3, height 2, two colours and one character per pixel,
  // so the icon must come out 3 x 2.
  const std::string xpm =
      "/* XPM */\n"
      "static const char* pic[] = {\n"
      "\"3 2 2 1\",\n"
      "\"  c None\",\n"
      "\". c #FF0000\",\n"
      "\". .\",\n"
      "\" . \"};\n";
  form_->SetIcon(xpm);
  const QList<QSize> sizes = QtWidgetset::WindowOf(*form_)->windowIcon().availableSizes();
  ASSERT_FALSE(sizes.isEmpty());
  EXPECT_EQ(sizes.first(), QSize(3, 2));
  // An empty string removes the icon instead of keeping the last one.
  form_->SetIcon("");
  EXPECT_TRUE(QtWidgetset::WindowOf(*form_)->windowIcon().availableSizes().isEmpty());
}

TEST_F(QtWidgetsetTest, FormPositionFollowsTheModelAndTheUser) {
  QWidget* window = QtWidgetset::WindowOf(*form_);
  form_->SetTop(120);
  form_->SetLeft(60);
  // The model's Left and Top write straight to the window position.
  EXPECT_EQ(window->pos(), QPoint(60, 120));
  // A move the model did not ask for (the user dragging the frame) is read back.
  window->move(200, 150);
  // The move event can arrive later; this waits up to 100 x 5 ms for the model to catch up.
  for (int i = 0; i < 100 && form_->Left() != 200; ++i) QTest::qWait(5);
  EXPECT_EQ(form_->Left(), 200);
  EXPECT_EQ(form_->Top(), 150);
}

TEST_F(QtWidgetsetTest, MenuItemWithoutSubItemsIsClickedItself) {
  QAction* about = QtWidgetset::ActionOf(*form_->AboutItem);
  ASSERT_NE(about, nullptr);
  // An item without sub-items becomes a plain action with no menu, so a click on it in the bar
  // runs OnClick directly.
  EXPECT_EQ(about->menu(), nullptr);
  EXPECT_NE(QtWidgetset::ActionOf(*form_->FileItem)->menu(), nullptr);
  auto* bar = QtWidgetset::WindowOf(*form_)->findChild<QMenuBar*>();
  // Clicks the action's place in the bar, as the user would, and OnClick must run once.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(about).center());
  EXPECT_EQ(form_->aboutClicks, 1);
}

TEST_F(QtWidgetsetTest, DashCaptionIsDrawnAsASeparatorLineOnly) {
  QAction* sep = QtWidgetset::ActionOf(*form_->SepItem);
  ASSERT_NE(sep, nullptr);
  EXPECT_TRUE(sep->isSeparator());
  // A text on the separator would be drawn by styles that title separators, showing the dash.
  EXPECT_TRUE(sep->text().isEmpty()) << "a style that titles its separators would draw the dash";
  QMenu* file = QtWidgetset::ActionOf(*form_->FileItem)->menu();
  ASSERT_NE(file, nullptr);
  // The same menu built the plain Qt way draws the same pixels where the line is.
  QMenu plain;
  plain.addAction("Open");
  plain.addSeparator();
  plain.addAction("Quit");
  // Both menus get the same size, so the separator line sits at the same geometry in each and the
  // two grabs compare pixel by pixel.
  file->adjustSize();
  plain.resize(file->size());
  const QRect line = file->actionGeometry(sep);
  ASSERT_EQ(line, plain.actionGeometry(plain.actions()[1]));
  EXPECT_EQ(file->grab(line).toImage(), plain.grab(line).toImage());
  // A caption that changes keeps the rule: to "-" a line, back to text an entry.
  form_->SepItem->SetCaption("Save");
  EXPECT_FALSE(sep->isSeparator());
  EXPECT_EQ(sep->text(), "Save");
  form_->SepItem->SetCaption("-");
  EXPECT_TRUE(sep->isSeparator());
  EXPECT_TRUE(sep->text().isEmpty());
}

TEST_F(QtWidgetsetTest, FrameCloseGoesThroughCloseQuery) {
  QWidget* window = QtWidgetset::WindowOf(*form_);
  form_->allowClose = false;
  // allowClose is false: FormCloseQuery refuses, and the window stays shown in both model and
  // widget.
  window->close();
  EXPECT_EQ(form_->closeQueries, 1);
  EXPECT_TRUE(form_->Showing());
  EXPECT_TRUE(window->isVisible());
  form_->allowClose = true;
  // The second close is allowed, and the query runs again; both counts include refused attempts.
  window->close();
  EXPECT_EQ(form_->closeQueries, 2);
  EXPECT_FALSE(form_->Showing());
  EXPECT_FALSE(window->isVisible());
  // Closing the main form terminates the application.
  EXPECT_TRUE(Application().Terminated());  // it was the main form
}

// ---- modal loops -----------------------------------------------------------

TEST_F(QtWidgetsetTest, ModalDialogReturnsItsResult) {
  // In scope for all four ShowModal calls below; any one that hangs fails the test.
  Watchdog watchdog;
  QWidget* dlgWindow = QtWidgetset::WindowOf(*dialog_);
  QWidget* ok = QtWidgetset::WidgetOf(*dialog_->OkBtn);
  QPoint placed;
  // The answer runs inside ShowModal's loop; it records the position first, then clicks OK.
  WhenModal<QWidget>([&](QWidget* w) {
    EXPECT_EQ(w, dlgWindow);
    placed = w->pos();
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  // OkBtn's ModalResult ends the loop with mrOk, and the dialog window is hidden afterwards.
  EXPECT_EQ(dialog_->ShowModal(), mrOk);
  const ScreenSize screen = ws_->Screen();
  // Centred by poScreenCenter: with a 1920 x 1080 screen this is ((1920 - 300) / 2, (1080 - 120) /
  // 2) = (810, 480).
  EXPECT_EQ(placed, QPoint((screen.width - 300) / 2, (screen.height - 120) / 2));  // centred on the screen
  EXPECT_FALSE(dlgWindow->isVisible());

  // A close of the frame with no button gives mrCancel.
  WhenModal<QWidget>([&](QWidget* w) { w->close(); });  // the frame's close button
  EXPECT_EQ(dialog_->ShowModal(), mrCancel);

  // Escape triggers the button marked Cancel, whose ModalResult is mrCancel.
  WhenModal<QWidget>([&](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });  // the cancel button
  EXPECT_EQ(dialog_->ShowModal(), mrCancel);

  // Return triggers the Default button, OkBtn.
  WhenModal<QWidget>([&](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });  // the default button
  EXPECT_EQ(dialog_->ShowModal(), mrOk);
  // Ending a modal dialog must not end the application.
  EXPECT_FALSE(Application().Terminated());
}

TEST_F(QtWidgetsetTest, TabFollowsTheDefinitionsTabOrder) {
  QWidget* ok = QtWidgetset::WidgetOf(*dialog_->OkBtn);
  QWidget* cancel = QtWidgetset::WidgetOf(*dialog_->CancelBtn);
  // PathEdit has no published field, so it is looked up by name.
  QWidget* path = QtWidgetset::WidgetOf(*dialog_->FindComponent("PathEdit"));
  dialog_->Show();
  // Tab moves focus only within the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidgetset::WindowOf(*dialog_)));
  // Defined Ok, Cancel, PathEdit; tabbed PathEdit, Cancel, Ok.
  path->setFocus();
  // Defined tab orders 0, 1, 2 give PathEdit, CancelBtn, OkBtn; Tab from OkBtn wraps round to
  // PathEdit.
  QTest::keyClick(path, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), cancel);
  QTest::keyClick(cancel, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), ok);
  QTest::keyClick(ok, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), path);
}

TEST_F(QtWidgetsetTest, MessageBoxReturnsTheButtonPressed) {
  Watchdog watchdog;
  enum class Way { Button, Escape, Frame };
  struct Case {
    TMsgDlgButtons buttons;
    Way way;
    QMessageBox::StandardButton press;
    TModalResult expected;
  };
  // Each case opens a confirmation and ends it by a button, Escape or the frame; the last two must
  // give mrNone, not a button Qt picks for Escape or close.
  const Case cases[] = {
      {mbYesNo, Way::Button, QMessageBox::No, mrNo},
      {mbYesNo, Way::Button, QMessageBox::Yes, mrYes},
      {mbAbortRetryIgnore, Way::Button, QMessageBox::Retry, mrRetry},
      {mbAbortRetryIgnore, Way::Button, QMessageBox::Ignore, mrIgnore},
      {mbOKCancel, Way::Button, QMessageBox::Cancel, mrCancel},
      // Closed without a button: no answer, not one Qt would guess.
      {mbAbortRetryIgnore, Way::Escape, QMessageBox::NoButton, mrNone},
      {mbYesNo, Way::Frame, QMessageBox::NoButton, mrNone},
  };
  for (const Case& c : cases) {
    QString text, title;
    int shown = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box's text, title, icon and button count are copied out in the answer because the box is
    // gone once MessageDlg returns.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      shown = int(box->buttons().size());
      switch (c.way) {
        case Way::Button:
          QTest::mouseClick(box->button(c.press), Qt::LeftButton);
          break;
        case Way::Escape:
          QTest::keyClick(box, Qt::Key_Escape);
          break;
        case Way::Frame:
          box->close();
          break;
      }
    });
    // mtConfirmation must give the title "Confirmation" and the question icon; the button set
    // decides the count, 3 for abort/retry/ignore and 2 for the others.
    EXPECT_EQ(MessageDlg("You really want to exit?", TMsgDlgType::mtConfirmation, c.buttons), c.expected);
    EXPECT_EQ(text, "You really want to exit?");
    EXPECT_EQ(title, "Confirmation");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(shown, c.buttons == mbAbortRetryIgnore ? 3 : 2);
  }
}

TEST_F(QtWidgetsetTest, ExceptionLeavingAHandlerEndsInTheErrorBox) {
  Watchdog watchdog;
  QString text;
  // Armed before the click, because the thrown exception opens the error box inside the click's
  // handling.
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  // The click returns only after the error box is answered, so text is filled by then.
  QTest::mouseClick(Widget<QPushButton>(*form_->ThrowBtn), Qt::LeftButton);
  EXPECT_EQ(text, "\"$00_0\" is an invalid integer");
  EXPECT_FALSE(Application().Terminated());  // OK goes back to the program

  WhenModal<QMessageBox>(
      [&](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton); });
  QTest::mouseClick(Widget<QPushButton>(*form_->ThrowBtn), Qt::LeftButton);
  EXPECT_TRUE(Application().Terminated());  // Cancel ends it
}

TEST_F(QtWidgetsetTest, OpenDialogTakesTitleFiltersIndexAndFileName) {
  Watchdog watchdog;
  // The file must really exist, because ofFileMustExist makes the dialog's own accept check it.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath("prog.hexprj");
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // FilterIndex counts from 1: 2 selects the second filter, "Project Files (*.hexprj)".
  form_->OpenDlg->SetFilterIndex(2);
  form_->OpenDlg->SetFileName(existing.toStdString());
  WhenModal<QFileDialog>([&](QFileDialog* fd) {
    EXPECT_EQ(fd->windowTitle(), "Open existing file");
    // Each "name|pattern" pair in the Filter string becomes a "name (pattern)" filter.
    EXPECT_EQ(fd->nameFilters(), (QStringList{"Hex Files (*.hex)", "Project Files (*.hexprj)", "All Files (*)"}));
    EXPECT_EQ(fd->selectedNameFilter(), "Project Files (*.hexprj)");
    // ofFileMustExist makes the dialog accept only an existing file.
    EXPECT_EQ(fd->fileMode(), QFileDialog::ExistingFile);
    // The dialog opens in the folder of the preset FileName.
    EXPECT_EQ(fd->directory().absolutePath(), QDir(dir.path()).absolutePath());
    // The dialog's own Open button: it checks that the file exists.
    QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
  });
  // Accepted: Execute gives true, and FileName and FilterIndex return what the dialog held.
  ASSERT_TRUE(form_->OpenDlg->Execute());
  EXPECT_EQ(QString::fromStdString(form_->OpenDlg->FileName()), existing);
  EXPECT_EQ(form_->OpenDlg->FilterIndex(), 2);

  WhenModal<QFileDialog>([&](QFileDialog* fd) { fd->reject(); });
  // Rejected: Execute gives false and FileName keeps its earlier value.
  EXPECT_FALSE(form_->OpenDlg->Execute());
  EXPECT_EQ(QString::fromStdString(form_->OpenDlg->FileName()), existing);
}

// ---- text ----------------------------------------------------------------

TEST(QtTextTest, ModelBytesBecomeQtText) {
  using platform::qt::FromModel;
  const QString icsp = QStringLiteral("Use In C\u0130rcuit Programming Connector");
  // FromModel takes both byte forms used in the model's texts and gives the same QString for each.
  EXPECT_EQ(FromModel("Use In C\xDDrcuit Programming Connector"), icsp);      // the ISO 8859-9 byte
  EXPECT_EQ(FromModel("Use In C\xC4\xB0rcuit Programming Connector"), icsp);  // the same in UTF-8
  EXPECT_EQ(FromModel("3FFF"), "3FFF");
  // ToModel always writes UTF-8.
  EXPECT_EQ(platform::qt::ToModel(icsp), "Use In C\xC4\xB0rcuit Programming Connector");
  // CRLF, a lone CR and LF all become LF.
  EXPECT_EQ(platform::qt::LinesFromModel("one\r\ntwo\rthree\nfour"), "one\ntwo\nthree\nfour");
}

// ---- grid ------------------------------------------------------------------

TEST_F(QtWidgetsetTest, GridViewShowsTheGridsCellsAndHeaders) {
  auto* view = Widget<QTableView>(*form_->Grid);
  QAbstractItemModel* m = view->model();
  // The fixed header row and column are not data rows: 513 x 17 in the grid gives 512 x 16 in the
  // view's model.
  ASSERT_EQ(m->rowCount(), 512);
  ASSERT_EQ(m->columnCount(), 16);
  // Headers come from row 0 and column 0 of the grid as FormCreate filled them; row 512 shows as
  // view row 511, "1FF0".
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "   0");
  EXPECT_EQ(m->headerData(15, Qt::Horizontal).toString(), "   F");
  EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), "0000");
  EXPECT_EQ(m->headerData(511, Qt::Vertical).toString(), "1FF0");
  EXPECT_EQ(m->data(m->index(511, 15)).toString(), "3FFF");
  // The cells cannot be edited in the view.
  EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
  // DefaultColWidth 50 and DefaultRowHeight 24 size every section.
  EXPECT_EQ(view->horizontalHeader()->sectionSize(3), 50);
  EXPECT_EQ(view->verticalHeader()->sectionSize(100), 24);

  // One cell written: one repaint request naming that cell only.
  QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
  // Grid cell (col 3, row 2) is view index (row 1, column 2), since the header row and column are
  // not counted.
  form_->Grid->SetCells(3, 2, "12AB");
  // Exactly one dataChanged whose top-left and bottom-right are the same cell, so only that cell
  // is repainted.
  ASSERT_EQ(changed.count(), 1);
  const QModelIndex tl = changed[0][0].value<QModelIndex>();
  const QModelIndex br = changed[0][1].value<QModelIndex>();
  EXPECT_EQ(tl, m->index(1, 2));
  EXPECT_EQ(br, tl);
  EXPECT_EQ(m->data(tl).toString(), "12AB");  // read from the grid itself

  QSignalSpy headers(m, &QAbstractItemModel::headerDataChanged);
  // A write to column 0 changes a header: grid row 5 is vertical header 4.
  form_->Grid->SetCells(0, 5, "XXXX");
  ASSERT_EQ(headers.count(), 1);
  EXPECT_EQ(m->headerData(4, Qt::Vertical).toString(), "XXXX");
}

TEST_F(QtWidgetsetTest, GridCurrentCellMovesThroughTheModel) {
  auto* view = Widget<QTableView>(*form_->Grid);
  QAbstractItemModel* m = view->model();
  // A user's click on cell (3, 2).
  const QRect cell = view->visualRect(m->index(1, 2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  // The click goes through OnSelectCell once with grid coordinates.
  EXPECT_EQ(form_->selected, (std::vector<std::pair<int, int>>{{3, 2}}));
  EXPECT_EQ(form_->Grid->Col(), 3);
  EXPECT_EQ(form_->Grid->Row(), 2);

  // The code's move shows in the view and scrolls to it.
  form_->Grid->MoveTo(16, 512);
  EXPECT_EQ(view->currentIndex(), m->index(511, 15));
  // The view must scroll so the new current cell is inside the viewport.
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(m->index(511, 15))));
  EXPECT_EQ(form_->selected.size(), 2u);

  // Keys move the current cell through the model too.
  view->setFocus();
  // Up from row 512 moves to row 511 through OnSelectCell, in the same column 16.
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(form_->Grid->Row(), 511);
  EXPECT_EQ(form_->selected.back(), (std::pair<int, int>{16, 511}));
}

// ---- timers ----------------------------------------------------------------

TEST_F(QtWidgetsetTest, TimerFiresOnlyInsideProcessMessages) {
  // Interval 1 ms from the definition.
  form_->Timer->SetEnabled(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Due after 20 ms, but timers only fire while events are processed.
  EXPECT_EQ(form_->timerFires, 0);  // due, but no events were processed
  // Up to 200 ProcessMessages turns with 1 ms pauses give the timer time to fire.
  for (int i = 0; i < 200 && form_->timerFires == 0; ++i) {
    Application().ProcessMessages();
    if (form_->timerFires == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(form_->timerFires, 1);
  form_->Timer->SetEnabled(false);
  const int fired = form_->timerFires;
  // After disabling, even a wait longer than the interval and another turn must not fire it.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Application().ProcessMessages();
  EXPECT_EQ(form_->timerFires, fired);  // a disabled timer stays quiet
}

TEST_F(QtWidgetsetTest, WaitSleepsUntilTheUsersClickOrTheModelsTimer) {
  // The click arrives 5 ms into the wait, the timer expires at 40 ms; a wait
  // that polled instead of sleeping would turn thousands of times meanwhile.
  // The start is taken before the timer is armed, so it cannot trail the due time.
  const auto start = std::chrono::steady_clock::now();
  form_->Timer->SetInterval(40);
  form_->Timer->SetEnabled(true);
  auto* btn = Widget<QPushButton>(*form_->Btn);
  ASSERT_NE(btn, nullptr);
  int clicksAtExpiry = -1;
  // Replaces the published handler; it disables the timer at once, so it fires exactly once, and
  // records how many clicks were handled by then.
  form_->Timer->OnTimer = [this, &clicksAtExpiry](TObject*) {
    form_->Timer->SetEnabled(false);
    clicksAtExpiry = form_->btnClicks;
    ++form_->timerFires;
  };
  // The click is scheduled 5 ms into the wait and must be handled by WaitAndProcessMessages before
  // the 40 ms timer expires.
  QTimer::singleShot(5, btn, [btn] { QTest::mouseClick(btn, Qt::LeftButton); });
  int turns = 0;
  // Capped at 5 s, so a timer that never fires ends the loop.
  while (form_->timerFires == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    Application().WaitAndProcessMessages();
    ++turns;
  }
  EXPECT_EQ(form_->timerFires, 1);
  EXPECT_EQ(clicksAtExpiry, 1) << "the click was handled during the wait";
  // The loop cannot end before the 40 ms interval.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  // A wait that sleeps until the next event takes a few turns; polling would take thousands in 40
  // ms.
  EXPECT_LT(turns, 100);
}

}  // namespace
