// The memory windows on real Qt widgets (offscreen): the program grid's view
// holds all 8192 words, Fill reaches the view as it happens, and the user's
// own cell selection in the view reaches the panel.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"

namespace {

using namespace platform;
using DataMem::DataMemForm;
using platform::qt::QtWidgetset;
using ProgMem::ProgMemForm;

class TStubMainForm : public TForm {
 public:
  static constexpr const char* kClassName = "TStubMainForm";
  static void Publish(FormClass<TStubMainForm>&) {}
};

class ImagesQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    FormDef d;
    d.className = TStubMainForm::kClassName;
    d.caption = "tovik";
    d.clientWidth = 300;
    d.clientHeight = 200;
    FormRegistry::Register(d);
    ProgMem::ProgMemUnitInit();
    DataMem::DataMemUnitInit();
    ws_ = std::make_unique<QtWidgetset>();
    Application().Initialize(*ws_);
    Application().CreateForm(main_);
    Application().CreateForm(DataMemForm);
    Application().CreateForm(ProgMemForm);
    ProgMem::ProgMemFormTop = 40;
    ProgMem::ProgMemFormLeft = 60;
  }
  void TearDown() override {
    ResetPlatform();
    ws_.reset();
  }

  // Shows a window as the View menu does and waits until it is on screen.
  void ShowAndWait(TForm& f) {
    f.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetset::WindowOf(f)));
  }

  template <class W>
  W* Widget(const TComponent& c) {
    W* w = dynamic_cast<W*>(QtWidgetset::WidgetOf(c));
    EXPECT_NE(w, nullptr) << c.Name();
    return w;
  }

  static QString Text(const QAbstractItemModel& m, int row, int col) {
    return m.data(m.index(row, col), Qt::DisplayRole).toString();
  }

  std::unique_ptr<QtWidgetset> ws_;
  TStubMainForm* main_ = nullptr;
};

TEST_F(ImagesQtTest, ProgramGridViewHoldsAll8192Words) {
  ShowAndWait(*ProgMemForm);
  auto* view = Widget<QTableView>(*ProgMemForm->PMemViewSG);
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel& m = *view->model();
  ASSERT_EQ(m.rowCount(), 512);
  ASSERT_EQ(m.columnCount(), 16);
  for (int r = 0; r < 512; ++r)
    for (int c = 0; c < 16; ++c) ASSERT_EQ(Text(m, r, c), "3FFF") << r << "," << c;
  EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), "0000");
  EXPECT_EQ(m.headerData(511, Qt::Vertical).toString(), "1FF0");
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "   0");
  EXPECT_EQ(m.headerData(15, Qt::Horizontal).toString(), "   F");
  // The view reads the image itself: a word written by address is what it shows.
  ProgMem::SetWordText(0x1FFF, "1234");
  EXPECT_EQ(Text(m, 511, 15), "1234");
  // The window stands where it was remembered, the panel on the first cell.
  EXPECT_EQ(QtWidgetset::WindowOf(*ProgMemForm)->pos(), QPoint(60, 40));
  EXPECT_EQ(Widget<QLabel>(*ProgMemForm->PAdrLabel)->text(), "0000");
  EXPECT_EQ(Widget<QLineEdit>(*ProgMemForm->ProgMemMaskEdit)->text(), "3FFF");
}

TEST_F(ImagesQtTest, FillShowsInTheViewAndPanelAtOnce) {
  ShowAndWait(*ProgMemForm);
  auto* view = Widget<QTableView>(*ProgMemForm->PMemViewSG);
  auto* edit = Widget<QLineEdit>(*ProgMemForm->ProgMemMaskEdit);
  auto* fill = Widget<QPushButton>(*ProgMemForm->FillMemBtn);
  ASSERT_TRUE(view && edit && fill);
  const QAbstractItemModel& m = *view->model();

  edit->setFocus();
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, "12ab");
  ASSERT_EQ(ProgMemForm->ProgMemMaskEdit->Text(), "12AB");
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  QTest::mouseClick(fill, Qt::LeftButton);
  // Right after the click, with no event processing of its own: the view
  // has been told to repaint and reads the new text.
  EXPECT_GT(changed.count(), 0);
  for (int r = 0; r < 512; ++r)
    for (int c = 0; c < 16; ++c) ASSERT_EQ(Text(m, r, c), "12AB") << r << "," << c;
  EXPECT_EQ(Widget<QLabel>(*ProgMemForm->PAdrLabel)->text(), "0000");
  EXPECT_EQ(edit->text(), "12AB");
}

TEST_F(ImagesQtTest, UsersCellSelectionInTheViewReachesThePanel) {
  ShowAndWait(*ProgMemForm);
  auto* view = Widget<QTableView>(*ProgMemForm->PMemViewSG);
  ASSERT_NE(view, nullptr);
  ProgMem::SetWordText(0x12, "0A5C");
  ProgMem::SetWordText(0x22, "0B6D");
  const QRect cell = view->visualRect(view->model()->index(1, 2));  // grid cell 3,2: word 12h
  ASSERT_TRUE(view->viewport()->rect().contains(cell.center()));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(ProgMemForm->PMemViewSG->Col(), 3);
  EXPECT_EQ(ProgMemForm->PMemViewSG->Row(), 2);
  EXPECT_EQ(ProgMem::ProgMemCellCol, 3);
  EXPECT_EQ(ProgMem::ProgMemCellRow, 2);
  EXPECT_EQ(Widget<QLabel>(*ProgMemForm->PAdrLabel)->text(), "0012");
  EXPECT_EQ(Widget<QLineEdit>(*ProgMemForm->ProgMemMaskEdit)->text(), "0A5C");

  // The keyboard moves the current cell the same way.
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(ProgMem::ProgMemCellRow, 3);
  EXPECT_EQ(Widget<QLabel>(*ProgMemForm->PAdrLabel)->text(), "0022");
  EXPECT_EQ(Widget<QLineEdit>(*ProgMemForm->ProgMemMaskEdit)->text(), "0B6D");
}

TEST_F(ImagesQtTest, DataFillPutsTheViewsCurrentCellOnTheFirstByte) {
  ShowAndWait(*DataMemForm);
  auto* view = Widget<QTableView>(*DataMemForm->DMemEditSG);
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(4, 5)).center());
  ASSERT_EQ(Widget<QLabel>(*DataMemForm->AdrLabel)->text(), "45");
  ASSERT_EQ(view->currentIndex(), view->model()->index(4, 5));
  DataMemForm->DataE2RMaskEdit->SetText("A5");
  QTest::mouseClick(Widget<QPushButton>(*DataMemForm->FillBtn), Qt::LeftButton);
  EXPECT_EQ(view->currentIndex(), view->model()->index(0, 0));
  EXPECT_EQ(Widget<QLabel>(*DataMemForm->AdrLabel)->text(), "00");
  EXPECT_EQ(Text(*view->model(), 15, 15), "A5");
}

}  // namespace
