// The port entries of the System menu ("Select Port", "Init Port", "Release
// Port") with their messages and the settings write, and the rule that only
// a terminal counts as a serial port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/comms.h"
#include "dialogs/comselectu.h"
#include "link/ProgrammerLink.h"
#include "platform/services/Exceptions.h"
#include "tests/life/LifeFixture.h"
#include "tests/support/SecondOpener.h"

namespace lifetest {
namespace {

namespace pl = ProgrammerLink;

bool IsOpenDescriptor(int fd) { return fd > 0 && ::fcntl(fd, F_GETFD) != -1; }

const std::string kSettings = "[Main]\nComPort=@PTY@\nPicDevice=16f84\n\n[Place]\nATop=3\n\n[Foreign]\nKey=value\n";

class PortMenu : public Life {
 protected:
  void SetUp() override {
    Start(kSettings);
    if (HasFatalFailure()) return;
    ShowMain();
    ASSERT_TRUE(other.Start());
  }
  void TearDown() override {
    Life::TearDown();
    other.Stop();
    EXPECT_TRUE(other.Violations().empty());
  }

  // Shows "Select Port" and, inside it, notes the preset path, then either
  // types `path` and presses "Ok", or presses "Cancel" or closes the frame.
  enum class End { Ok, Cancel, Frame };
  // `then` scripts what follows the dialog.
  void SelectPort(const std::string& path, End end = End::Ok, const std::function<void()>& then = {}) {
    ws.ExpectModal("TComSelectDlg", [this, path, end](TForm&) {
      comselectu::TComSelectDlg& d = *comselectu::ComSelectDlg;
      preset = d.ComNameEdit->Text();
      d.ComNameEdit->SetText(path);
      if (end == End::Ok) ws.Click(*d.OkBtn);
      if (end == End::Cancel) ws.Click(*d.CancelBtn);
      if (end == End::Frame) ws.CloseByFrame(d);
    });
    if (then) then();
    ASSERT_TRUE(ws.Click(*Main().SystemSelectPortMenuItem));
  }
  void ExpectSaveQuestion(const std::string& path, TModalResult answer) {
    ws.ExpectMessage("Communication Port " + path + " initialised... Save Settings ?... ")
        .OfType(TMsgDlgType::mtConfirmation)
        .WithButtons(mbYesNo)
        .Answer(answer);
  }
  // A register write reaches the simulator `s`.
  static bool Reaches(picsim::Simulator& s) {
    s.ClearLog();
    return pl::RegWrite(0x3A, 0x5C) && s.Register(0x3A) == 0x5C;
  }

