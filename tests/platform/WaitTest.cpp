// The headless widgetset's wait for the next event: it sleeps until a timer
// is due or a posted action can run, instead of returning at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestForms.h"

using namespace platform;
using namespace std::chrono_literals;

namespace tt {
namespace {

// Every test starts from a shown main form whose timer runs once per enable.
class WaitTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    f = &MainShown();
    // MainShown logged create/show/activate. Clearing the log leaves only what each test itself
    // causes.
    f->log.clear();
    // TimerTimer disables the timer on its first tick, so each enable yields exactly one "timer"
    // entry.
    f->timerStopsItself = true;
  }
  // A Delay-style wait: loops on its own flag around the wait.
  size_t WaitForTimer(unsigned ms) {
    // The interval is set before enabling, so the first tick is due `ms` after this point.
    f->Timer->SetInterval(ms);
    f->Timer->SetEnabled(true);
    size_t turns = 0;
    // The empty check guards back(). The loop counts how many waits it took to see the tick.
    while (f->log.empty() || f->log.back() != "timer") {
      Application().WaitAndProcessMessages();
      ++turns;
    }
    return turns;
  }
  TTestForm* f = nullptr;
};

TEST_F(WaitTest, SleepsUntilTheTimerIsDueThenRunsIt) {
  const auto start = std::chrono::steady_clock::now();
  const size_t passes = ws.ProcessCount();
  // A 20 ms timer must take exactly one wait and one processing pass. Two or more would mean the
  // wait returned early and looped.
  EXPECT_EQ(WaitForTimer(20), 1u) << "one wait, one pass: no polling";
  EXPECT_EQ(ws.ProcessCount() - passes, 1u);
  // That single wait must have slept at least the interval.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  EXPECT_EQ(f->log, (std::vector<std::string>{"timer"}));
}

TEST_F(WaitTest, APostedActionEndsTheWaitAtOnceAndTheTimerStillComes) {
  // The posted click is ready at once, so the first wait ends before the 30 ms timer is due.
  ws.Post([&] { ws.Click(*f->GroupBtn); });
  f->Timer->SetInterval(30);
  f->Timer->SetEnabled(true);
  Application().WaitAndProcessMessages();
  EXPECT_EQ(f->log, (std::vector<std::string>{"groupbtn"})) << "the click came first, the timer is not due";
  while (f->log.back() != "timer") Application().WaitAndProcessMessages();
  EXPECT_EQ(f->log, (std::vector<std::string>{"groupbtn", "timer"}));
}

TEST_F(WaitTest, APostWaitingOnAnotherThreadIsDeliveredWhenItsConditionHolds) {
  std::atomic<bool> ready{false};
  // The action may run only once `ready` is true, which another thread sets after about 5 ms.
  ws.PostWhen([&] { return ready.load(); }, [&] { ws.Click(*f->GroupBtn); });
  std::thread other([&] {
    std::this_thread::sleep_for(5ms);
    ready = true;
  });
  while (f->log.empty()) Application().WaitAndProcessMessages();
  // The thread is joined before the checks, so it cannot outlive `ready`.
  other.join();
  EXPECT_EQ(f->log, (std::vector<std::string>{"groupbtn"}));
  EXPECT_EQ(ws.PendingPosts(), 0u);
}

TEST_F(WaitTest, InstantTimersJumpTheClockInsteadOfSleeping) {
  // With instant timers, ws.Now() jumps ahead to the due time. A 60 000 ms interval then costs one
  // wait, not a real minute.
  ws.SetInstantTimers(true);
  const auto start = ws.Now();
  const auto realStart = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForTimer(60'000), 1u);
  EXPECT_GE(ws.Now() - start, 60s);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, 30s) << "the minute was not slept";
}

// With no timer or post pending, each call must still return after one pass.
TEST_F(WaitTest, WithNothingScheduledItReturnsAfterAPassWithoutFailing) {
  const size_t passes = ws.ProcessCount();
  for (int i = 0; i < 3; ++i) Application().WaitAndProcessMessages();
  EXPECT_EQ(ws.ProcessCount() - passes, 3u);
  // WaitCount is absolute, which shows that nothing before this test waited.
  EXPECT_EQ(ws.WaitCount(), 3u);
  EXPECT_TRUE(f->log.empty());
}

}  // namespace
}  // namespace tt
