// Windows open where the user can take hold of them. The offscreen platform
// runs with the screens of screens.json: a 1280 x 1024 primary screen and a
// 1024 x 768 screen left of it, standing 200 px higher (x -1024 to -1, y -200
// to 567). Its windows have no frame margins there (with them, the plugin puts
// some moved windows a margin away from the place asked for), so a frame is
// the window's own size. The plugin lists its screens by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/comms.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"
#include "platform/qt/ScreenPlace.h"
#include "tests/support/AppFixture.h"
#include "tools/picsim/PicSim.h"

namespace {

using namespace platform;
using platform::qt::QtWidgetset;
using platform::qt::ReachablePlace;

const QRect kPrimary(0, 0, 1280, 1024);
const QRect kLeft(-1024, -200, 1024, 768);

// The platform must be the one this file describes, or every place below means something else.
void ExpectTheConfiguredScreens() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2) << "QT_QPA_PLATFORM=offscreen:configfile=.../screens.json not in effect";
  EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), kPrimary);
  EXPECT_EQ(screens[1]->availableGeometry(), kLeft);
}

// Runs the steps one by one, each in a pass of the event loop of its own, the
// first after what is posted before the loop runs: what a step posts (a
// window's place check) is handled before the next step begins. A nested
// processEvents would not do: inside a posted event it need not handle the
// events posted before it.
void InTurns(QObject& context, std::vector<std::function<void()>> steps) {
  auto left = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  auto next = std::make_shared<std::function<void()>>();
  // Only the posted turn keeps the steps alive: a loop that ends before the
  // last turn (a modal one, say) drops it, and the steps go with it.
  std::weak_ptr<std::function<void()>> self = next;
  *next = [&context, left, self] {
    if (left->empty()) return;
    const std::function<void()> step = left->front();
    left->erase(left->begin());
    step();
    QMetaObject::invokeMethod(
        &context, [again = self.lock()] { (*again)(); }, Qt::QueuedConnection);
  };
  // A first empty turn lets what the loop's start posts go first.
  left->insert(left->begin(), [] {});
  QMetaObject::invokeMethod(
      &context, [next] { (*next)(); }, Qt::QueuedConnection);
}

// ---- the rule on its own: where the title area stops being reachable ----------

TEST(ReachablePlace, KeepsAReachableTitleAndMovesAnUnreachableOneJustInside) {
  const QSize frame(300, 200);
  struct Case {
    const char* what;
    QPoint place;
    QSize frame;
    QPoint expected;
  };
  const Case cases[] = {
      {"title's last row on the bottom row", {100, 1004}, frame, {100, 1004}},
      {"title one row below that", {100, 1005}, frame, {100, 824}},
      {"frame's top row on the area's", {100, 0}, frame, {100, 0}},
      {"frame one row above the area", {100, -1}, frame, {100, 0}},
      {"40 px of title on the right", {1240, 100}, frame, {1240, 100}},
      {"39 px of title on the right", {1241, 100}, frame, {980, 100}},
      {"40 px of title on the left", {-260, 100}, frame, {-260, 100}},
      {"39 px of title on the left", {-261, 100}, frame, {0, 100}},
      {"a narrow window's whole title", {1250, 100}, {30, 200}, {1250, 100}},
      {"and one pixel less of it", {1251, 100}, {30, 200}, {1250, 100}},
      {"higher than the area, title off", {100, 5000}, {300, 1100}, {100, 0}},
      {"wider than the area, title off", {-5000, 300}, {1400, 200}, {0, 300}},
      {"at the int limits, no wrap round", {INT_MAX, INT_MIN}, frame, {980, 0}},
      {"at the other limits", {INT_MIN, INT_MAX}, frame, {0, 824}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReachablePlace(c.place, c.frame, {kPrimary}), c.expected) << c.what;
  }
  EXPECT_EQ(ReachablePlace({5000, 5000}, frame, {}), QPoint(5000, 5000)) << "no screens: nowhere better to go";
}

// ---- the Qt widgetset: a window placed by its show handler ---------------------

// Placed as the program's windows place themselves: top, then left, in OnShow.
class TPlacedForm : public TForm {
 public:
  static constexpr const char* kClassName = "TPlacedForm";
  static inline int showTop = 0, showLeft = 0;
  void FormShow(TObject*) {
    SetTop(showTop);
    SetLeft(showLeft);
  }
  static void Publish(FormClass<TPlacedForm>& c) { FORM_HANDLER(c, TPlacedForm, FormShow); }
};

class TPlacedDialog : public TForm {
 public:
  static constexpr const char* kClassName = "TPlacedDialog";
  TButton* OkBtn = nullptr;
  void FormShow(TObject*) {
    SetTop(TPlacedForm::showTop);
    SetLeft(TPlacedForm::showLeft);
  }
  static void Publish(FormClass<TPlacedDialog>& c) {
    FORM_FIELD(c, TPlacedDialog, OkBtn);
    FORM_HANDLER(c, TPlacedDialog, FormShow);
  }
};

class ScreenPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExpectTheConfiguredScreens());
    ResetPlatform();
    FormDef f;
    f.className = TPlacedForm::kClassName;
    f.caption = "Placed";
    f.borderStyle = TBorderStyle::bsSingle;
    f.left = 40;  // the definition's place, on the primary screen
    f.top = 30;
    f.clientWidth = 300;
    f.clientHeight = 200;
    f.events = {{"OnShow", "FormShow"}};
    FormRegistry::Register(f);
    FormDef d;
    d.className = TPlacedDialog::kClassName;
    d.caption = "Placed dialog";
    d.borderStyle = TBorderStyle::bsDialog;
    d.clientWidth = 200;
    d.clientHeight = 100;
    d.events = {{"OnShow", "FormShow"}};
    d.controls = {{Kind::Button, "OkBtn", "", {60, 60, 75, 25}, {{"Caption", "Ok"}, {"ModalResult", "1"}}, {}}};
    FormRegistry::Register(d);
    ws_ = std::make_unique<QtWidgetset>();
    Application().Initialize(*ws_);
    Application().CreateForm(form_);
    Application().CreateForm(dialog_);
  }
  void TearDown() override {
    ResetPlatform();
    ws_.reset();
  }

  std::unique_ptr<QtWidgetset> ws_;
  TPlacedForm* form_ = nullptr;
  TPlacedDialog* dialog_ = nullptr;
};

TEST_F(ScreenPlaceTest, AWindowStaysWhereItsTitleCanBeReachedAndComesOntoTheNearestScreenOtherwise) {
  struct Case {
    const char* what;
    QPoint remembered;
    QSize client;
    QPoint expected;
  };
  const QSize client(300, 200);
  const Case cases[] = {
      {"on the primary screen", {300, 200}, client, {300, 200}},
      {"in the primary's top-left corner", {0, 0}, client, {0, 0}},
      {"in its bottom-right corner, all of it shown", {980, 824}, client, {980, 824}},
      {"partly off, title reachable", {1100, 900}, client, {1100, 900}},
      {"on the screen to the left, negative coordinates", {-900, -100}, client, {-900, -100}},
      {"across both screens", {-150, 300}, client, {-150, 300}},
      {"far off up and right: onto the primary", {5000, -4000}, client, {980, 0}},
      {"far off to the left: onto the left screen", {-4000, 300}, client, {-1024, 300}},
      {"below the left screen, beside the primary: onto the left one", {-600, 700}, client, {-600, 368}},
      {"far below", {300, 5000}, client, {300, 824}},
      {"title above the primary, frame partly on it", {300, -30}, client, {300, 0}},
      {"larger than the primary, far off", {5000, 5000}, {1400, 1100}, {0, 0}},
      {"larger than the primary, title on it", {200, 100}, {1400, 1100}, {200, 100}},
  };
  QWidget* window = QtWidgetset::WindowOf(*form_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_->Hide();
    form_->SetClientSize(c.client.width(), c.client.height());
    TPlacedForm::showLeft = c.remembered.x();
    TPlacedForm::showTop = c.remembered.y();
    form_->Show();
    ws_->ProcessMessages();  // what the showing posted
    EXPECT_EQ(window->pos(), c.expected);
    EXPECT_EQ(QPoint(form_->Left(), form_->Top()), c.expected) << "the model holds the window's place";
    ws_->ProcessMessages();
    EXPECT_EQ(window->pos(), c.expected) << "and it stays there";
  }
}

TEST_F(ScreenPlaceTest, AModalDialogComesOntoTheScreenToo) {
  TPlacedForm::showLeft = 3000;
  TPlacedForm::showTop = 3000;
  QWidget* window = QtWidgetset::WindowOf(*dialog_);
  QPoint shownAt;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    ADD_FAILURE() << "the modal loop did not end";
    Application().Terminate();
  });
  watchdog.start(5000);
  // In the modal loop, once what the showing posted has been handled.
  InTurns(*window, {[&] {
    shownAt = window->pos();
    dialog_->SetModalResult(mrOk);
  }});
  EXPECT_EQ(dialog_->ShowModal(), mrOk);
  EXPECT_EQ(shownAt, QPoint(1280 - 200, 1024 - 100));
}

// ---- the program's own start-up ------------------------------------------------

// The window's frame lies wholly in one screen's available area.
bool OnOneScreen(const QWidget& w) {
  for (const QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().contains(w.frameGeometry())) return true;
  return false;
}

std::string Place(const TForm& f) { return std::to_string(f.Top()) + "," + std::to_string(f.Left()); }