  picsim::Simulator other{"16f84"};
  std::string preset;  // what the dialog's field held when it was shown
};

TEST_F(PortMenu, SelectPortAnsweredYesUsesAndSavesTheNewPathAndKeepsTheRestOfTheFile) {
  const int old = pl::PortHandle;
  ASSERT_NO_FATAL_FAILURE(
      SelectPort(other.SlavePath(), End::Ok, [&] { ExpectSaveQuestion(other.SlavePath(), mrYes); }));
  EXPECT_EQ(preset, sim.SlavePath()) << "the dialog shows the current path";
  EXPECT_EQ(pl::PortName, other.SlavePath());
  EXPECT_TRUE(pl::PortReady);
  EXPECT_FALSE(IsOpenDescriptor(old) && old != pl::PortHandle);
  EXPECT_TRUE(Reaches(other));
  EXPECT_EQ(home.Text(), Replace(kSettings, "@PTY@", other.SlavePath()));
}

TEST_F(PortMenu, SelectPortAnsweredNoUsesTheNewPathForThisRunOnly) {
  for (TModalResult answer : {mrNo, mrNone}) {
    SCOPED_TRACE(answer);
    pl::PortName = sim.SlavePath();
    ASSERT_TRUE(pl::PortOpen(pl::PortName));
    ASSERT_NO_FATAL_FAILURE(
        SelectPort(other.SlavePath(), End::Ok, [&] { ExpectSaveQuestion(other.SlavePath(), answer); }));
    EXPECT_EQ(pl::PortName, other.SlavePath());
    EXPECT_TRUE(pl::PortReady);
    EXPECT_TRUE(Reaches(other));
    EXPECT_EQ(home.Text(), Pty(kSettings));
  }
  // The exit does not write "ComPort": the next start uses the saved path.
  ws.ExpectMessage("You really want to exit?").Answer(mrYes);
  ASSERT_TRUE(ws.CloseByFrame(Main()));
  EXPECT_NE(home.Text().find("ComPort=" + sim.SlavePath() + "\n"), std::string::npos);
}

TEST_F(PortMenu, SelectPortWithAPathThatDoesNotOpenClosesTheOldPortAndSaysSo) {
  const std::string file = home.Dir().File("plain-file");
  TempDir::Write(file, "");
  for (const std::string& path : {home.Missing(), file, std::string("/dev/null"), home.Dir().Path(), std::string()}) {
    SCOPED_TRACE(path);
    pl::PortName = sim.SlavePath();
    pl::PortReady = true;
    ASSERT_TRUE(pl::PortOpen(pl::PortName));
    const int old = pl::PortHandle;
    ASSERT_NO_FATAL_FAILURE(
        SelectPort(path, End::Ok, [&] { ExpectPlain("Communication Port " + path + " NOT initialised..."); }));
    EXPECT_EQ(pl::PortName, path);
    EXPECT_FALSE(pl::PortReady);
    EXPECT_EQ(pl::PortHandle, -1);
    EXPECT_FALSE(IsOpenDescriptor(old));
    EXPECT_EQ(home.Text(), Pty(kSettings));
  }
  EXPECT_EQ(TempDir::Read(file), "");
  // The Comm Pad now refuses its commands, naming the unusable path.
  pl::PortName = home.Missing();
  comms::CommsForm->Show();
  ExpectPlain("Communication Port " + home.Missing() + " Not Initialised");
  ASSERT_TRUE(ws.Click(*comms::CommsForm->ReadBtn));
  // "Init Port" retries the same path.
  ExpectPlain("Communication Port " + home.Missing() + " NOT initialised...");
  ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
}

TEST_F(PortMenu, SelectPortCancelledOrClosedChangesNothing) {
  for (End end : {End::Cancel, End::Frame}) {
    const int fd = pl::PortHandle;
    ASSERT_NO_FATAL_FAILURE(SelectPort(other.SlavePath(), end));
    EXPECT_EQ(pl::PortName, sim.SlavePath());
    EXPECT_TRUE(pl::PortReady);
    EXPECT_EQ(pl::PortHandle, fd);
    EXPECT_TRUE(IsOpenDescriptor(fd));
    EXPECT_TRUE(Reaches(sim));
    EXPECT_EQ(home.Text(), Pty(kSettings));
  }
  EXPECT_TRUE(ws.Boxes().empty());
}

// The dialog takes any length; what is opened, named, saved and shown at the
// next showing is one and the same cut: at most 255 bytes, no character split.
TEST_F(PortMenu, SelectPortCutsThePathTo255BytesOfWholeCharacters) {
  struct Case {
    std::size_t before;  // bytes of the path up to `tail`
    std::string tail;
    std::size_t kept;
  };
  const Case cases[] = {
      {255, "/beyond", 255},
      {254, "öö", 254},
      {253, "öö", 255},
      {252, "😀x", 252},
  };
  const std::string& dir = home.Dir().Path();
  ASSERT_LT(dir.size(), 240u) << "no room for a link name in " << dir;
  char fill = 'p';
  for (const Case& c : cases) {
    const std::string text = dir + "/" + std::string(c.before - dir.size() - 1, fill++) + c.tail;
    const std::string link = text.substr(0, c.kept);
    SCOPED_TRACE(link);
    ASSERT_EQ(::symlink(other.SlavePath().c_str(), link.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(SelectPort(text, End::Ok, [&] { ExpectSaveQuestion(link, mrYes); }));
    EXPECT_EQ(pl::PortName, link);
    EXPECT_TRUE(Reaches(other));
    EXPECT_EQ(home.Text(), Replace(kSettings, "@PTY@", link));
    ASSERT_NO_FATAL_FAILURE(SelectPort(sim.SlavePath(), End::Cancel));
    EXPECT_EQ(preset, link) << "the dialog shows the path in use";
  }
}

TEST_F(PortMenu, ASettingsFileThatCannotBeWrittenAfterYesIsReportedAndThePortStays) {
  std::filesystem::remove(home.ConfPath());
  std::filesystem::create_directories(home.ConfPath());
  ASSERT_NO_FATAL_FAILURE(SelectPort(other.SlavePath(), End::Ok, [&] {
    ExpectSaveQuestion(other.SlavePath(), mrYes);
    ws.ExpectException("The port was not saved: " +
                       platform::EInOutError::FromErrno(EISDIR, "Cannot open file", home.ConfPath()).Message());
  }));
  EXPECT_EQ(pl::PortName, other.SlavePath());
  EXPECT_TRUE(pl::PortReady);
  EXPECT_TRUE(Reaches(other));
}

// A settings file grown past 1 MiB is not read, so the port is not saved
// into it: the file stays as it was, and the new port is in use.
TEST_F(PortMenu, ASettingsFileOverTheBoundIsNotWrittenOverAfterYes) {
  const std::string text = "[Main]\nComPort=/dev/kept\n; " + std::string(1u << 20, 'n') + "\n";
  home.Write(text);
  ASSERT_NO_FATAL_FAILURE(SelectPort(other.SlavePath(), End::Ok, [&] {
    ExpectSaveQuestion(other.SlavePath(), mrYes);
    ws.ExpectException("The port was not saved: Cannot read file \"" + home.ConfPath() +
                       "\": it is larger than 1 MiB, far more than any settings or project file holds (error 27)");
  }));
  EXPECT_TRUE(home.Text() == text);
  EXPECT_EQ(pl::PortName, other.SlavePath());
  EXPECT_TRUE(pl::PortReady);
  EXPECT_TRUE(Reaches(other));
}

// A settings file start-up could not read (one warning, the defaults) is not
// read by Select Port's save either: the report says the port was not saved,
// and why; the file stays as it was, and the new port is in use.
TEST_F(PortMenu, ASaveIntoASettingsFileStartUpCouldNotReadSaysThePortWasNotSaved) {
  const std::string conf = home.ConfPath();
  const std::string big = "[Main]\nComPort=/dev/kept\n; " + std::string(1u << 20, 'n') + "\n";
  struct Case {
    const char* what;
    std::string atStart;  // the start-up warning
    std::string reason;   // the system's text in the report
  };
  std::vector<Case> cases = {
      {"over 1 MiB",
       "The settings file " + conf +
           " is larger than 1 MiB, far more than a settings file holds, so it was not read. The defaults are used, "
           "and settings will not be saved over it.",
       "Cannot read file \"" + conf +
           "\": it is larger than 1 MiB, far more than any settings or project file holds (error 27)"},
      {"fifo",
       "The settings file " + conf +
           " cannot be read: it is a FIFO, not a regular file. Settings will not be saved.",
       "Cannot open file \"" + conf + "\": it is a FIFO, not a regular file"}};
  if (::geteuid() != 0)  // root reads it all the same
    cases.push_back({"unreadable",
                     "The settings file " + conf +
                         " cannot be read: Permission denied (error 13). Settings will not be saved.",
                     "Cannot open file \"" + conf + "\": Permission denied (error 13)"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Life::TearDown();
    std::filesystem::remove_all(home.Folder());
    std::filesystem::create_directories(home.Folder());
    if (std::string(c.what) == "fifo") {
      ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0);
    } else {
      TempDir::Write(conf, big);
      if (std::string(c.what) == "unreadable") {
        ASSERT_EQ(::chmod(conf.c_str(), 0), 0);
      }
    }
    beforeWindows = [&] {
      ws.ExpectMessage(c.atStart).OfType(TMsgDlgType::mtWarning).WithButtons(mbOK);
      ExpectNoPort(home.DefaultPort());
    };
    ASSERT_NO_FATAL_FAILURE(Start(std::nullopt));
    ShowMain();
    ASSERT_NO_FATAL_FAILURE(SelectPort(other.SlavePath(), End::Ok, [&] {
      ExpectSaveQuestion(other.SlavePath(), mrYes);
      ws.ExpectException("The port was not saved: " + c.reason);
    }));
    ws.VerifyExpectations();
    EXPECT_EQ(pl::PortName, other.SlavePath());
    EXPECT_TRUE(pl::PortReady);
    EXPECT_TRUE(Reaches(other));
    struct stat st {};
    ASSERT_EQ(::stat(conf.c_str(), &st), 0);
    if (std::string(c.what) == "fifo") {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
      ASSERT_EQ(::chmod(conf.c_str(), 0600), 0);
      EXPECT_TRUE(TempDir::Read(conf) == big);
    }
  }
}

TEST_F(PortMenu, InitPortReopensThePortAndReportsEitherOutcome) {
  const int fd = pl::PortHandle;
  ExpectPlain("Communication Port " + sim.SlavePath() + " initialised...");
  ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
  EXPECT_TRUE(pl::PortReady);
  EXPECT_TRUE(IsOpenDescriptor(pl::PortHandle));
  EXPECT_TRUE(fd == pl::PortHandle || !IsOpenDescriptor(fd)) << "the old descriptor was closed first";
  EXPECT_TRUE(Reaches(sim));

  pl::PortName = home.Missing();
  ExpectPlain("Communication Port " + home.Missing() + " NOT initialised...");
  ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
  EXPECT_FALSE(pl::PortReady);
  EXPECT_EQ(pl::PortHandle, -1);
  EXPECT_EQ(home.Text(), Pty(kSettings)) << "only Select Port writes the file";
}

TEST_F(PortMenu, ReleasePortClosesAnOpenPortAndIsSilentWithoutOne) {
  const int fd = pl::PortHandle;
  ExpectPlain("Communication Port " + sim.SlavePath() + " Released");
  ASSERT_TRUE(ws.Click(*Main().SystemReleasePortMenuItem));
  EXPECT_FALSE(pl::PortReady);
  EXPECT_EQ(pl::PortHandle, -1);
  EXPECT_FALSE(IsOpenDescriptor(fd));
  ws.VerifyExpectations();

  // No port open: nothing changes and no box appears (the headless widgetset
  // fails the test on any box).
  pl::PortReady = true;
  ASSERT_TRUE(ws.Click(*Main().SystemReleasePortMenuItem));
  EXPECT_TRUE(pl::PortReady);
  pl::PortReady = false;

  // The re-open at the end of a guarded operation leaves the flag as Release set it.
  Main().HideAll();
  Main().UnHideAll();
  EXPECT_TRUE(IsOpenDescriptor(pl::PortHandle));
  EXPECT_FALSE(pl::PortReady);
}

TEST_F(PortMenu, ThePortEntriesDoNothingWhileAChipOperationRuns) {
  const int fd = pl::PortHandle;
  {
    toviku::ChipOperation running;
    // No dialog, no box (the headless widgetset fails the test on either).
    ASSERT_TRUE(ws.Click(*Main().SystemSelectPortMenuItem));
    ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
    ASSERT_TRUE(ws.Click(*Main().SystemReleasePortMenuItem));
    EXPECT_EQ(pl::PortHandle, fd);
    EXPECT_TRUE(IsOpenDescriptor(fd));
    EXPECT_TRUE(pl::PortReady);
  }
  EXPECT_TRUE(Reaches(sim));
  ExpectPlain("Communication Port " + sim.SlavePath() + " Released");
  ASSERT_TRUE(ws.Click(*Main().SystemReleasePortMenuItem));
  EXPECT_FALSE(pl::PortReady);
}

// ---- only a terminal is a serial port ---------------------------------------------

TEST_F(PortMenu, APathThatIsNoTerminalIsClosedAgainUnwritten) {
  const std::string file = home.Dir().File("commands-would-land-here");
  TempDir::Write(file, "");
  const std::string fifo = home.Dir().File("a-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {file, fifo, std::string("/dev/null"), std::string("/dev/zero"), home.Dir().Path()}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(pl::PortOpen(sim.SlavePath()));
    const int old = pl::PortHandle;
    EXPECT_FALSE(pl::PortOpen(path));
    EXPECT_EQ(pl::PortHandle, -1);
    EXPECT_FALSE(IsOpenDescriptor(old)) << "the previous port is closed all the same";
    EXPECT_FALSE(pl::PortWriteByte('A'));
    EXPECT_FALSE(pl::RegWrite(0x26, 0x01));
  }
  EXPECT_EQ(TempDir::Read(file), "");
  // A pty, as a serial device, still opens.
  EXPECT_TRUE(pl::PortOpen(other.SlavePath()));
  EXPECT_TRUE(Reaches(other));
}

// ---- the port is held by one program at a time ------------------------------------

// Another program holds the programmer's port at start-up: the same report as a port
// that does not open. Once it lets go, "Init Port" gets the port, and from then on a
// second program is refused until "Release Port" or the exit lets the port go.
class HeldPort : public Life {
 protected:
  enum class Hold {
    Flock,      // a program keeping the agreement on serial ports
    Exclusive,  // a terminal program that set exclusive mode and took no flock
  };
  void HeldByAnotherProgram(Hold hold) {
    namespace so = secondopener;
    int theirs = -1;
    beforeWindows = [&] {
      theirs = ::open(sim.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      ASSERT_GE(theirs, 0);
      const int took = hold == Hold::Flock ? ::flock(theirs, LOCK_EX | LOCK_NB) : ::ioctl(theirs, TIOCEXCL);
      ASSERT_EQ(took, 0);
      ExpectNoPort(sim.SlavePath());
    };
    ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=@PTY@\nPicDevice=16f84\n"));
    ShowMain();
    EXPECT_FALSE(pl::PortReady);
    EXPECT_EQ(pl::PortHandle, -1);
    ExpectPlain("Communication Port " + sim.SlavePath() + " NOT initialised...");
    ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
    EXPECT_FALSE(pl::PortReady);
    ws.VerifyExpectations();
    int exclusive = 0;
    ASSERT_EQ(::ioctl(theirs, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive != 0, hold == Hold::Exclusive) << "their line's mode is as they set it";

    // The simulator keeps the line open, so exclusive mode outlives a bare close.
    if (hold == Hold::Exclusive) {
      ASSERT_EQ(::ioctl(theirs, TIOCNXCL), 0);
    }
    ::close(theirs);
    ExpectPlain("Communication Port " + sim.SlavePath() + " initialised...");
    ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
    EXPECT_TRUE(pl::PortReady);
    EXPECT_TRUE(pl::RegWrite(0x3A, 0x5C) && sim.Register(0x3A) == 0x5C);
    EXPECT_EQ(so::Try(sim.SlavePath(), so::How::LinkPortOpen), so::LinkRefused) << "a second copy of the program";

    ExpectPlain("Communication Port " + sim.SlavePath() + " Released");
    ASSERT_TRUE(ws.Click(*Main().SystemReleasePortMenuItem));
    EXPECT_EQ(so::Try(sim.SlavePath(), so::How::LinkPortOpen), so::GotIn) << "after Release Port";

    ExpectPlain("Communication Port " + sim.SlavePath() + " initialised...");
    ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
    EXPECT_EQ(so::Try(sim.SlavePath(), so::How::LinkPortOpen), so::LinkRefused);
    ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
    EXPECT_EQ(so::Try(sim.SlavePath(), so::How::LinkPortOpen), so::GotIn) << "after the exit";
  }
};

TEST_F(HeldPort, APortHeldByAnotherProgramIsNotOpenedAndThisOneHoldsItsOwnAlone) { HeldByAnotherProgram(Hold::Flock); }

TEST_F(HeldPort, ALineAnotherProgramPutInExclusiveModeIsNotOpenedWhoeverRunsThisOne) {
  HeldByAnotherProgram(Hold::Exclusive);
}

}  // namespace
}  // namespace lifetest
