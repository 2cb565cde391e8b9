// The batch while it runs: Stop, Continue and Abort through posted clicks,
// the silent box read afresh at every message, the silent summary with the
// batch's true duration, and one chip operation at a time.
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "platform/services/TimeOfDay.h"

namespace batchtest {
namespace {

class BatchControl : public BatchFixture {
 protected:
  void TearDown() override {
    platform::SetClockForTests({});
    BatchFixture::TearDown();
  }
  // Program memory 0000-00FF (32 blocks) and data 00-0F, with words to write.
  void LongWrite(const std::string& steps) {
    Choose("PD", steps);
    Ranges("0000", "00FF", "00", "0F");
    for (unsigned a = 0; a < 0x100; ++a) SetProgCell(a, simlog::Hex4(0x2000 + a));
  }
  int Position() const { return Main().ProgressBar->Position(); }
  bool Writing() const { return Main().MsgLabel->Caption() == "Writing Program Memory ..."; }
};

TEST_F(BatchControl, StopPausesTheWriteAndContinueFinishesIt) {
  LongWrite("W");
  Set(Main().SilentCbx, true);
  toviku::TMainForm& f = Main();
  int paused = -1;
  std::vector<int> whilePaused;
  // Stop once the first block is done, when more than 30 are still to come.
  ws.PostWhen([&] { return Writing() && Position() > 0; },
              [&] {
                ASSERT_TRUE(ws.Click(*f.StopBtn));
                paused = Position();
              });
  for (int i = 0; i < 5; ++i)
    ws.Post([&] {
      whilePaused.push_back(Position());
      EXPECT_FALSE(f.StartBtn->Enabled());
      EXPECT_FALSE(f.StopBtn->Enabled());
      EXPECT_TRUE(f.ContinueBtn->Enabled());
      EXPECT_TRUE(f.AbortBtn->Enabled());
    });
  ws.Post([&] { ASSERT_TRUE(ws.Click(*f.ContinueBtn)); });
  ExpectSummary();
  Start();
  ws.VerifyExpectations();
  ASSERT_GT(paused, 0);
  EXPECT_LT(paused, 0x100);
  EXPECT_EQ(whilePaused, std::vector<int>(5, paused));  // no reply taken while paused
  EXPECT_EQ(Ops(), (std::vector<std::string>{"WP", "WD"}));
  for (unsigned a = 0; a < 0x100; ++a) ASSERT_EQ(sim.ProgramWord(uint16_t(a)), 0x2000 + a) << a;
  ExpectReleased();
}

// Abort ends the batch after the aborted loop returns: no success box for the
// write, no further target or step, no summary. "Start" is enabled at once; a
// click on it while the aborted loop unwinds is ignored.
class AbortBatch : public BatchControl, public ::testing::WithParamInterface<bool> {};

// Without silent mode no success box comes for the aborted write; in silent
// mode no summary comes.
TEST_P(AbortBatch, EndsTheBatchWithoutAMessageAndStartIsIgnoredUntilItHasEnded) {
  LongWrite("WV");
  toviku::TMainForm& f = Main();
  Set(f.SilentCbx, GetParam());
  bool startClicked = false;
  int depth = -1;
  ws.PostWhen([&] { return Writing() && Position() > 0; }, [&] { ASSERT_TRUE(ws.Click(*f.StopBtn)); });
  ws.Post([&] {
    ASSERT_TRUE(ws.Click(*f.AbortBtn));
    EXPECT_TRUE(f.StartBtn->Enabled());
    EXPECT_FALSE(f.StopBtn->Enabled());
    depth = toviku::OperationDepth;
    startClicked = ws.Click(*f.StartBtn);
    EXPECT_EQ(toviku::OperationDepth, depth);  // still the one batch
  });
  Start();
  ws.VerifyExpectations();
  EXPECT_TRUE(startClicked);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  ExpectReleased();
  EXPECT_TRUE(WaitPoweredOff());
  EXPECT_EQ(Ops(), std::vector<std::string>{"WP"});
  EXPECT_NE(sim.ProgramWord(0xFF), 0x20FF);  // the write did not run to its end

  // Once it has ended, Start runs a new batch.
  ws.trace.clear();
  sim.ClearLog();
  Set(f.SilentCbx, true);
  ExpectSummary();
  Start();
  ws.VerifyExpectations();
  EXPECT_TRUE(WaitPoweredOff());
  EXPECT_EQ(Ops(), (std::vector<std::string>{"WP", "WD", "VP", "VD"})) << Logged();
  EXPECT_EQ(sim.ProgramWord(0xFF), 0x20FF);
}

INSTANTIATE_TEST_SUITE_P(Silent, AbortBatch, ::testing::Bool());

// Stop during a step without a loop pauses nothing; the next loop runs, and
// Abort then ends the batch at its next check.
TEST_F(BatchControl, StopDuringASingleLocationPausesNothingAndAbortEndsAtTheNextCheck) {
  toviku::TMainForm& f = Main();
  Choose("PI", "B");
  Ranges("0000", "003F", "00", "0F");
  // Blank check: program memory first, then the ID code. Stop during the ID
  // code's read; it runs on, and its success box comes.
  ws.PostWhen([&] { return f.MsgLabel->Caption() == "ID Code Blanc Check..."; },
              [&] {
                ASSERT_TRUE(ws.Click(*f.StopBtn));
                ASSERT_TRUE(ws.Click(*f.AbortBtn));
              });
  ws.ExpectMessage("Program Memory Blanc Check... OK!");
  Start();
  ws.VerifyExpectations();
  // The ID code's operation ran to its end and returned success; the abort
  // check after it ended the batch before its success box.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"BP", "L"}));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Program Memory Blanc Check... OK!]"});
  ExpectReleased();
}

// The silent box belongs to no group: changed during a batch, it counts from
// the next message on.
TEST_F(BatchControl, SilentModeIsReadAfreshAtEveryMessage) {
  toviku::TMainForm& f = Main();
  LongWrite("WV");
  ws.PostWhen([&] { return Writing(); }, [&] { ASSERT_TRUE(ws.Click(*f.SilentCbx)); });
  ExpectSummary();
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Batch Done]"});

