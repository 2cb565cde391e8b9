/*
 * Gives moments of the real clock in milliseconds and splits them into a local time of day, or
 * splits a duration into hours, minutes, seconds and milliseconds. NowMs reads the function kept
 * by ClockSource whenever SetClockForTests has set one, else the system clock.
 */
#include "platform/services/TimeOfDay.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace platform {

namespace {

// Made on first use and empty until a test sets it.
std::function<std::int64_t()>& ClockSource() {
  static std::function<std::int64_t()> source;
  return source;
}

// Floor division, so moments before 1970 still split into valid fields.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // E.g. -1500/1000 truncates to -1 with remainder -500; signs differ, so -2.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t NowMs() {
  if (ClockSource()) return ClockSource()();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TimeOfDay DecodeTime(std::int64_t momentMs) {
  const std::int64_t secs = FloorDiv(momentMs, 1000);
  // With secs -2, -1500 gives 500, keeping MSec within 0..999.
  const auto ms = static_cast<int>(momentMs - secs * 1000);
  const auto t = static_cast<std::time_t>(secs);
  std::tm local{};
  ::localtime_r(&t, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, ms};
}

TimeOfDay CurrentTime() { return DecodeTime(NowMs()); }

TimeOfDay SplitDuration(std::int64_t durationMs) {
  if (durationMs < 0) return {};
  TimeOfDay d;
  d.MSec = static_cast<int>(durationMs % 1000);
  d.Sec = static_cast<int>(durationMs / 1000 % 60);
  d.Min = static_cast<int>(durationMs / 60000 % 60);
  d.Hour = static_cast<int>(durationMs / 3600000);
  return d;
}

void SetClockForTests(std::function<std::int64_t()> source) { ClockSource() = std::move(source); }

}  // namespace platform
