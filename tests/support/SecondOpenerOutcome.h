// What a second opener of a serial port got: its exit status.
#pragma once

namespace secondopener {

enum Outcome { GotIn = 0, OpenRefused = 10, LockRefused = 11, LinkRefused = 12, CouldNotSetUp = 13 };

}  // namespace secondopener
