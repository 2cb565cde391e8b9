// The About window's picture (87 x 102), as XPM text usable as a picture key.
#pragma once

#include <string>

namespace forms {

const std::string& AboutPicture();

}  // namespace forms
