#include "main/Program.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "dialogs/EraseOpt.h"
#include "dialogs/about.h"
#include "dialogs/comms.h"
#include "dialogs/comselectu.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Forms.h"

namespace program {

using namespace platform;

void InitModules() {
  comselectu::ComSelectUnitInit();
  comms::CommsUnitInit();
  about::AboutUnitInit();
  DataMem::DataMemUnitInit();
  ProgMem::ProgMemUnitInit();
  EraseOpt::EraseOptUnitInit();
  toviku::MainWindowUnitInit();
}

void CreateWindows() {
  TApplication& app = Application();
  // The main window's creation runs before the other six exist.
  app.CreateForm(toviku::MainForm);
  app.CreateForm(comselectu::ComSelectDlg);
  app.CreateForm(comms::CommsForm);
  app.CreateForm(about::AboutForm);
  app.CreateForm(DataMem::DataMemForm);
  app.CreateForm(ProgMem::ProgMemForm);
  app.CreateForm(EraseOpt::EraseOptionsForm);
}

namespace {

// The main window's close lets the port go, but the program also ends without it:
// Cancel in an exception report, a loop that ends with the windows up, an error
// before the loop, and exit() from inside the loop (a library may end so when
// its display goes away). A line that another process keeps open (a getty, a
// simulator) would keep the exclusive mode after a bare close and refuse every
// later opener.
void LetThePortGo() { ProgrammerLink::PortClose(); }

pthread_t mainThread;

// Ctrl-C, kill, a logout or a closed terminal. PortOpen and PortClose hold these
// signals back in the main thread only, so a signal another thread (one of the
// widgetset's) takes is passed on to the main thread, where it waits for them.
void OnEndSignal(int sig) {
  if (!pthread_equal(pthread_self(), mainThread)) {
    pthread_kill(mainThread, sig);
    return;
  }
  ProgrammerLink::PortLetGoOnSignal();
  // Ends as the signal would have without us: it is held back while this handler
  // runs, so raised again it waits, and it alone is let through.
  signal(sig, SIG_DFL);
  raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

// The main window's close, an error the body throws and the loop's end let the port
// go here; the handlers then go too, since the caller may live on with its own.
class LetThePortGoAtEnd {
 public:
  LetThePortGoAtEnd() {
    mainThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;  // for the threads that pass a signal on and go on
    sigemptyset(&action.sa_mask);
    for (const int sig : ProgrammerLink::EndSignals) sigaddset(&action.sa_mask, sig);
    for (std::size_t i = 0; i < std::size(ProgrammerLink::EndSignals); ++i) {
      // One ignored at start (nohup, a shell's background job) stays ignored.
      sigaction(ProgrammerLink::EndSignals[i], nullptr, &before_[i]);
      if (before_[i].sa_handler != SIG_IGN) sigaction(ProgrammerLink::EndSignals[i], &action, nullptr);
    }
  }
  LetThePortGoAtEnd(const LetThePortGoAtEnd&) = delete;
  LetThePortGoAtEnd& operator=(const LetThePortGoAtEnd&) = delete;
  ~LetThePortGoAtEnd() {
    LetThePortGo();
    for (std::size_t i = 0; i < std::size(ProgrammerLink::EndSignals); ++i)
      sigaction(ProgrammerLink::EndSignals[i], &before_[i], nullptr);
  }

 private:
  struct sigaction before_[std::size(ProgrammerLink::EndSignals)]{};
};

}  // namespace

void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as the ones below it are open.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void MainProgram(Widgetset& ws) {
  static const bool atExit = std::atexit(LetThePortGo) == 0;
  (void)atExit;
  const LetThePortGoAtEnd atEnd;
  InitModules();
  Application().Initialize(ws);
  CreateWindows();
  Application().Run();
  // The modules hold nothing else that needs finalising: the windows go with the application.
}

}  // namespace program
