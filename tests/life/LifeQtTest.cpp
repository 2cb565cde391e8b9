// The whole program on the Qt widgetset (offscreen), started as a user starts
// it, with a settings file whose "ComPort" is the simulated programmer's pty.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"
#include "tests/support/AppFixture.h"
#include "tools/picsim/PicSim.h"

namespace {

using platform::qt::QtWidgetset;

// Polls the running event loop until `step` returns true; the timer goes with `owner`.
void Every(QObject& owner, int ms, std::function<bool()> step) {
  auto* timer = new QTimer(&owner);
  timer->setInterval(ms);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
    if (step()) timer->stop();
  });
  timer->start();
}

TEST(LifeOnQt, TheProgramStartsWithTheDeviceListAndTheConfigurationFieldShownAndExitsSaving) {
  picsim::Simulator sim;
  ASSERT_TRUE(sim.Start());
  apptest::SettingsHome home;
  home.Write("[Main]\nComPort=" + sim.SlavePath() + "\nPicDevice=16f628a\n");

  platform::ResetPlatform();
  QtWidgetset ws;
  std::vector<std::string> items;
  std::string device, field, exitQuestion;
  bool comboShown = false, fieldShown = false, portReady = false;
  bool gaveUp = false;
  QObject scope;  // owns every timer of the test

  // Once the main window is up: read what its widgets show, then close it.
  Every(scope, 20, [&] {
    toviku::TMainForm* main = toviku::MainForm;
    QWidget* window = main ? QtWidgetset::WindowOf(*main) : nullptr;
    if (!window || !window->isVisible()) return false;
    auto* combo = qobject_cast<QComboBox*>(QtWidgetset::WidgetOf(*main->DeviceComboBox));
    auto* edit = qobject_cast<QLineEdit*>(QtWidgetset::WidgetOf(*main->ConfigMaskEdit));
    if (!combo || !edit) return false;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    device = combo->currentText().toStdString();
    field = edit->text().toStdString();
    comboShown = combo->isVisible();
    fieldShown = edit->isVisible();
    portReady = ProgrammerLink::PortReady;
    window->close();  // the frame's close button
    return true;
  });
  // The exit question: answered Yes.
  Every(scope, 20, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    exitQuestion = box->text().toStdString();
    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
      yes->click();
    else
      box->reject();
    return true;
  });
  // A hang fails the test instead of blocking the suite.
  QTimer::singleShot(20000, &scope, [&] {
    gaveUp = true;
    platform::Application().Terminate();
  });

  program::MainProgram(ws);
  const bool terminated = platform::Application().Terminated();
  platform::ResetPlatform();
  sim.Stop();

  EXPECT_FALSE(gaveUp) << "the program did not end";
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(portReady) << "the simulator's pty opened at start-up";
  EXPECT_TRUE(comboShown);
  EXPECT_TRUE(fieldShown);
  ASSERT_EQ(items.size(), 27u);
  EXPECT_EQ(items.front(), "12c508/518");
  EXPECT_EQ(items.back(), "16f876a/877a");
  EXPECT_EQ(device, "16f628a");
  EXPECT_EQ(field, "3FFF");
  EXPECT_EQ(exitQuestion, "You really want to exit?");
  EXPECT_NE(home.Text().find("PicDevice=16f628a\n"), std::string::npos) << home.Text();
  EXPECT_NE(home.Text().find("[Options]\nSilent=0\n"), std::string::npos) << home.Text();
  EXPECT_EQ(ProgrammerLink::PortHandle, -1) << "the descriptor is closed at exit";
  EXPECT_TRUE(sim.Violations().empty());
}

}  // namespace
