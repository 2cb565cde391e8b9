#include "platform/qt/ScreenPlace.h"

#include <algorithm>
#include <limits>

namespace platform::qt {

namespace {

// One axis in 64 bits: a remembered place near the int limits must not wrap
// round onto a screen. `end` is one past the last pixel.
struct Span {
  long long start, end;
};

Span Across(const QRect& area) { return {area.left(), 0LL + area.left() + area.width()}; }
Span Down(const QRect& area) { return {area.top(), 0LL + area.top() + area.height()}; }

long long Gap(Span a, Span b) { return std::max({0LL, b.start - a.end, a.start - b.end}); }

// The frame's start on one axis: kept where the whole frame fits inside, else
// moved just inside; at the area's start where the frame is the larger.
int Into(int start, int size, const Span& area) {
  if (size >= area.end - area.start) return static_cast<int>(area.start);
  return static_cast<int>(std::clamp<long long>(start, area.start, area.end - size));
}

}  // namespace

bool TitleReachable(QPoint place, QSize frame, const QRect& area) {
  const Span across = Across(area), down = Down(area);
  const long long top = place.y(), left = place.x(), width = std::max(0, frame.width());
  if (top < down.start || top + kTitleHeight > down.end) return false;
  const long long shown = std::min(left + width, across.end) - std::max(left, across.start);
  return shown >= std::min<long long>(kTitleGrip, width);
}

QPoint ReachablePlace(QPoint place, QSize frame, const QList<QRect>& areas) {
  const QRect* nearest = nullptr;
  long long best = std::numeric_limits<long long>::max();
  const Span titleAcross{place.x(), 0LL + place.x() + std::max(0, frame.width())};
  const Span titleDown{place.y(), 0LL + place.y() + kTitleHeight};
  for (const QRect& area : areas) {
    if (area.isEmpty()) continue;
    if (TitleReachable(place, frame, area)) return place;
    const long long dx = Gap(titleAcross, Across(area)), dy = Gap(titleDown, Down(area));
    if (const long long gap = dx * dx + dy * dy; gap < best) {
      best = gap;
      nearest = &area;
    }
  }
  if (!nearest) return place;
  return {Into(place.x(), frame.width(), Across(*nearest)), Into(place.y(), frame.height(), Down(*nearest))};
}

}  // namespace platform::qt
