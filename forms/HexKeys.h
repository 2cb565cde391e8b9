// The key filters every hexadecimal entry field of the program shares: the
// masks take letters and digits, these narrow them to what a hex value needs.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace forms {

// Key-down: Backspace is discarded (Key := 0); every other key passes.
inline void FilterHexKeyDown(uint16_t& Key) {
  if (Key == platform::VK_BACK) Key = 0;
}

// Key-press: "0"-"9", "A"-"F", "a"-"f" and the characters 25h and 27h pass;
// every other character is discarded (Key := 0).
inline void FilterHexKeyPress(char& Key) {
  const bool pass = (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'F') || (Key >= 'a' && Key <= 'f') ||
                    Key == '\x25' || Key == '\x27';
  if (!pass) Key = 0;
}

}  // namespace forms
