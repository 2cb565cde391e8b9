// The Qt widgetset's model timers, which wake the dispatcher at their own
// deadline, and its progress bar, whose steps paint a moment later: what the
// chip operations' waits and steps rely on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgets.h"
#include "platform/qt/QtWidgetset.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

class QtSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    Application().Initialize(ws_);
  }
  void TearDown() override { ResetPlatform(); }
  // Waits in the dispatcher until `done` holds; false after 5 s (a safety net).
  static bool WaitFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    QTimer wake;  // so that the net holds when no other event comes
    wake.setSingleShot(true);
    wake.start(std::chrono::seconds(5) + std::chrono::milliseconds(1));
    while (!done()) {
      if (Clock::now() > end) return false;
      Application().WaitAndProcessMessages();
    }
    return true;
  }
  qt::QtWidgetset ws_;
};

// ---- model timers ------------------------------------------------------------

TEST_F(QtSteps, TimerFiresEveryIntervalInsideEventProcessing) {
  TTimer t;
  int fires = 0;
  t.OnTimer = [&](TObject*) { ++fires; };
  const auto start = Clock::now();
  t.SetInterval(10);  // enabled from the start: this starts the count
  ASSERT_TRUE(WaitFor([&] { return fires >= 3; }));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
  t.SetEnabled(false);
}

// An expiry that came while nobody handled events, then Stop or a restart:
// it must not run OnTimer afterwards (the wait it belonged to is over).
TEST_F(QtSteps, StopAndRestartDropAnExpiryNotYetHandled) {
  TTimer t;
  int fires = 0;
  t.OnTimer = [&](TObject*) { ++fires; };
  t.SetInterval(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(15));  // expired, unhandled
  t.SetEnabled(false);
  for (int i = 0; i < 3; ++i) Application().ProcessMessages();
  EXPECT_EQ(fires, 0);

  t.SetInterval(40);
  t.SetEnabled(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(45));  // expired, unhandled
  const auto restart = Clock::now();
  t.SetInterval(40);  // restarts the count
  Application().ProcessMessages();
  EXPECT_EQ(fires, 0);
  ASSERT_TRUE(WaitFor([&] { return fires > 0; }));
  EXPECT_GE(Clock::now() - restart, std::chrono::milliseconds(40));
  EXPECT_EQ(fires, 1);
  t.SetEnabled(false);
}

// Other events during the wait (here a 3 ms piece of work, as a repaint is)
// wake the dispatcher; the timer still ends the wait, never before its time.
TEST_F(QtSteps, OtherEventsDuringTheWaitDoNotEndItEarly) {
  TTimer t;
  t.SetEnabled(false);
  bool fired = false;
  t.OnTimer = [&](TObject*) {
    t.SetEnabled(false);
    fired = true;
  };
  int others = 0;
  QTimer busy;
  QObject::connect(&busy, &QTimer::timeout, [&] {
    ++others;
    const auto end = Clock::now() + std::chrono::milliseconds(3);
    while (Clock::now() < end) {
    }
  });
  busy.start(4);
  const auto start = Clock::now();
  t.SetInterval(25);
  t.SetEnabled(true);
  ASSERT_TRUE(WaitFor([&] { return fired; }));
  busy.stop();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25));
  EXPECT_GE(others, 1);
}

TEST_F(QtSteps, TimerMayGoAwayInsideItsOwnHandler) {
  auto t = std::make_unique<TTimer>();
  bool fired = false;
  t->OnTimer = [&](TObject*) {
    fired = true;
    t.reset();
  };
  t->SetInterval(5);
  ASSERT_TRUE(WaitFor([&] { return fired; }));
  EXPECT_EQ(t, nullptr);
  for (int i = 0; i < 3; ++i) Application().ProcessMessages();  // nothing left to run
}

// ---- progress bar -------------------------------------------------------------

// The same picture up to rounding: the frame is drawn into a transparent
// pixmap first, which can put a corner pixel one level off.
bool Alike(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 || std::abs(qBlue(p) - qBlue(q)) > 1)
        return false;
    }
  return true;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The step's value is there at once; its picture comes at the first event
// pass after kFreshMs, and until then the bar shows its last frame (also to
// a grab of the window), never an empty place. The step itself paints
// nothing, so it costs the loop that makes it no repaint of the window. The
// frame is the style's own progress bar, up to rounding.
TEST_F(QtSteps, ProgressStepPaintsAMomentLaterWithTheStylesOwnBar) {
  QWidget window;
  window.resize(300, 60);
  auto* bar = new qt::ProgressWidget(&window);
  auto* plain = new QProgressBar(&window);
  for (QProgressBar* b : {static_cast<QProgressBar*>(bar), plain}) b->setTextVisible(true);
  bar->setGeometry(10, 10, 280, 16);
  plain->setGeometry(10, 34, 280, 16);
  window.show();
  auto barPicture = [&] { return window.grab(bar->geometry()).toImage(); };
  auto plainPicture = [&] { return window.grab(plain->geometry()).toImage(); };

  bar->Show(0, 200, 20);
  plain->setRange(0, 200);
  plain->setValue(20);
  EXPECT_EQ(bar->value(), 20);
  ASSERT_TRUE(WaitFor([&] { return !bar->Stale(); }));
  Application().ProcessMessages();
  const QImage at20 = barPicture();
  EXPECT_TRUE(Alike(at20, plainPicture()));

  PaintCounter counter;
  bar->installEventFilter(&counter);
  const auto stepAt = Clock::now();
  bar->Show(0, 200, 130);
  EXPECT_EQ(counter.paints, 0);
  plain->setValue(130);
  EXPECT_EQ(bar->value(), 130);
  EXPECT_TRUE(bar->Stale());
  EXPECT_EQ(barPicture(), at20);  // the last frame, not an empty place
  const int grabbed = counter.paints;
  ASSERT_TRUE(WaitFor([&] { return !bar->Stale(); }));
  EXPECT_GE(Clock::now() - stepAt, std::chrono::milliseconds(qt::ProgressWidget::kFreshMs));
  Application().ProcessMessages();
  EXPECT_GT(counter.paints, grabbed);  // the fresh frame, painted by the window
  EXPECT_TRUE(Alike(barPicture(), plainPicture()));
  EXPECT_FALSE(Alike(barPicture(), at20));
}

}  // namespace
