// The program body, the main window's timed wait and event pass, its key
// filters and the menu entries that show the other windows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "tests/link/LineSettings.h"
#include "dialogs/about.h"
#include "dialogs/comms.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "tests/link/SimProcess.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

const std::vector<std::string> kWindowOrder = {"TMainForm",    "TComSelectDlg", "TCommsForm",       "TAboutForm",
                                               "TDataMemForm", "TProgMemForm",  "TEraseOptionsForm"};

TEST(ProgramBody, ModulesRegisterEveryDefinitionUnderFormData) {
  ResetPlatform();
  program::InitModules();
  for (const std::string& cls : kWindowOrder) {
    EXPECT_NE(FormRegistry::Find(cls, "FORMDATA"), nullptr) << cls;
    EXPECT_EQ(FormRegistry::Find(cls, "RCDATA"), nullptr) << cls;
  }
  ResetPlatform();
}

TEST_F(ProgramTest, CreatesTheSevenWindowsInOrderWithTheMainWindowFirst) {
  std::vector<std::string> created;
  for (const auto& f : Application().Forms()) created.push_back(f->ClassName());
  EXPECT_EQ(created, kWindowOrder);
  EXPECT_EQ(Application().MainForm(), toviku::MainForm);
  for (const auto& f : Application().Forms()) EXPECT_FALSE(f->Showing()) << f->ClassName();
}

TEST(ProgramBody, RunsTheEventLoopUntilTheMainWindowCloses) {
  ResetPlatform();
  apptest::SettingsHome home;
  home.Write("[Main]\nComPort=" + home.Missing() + "\n");
  headless::Headless ws;
  ws.ExpectMessage(home.Missing() + " Not initialised");
  bool sawMainShowing = false;
  ws.SetMainLoop([&] {
    sawMainShowing = toviku::MainForm && toviku::MainForm->Showing();
    ws.ExpectMessage("You really want to exit?").Answer(mrYes);
    ws.CloseByFrame(*toviku::MainForm);
  });
  program::MainProgram(ws);
  EXPECT_TRUE(sawMainShowing);
  EXPECT_TRUE(Application().Terminated());
  ws.VerifyExpectations();
  ResetPlatform();
}

// ---- every way out lets the port go ------------------------------------------

// Whether the line still refuses openers: a plain open gets EBUSY, or, for root,
// whom the kernel lets by, the line says it is in exclusive mode.
bool LineExclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == EBUSY;
  int exclusive = 0;
  const bool asked = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
  ::close(fd);
  return asked && exclusive != 0;
}

using linesettings::Describe;
using linesettings::LineSettings;
using linesettings::SetLikeATerminal;

// The simulator runs as a process of its own, so that nothing but this thread runs
// when a test forks the program; it keeps its side of the line open, as a getty
// would: a bare close leaves the exclusive mode on it.
class ProgramEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(simprocess::OnlyThread());
    home.Write("[Main]\nComPort=" + sim.SlavePath() + "\n");
  }
  void TearDown() override {
    ProgrammerLink::PortClose();
    EXPECT_TRUE(sim.Stop());
    ResetPlatform();
  }
  // Forks the program body, whose event loop runs `inLoop`; no thread may run then.
  pid_t Fork(const std::function<void()>& inLoop) {
    EXPECT_TRUE(simprocess::OnlyThread());
    std::fflush(nullptr);  // the child must not write the parent's buffers again
    const pid_t child = ::fork();
    if (child == 0) {
      ws.SetMainLoop(inLoop);
      program::MainProgram(ws);
      ::_exit(3);
    }
    return child;
  }
  apptest::SettingsHome home;
  simprocess::SimProcess sim;
  headless::Headless ws;
};

TEST_F(ProgramEnd, CancelInAnExceptionReportEndsTheProgramAndLetsThePortGo) {
  bool heldWhileRunning = false;
  ws.SetMainLoop([&] {
    heldWhileRunning = ProgrammerLink::PortHandle > 0 && LineExclusive(sim.SlavePath());
    toviku::MainForm->ConfigMaskEdit->SetText("3F_1");
    ws.ExpectException("\"$3F_1\" is an invalid integer").Answer(mrCancel);
    ws.Click(*toviku::MainForm->ExpandConfigBtn);
  });
  program::MainProgram(ws);
  EXPECT_TRUE(heldWhileRunning);
  EXPECT_TRUE(Application().Terminated());
  ws.VerifyExpectations();
  EXPECT_EQ(ProgrammerLink::PortHandle, -1);
  EXPECT_FALSE(LineExclusive(sim.SlavePath()));
}

