// Edit fields on real Qt widgets: a selection made with the keys or the mouse
// is the model's selection, typing and the clipboard keys act on it through
// the model's rules, and a selection the code sets shows in the widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // Positions count characters in the model and UTF-16 units in the widget.
  form_->PathEdit->SetText("/home/j\xC3\xB6rg/pty");
  form_->PathEdit->SetSelStart(6);
  form_->PathEdit->SetSelLength(4);  // "jörg"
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

TEST_F(QtEditTest, ShiftDeleteCtrlInsertAndShiftInsertCutCopyAndPaste) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QSignalSpy pathEdits(path_, &QLineEdit::textEdited), hexEdits(hex_, &QLineEdit::textEdited);
  path_->setFocus();
  QTest::keyClick(path_, Qt::Key_End);
  QTest::keyClick(path_, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(path_, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(path_, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "S0");
  EXPECT_EQ(form_->PathEdit->SelText(), "S0");
  clipboard->setText("old");
  QTest::keyClick(path_, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(clipboard->text(), "S0") << "the cut text is on the clipboard";
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/tty");
  EXPECT_EQ(path_->text(), "/dev/tty");
  EXPECT_EQ(form_->pathChanges, 1);
  QTest::keyClick(path_, Qt::Key_Left);
  clipboard->setText("old");
  QTest::keyClick(path_, Qt::Key_Delete, Qt::ShiftModifier);  // no selection: nothing cut, nothing deleted
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/tty");
  EXPECT_EQ(clipboard->text(), "old");
  QTest::keyClick(path_, Qt::Key_End);
  clipboard->setText("USB0\n");
  QTest::keyClick(path_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/ttyUSB0");
  EXPECT_EQ(path_->text(), "/dev/ttyUSB0");
  EXPECT_EQ(form_->pathChanges, 2);

  hex_->setFocus();
  clipboard->setText("/dev/tovik-zx3C9q");
  QTest::keyClick(hex_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(hex_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(form_->HexEdit->Text(), "DE3C") << "the paste went through the key filter";
  EXPECT_EQ(hex_->text(), "DE3C");
  QTest::keyClick(hex_, Qt::Key_Home);
  QTest::keyClick(hex_, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(hex_, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(hex_, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(clipboard->text(), "DE");
  EXPECT_EQ(form_->HexEdit->Text(), "__3C");
  EXPECT_EQ(hex_->text(), "__3C");
  QTest::keyClick(hex_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(hex_, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "__3C");
  EXPECT_EQ(pathEdits.count() + hexEdits.count(), 0) << "Qt edited the text itself";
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

// Texts whose bytes Qt decodes in every way it knows: well-formed sequences of
// each length, and what is no UTF-8 (overlong forms, surrogates, beyond
// U+10FFFF, sequences cut short, lone continuation bytes, bytes no sequence
// starts with, a sequence cut short by ASCII).
const std::vector<std::string>& DecodingCases() {
  static const std::vector<std::string> cases = {
      "/dev/ttyS0",
      "/home/j\xC3\xB6rg",
      "\xE2\x82\xAC \xF0\x9F\x94\x8C \xF4\x8F\xBF\xBF \xEF\xBF\xBD \xEF\xBF\xBF \xEF\xBB\xBF",
      "a\xE0\x80\x80"
      "b",                                                     // overlong U+0000
      "\xC0\xAF\xC1\xBF",                                      // overlong two-byte forms
      "\xF0\x80\x80\x80\xF0\x8F\xBF\xBF",                      // overlong four-byte forms
      "\xED\xA0\x80\xED\xBF\xBF",                              // surrogates
      "\xF4\x90\x80\x80\xF5\x80\x80\x80\xF8\x88\x80\x80\x80",  // beyond U+10FFFF
      "x\xC3",                                                 // cut short at the end
      "\xE2\x82"
      "A\xF0\x9F\x94"
      "B",                 // cut short by ASCII
      "\xE2\x82\xC3\xB6",  // cut short by a whole character
      "\x80\xBF\x80"
      "c",  // lone continuation bytes
      "\xFE\xFF"
      "d\xDD",  // bytes no sequence starts with; Latin-5's capital I with dot
  };
  return cases;
}

// Qt's own decoding of model bytes. Behind a letter, so that a byte-order mark
// at the start is decoded and not dropped.
QString QtDecodes(const std::string& s) {
  const std::string t = "a" + s;
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).mid(1);
}

TEST(QtTextTest, TheModelSplitsTextIntoCharactersAsQtDecodesIt) {
  using platform::qt::FromModel;
  using platform::qt::ModelIndex;
  using platform::qt::QtIndex;
  for (const std::string& s : DecodingCases()) {
    SCOPED_TRACE(QString::fromLatin1(QByteArray::fromStdString(s).toHex(' ')).toStdString());
    const QString qt = QtDecodes(s);
    const QString shown = FromModel(s);
    ASSERT_EQ(shown.size(), qt.size()) << "one unit where Qt has one";
    for (qsizetype u = 0; u < qt.size(); ++u) {
      if (qt[u] != QChar::ReplacementCharacter || shown[u] == QChar::ReplacementCharacter) {
        EXPECT_EQ(shown[u], qt[u]) << "unit " << u;
      }
    }
    int pos = 0;
    for (size_t i = 0; i < s.size(); i += CharBytes(s, i), ++pos) {
      const size_t n = CharBytes(s, i);
      const int at = QtIndex(s, pos), next = QtIndex(s, pos + 1);
      EXPECT_EQ(at, QtDecodes(s.substr(0, i)).size()) << "character " << pos;
      EXPECT_EQ(ModelIndex(s, at), pos);
      // Alone, the character decodes as it does in the text: Qt never joins it with a neighbour.
      const QString alone = QtDecodes(s.substr(i, n));
      EXPECT_EQ(alone, qt.mid(at, next - at)) << "character " << pos;
      if (n > 1) {
        EXPECT_EQ(alone.toUtf8().toStdString(), s.substr(i, n)) << "character " << pos << " is UTF-8 to Qt";
      } else if (static_cast<unsigned char>(s[i]) >= 0x80) {
        EXPECT_EQ(alone, QString(QChar::ReplacementCharacter)) << "byte " << pos << " is no UTF-8 to Qt";
      }
      if (next - at == 2) {
        EXPECT_EQ(ModelIndex(s, at + 1), pos + 1) << "inside a surrogate pair";
      }
    }
    EXPECT_EQ(pos, CharCount(s));
    EXPECT_EQ(QtIndex(s, pos), qt.size());
    EXPECT_EQ(QtIndex(s, pos + 5), qt.size());
    EXPECT_EQ(ModelIndex(s, static_cast<int>(qt.size()) + 5), pos);
  }
}

// Real keys: Qt types the o-umlaut and the plug as one key each.
void TypeChar(QLineEdit* edit, Qt::Key key, const QString& text) {
  QTest::sendKeyEvent(QTest::Click, edit, key, text, Qt::NoModifier);
}

TEST_F(QtEditTest, KeysOnANonAsciiPathActOnWholeCharacters) {
  const QString jorg = QString::fromUtf8("/home/j\xC3\xB6rg");
  form_->PathEdit->SetText(jorg.toStdString());
  path_->setFocus();
  QTest::keyClick(path_, Qt::Key_End);
  for (int i = 0; i < 3; ++i) QTest::keyClick(path_, Qt::Key_Backspace);
  EXPECT_EQ(path_->text(), "/home/j");
  TypeChar(path_, Qt::Key_Odiaeresis, QString::fromUtf8("\xC3\xB6"));
  QTest::keyClicks(path_, "rg");
  EXPECT_EQ(form_->PathEdit->Text(), jorg.toStdString());
  for (int i = 0; i < 3; ++i) QTest::keyClick(path_, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(form_->PathEdit->SelText(), "\xC3\xB6rg");
  EXPECT_EQ(path_->selectedText(), QString::fromUtf8("\xC3\xB6rg"));
  QTest::keyClick(path_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\xC3\xB6rg"));
  QTest::keyClicks(path_, "Q");
  EXPECT_EQ(form_->PathEdit->Text(), "/home/jQ");
  EXPECT_EQ(path_->text(), "/home/jQ");

  // Backspace after "jö" takes both bytes; the plug's two units are one character.
  QTest::keyClick(path_, Qt::Key_Backspace);
  TypeChar(path_, Qt::Key_Odiaeresis, QString::fromUtf8("\xC3\xB6"));
  QTest::keyClick(path_, Qt::Key_Backspace);
  EXPECT_EQ(form_->PathEdit->Text(), "/home/j");
  TypeChar(path_, Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x94\x8C"));
  QTest::keyClick(path_, Qt::Key_Home);
  QTest::keyClick(path_, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(form_->PathEdit->SelLength(), 8);
  EXPECT_EQ(path_->selectedText().size(), 9);
  QTest::keyClick(path_, Qt::Key_End);
  QTest::keyClick(path_, Qt::Key_Left);
  EXPECT_EQ(form_->PathEdit->CaretPos(), 7);
  EXPECT_EQ(path_->cursorPosition(), 7);
  QTest::keyClick(path_, Qt::Key_Delete);
  EXPECT_EQ(form_->PathEdit->Text(), "/home/j");

  // MaxLength counts characters: a two-byte character fits in the last place, then nothing does.
  form_->PathEdit->SetMaxLength(8);
  TypeChar(path_, Qt::Key_Odiaeresis, QString::fromUtf8("\xC3\xB6"));
  TypeChar(path_, Qt::Key_Odiaeresis, QString::fromUtf8("\xC3\xB6"));
  EXPECT_EQ(form_->PathEdit->Text(), "/home/j\xC3\xB6");
  EXPECT_EQ(path_->text(), QString::fromUtf8("/home/j\xC3\xB6"));
}

TEST_F(QtEditTest, ModelAndWidgetSelectTheSameTextWhateverTheBytes) {
  using platform::qt::FromModel;
  TEdit& e = *form_->PathEdit;
  path_->setFocus();
  for (const std::string& s : DecodingCases()) {
    SCOPED_TRACE(QString::fromLatin1(QByteArray::fromStdString(s).toHex(' ')).toStdString());
    e.SetText(s);
    ASSERT_EQ(path_->text(), FromModel(s));
    // Shift+Left from the end, one character at a time, down to the start.
    QTest::keyClick(path_, Qt::Key_End);
    for (int n = 1; n <= CharCount(s); ++n) {
      QTest::keyClick(path_, Qt::Key_Left, Qt::ShiftModifier);
      ASSERT_EQ(e.SelLength(), n);
      EXPECT_EQ(path_->selectedText(), FromModel(e.SelText())) << n << " characters";
    }
    // Each selection the widget can make, as a drag does, reaches the model as the same text.
    for (int from = 0; from <= path_->text().size(); ++from) {
      path_->setSelection(from, static_cast<int>(path_->text().size()) - from);
      EXPECT_EQ(path_->selectedText(), FromModel(e.SelText())) << "from unit " << from;
    }
    // What the model takes out leaves the other bytes as they were.
    e.SetSelStart(1);
    e.SetSelLength(1);
    const std::string before = s.substr(0, CharOffset(s, 1)), after = s.substr(CharOffset(s, 2));
    QTest::keyClick(path_, Qt::Key_Delete);
    EXPECT_EQ(e.Text(), before + after);
    EXPECT_EQ(path_->text(), FromModel(before + after));
  }
}

// The edit's right-click menu as the user opens it.
QMenu* OpenMenu(QLineEdit* edit) {
  QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(edit, &open);
  for (QMenu* menu : edit->findChildren<QMenu*>())
    if (menu->isVisible()) return menu;
  ADD_FAILURE() << "no menu opened";
  return nullptr;
}

// The entry whose text starts with `text` (mnemonic and shortcut left out).
QAction* Entry(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == text) return a;
  return nullptr;
}

// Opens the menu and clicks one of its entries with the mouse.
void ChooseFromMenu(QLineEdit* edit, const QString& text) {
  QMenu* menu = OpenMenu(edit);
  ASSERT_NE(menu, nullptr);
  QAction* a = Entry(menu, text);
  ASSERT_NE(a, nullptr) << text.toStdString();
  ASSERT_TRUE(a->isEnabled()) << text.toStdString();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
  EXPECT_FALSE(menu->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(QtEditTest, TheRightClickMenuEditsThroughTheModel) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  TMaskEdit& m = *form_->HexEdit;
  hex_->setFocus();
  QTest::keyClick(hex_, Qt::Key_Home);
  QTest::keyClick(hex_, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(hex_, Qt::Key_Right, Qt::ShiftModifier);
  ChooseFromMenu(hex_, "Cut");
  EXPECT_EQ(m.Text(), "__FF") << "as Ctrl+X: the selection blanked in place";
  EXPECT_EQ(hex_->text(), "__FF");
  EXPECT_EQ(clipboard->text(), "3F");
  ChooseFromMenu(hex_, "Paste");
  EXPECT_EQ(m.Text(), "3FFF") << "as Ctrl+V: written over, nothing shifted";
  EXPECT_EQ(hex_->text(), "3FFF");
  ChooseFromMenu(hex_, "Select All");
  EXPECT_EQ(m.SelLength(), 4);
  EXPECT_EQ(hex_->selectedText(), "3FFF");
  clipboard->setText("/dev/tovik-zx3C9q");
  ChooseFromMenu(hex_, "Paste");
  EXPECT_EQ(m.Text(), "DE3C") << "the key filter judges every pasted character";
  EXPECT_EQ(hex_->text(), "DE3C");
  m.SetSelStart(1);
  m.SetSelLength(2);
  ChooseFromMenu(hex_, "Copy");
  EXPECT_EQ(clipboard->text(), "E3");
  ChooseFromMenu(hex_, "Delete");
  EXPECT_EQ(m.Text(), "D__C");
  EXPECT_EQ(hex_->text(), "D__C");

  // Nothing selected: only Paste and Select All; the menu offers no undo.
  form_->PathEdit->SetSelStart(3);
  QMenu* menu = OpenMenu(path_);
  ASSERT_NE(menu, nullptr);
  QStringList enabled, all;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString t = a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    all << t;
    if (a->isEnabled()) enabled << t;
  }
  menu->close();
  EXPECT_EQ(all, (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"}));
  EXPECT_EQ(enabled, (QStringList{"Paste", "Select All"}));
}

TEST_F(QtEditTest, QtsOwnEditingShortcutsChangeNothing) {
  struct Shortcut {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  const Shortcut shortcuts[] = {
      {Qt::Key_Backspace, Qt::ControlModifier},  // delete a word
      {Qt::Key_Delete, Qt::ControlModifier},
      {Qt::Key_K, Qt::ControlModifier},  // delete to the end of the line
      {Qt::Key_U, Qt::ControlModifier},
      {Qt::Key_W, Qt::ControlModifier},
      {Qt::Key_Z, Qt::ControlModifier},  // undo and redo
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
      {Qt::Key_Y, Qt::ControlModifier},
  };
  for (QLineEdit* edit : {path_, hex_}) {
    TEdit& e = edit == path_ ? static_cast<TEdit&>(*form_->PathEdit) : *form_->HexEdit;
    const std::string text = e.Text();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Left);
    QGuiApplication::clipboard()->setText("12");
    const QSignalSpy qtEdits(edit, &QLineEdit::textEdited);
    for (const Shortcut& k : shortcuts) {
      SCOPED_TRACE(QKeySequence(k.key | k.mods).toString().toStdString());
      QTest::keyClick(edit, k.key, k.mods);
      EXPECT_EQ(e.Text(), text);
      EXPECT_EQ(edit->text(), QString::fromStdString(text));
    }
    EXPECT_EQ(qtEdits.count(), 0) << "Qt edited the text itself";
  }
  // Word moves stay Qt's and reach the model as a selection.
  form_->PathEdit->SetText("/dev/ttyS0");
  path_->setFocus();
  QTest::keyClick(path_, Qt::Key_End);
  QTest::keyClick(path_, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form_->PathEdit->SelText(), path_->selectedText().toStdString());
  EXPECT_FALSE(form_->PathEdit->SelText().empty());
}

TEST_F(QtEditTest, AnEditQtMakesOnItsOwnIsTakenBack) {
  path_->setFocus();
  path_->insert("x");  // as a middle-click paste of the selection would
  EXPECT_EQ(form_->PathEdit->Text(), "/dev/ttyS0");
  EXPECT_EQ(path_->text(), "/dev/ttyS0");
  EXPECT_EQ(form_->pathChanges, 0);
}

TEST_F(QtEditTest, APasteIntoAMaskedFieldGoesThroughItsKeyFilter) {
  QGuiApplication::clipboard()->setText("/dev/tovik-zx3C9q");
  hex_->setFocus();
  QTest::keyClick(hex_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(hex_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form_->HexEdit->Text(), "DE3C");
  EXPECT_EQ(hex_->text(), "DE3C");
  form_->HexEdit->SetText("3FFF");
  QTest::keyClick(hex_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(hex_, "/dev/tovik-zx3C9q");
  EXPECT_EQ(hex_->text(), "DE3C") << "as typing the same characters";
}

}  // namespace
