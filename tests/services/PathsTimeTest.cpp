/*
 * Checks the path and time helpers against fixed tables and a clock the test controls. File names
 * are cut from paths after the last slash, and durations are split into hours, minutes, seconds
 * and milliseconds without wrapping at a day. The UtcZone fixture pins TZ to UTC so that fixed
 * moments decode to known times of day. It restores TZ and the real clock afterwards, so later
 * tests see neither change.
 */
#include "platform/services/Paths.h"
#include "platform/services/TimeOfDay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace platform;

TEST(ExtractFileName, TakesThePartAfterTheLastSlash) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/home/user/a.hex", "a.hex"},
      {"a.hex", "a.hex"},
      {"/a.hex", "a.hex"},
      {"/home/user/", ""},
      {"", ""},
      {"dir/sub/x.hexprj", "x.hexprj"},
      {"C:\\dir\\a.hex", "C:\\dir\\a.hex"},  // a backslash is part of a Linux name
      {"/home/user/.tovik.conf", ".tovik.conf"},
  };
  // Streaming the path labels which case failed.
  for (const auto& c : cases) EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
}

TEST(SplitDuration, HoursMinutesSecondsMilliseconds) {
  struct Case {
    std::int64_t ms;
    int h, m, s, msec;
  };
  // For example, 61001 ms is 1 min, 1 s and 1 ms; a negative duration is expected to give all
  // zeros.
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {999, 0, 0, 0, 999},
      {61001, 0, 1, 1, 1},
      {3600000 + 2 * 60000 + 3000 + 4, 1, 2, 3, 4},
      {25LL * 3600000, 25, 0, 0, 0},  // not wrapped at a day
      {-5, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TimeOfDay d = SplitDuration(c.ms);
    EXPECT_EQ(d.Hour, c.h) << c.ms;
    EXPECT_EQ(d.Min, c.m) << c.ms;
    EXPECT_EQ(d.Sec, c.s) << c.ms;
    EXPECT_EQ(d.MSec, c.msec) << c.ms;
  }
}

namespace {

// Runs the test with the local time zone set to UTC, restored afterwards.
class UtcZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // had_ tells an unset TZ from a set one, so TearDown can unset it again rather than leave it
    // empty.
    if (const char* tz = std::getenv("TZ")) saved_ = tz, had_ = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (had_)
      ::setenv("TZ", saved_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
    // Resets the clock a test may have injected, so it does not reach later tests.
    SetClockForTests({});
  }

 private:
  std::string saved_;
  bool had_ = false;
};

}  // namespace

TEST_F(UtcZone, DecodeTimeSplitsTheLocalTimeOfDay) {
  // 2024-03-01 23:59:58.750 UTC
  const std::int64_t moment = 1709337598750;
  const TimeOfDay t = DecodeTime(moment);
  EXPECT_EQ(t.Hour, 23);
  EXPECT_EQ(t.Min, 59);
  EXPECT_EQ(t.Sec, 58);
  EXPECT_EQ(t.MSec, 750);
  // One millisecond before the epoch is expected to decode to the previous day's last millisecond,
  // not to a negative time.
  const TimeOfDay before = DecodeTime(-1);  // 1969-12-31 23:59:59.999
  EXPECT_EQ(before.Hour, 23);
  EXPECT_EQ(before.Sec, 59);
  EXPECT_EQ(before.MSec, 999);
}

TEST_F(UtcZone, DurationAcrossMidnightIsTheTrueOne) {
  std::int64_t clock = 1709337598750;  // 23:59:58.750
  // The lambda reads clock by reference, so raising clock later moves both NowMs and CurrentTime
  // on.
  SetClockForTests([&] { return clock; });
  const std::int64_t start = NowMs();
  clock += 3 * 1000 + 500;  // 00:00:02.250 the next day
  EXPECT_EQ(CurrentTime().Hour, 0);
  EXPECT_EQ(CurrentTime().Sec, 2);
  // 3500 ms elapsed gives 0:00:03.500, although the hour of day went from 23 to 0.
  const TimeOfDay d = SplitDuration(NowMs() - start);
  EXPECT_EQ(d.Hour, 0);
  EXPECT_EQ(d.Min, 0);
  EXPECT_EQ(d.Sec, 3);
  EXPECT_EQ(d.MSec, 500);
}

TEST(CurrentTime, FollowsTheRealLocalClock) {
  SetClockForTests({});
  const std::time_t now = std::time(nullptr);
  const TimeOfDay t = CurrentTime();
  std::tm local{};
  ::localtime_r(&now, &local);
  EXPECT_LE(t.MSec, 999);
  // The same minute of the day, or the next one when it turned between the two reads.
  const int ours = t.Hour * 60 + t.Min;
  const int libc = local.tm_hour * 60 + local.tm_min;
  // The modulo lets 23:59 on the system clock match 00:00 on the helper's.
  EXPECT_TRUE(ours == libc || ours == (libc + 1) % 1440) << ours << " vs " << libc;
}
