#include "platform/services/Paths.h"

namespace platform {

std::string CutPath(const std::string& path) {
  return path.size() > kMaxPathBytes ? path.substr(0, kMaxPathBytes) : path;
}

std::string ExtractFileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