// exit() from inside the loop (Qt's way out when the display goes away) runs no
// destructor of the program body; the port is let go all the same, and the line
// gets back the settings it had.
TEST_F(ProgramEnd, AnExitFromInsideTheEventLoopLetsThePortGo) {
  const std::string before = Describe(SetLikeATerminal(sim.SlavePath()));
  const pid_t child = Fork([] {
    if (ProgrammerLink::PortHandle <= 0) ::_exit(2);
    std::exit(0);
  });
  ASSERT_GE(child, 0);
  const int status = simprocess::WaitFor(child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "2: the port was not open in the loop; 3: the loop returned";
  EXPECT_FALSE(LineExclusive(sim.SlavePath()));
  EXPECT_EQ(LineSettings(sim.SlavePath()), before);
}

// Ctrl-C, kill or a logout, the terminal closed: the port is let go and the line
// gets its settings back, and the program ends as that signal ends a program,
// with nothing written to its settings. A signal ignored at start (nohup, a
// shell's background job) stays ignored: the next one ends the program.
TEST_F(ProgramEnd, AnEndSignalLetsThePortGoAndEndsTheProgramAsTheSignalDoes) {
  const std::string before = Describe(SetLikeATerminal(sim.SlavePath()));
  const std::string settings = home.Text();
  struct Case {
    int ignoredAtStart;  // 0: none
    std::vector<int> sent;
    int endsBy;
  };
  const Case cases[] = {
      {0, {SIGINT}, SIGINT},
      {0, {SIGTERM}, SIGTERM},
      {0, {SIGHUP}, SIGHUP},
      {SIGHUP, {SIGHUP, SIGTERM}, SIGTERM},
      {SIGINT, {SIGINT, SIGTERM}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ignored " << c.ignoredAtStart << ", ends by " << ::strsignal(c.endsBy));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child inherits what is ignored here.
    struct sigaction ignore {};
    struct sigaction kept {};
    ignore.sa_handler = SIG_IGN;
    if (c.ignoredAtStart) {
      ASSERT_EQ(::sigaction(c.ignoredAtStart, &ignore, &kept), 0);
    }
    const pid_t child = Fork([&] {
      ::close(ready[0]);
      const char held = ProgrammerLink::PortHandle > 0 ? 'h' : '-';
      if (::write(ready[1], &held, 1) != 1) ::_exit(4);
      for (;;) ::pause();
    });
    if (c.ignoredAtStart) ::sigaction(c.ignoredAtStart, &kept, nullptr);
    ASSERT_GE(child, 0);
    ::close(ready[1]);
    char held = 0;
    const bool told = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    EXPECT_TRUE(told && held == 'h') << "the port was open in the loop";
    EXPECT_TRUE(LineExclusive(sim.SlavePath())) << "held while running";
    // Sent in order: an ignored one is gone at once, and of two pending the lower
    // number comes first (SIGHUP 1, SIGINT 2, SIGTERM 15).
    for (const int sig : c.sent) ASSERT_EQ(::kill(child, sig), 0);
    const int status = simprocess::WaitFor(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endsBy) << "wait status " << status;
    EXPECT_FALSE(LineExclusive(sim.SlavePath()));
    EXPECT_EQ(LineSettings(sim.SlavePath()), before);
    EXPECT_EQ(home.Text(), settings);
  }
}

// Started with standard input, output or error closed, the program gives each a
// /dev/null first, so that the port never takes one of them and gets its text.
TEST_F(ProgramEnd, ClosedStandardDescriptorsAreNeverThePort) {
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    ASSERT_TRUE(simprocess::OnlyThread());
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (const int fd : closed) ::close(fd);
      program::KeepStandardDescriptors();
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {};
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        if (::fstat(fd, &st) != 0) ::_exit(10 + fd);
        if (wasClosed && st.st_rdev != null.st_rdev) ::_exit(20 + fd);
      }
      if (!ProgrammerLink::PortOpen(sim.SlavePath())) ::_exit(30);
      const int port = ProgrammerLink::PortHandle;
      ProgrammerLink::PortClose();
      ::_exit(port > 2 ? 0 : 40 + port);
    }
    const int status = simprocess::WaitFor(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1x: closed; 2x: not /dev/null; 30: no port; 4x: the port took x";
  }
}

