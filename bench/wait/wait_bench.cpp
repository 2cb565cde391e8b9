// wait_bench: what the main window's waits cost the processor, on both
// widgetsets (Qt offscreen and headless), with the whole program's windows
// against the simulated programmer. Prints, for 40 waits of 25 ms (Delay)
// and for a 1 s pause of a loop (Stop, then Continue from a timer), the wall
// time, the program's CPU time (the simulator's thread not counted) and
// their ratio, and the same pause polled with ProcessMessages for comparison.
// Target: under 5 % of one core. The headless pause includes the widgetset's
// look, once a millisecond, at the condition of the scripted Continue.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "tools/picsim/PicSim.h"
#include "bench/BenchProgram.h"

namespace {

using benchprog::After;
using benchprog::CpuSeconds;
using benchprog::Figure;
using benchprog::Measure;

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
  picsim::Simulator sim("16f628a");
  return benchprog::RunOnWidgetsets("wait_bench", argv[0], true, true, sim, [](const char* ws, const After& after) {
    RunFigures(ws, [&after](std::chrono::milliseconds in) {
      after(int(in.count()), [] { toviku::MainForm->ContinueBtnClick(nullptr); });
    });
  });
}
