// The operation guard: what HideAll locks and UnHideAll releases, the Stop,
// Continue and Abort buttons steering a running loop, the timed wait that
// handles clicks while it sleeps, and the busy mark that keeps the Comm Pad
// off the line while a chip operation runs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "GuardFixture.h"
#include "images/ProgMem.h"

namespace guardtest {
namespace {

using namespace std::chrono_literals;
using toviku::AbortRequested;
using toviku::Stopped;

class GuardTest : public GuardOnSim {};

// Everything locked while an operation runs: the settings groups, the Action
// and System menus and Start; Stop is the one button to press.
const std::map<std::string, bool> kLocked = {
    {"DeviceBox", false},      {"OscBox", false},        {"OscillatorGroupBox", true},
    {"ConfigOptBox", false},   {"ProtectionBox", false}, {"ProgMemBox", false},
    {"DataMemBox", false},     {"ConfigBox", false},     {"IDBox", false},
    {"OscalBox", false},       {"TargetsBox", false},    {"ToDoBox", false},
    {"SilentCbx", true},       {"StartBtn", false},      {"StopBtn", true},
    {"ContinueBtn", false},    {"AbortBtn", false},      {"FileMenuItem", true},
    {"ProjectMenuItem", true}, {"ViewMenuItem", true},   {"ActionMenuItem", false},
    {"SystemMenuItem", false}, {"AboutMenuItem", true}};

TEST_F(GuardTest, HideAllLocksTheSettingsAndUnHideAllReleasesThemWithTheStatusAndBarReset) {
  Use("12f629/675");  // data EEPROM and a calibration word: both device groups on
  const auto before = GuardedStates();
  ASSERT_TRUE(before.at("DataMemBox"));
  ASSERT_TRUE(before.at("OscalBox"));
  EXPECT_EQ(Buttons(), kIdle);

  Main().HideAll();
  EXPECT_EQ(GuardedStates(), kLocked);
  EXPECT_TRUE(Main().ProgressBar->BarShowText());
  // What stays usable really takes the user's clicks.
  EXPECT_TRUE(ws.Click(*Main().SilentCbx));
  EXPECT_TRUE(ws.Click(*Main().ViewProgramMemoryMenuItem));
  EXPECT_TRUE(ProgMem::ProgMemForm->Showing());

  Main().MsgLabel->SetCaption("Ready");  // the batch's closing text
  Main().ProgressBar->SetMax(64);
  Main().ProgressBar->SetPosition(40);
  Main().UnHideAll();
  EXPECT_EQ(GuardedStates(), before);
  EXPECT_EQ(Buttons(), kIdle);
  EXPECT_EQ(Main().MsgLabel->Caption(), "Ready...");
  EXPECT_EQ(Main().ProgressBar->Max(), 1000);
  EXPECT_EQ(Main().ProgressBar->Position(), Main().ProgressBar->Min());
  EXPECT_FALSE(Main().ProgressBar->BarShowText());
  EXPECT_TRUE(sim.Log().empty()) << "the guard sends nothing to the programmer";
}

TEST_F(GuardTest, TheDeviceDependentGroupsComeBackAsHideAllFoundThem) {
  struct Case {
    const char* part;
    bool eeprom, oscal;
  } const cases[] = {
      {"16c554", false, false}, {"12c508/518", false, true}, {"16f628a", true, false}, {"16f630/676", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Use(c.part);
    ASSERT_EQ(Main().DataMemBox->Enabled(), c.eeprom);
    ASSERT_EQ(Main().OscalBox->Enabled(), c.oscal);
    Main().HideAll();
    EXPECT_FALSE(Main().DataMemBox->Enabled());
    EXPECT_FALSE(Main().OscalBox->Enabled());
    Main().UnHideAll();
    EXPECT_EQ(Main().DataMemBox->Enabled(), c.eeprom);
    EXPECT_EQ(Main().OscalBox->Enabled(), c.oscal);
  }
}

TEST_F(GuardTest, ADeviceChangedUnderTheGuardDoesNotDecideTheRelease) {
  // The Project menu stays usable, and loading a project sets the device.
  Use("16f628a");  // EEPROM, no calibration word
  Main().HideAll();
  Main().SetDeviceValues("12c508/518", false);  // no EEPROM, a calibration word
  Main().UnHideAll();
  EXPECT_TRUE(Main().DataMemBox->Enabled());
  EXPECT_FALSE(Main().OscalBox->Enabled());
}

TEST_F(GuardTest, StopContinueAndAbortSetTheFlagsAndTheButtonsOfTheirTable) {
  Use("16f628a");
  Main().HideAll();
  EXPECT_EQ(Buttons(), kRunning);
  // Each click is refused (and fails the test) unless the button is enabled.
  ASSERT_TRUE(ws.Click(*Main().StopBtn));
  EXPECT_TRUE(Stopped);
  EXPECT_EQ(Buttons(), kPaused);
  ASSERT_TRUE(ws.Click(*Main().ContinueBtn));
  EXPECT_FALSE(Stopped);
  EXPECT_EQ(Buttons(), kRunning);
  ASSERT_TRUE(ws.Click(*Main().StopBtn));
  ASSERT_TRUE(ws.Click(*Main().AbortBtn));
  EXPECT_TRUE(AbortRequested);
  EXPECT_TRUE(Stopped) << "Abort leaves the pause flag for the next loop to clear";
  EXPECT_EQ(Buttons(), kAborting);
  Main().UnHideAll();
  EXPECT_EQ(Buttons(), kIdle);
}

TEST_F(GuardTest, AbortedReleasesTheGuardOnlyWhenTold) {
  Use("16f628a");
  Main().HideAll();
  EXPECT_FALSE(Main().Aborted(false));
  EXPECT_EQ(GuardedStates(), kLocked);
  Main().MsgLabel->SetCaption("Reading Program Memory ...");
  EXPECT_TRUE(Main().Aborted(true));
  EXPECT_EQ(Buttons(), kIdle);
  EXPECT_EQ(Main().MsgLabel->Caption(), "Ready...");
  EXPECT_TRUE(Main().ActionMenuItem->Enabled());
}

TEST_F(GuardTest, UnHideAllOpensThePortAgainAndLeavesPortReadyAlone) {
  Use("16f628a");
  ws.ExpectMessage("Communication Port " + sim.SlavePath() + " Released");
  ASSERT_TRUE(ws.Click(*Main().SystemReleasePortMenuItem));
  ASSERT_FALSE(ProgrammerLink::PortReady);
  ASSERT_LT(ProgrammerLink::PortHandle, 0);
  Main().HideAll();
  Main().UnHideAll();
  EXPECT_GT(ProgrammerLink::PortHandle, 0);
  EXPECT_FALSE(ProgrammerLink::PortReady) << "the user's released port stays released";
  EXPECT_EQ(ProgrammerLink::PortName, sim.SlavePath());
  uint8_t value = 0;
  EXPECT_TRUE(ProgrammerLink::RegRead(0x26, value)) << "the re-opened line works";

  // With the port ready the release gives a fresh descriptor on the same path.
  ProgrammerLink::PortReady = true;
  Main().HideAll();
  Main().UnHideAll();
  EXPECT_TRUE(ProgrammerLink::PortReady);
  EXPECT_TRUE(ProgrammerLink::RegRead(0x26, value));
}

TEST_F(GuardTest, DelaySleepsUntilItsTimerAndHandlesAClickMeanwhile) {
  Use("16f628a");
  Main().HideAll();
  ws.Post([this] { ws.Click(*Main().StopBtn); });
  const size_t passes = ws.ProcessCount();
  const auto start = std::chrono::steady_clock::now();
  Main().Delay(25);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
  EXPECT_TRUE(Stopped) << "the click was handled inside the wait";
  EXPECT_EQ(Buttons(), kPaused);
  EXPECT_EQ(Waits(), "25");
  EXPECT_TRUE(toviku::DelayDone);
  EXPECT_FALSE(Main().DelayTimer->Enabled());
  // One pass for the click, one after the sleep for the timer (the same one
  // when the machine was slow enough for both to be due): no polling.
  EXPECT_LE(ws.ProcessCount() - passes, 2u);
  Main().UnHideAll();

  // The shortest wait still handles what is pending before it ends.
  bool handled = false;
  ws.Post([&handled] { handled = true; });
  Main().Delay(1);
  EXPECT_TRUE(handled);
  EXPECT_EQ(Waits(), "25 1");
}

// A loop as the operations run theirs under the guard: one block's worth of
// timed waiting per turn while running, a paused turn while stopped, and the
// abort flag tested at the end of every turn. `trace` gets "B" for a block,
// "p" for a paused turn and whatever the scripted clicks add.
bool GuardedLoop(int blocks, std::string& trace) {
  toviku::ChipOperation operation;
  Stopped = AbortRequested = toviku::WorkDone = false;
  int done = 0;
  while (done < blocks) {
    if (!Stopped) {
      toviku::MainForm->Delay(25);
      ++done;
      trace += "B";
    } else {
      toviku::MainForm->PausedTurn();
      trace += "p";
    }
    if (AbortRequested) return true;
  }
  return true;
}

TEST_F(GuardTest, StopThenContinueDuringARunningLoop) {
  Use("16f628a");
  std::string trace;
  int blocks = 0;
  auto count = [&trace, &blocks] { return blocks = int(std::count(trace.begin(), trace.end(), 'B')); };
  // Continue comes from another thread's signal after a while: the paused
  // loop must sleep through it, not turn.
  std::atomic<bool> comeBack{false};
  std::thread user;
  ws.PostWhen([&] { return count() >= 2; },
              [&] {
                ASSERT_TRUE(ws.Click(*Main().StopBtn));
                trace += "[stop]";
                user = std::thread([&comeBack] {
                  std::this_thread::sleep_for(30ms);
                  comeBack = true;
                });
              });
  ws.PostWhen([&] { return comeBack.load() && count() >= 3; },
              [&] {
                EXPECT_EQ(Buttons(), kPaused);
                ASSERT_TRUE(ws.Click(*Main().ContinueBtn));
                trace += "[continue]";
              });
  Main().HideAll();
  EXPECT_TRUE(GuardedLoop(5, trace));
  Main().UnHideAll();
  user.join();
  // The stop lands inside the third block's wait, which ends; then one paused
  // turn sleeps until the user comes back, and the last two blocks run.
  EXPECT_EQ(trace, "BB[stop]B[continue]pBB");
  EXPECT_EQ(Waits(), "25 25 25 25 25");
  EXPECT_TRUE(sim.Log().empty());
}

TEST_F(GuardTest, StopThenAbortEndsTheLoopAndStartIsEnabledAtOnceButStartsNothing) {
  Use("16f628a");
  Main().PrgMemTargetCbx->SetChecked(true);
  Main().ToDoReadCbx->SetChecked(true);
  std::string trace;
  ws.PostWhen([&] { return trace == "B"; },
              [&] {
                ASSERT_TRUE(ws.Click(*Main().StopBtn));
                trace += "[stop]";
              });
  ws.PostWhen([&] { return trace == "B[stop]B"; },
              [&] {
                ASSERT_TRUE(ws.Click(*Main().AbortBtn));
                trace += "[abort]";
                EXPECT_TRUE(Main().StartBtn->Enabled()) << "before the aborted loop has returned";
                // A click on Start inside the aborted loop is taken and ignored: no
                // second batch inside the first.
                EXPECT_TRUE(ws.Click(*Main().StartBtn));
                EXPECT_EQ(Buttons(), kAborting);
              });
  Main().HideAll();
  EXPECT_TRUE(GuardedLoop(5, trace));
  EXPECT_TRUE(Main().Aborted(AbortRequested));
  EXPECT_EQ(trace, "B[stop]B[abort]p");
  EXPECT_TRUE(Stopped);
  EXPECT_EQ(Buttons(), kIdle);
  EXPECT_TRUE(sim.Log().empty()) << "the ignored Start sent nothing";
  EXPECT_TRUE(ws.Boxes().empty());
}

// Every load the File and Project menus offer, and Quit, chosen while a
// batch stands paused: each says that an operation is running, shows no file
// dialog and changes nothing; once the batch has ended, they act again.
TEST_F(GuardTest, ALoadChosenWhileAnOperationStandsPausedSaysSoAndLoadsNothing) {
  Use("12f629/675");  // a calibration word: Load Osccal is offered
  toviku::TMainForm& f = Main();
  ASSERT_TRUE(f.LoadOscalMenuItem->Enabled());
  sim.SetProgramWord(0, 0x1234);
  const std::string hex = home.Dir().File("a.hex");
  TempDir::Write(hex, ":020000000528D1\n:00000001FF\n");
  const std::string project = home.Dir().File("a.hexprj");
  TempDir::Write(project, "[Main]\nPicDevice=16f84\n\n[Files]\nOpen=" + hex + "\n");
  f.PrgMemTargetCbx->SetChecked(true);
  f.OpenDialog1->SetFileName(hex);
  ws.ExpectMessage("File loaded successfully");
  ASSERT_TRUE(f.LoadPicFile(true));
  ASSERT_EQ(ProgCell(0), "2805");
  ASSERT_TRUE(f.ReLoadMenuItem->Enabled());
  f.ProgEndMaskEdit->SetText("03FF");  // the whole program memory: the load set its end to the file's
  toviku::ProjectFileName = project;
  const std::string caption = f.Caption();
  f.ToDoReadCbx->SetChecked(true);
  Clear();

  struct Entry {
    platform::TMenuItem* item;
    const char* action;
  };
  const Entry entries[] = {{f.FileOpenMenuItem, "load a file"},
                           {f.ReLoadMenuItem, "reload the file"},
                           {f.LoadOscalMenuItem, "load a calibration file"},
                           {f.ProjectLoadMenuItem, "load a project"},
                           {f.FileQuitMenuItem, "exit"}};
  std::vector<std::string> refused;
  ws.PostWhen([&] { return f.MsgLabel->Caption() == "Reading Program Memory ..." && f.ProgressBar->Position() > 0; },
              [&] { ASSERT_TRUE(ws.Click(*f.StopBtn)); });
  ws.PostWhen([&] { return Buttons() == kPaused; },
              [&] {
                for (const Entry& e : entries) {
                  SCOPED_TRACE(e.item->Name());
                  EXPECT_TRUE(e.item->Enabled()) << "the guard leaves the File and Project menus usable";
                  ws.ExpectMessage(std::string("An operation is running. Let it end, or Stop and Abort it, "
                                               "before you ") +
                                   e.action + ".")
                      .OfType(TMsgDlgType::mtWarning)
                      .WithButtons(platform::mbOK);
                  ASSERT_TRUE(ws.Click(*e.item));
                  ws.VerifyExpectations();
                  refused.push_back(e.action);
                }
                EXPECT_EQ(Buttons(), kPaused) << "still paused";
                ASSERT_TRUE(ws.Click(*f.AbortBtn));
              });
  ASSERT_TRUE(ws.Click(*f.StartBtn));
  ASSERT_EQ(refused.size(), std::size(entries));
  EXPECT_EQ(Buttons(), kIdle);
  EXPECT_TRUE(ws.Dialogs().empty()) << "no file dialog";
  EXPECT_EQ(ProgCell(0), "1234") << "the chip's word the read took, not the file's";
  EXPECT_EQ(toviku::CurDev.Name, "12f629/675");
  EXPECT_EQ(f.Caption(), caption);
  EXPECT_EQ(toviku::ProjectFileName, project);
  EXPECT_EQ(f.OpenDialog1->FileName(), hex);
  EXPECT_TRUE(f.Showing());
  EXPECT_FALSE(platform::Application().Terminated());

  // The guard has let go: the same entry loads again.
  ws.ExpectMessage("File loaded successfully");
  ASSERT_TRUE(ws.Click(*f.ReLoadMenuItem));
  EXPECT_EQ(ProgCell(0), "2805");
}

TEST_F(GuardTest, ChipOperationMarksTheLineBusyForItsLifetimeAlsoWhenAnErrorEscapes) {
  EXPECT_FALSE(toviku::OperationRunning());
  {
    toviku::ChipOperation outer;
    EXPECT_TRUE(toviku::OperationRunning());
    EXPECT_TRUE(comms::ChipOperationRunning);
    {
      toviku::ChipOperation inner;  // an operation's own steps mark it again
      EXPECT_EQ(toviku::OperationDepth, 2);
    }
    EXPECT_TRUE(comms::ChipOperationRunning) << "the outer operation still runs";
    try {
      toviku::ChipOperation failing;
      throw std::runtime_error("\"$00_0\" is an invalid integer");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(toviku::OperationDepth, 1);
  }
  EXPECT_FALSE(toviku::OperationRunning());
  EXPECT_FALSE(comms::ChipOperationRunning);
}

TEST_F(GuardTest, TheCommPadIsRefusedDuringAnEraseAndServedAfterIt) {
  Use("16f628a");
  comms::CommsForm->Show();
  comms::CommsForm->AddressEdit->SetText("26");
  ws.ExpectMessage("This Process will Unprotect and Erase the Device! Proceed?").Answer(mrOk);
  ws.ExpectMessage("Programmer busy: wait until the running operation has ended");
  size_t logAtClick = 0;
  // Clicked while the erase waits for the chip after its first command.
  ws.PostWhen([this] { return !waits.empty() || Count(LogEntry::Kind::Write, 0x27) > 0; },
              [&] {
                logAtClick = sim.Log().size();
                ASSERT_TRUE(ws.Click(*comms::CommsForm->ReadBtn));
              });
  ASSERT_TRUE(ws.Click(*Main().ActionErasePicMenuItem));
  ASSERT_GT(logAtClick, 0u);
  EXPECT_EQ(Count(LogEntry::Kind::Read, 0x26), 0u) << "nothing of the Comm Pad reached the line";
  EXPECT_EQ(LastCommand(), "20|02");

  ASSERT_TRUE(ws.Click(*comms::CommsForm->ReadBtn));
  EXPECT_EQ(Count(LogEntry::Kind::Read, 0x26), 1u) << "served once the erase has ended";
}

TEST_F(GuardTest, StopDuringAnEraseHasNothingToPauseButEnablesContinueAndAbort) {
  Use("16f628a");
  ws.ExpectMessage("This Process will Unprotect and Erase the Device! Proceed?").Answer(mrOk);
  std::string during;
  ws.PostWhen([this] { return Count(LogEntry::Kind::Write, 0x27) > 0; },
              [&] {
                ASSERT_TRUE(ws.Click(*Main().StopBtn));
                during = Buttons();
              });
  ASSERT_TRUE(ws.Click(*Main().ActionErasePicMenuItem));
  EXPECT_EQ(during, kPaused);
  EXPECT_EQ(Count(LogEntry::Kind::Write, 0x27), 2u) << "both erase commands went out";
  EXPECT_EQ(LastCommand(), "20|02");
  EXPECT_TRUE(Stopped) << "left for the next loop to clear";
  EXPECT_EQ(Buttons(), kIdle);
}

}  // namespace
}  // namespace guardtest