// ---- Delay and Work ---------------------------------------------------------

TEST_F(ProgramTest, DelayReturnsAfterTheFirstExpiryHavingHandledEvents) {
  ws.SetInstantTimers(true);
  bool posted = false;
  ws.Post([&] { posted = true; });
  const size_t before = ws.ProcessCount();
  Main().Delay(1);
  EXPECT_TRUE(toviku::DelayDone);
  EXPECT_TRUE(posted) << "pending events are handled during the wait";
  EXPECT_GE(ws.ProcessCount() - before, 1u);
  EXPECT_FALSE(Main().DelayTimer->Enabled()) << "the timer expires once per wait";
  EXPECT_FALSE(ws.TimerScheduled(*Main().DelayTimer));
}

TEST_F(ProgramTest, DelayLastsAtLeastTheRequestedInterval) {
  const auto start = ws.Now();
  Main().Delay(25);
  EXPECT_GE(ws.Now() - start, 25ms);
  EXPECT_FALSE(Main().DelayTimer->Enabled());
}

TEST_F(ProgramTest, AWaitOfNoTimeStillEndsAtTheTimersShortestInterval) {
  // A timer of interval 0 never fires: such a wait would hang the window.
  ws.SetInstantTimers(true);
  for (int32_t ms : {0, -5}) {
    Main().Delay(ms);
    EXPECT_TRUE(toviku::DelayDone);
    EXPECT_EQ(Main().DelayTimer->Interval(), 1u);
  }
}

TEST_F(ProgramTest, AnExpiryWithNoWaitPendingOnlyStopsTheTimerAndSetsTheFlag) {
  ws.SetInstantTimers(true);
  EXPECT_FALSE(toviku::DelayDone);
  Main().DelayTimer->SetInterval(5);
  Main().DelayTimer->SetEnabled(true);
  ASSERT_TRUE(ws.ProcessUntil([] { return toviku::DelayDone; }, 1000ms));
  EXPECT_FALSE(Main().DelayTimer->Enabled());
}

TEST_F(ProgramTest, AWaitStartedInsideAWaitEndsBothAtTheNextExpiry) {
  ws.SetInstantTimers(true);
  bool innerReturned = false;
  ws.Post([&] {
    Main().Delay(20);
    innerReturned = true;
  });
  const auto start = ws.Now();
  Main().Delay(1000);
  EXPECT_TRUE(innerReturned);
  // The inner wait restarted the one timer; its expiry ended the outer wait too.
  EXPECT_LT(ws.Now() - start, 1000ms);
  EXPECT_GE(ws.Now() - start, 20ms);
  EXPECT_FALSE(Main().DelayTimer->Enabled());
}

TEST_F(ProgramTest, WorkHandlesPendingEventsOnceAndReturns) {
  int runs = 0;
  ws.Post([&] { ++runs; });
  ws.Post([&] { ++runs; });
  const size_t before = ws.ProcessCount();
  Main().Work();
  EXPECT_EQ(ws.ProcessCount() - before, 1u);
  EXPECT_EQ(runs, 1) << "one pass delivers one posted action";
  Main().Work();
  EXPECT_EQ(runs, 2);
  Main().Work();  // nothing pending: returns at once all the same
  EXPECT_EQ(ws.ProcessCount() - before, 3u);
}

// ---- key filters of the seven masked fields ------------------------------------