// Answers Yes to the first message box that shows, once its own loop runs.
class AnswerYes : public QObject {
 public:
  AnswerYes() { qApp->installEventFilter(this); }
  ~AnswerYes() override { qApp->removeEventFilter(this); }
  std::string asked;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !asked.empty()) return false;
    if (auto* box = qobject_cast<QMessageBox*>(o)) {
      asked = box->text().toStdString();
      QMetaObject::invokeMethod(
          box,
          [box] {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
              yes->click();
            else
              box->reject();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
};

TEST(ScreenPlaceStart, PlacesSavedOnAnotherMonitorOpenOnScreenAndAreSavedAsShown) {
  ASSERT_NO_FATAL_FAILURE(ExpectTheConfiguredScreens());
  picsim::Simulator sim;
  ASSERT_TRUE(sim.Start());
  apptest::SettingsHome home;
  home.Write("[Main]\nComPort=" + sim.SlavePath() +
             "\n[Place]\nProgTop=5000\nProgLeft=-4000\nPMTop=-3000\nPMLeft=9000\nDTop=200\nDLeft=-6000\n"
             "ATop=2000\nALeft=3000\n[Brinkelmoor]\nShowComPad=1\n");

  ResetPlatform();
  QtWidgetset ws;

  struct Shown {
    bool onScreen = false;
    std::string place;  // the model's "top,left" while shown
    QPoint pos;
    QSize frame;
  };
  Shown mainShown, progShown, dataShown, commsShown, commsAgain;
  auto look = [](const TForm& f) {
    const QWidget& w = *QtWidgetset::WindowOf(f);
    return Shown{w.isVisible() && OnOneScreen(w), Place(f), w.pos(), w.frameGeometry().size()};
  };
  AnswerYes answer;
  bool gaveUp = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    gaveUp = true;
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    Application().Terminate();
  });
  watchdog.start(20000);
  // In the program's event loop, the main window shown; each window is looked
  // at in the turn after the one that showed it.
  auto main = [] { return toviku::MainForm; };
  InTurns(watchdog, {
                        [&] {
                          if (!main() || !main()->Showing()) {
                            ADD_FAILURE() << "the event loop ran before the main window was shown";
                            Application().Terminate();
                            return;
                          }
                          mainShown = look(*main());
                          QtWidgetset::ActionOf(*main()->ViewProgramMemoryMenuItem)->trigger();
                        },
                        [&] {
                          progShown = look(*ProgMem::ProgMemForm);
                          QtWidgetset::ActionOf(*main()->ViewDataMemoryMenuItem)->trigger();
                        },
                        [&] {
                          dataShown = look(*DataMem::DataMemForm);
                          QtWidgetset::ActionOf(*main()->SystemCommPadMenuItem)->trigger();
                        },
                        [&] {
                          commsShown = look(*comms::CommsForm);
                          // Closed and shown again, it comes back where it was on screen.
                          QtWidgetset::WindowOf(*comms::CommsForm)->close();
                          QtWidgetset::ActionOf(*main()->SystemCommPadMenuItem)->trigger();
                        },
                        [&] {
                          commsAgain = look(*comms::CommsForm);
                          // The frame's close button; the question is answered Yes.
                          QtWidgetset::WindowOf(*main())->close();
                        },
                    });
  program::MainProgram(ws);
  const bool terminated = Application().Terminated();
  ResetPlatform();
  sim.Stop();

  EXPECT_FALSE(gaveUp) << "the program did not end";
  EXPECT_TRUE(terminated);
  EXPECT_EQ(answer.asked, "You really want to exit?");
  EXPECT_TRUE(mainShown.onScreen) << mainShown.place;
  EXPECT_TRUE(progShown.onScreen) << progShown.place;
  EXPECT_TRUE(dataShown.onScreen) << dataShown.place;
  EXPECT_TRUE(commsShown.onScreen) << commsShown.place;
  EXPECT_EQ(commsAgain.pos, commsShown.pos);
  // Each comes in only as far as it must, onto the nearest screen's edge: the
  // main window from far below-left onto the side screen's bottom-left corner.
  EXPECT_EQ(mainShown.pos, QPoint(-1024, 568 - mainShown.frame.height()));
  EXPECT_EQ(commsShown.pos, QPoint(1280 - commsShown.frame.width(), 1024 - commsShown.frame.height()));
  EXPECT_EQ(progShown.pos, QPoint(1280 - progShown.frame.width(), 0));
  EXPECT_EQ(dataShown.pos, QPoint(-1024, 200));
  const std::string saved = home.Text();
  auto key = [&saved](const std::string& k) {
    const std::string at = "\n" + k + "=";
    const std::size_t p = saved.find(at);
    if (p == std::string::npos) return std::string("(none)");
    return saved.substr(p + at.size(), saved.find('\n', p + at.size()) - p - at.size());
  };
  auto savedPlace = [&key](const std::string& top, const std::string& left) { return key(top) + "," + key(left); };
  EXPECT_EQ(savedPlace("ProgTop", "ProgLeft"), mainShown.place) << saved;
  EXPECT_EQ(savedPlace("PMTop", "PMLeft"), progShown.place) << saved;
  EXPECT_EQ(savedPlace("DTop", "DLeft"), dataShown.place) << saved;
  EXPECT_EQ(savedPlace("ATop", "ALeft"), commsShown.place) << saved;
  EXPECT_TRUE(sim.Violations().empty());
}

}  // namespace
