// Windows open where the user can take hold of them: a place remembered on a
// larger or a second monitor that is gone would otherwise put a window where
// no screen shows its title, out of reach of the mouse.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::qt {

// A window's title area is the top strip of its frame, kTitleHeight high and
// as wide as the frame: enough of a title bar to take hold of with the
// mouse. It is reachable in a screen's available area when the area holds the
// strip's whole height and at least kTitleGrip of its width (a narrower
// window's whole width).
inline constexpr int kTitleHeight = 20;  // [pixels]
inline constexpr int kTitleGrip = 40;    // [pixels]

// `place` is the frame's top-left, any value a settings file can hold.
bool TitleReachable(QPoint place, QSize frame, const QRect& area);

// Where the frame's top-left goes, given the screens' available areas
// (desktop coordinates, the primary screen's first): `place` when one of
// the areas holds the title area reachably; else into the area nearest to the
// title area (the first of equally near ones), moved only as far as it takes
// to bring the whole frame in, and onto the area's left (top) edge where the
// frame is wider (higher) than the area. No areas: `place`.
QPoint ReachablePlace(QPoint place, QSize frame, const QList<QRect>& areas);

}  // namespace platform::qt