TEST_F(ProgramTest, MaskedFieldsTakeOnlyHexDigitsInCapitals) {
  toviku::TMainForm& m = Main();
  m.SetDeviceValues("12f629/675", false);  // a part with a calibration word: its field takes keys
  m.Show();
  struct Field {
    TMaskEdit* edit;
    std::string blank;
  };
  const std::vector<Field> fields = {
      {m.ProgStartMaskEdit, "0000"}, {m.ProgEndMaskEdit, "0000"}, {m.DataStartMaskEdit, "00"},
      {m.DataEndMaskEdit, "00"},     {m.ConfigMaskEdit, "0000"},  {m.IDCodeMaskEdit, "0000"},
      {m.OscalMaskEdit, "00"},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.edit->Name());
    f.edit->SetText(f.blank);
    f.edit->SetSelStart(1);
    ws.KeyDown(*f.edit, VK_BACK);
    EXPECT_EQ(f.edit->Text(), f.blank) << "Backspace does nothing";
    ws.Type(*f.edit, "g- x");
    EXPECT_EQ(f.edit->Text(), f.blank) << "non-hex characters are refused";
    EXPECT_EQ(f.edit->SelStart(), 1);
    f.edit->SetSelStart(0);
    ws.Type(*f.edit, "a");
    EXPECT_EQ(f.edit->Text(), "A" + f.blank.substr(1)) << "a small a shows as a capital";
    f.edit->SetSelStart(0);
    ws.Type(*f.edit, "fedcba98");
    EXPECT_EQ(f.edit->Text(), std::string("FEDCBA98").substr(0, f.blank.size())) << "never more than the mask";
  }
}

TEST_F(ProgramTest, KeyPressFilterPassesExactlyTheHexDigitsAndTwoMarks) {
  for (int c = 1; c < 256; ++c) {
    char key = static_cast<char>(c);
    Main().ProgStartMaskEditKeyPress(nullptr, key);
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    const bool pass = hex || c == 0x25 || c == 0x27;
    EXPECT_EQ(key, pass ? static_cast<char>(c) : '\0') << "code " << c;
  }
  for (uint16_t k : {VK_BACK, VK_DELETE, VK_LEFT, VK_RETURN, uint16_t('A')}) {
    uint16_t key = k;
    Main().ProgStartMaskEditKeyDown(nullptr, key, 0);
    EXPECT_EQ(key, k == VK_BACK ? 0 : k) << "key " << k;
  }
}

// ---- windows shown from the menus ------------------------------------------------

TEST_F(ProgramTest, ViewEntriesShowTheMemoryWindowsAndRememberThat) {
  Main().Show();
  ProgMem::ProgMemFormTop = 40;
  ProgMem::ProgMemFormLeft = 60;
  ASSERT_TRUE(ws.Click(*Main().ViewProgramMemoryMenuItem));
  EXPECT_TRUE(ProgMem::ProgMemForm->Showing());
  EXPECT_EQ(ProgMem::ProgMemForm->Top(), 40);
  EXPECT_EQ(ProgMem::ProgMemForm->Left(), 60);
  EXPECT_TRUE(toviku::ProgMemViewShown);
  EXPECT_FALSE(toviku::DataMemViewShown);

  ASSERT_TRUE(ws.Click(*Main().ViewDataMemoryMenuItem));
  EXPECT_TRUE(DataMem::DataMemForm->Showing());
  EXPECT_TRUE(toviku::DataMemViewShown);

  // Closed again, the flags stay set for the rest of the run.
  ws.CloseByFrame(*ProgMem::ProgMemForm);
  EXPECT_FALSE(ProgMem::ProgMemForm->Showing());
  EXPECT_TRUE(toviku::ProgMemViewShown);
}

TEST_F(ProgramTest, AboutShowsTheBuildLineModallyWhateverTheLabelHeld) {
  Main().Show();
  about::AboutForm->BuildLabel->SetCaption("something else");
  std::string shownBuildLine;
  ws.ExpectModal("TAboutForm", [&](TForm&) {
    shownBuildLine = about::AboutForm->BuildLabel->Caption();
    ws.Click(*about::AboutForm->CloseAboutButton);
  });
  ASSERT_TRUE(ws.Click(*Main().AboutMenuItem));
  EXPECT_EQ(shownBuildLine, "tovik - Build 060126");
  EXPECT_FALSE(about::AboutForm->Showing());
  EXPECT_TRUE(Main().AboutMenuItem->Items.Count() == 0) << "About opens no drop-down menu";
}

TEST_F(ProgramTest, CommPadEntryShowsTheCommPadAtItsRememberedPlace) {
  Main().Show();
  comms::CommsFormTop = 120;
  comms::CommsFormLeft = 30;
  Main().SystemCommPadMenuItemClick(Main().SystemCommPadMenuItem);
  EXPECT_TRUE(comms::CommsForm->Showing());
  EXPECT_EQ(comms::CommsForm->Top(), 120);
  EXPECT_EQ(comms::CommsForm->Left(), 30);
}

}  // namespace
