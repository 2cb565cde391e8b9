/*
 * Cuts at the last slash; a path without one comes back whole.
 */
#include "platform/services/Paths.h"

namespace platform {

std::string ExtractFileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
