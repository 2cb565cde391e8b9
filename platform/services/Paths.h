// Path helpers with the run time's rules.
#pragma once

#include <string>

namespace platform {

// Longest path the run time's file routines take [bytes]; longer paths are cut.
inline constexpr std::size_t kMaxPathBytes = 255;

// The first 255 bytes of `path` (bytes, not characters: a multi-byte character
// at the cut is split, as the run time's short strings do).
std::string CutPath(const std::string& path);

// The part after the last "/" ("" for a path ending in "/"; the whole text when
// there is no "/"). Only "/" separates: "\" is an ordinary character on Linux.
std::string ExtractFileName(const std::string& path);

}  // namespace platform
