// Path helpers with the run time's rules.
#pragma once

#include <string>

namespace platform {

// The part after the last "/" ("" for a path ending in "/"; the whole text when
// there is no "/"). Only "/" separates: "\" is an ordinary character on Linux.
std::string ExtractFileName(const std::string& path);

}  // namespace platform
