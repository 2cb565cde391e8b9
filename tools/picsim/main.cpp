// picsim [device-name]: a simulated programmer on a pseudo-terminal, for trying
// the program without hardware. Prints the slave path, serves until SIGINT/SIGTERM.
#include <signal.h>

#include <cstdio>
#include <string>

#include "tools/picsim/PicSim.h"

int main(int argc, char** argv) {
  std::string device = argc > 1 ? argv[1] : "16f628a";
  picsim::Simulator sim;
  if (!sim.SelectDevice(device)) {
    std::fprintf(stderr, "picsim: unknown device \"%s\"; the names are:\n", device.c_str());
    for (const auto& d : PicDevices::DevTable)
      if (!d.Name.empty()) std::fprintf(stderr, "  %.*s\n", int(d.Name.size()), d.Name.data());
    return 2;
  }
  // Block the stop signals before the serving thread starts, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  if (!sim.Start()) {
    std::perror("picsim: no pseudo-terminal");
    return 1;
  }
  std::printf("%s\n", sim.SlavePath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "picsim: %s on %s; in tovik choose System > \"Select Port\" and enter this path. Ctrl-C ends.\n",
               device.c_str(), sim.SlavePath().c_str());
  int sig = 0;
  sigwait(&stop, &sig);
  sim.Stop();
  std::size_t n = sim.ViolationCount();
  if (n) {
    std::fprintf(stderr, "picsim: %zu protocol violations, the first ones:\n", n);
    for (const auto& v : sim.Violations()) std::fprintf(stderr, "  %s\n", v.c_str());
  }
  return 0;
}