  // And back: the write's own box comes, and no summary.
  ws.trace.clear();
  ws.PostWhen([&] { return Writing(); }, [&] { ASSERT_TRUE(ws.Click(*f.SilentCbx)); });
  for (const char* box : {"Program Memory Write... OK!", "Data Memory Write... OK!", "Program Memory Verify... OK!",
                          "Data Memory Verify... OK!"})
    ws.ExpectMessage(box);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(Boxes().size(), 4u);
}

// The erase of the parts with calibration data offers its options only
// outside silent mode.
TEST_F(BatchControl, TheEraseOptionsAreOfferedOnlyOutsideSilentMode) {
  UseDevice("12f629/675");
  toviku::TMainForm& f = Main();
  Choose("P", "E");
  ws.ExpectModal("TEraseOptionsForm", {}, mrOk);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(ws.Modals(), std::vector<std::string>{"TEraseOptionsForm"});
  Set(f.SilentCbx, true);
  ExpectSummary();
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(ws.Modals().size(), 1u);
  ExpectReleased();
}

struct DurationCase {
  const char* name;
  int startHour, startMin, startSec, startMs;  // local time of day at Start
  long long durationMs;
  const char* summary;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }

class SilentSummary : public BatchControl, public ::testing::WithParamInterface<DurationCase> {};

// The moment of a local time of day on a fixed date [ms of the real clock].
int64_t LocalMoment(int hour, int min, int sec, int ms) {
  std::tm t{};
  t.tm_year = 2025 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 14;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  t.tm_isdst = -1;
  return int64_t(std::mktime(&t)) * 1000 + ms;
}

TEST_P(SilentSummary, ShowsTheTrueDurationOfTheBatch) {
  const DurationCase& c = GetParam();
  toviku::TMainForm& f = Main();
  int64_t now = LocalMoment(c.startHour, c.startMin, c.startSec, c.startMs);
  platform::SetClockForTests([&] { return now; });
  Choose("I", "R");
  Set(f.SilentCbx, true);
  // The ID read takes its turn at the events: the clock moves on meanwhile.
  ws.Post([&] { now += c.durationMs; });
  ws.ExpectMessage(c.summary).OfType(TMsgDlgType::mtInformation).WithButtons(platform::mbOK);
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(ws.PendingPosts(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SilentSummary,
    ::testing::Values(
        DurationCase{"Quick", 10, 0, 0, 0, 0, "Batch Done !...  In 0 H: 0 M: 0 S: 0 mS"},
        DurationCase{"OneMinuteFiveSeconds", 10, 0, 0, 0, 65250, "Batch Done !...  In 0 H: 1 M: 5 S: 250 mS"},
        DurationCase{"AcrossMidnight", 23, 59, 58, 500, 5250, "Batch Done !...  In 0 H: 0 M: 5 S: 250 mS"},
        DurationCase{"HoursAcrossMidnight", 22, 30, 0, 0, 2 * 3600000LL + 3 * 60000 + 4 * 1000 + 7,
                     "Batch Done !...  In 2 H: 3 M: 4 S: 7 mS"}),
    [](const ::testing::TestParamInfo<DurationCase>& i) { return std::string(i.param.name); });

// ---- one chip operation at a time ----------------------------------------------

struct Intruder {
  const char* name;
  void (toviku::TMainForm::*handler)(platform::TObject*);
};

void PrintTo(const Intruder& c, std::ostream* os) { *os << c.name; }

class OneAtATime : public BatchControl, public ::testing::WithParamInterface<Intruder> {};

// While the unguarded read of the configuration word takes its turn at the
// events, every other chip operation is refused: no question, nothing sent.
TEST_P(OneAtATime, EveryOtherOperationIsRefusedWhileAReadRuns) {
  toviku::TMainForm& f = Main();
  Choose("PDIC", "WV");  // a batch that would run if Start were taken
  bool delivered = false;
  ws.Post([&] {
    (f.*GetParam().handler)(nullptr);
    delivered = true;
  });
  ASSERT_TRUE(ws.Click(*f.ReadConfigBtn));
  EXPECT_TRUE(delivered);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(Ops(), std::vector<std::string>{"L"});
  EXPECT_EQ(f.MsgLabel->Caption(), "Ready");
}

INSTANTIATE_TEST_SUITE_P(Handlers, OneAtATime,
                         ::testing::Values(Intruder{"Start", &toviku::TMainForm::StartBtnClick},
                                           Intruder{"ReadConfig", &toviku::TMainForm::ReadConfigBtnClick},
                                           Intruder{"WriteConfig", &toviku::TMainForm::WriteConfigBtnClick},
                                           Intruder{"ReadIDCode", &toviku::TMainForm::ReadIDCodeBtnClick},
                                           Intruder{"WriteIDCode", &toviku::TMainForm::WriteIDCodeBtnClick},
                                           Intruder{"OsCalRead", &toviku::TMainForm::OsCalReadBtnClick},
                                           Intruder{"WriteOscal", &toviku::TMainForm::WriteOscalBtnClick},
                                           Intruder{"WriteConfigTest",
                                                    &toviku::TMainForm::WriteConfigTestMenuItemClick},
                                           Intruder{"ProtectAll", &toviku::TMainForm::ActionProtectMenuItemClick}),
                         [](const ::testing::TestParamInfo<Intruder>& i) { return std::string(i.param.name); });

// The same during a batch, for the handlers whose controls the guard leaves
// reachable or that a click already queued could still reach.
TEST_F(BatchControl, ASingleOperationQueuedDuringABatchIsRefused) {
  toviku::TMainForm& f = Main();
  Choose("I", "R");
  Set(f.SilentCbx, true);
  ws.Post([&] {
    f.ReadIDCodeBtnClick(nullptr);
    f.ActionProtectMenuItemClick(nullptr);
  });
  ExpectSummary();
  Start();
  ws.VerifyExpectations();
  EXPECT_EQ(ws.PendingPosts(), 0u);
  EXPECT_EQ(Ops(), std::vector<std::string>{"L"});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Batch Done]"});
}

}  // namespace
}  // namespace batchtest
