// wait_bench: what the main window's waits cost the processor, on both
// widgetsets (Qt offscreen and headless), with the whole program's windows
// against the simulated programmer. Prints, for 40 waits of 25 ms (Delay)
// and for a 1 s pause of a loop (Stop, then Continue from a timer), the wall
// time, the program's CPU time (the simulator's thread not counted) and
// their ratio, and the same pause polled with ProcessMessages for comparison. Target: under 5 % of one core. The headless
// pause includes the widgetset's look, once a millisecond, at the condition
// of the scripted Continue.
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"
#include "platform/qt/QtWidgetset.h"
#include "tools/picsim/PicSim.h"
#include "bench/BenchProgram.h"

namespace {

using benchprog::CpuSeconds;
using benchprog::Figure;
using benchprog::Measure;
using benchprog::StartProgram;

using Clock = std::chrono::steady_clock;

void Print(const char* widgetset, const char* what, const Figure& f) {
  std::printf("%-9s %-36s wall %8.1f ms  cpu %7.2f ms  %6.2f %% of one core\n", widgetset, what, f.wall * 1e3,
              f.cpu * 1e3, f.wall > 0 ? 100.0 * f.cpu / f.wall : 0.0);
}

// `continueIn` arranges a click on Continue after the given time.
void RunFigures(const char* name, const std::function<void(std::chrono::milliseconds)>& continueIn) {
  toviku::TMainForm& f = *toviku::MainForm;
  Print(name, "40 x Delay(25)", Measure([&f] {
          for (int i = 0; i < 40; ++i) f.Delay(25);
        }));
  f.HideAll();
  f.StopBtnClick(nullptr);
  continueIn(std::chrono::milliseconds(1000));
  Print(name, "paused loop, 1 s (PausedTurn)", Measure([&f] {
          while (toviku::Stopped) f.PausedTurn();
        }));
  f.StopBtnClick(nullptr);
  continueIn(std::chrono::milliseconds(200));
  Print(name, "paused loop, 0.2 s, polled (before)", Measure([] {
          while (toviku::Stopped) platform::Application().ProcessMessages();
        }));
  f.UnHideAll();
}

}  // namespace

int main(int, char** argv) {
  char tmpl[] = "/tmp/wait_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string root = std::string(tmpl) + "/";
  picsim::Simulator sim("16f628a");
  if (!sim.Start()) {
    std::fprintf(stderr, "wait_bench: no pty for the simulator\n");
    return 1;
  }
  benchprog::Sim = &sim;
  int rc = 0;
  {
    int qtArgc = 3;
    char platformFlag[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platformFlag, offscreen, nullptr};
    QApplication qapp(qtArgc, qtArgv);
    platform::qt::QtWidgetset qt;
    if (StartProgram(qt, root, sim.SlavePath())) {
      RunFigures("qt", [](std::chrono::milliseconds in) {
        QTimer::singleShot(int(in.count()), [] { toviku::MainForm->ContinueBtnClick(nullptr); });
      });
    } else {
      std::fprintf(stderr, "wait_bench: the program did not start on Qt\n");
      rc = 1;
    }
    ProgrammerLink::PortClose();
    platform::ResetPlatform();
  }
  {
    platform::headless::Headless headless;
    if (StartProgram(headless, root, sim.SlavePath())) {
      RunFigures("headless", [&headless](std::chrono::milliseconds in) {
        const auto at = Clock::now() + in;
        headless.PostWhen([at] { return Clock::now() >= at; }, [] { toviku::MainForm->ContinueBtnClick(nullptr); });
      });
    } else {
      std::fprintf(stderr, "wait_bench: the program did not start headless\n");
      rc = 1;
    }
    ProgrammerLink::PortClose();
    platform::ResetPlatform();
  }
  benchprog::Sim = nullptr;
  sim.Stop();
  std::filesystem::remove_all(tmpl);
  return rc;
}
