// What the benchmarks that run the whole program share: the program's CPU
// time, a wall and CPU figure, and the program started against the
// simulator's pty on the Qt widgetset and on the headless one.
#pragma once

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

#include "tools/ScratchDir.h"
#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/Widgetset.h"
#include "platform/headless/Headless.h"
#include "platform/qt/QtWidgetset.h"
#include "tools/picsim/PicSim.h"

namespace benchprog {

using Clock = std::chrono::steady_clock;

// The simulator that serves the program from a thread of this process, once
// started; its processor time is not the program's.
inline const picsim::Simulator* Sim = nullptr;

// CPU time of the process less the simulator's thread [s].
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  const double process = double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  return process - (Sim ? Sim->ServeCpuSeconds() : 0.0);
}

struct Figure {
  double wall = 0, cpu = 0;  // [s]
};

// Wall and CPU time of `run()`; its result, if any, is returned through `result`.
template <class F, class R>
Figure Measure(F&& run, R& result) {
  const auto wall0 = Clock::now();
  const double cpu0 = CpuSeconds();
  result = run();
  return {std::chrono::duration<double>(Clock::now() - wall0).count(), CpuSeconds() - cpu0};
}
template <class F>
Figure Measure(F&& run) {
  const auto wall0 = Clock::now();
  const double cpu0 = CpuSeconds();
  run();
  return {std::chrono::duration<double>(Clock::now() - wall0).count(), CpuSeconds() - cpu0};
}

// The program's windows on `ws`, reading a settings file that names the
// simulator's pty, under a temporary settings root.
inline bool StartProgram(platform::Widgetset& ws, const std::string& root, const std::string& pty) {
  const std::string folder = root + ProgrammerLink::GetLoginName();
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/.tovik.conf") << "[Main]\nComPort=" << pty << "\n";
  toviku::SettingsRoot = root;
  platform::ResetPlatform();
  program::InitModules();
  platform::Application().Initialize(ws);
  program::CreateWindows();
  if (!toviku::MainForm || !ProgrammerLink::PortReady) return false;
  toviku::MainForm->Show();
  platform::Application().ProcessMessages();
  return true;
}

// `after(ms, action)` runs `action` from the program's event loop `ms` after now.
using After = std::function<void(int, std::function<void()>)>;

// Serves `sim` on a pty and runs `figures(widgetset name, after)` with the
// program started against it under a temporary settings root: on the Qt
// widgetset (offscreen), then on the headless one, as chosen. The exit
// status: 0, or 1 when the simulator or the program did not start.
inline int RunOnWidgetsets(const char* bench, char* argv0, bool qt, bool headless, picsim::Simulator& sim,
                           const std::function<void(const char*, const After&)>& figures) {
  const scratch::ScratchDir scratch(bench);
  if (scratch.Path().empty()) {
    std::fprintf(stderr, "%s: cannot make a settings folder\n", bench);
    return 1;
  }
  const std::string root = scratch.Path() + "/";
  if (!sim.Start()) {
    std::fprintf(stderr, "%s: no pty for the simulator\n", bench);
    return 1;
  }
  Sim = &sim;
  int rc = 0;
  auto run = [&](platform::Widgetset& ws, const char* name, const After& after) {
    if (StartProgram(ws, root, sim.SlavePath())) {
      figures(name, after);
    } else {
      std::fprintf(stderr, "%s: the program did not start on %s\n", bench, name);
      rc = 1;
    }
    ProgrammerLink::PortClose();
    platform::ResetPlatform();
  };
  if (qt) {
    int qtArgc = 3;
    char platformFlag[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv0, platformFlag, offscreen, nullptr};
    const scratch::QtRuntimeDir runtime;
    QApplication qapp(qtArgc, qtArgv);
    platform::qt::QtWidgetset ws;
    run(ws, "qt", [](int ms, std::function<void()> action) { QTimer::singleShot(ms, action); });
  }
  if (headless) {
    platform::headless::Headless ws;
    run(ws, "headless", [&ws](int ms, std::function<void()> action) {
      const auto at = Clock::now() + std::chrono::milliseconds(ms);
      ws.PostWhen([at] { return Clock::now() >= at; }, std::move(action));
    });
  }
  Sim = nullptr;
  sim.Stop();
  return rc;
}

}  // namespace benchprog
