// What the benchmarks that run the whole program share: the program's CPU
// time, a wall and CPU figure, and the program started against the
// simulator's pty.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/Widgetset.h"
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

}  // namespace benchprog
