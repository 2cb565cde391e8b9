// The time of day and the moments from which durations are taken.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct TimeOfDay {
  int Hour = 0;  // 0..23 for a time of day; any count for a duration
  int Min = 0;   // 0..59
  int Sec = 0;   // 0..59
  int MSec = 0;  // 0..999
};

// A moment of the real clock [ms since 1970-01-01 00:00 UTC]. The difference of
// two moments is the true elapsed time, also across midnight and across a
// change of the local time offset.
std::int64_t NowMs();

// The local time of day of a moment (the local offset of that moment applied).
TimeOfDay DecodeTime(std::int64_t momentMs);

// The local time of day now: DecodeTime(NowMs()).
TimeOfDay CurrentTime();

// A duration [ms] split into hours (not wrapped at 24), minutes, seconds and
// milliseconds; a negative duration (the clock set back) gives all zeros.
TimeOfDay SplitDuration(std::int64_t durationMs);

// Test seam: NowMs() returns `source()` while set; an empty function restores
// the real clock.
void SetClockForTests(std::function<std::int64_t()> source);

}  // namespace platform
