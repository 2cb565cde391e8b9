// Edit fields on real Qt widgets: a selection made with the keys or the mouse
// is the model's selection, typing and the clipboard keys act on it through
// the model's rules, and a selection the code sets shows in the widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "dialogs/comselectu.h"
#include "forms/HexKeys.h"
#include "platform/Forms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetset.h"

namespace {

using namespace platform;
using platform::qt::QtWidgetset;

class TEditTestForm : public TForm {
 public:
  static constexpr const char* kClassName = "TEditTestForm";
  TEdit* PathEdit = nullptr;
  TMaskEdit* HexEdit = nullptr;
  int pathChanges = 0;

  void PathEditChange(TObject*) { ++pathChanges; }
  void HexKeyDown(TObject*, uint16_t& key, TShiftState) { forms::FilterHexKeyDown(key); }
  void HexKeyPress(TObject*, char& key) { forms::FilterHexKeyPress(key); }

  static void Publish(FormClass<TEditTestForm>& c) {
    FORM_FIELD(c, TEditTestForm, PathEdit);
    FORM_FIELD(c, TEditTestForm, HexEdit);
    FORM_HANDLER(c, TEditTestForm, PathEditChange);
    FORM_HANDLER(c, TEditTestForm, HexKeyDown);
    FORM_HANDLER(c, TEditTestForm, HexKeyPress);
  }
};

void RegisterForms() {
  FormDef f;
  f.className = TEditTestForm::kClassName;
  f.caption = "Edits";
  f.borderStyle = TBorderStyle::bsSingle;
  f.left = 40;
  f.top = 30;
  f.clientWidth = 400;
  f.clientHeight = 120;
  f.controls = {
      {Kind::Edit, "PathEdit", "", {8, 8, 296, 23}, {{"Text", "/dev/ttyS0"}}, {{"OnChange", "PathEditChange"}}},
      {Kind::MaskEdit,
       "HexEdit",
       "",
       {8, 40, 60, 23},
       {{"EditMask", "AAAA;1;_"}, {"CharCase", "ecUppercase"}, {"Text", "3FFF"}},
       {{"OnKeyDown", "HexKeyDown"}, {"OnKeyPress", "HexKeyPress"}}},
  };
  FormRegistry::Register(f);
  comselectu::ComSelectUnitInit();
}

// The point in the middle of the widget's text where a click puts the caret at `pos`.
QPoint PointAt(QLineEdit* edit, int pos) {
  const int y = edit->height() / 2;
  int first = -1, last = -1;
  for (int x = 0; x < edit->width(); ++x) {
    if (edit->cursorPositionAt(QPoint(x, y)) != pos) continue;
    if (first < 0) first = x;
    last = x;
  }
  EXPECT_GE(first, 0) << "no point of the widget puts the caret at " << pos;
  return QPoint((first + last) / 2, y);
}

class QtEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    RegisterForms();
    ws_ = std::make_unique<QtWidgetset>();
    Application().Initialize(*ws_);
    Application().CreateForm(form_);
    Application().CreateForm(comselectu::ComSelectDlg);
    form_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetset::WindowOf(*form_)));
    path_ = Edit(*form_->PathEdit);
    hex_ = Edit(*form_->HexEdit);
  }
  void TearDown() override {
    pollers_.reset();
    ResetPlatform();
    ws_.reset();
  }

  static QLineEdit* Edit(const TEdit& e) {
    auto* w = qobject_cast<QLineEdit*>(QtWidgetset::WidgetOf(e));
    EXPECT_NE(w, nullptr) << e.Name();
    return w;
  }

  // Runs `answer` inside the modal loop once Qt shows a modal window; after
  // 5 s it fails the test and ends the loop so it cannot hang.
  void WhenModal(std::function<void()> answer) {
    auto* poll = new QTimer(pollers_.get());
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, tries] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->isVisible()) {
        poll->stop();
        poll->deleteLater();
        answer();
      } else if (++*tries > 1000) {
        poll->stop();
        poll->deleteLater();
        ADD_FAILURE() << "no modal window was shown";
        Application().Terminate();
      }
    });
    poll->start(5);
  }

  std::unique_ptr<QObject> pollers_ = std::make_unique<QObject>();
  std::unique_ptr<QtWidgetset> ws_;
  TEditTestForm* form_ = nullptr;
  QLineEdit* path_ = nullptr;
  QLineEdit* hex_ = nullptr;
};

TEST_F(QtEditTest, CtrlAThenTypingAPathReplacesTheOldOneInThePortDialog) {
  comselectu::TComSelectDlg& d = *comselectu::ComSelectDlg;
  d.ComNameEdit->SetText("/dev/ttyS0");
  QLineEdit* edit = Edit(*d.ComNameEdit);
  QString selected;
  int modelSelected = -1;
  WhenModal([&] {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    selected = edit->selectedText();
    modelSelected = d.ComNameEdit->SelLength();
    QTest::keyClicks(edit, "/dev/pts/7");
    QTest::mouseClick(QtWidgetset::WidgetOf(*d.OkBtn), Qt::LeftButton);
  });
  ASSERT_EQ(d.ShowModal(), mrOk);
  EXPECT_EQ(selected, "/dev/ttyS0");
  EXPECT_EQ(modelSelected, 10);
  EXPECT_EQ(d.ComNameEdit->Text(), "/dev/pts/7");
  EXPECT_EQ(edit->text(), "/dev/pts/7");
}

TEST_F(QtEditTest, ShiftLeftSelectsAndBackspaceRemovesTheSelection) {
  path_->setFocus();
  QTest::keyClick(path_, Qt::Key_End);
  QTest::keyClick(path_, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(path_, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(form_->PathEdit->SelText(), "S0");
  EXPECT_EQ(form_->PathEdit->CaretPos(), 8);
  EXPECT_EQ(path_->selectedText(), "S0");
  EXPECT_EQ(path_->cursorPosition(), 8) << "the caret stays at the end the user moved";
  form_->pathChanges = 0;
  QTest::keyClick(path_, Qt::Key_Backspace);
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/tty");
  EXPECT_EQ(path_->text(), "/dev/tty");
  EXPECT_FALSE(path_->hasSelectedText());
  EXPECT_EQ(form_->pathChanges, 1);
  QTest::keyClicks(path_, "USB0");
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/ttyUSB0");
  EXPECT_EQ(form_->pathChanges, 5);
}

TEST_F(QtEditTest, MouseSelectionsReachTheModel) {
  path_->setFocus();
  // A drag from right to left: the caret ends where the mouse let go.
  QTest::mousePress(path_, Qt::LeftButton, {}, PointAt(path_, 4));
  QTest::mouseMove(path_, PointAt(path_, 2));
  QTest::mouseMove(path_, PointAt(path_, 1));
  QTest::mouseRelease(path_, Qt::LeftButton, {}, PointAt(path_, 1));
  EXPECT_EQ(form_->PathEdit->SelText(), "dev");
  EXPECT_EQ(form_->PathEdit->CaretPos(), 1);
  QTest::keyClick(path_, Qt::Key_Delete);
  EXPECT_EQ(form_->PathEdit->Text(), "//ttyS0");
  EXPECT_EQ(path_->text(), "//ttyS0");

  // A double-click selects the word; what is typed then replaces it.
  QTest::mouseDClick(path_, Qt::LeftButton, {}, PointAt(path_, 4));
  QTest::mouseRelease(path_, Qt::LeftButton, {}, PointAt(path_, 4));
  EXPECT_EQ(path_->selectedText(), "ttyS0");
  EXPECT_EQ(form_->PathEdit->SelText(), "ttyS0");
  QTest::keyClicks(path_, "ttyACM0");
  EXPECT_EQ(form_->PathEdit->Text(), "//ttyACM0");
  EXPECT_EQ(path_->text(), "//ttyACM0");
}

TEST_F(QtEditTest, SelectionSetByTheCodeShowsInTheWidget) {
  form_->PathEdit->SetSelStart(5);
  form_->PathEdit->SetSelLength(3);
  EXPECT_EQ(path_->selectedText(), "tty");
  EXPECT_EQ(path_->cursorPosition(), 8);
  form_->PathEdit->SelectAll();
  EXPECT_EQ(path_->selectedText(), "/dev/ttyS0");
  form_->PathEdit->SetText("/dev/ttyUSB0");
  EXPECT_FALSE(path_->hasSelectedText());
  EXPECT_EQ(path_->cursorPosition(), 12);
  // Positions count bytes in the model and UTF-16 units in the widget.
  form_->PathEdit->SetText("/home/j\xC3\xB6rg/pty");
  form_->PathEdit->SetSelStart(6);
  form_->PathEdit->SetSelLength(5);  // "jörg": five bytes
  EXPECT_EQ(path_->selectedText(), QString::fromUtf8("j\xC3\xB6rg"));
  path_->setFocus();
  QTest::keyClick(path_, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(form_->PathEdit->SelText(), "j\xC3\xB6rg/pty");
}

TEST_F(QtEditTest, ClipboardKeysUseTheSystemClipboard) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  path_->setFocus();
  QTest::keyClick(path_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(path_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "/dev/ttyS0");
  EXPECT_EQ(ws_->ClipboardText(), "/dev/ttyS0");

  // A path copied from a terminal ends in a line feed; the field takes the line.
  clipboard->setText("/dev/ttyACM0\n");
  form_->pathChanges = 0;
  QTest::keyClick(path_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/ttyACM0");
  EXPECT_EQ(path_->text(), "/dev/ttyACM0");
  EXPECT_EQ(form_->pathChanges, 1);

  QTest::keyClick(path_, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(path_, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "0");
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/ttyACM");
  ws_->SetClipboardText("1");
  QTest::keyClick(path_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(path_->text(), "/dev/ttyACM1");
}

TEST_F(QtEditTest, MaskedFieldTypesAndPastesOverTheSelectionByItsRules) {
  hex_->setFocus();
  QTest::keyClick(hex_, Qt::Key_Home);
  QTest::keyClick(hex_, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(hex_, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(hex_->selectedText(), "3F");
  QTest::keyClicks(hex_, "1");  // blanks the selection, writes at its start
  EXPECT_EQ(form_->HexEdit->Text(), "1_FF");
  EXPECT_EQ(hex_->text(), "1_FF");
  EXPECT_EQ(hex_->cursorPosition(), 1);

  QTest::keyClick(hex_, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(hex_, Qt::Key_Backspace);  // still discarded by the key-down filter
  EXPECT_EQ(form_->HexEdit->Text(), "1_FF");
  EXPECT_EQ(hex_->selectedText(), "_");

  QGuiApplication::clipboard()->setText("12-ab");
  QTest::keyClick(hex_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(hex_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form_->HexEdit->Text(), "12AB") << "what the mask refuses is dropped";
  EXPECT_EQ(hex_->text(), "12AB");
}

TEST(QtTextTest, PositionsCountBytesInTheModelAndUnitsInQt) {
  using platform::qt::ModelIndex;
  using platform::qt::QtIndex;
  const std::string ascii = "/dev/ttyS0";
  const std::string utf8 = "/j\xC3\xB6rg/\xF0\x9F\x94\x8C/x";  // o-umlaut: 2 bytes, 1 unit; the plug: 4 bytes, 2 units
  const std::string latin5 = "/dev/\xDD";                      // no UTF-8: one unit per byte
  struct Case {
    const std::string* text;
    int bytes, units;
  };
  const Case cases[] = {
      {&ascii, 0, 0}, {&ascii, 10, 10}, {&utf8, 2, 2},   {&utf8, 4, 3},   {&utf8, 7, 6},
      {&utf8, 11, 8}, {&utf8, 13, 10},  {&latin5, 6, 6}, {&latin5, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QtIndex(*c.text, c.bytes), c.units) << *c.text << " byte " << c.bytes;
    EXPECT_EQ(ModelIndex(*c.text, c.units), c.bytes) << *c.text << " unit " << c.units;
  }
  EXPECT_EQ(QtIndex(ascii, 99), 10);
  EXPECT_EQ(ModelIndex(utf8, 99), 13);
}

}  // namespace
