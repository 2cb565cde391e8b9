// A program's scratch folder under TMPDIR (else /tmp): <tmp>/<name>.XXXXXX,
// removed with everything in it when the object goes; Qt's runtime folder
// in one, for the tools and benchmarks that make a QApplication; and the
// choice between the build folder and a scratch folder for what a tool or a
// test leaves behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace scratch {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    const char* env = std::getenv("TMPDIR");
    std::string tmpl = std::string(env && *env ? env : "/tmp") + "/" + name + ".XXXXXX";
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the folder could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Without XDG_RUNTIME_DIR Qt makes <tmp>/runtime-<user> and leaves it behind.
// Made before the QApplication, this points the variable at a scratch folder
// for as long as it lives.
class QtRuntimeDir {
 public:
  QtRuntimeDir() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    dir_.emplace("qt-runtime");
    if (!dir_->Path().empty()) ::setenv("XDG_RUNTIME_DIR", dir_->Path().c_str(), 1);
  }
  ~QtRuntimeDir() {
    if (dir_) ::unsetenv("XDG_RUNTIME_DIR");
  }
  QtRuntimeDir(const QtRuntimeDir&) = delete;
  QtRuntimeDir& operator=(const QtRuntimeDir&) = delete;

 private:
  std::optional<ScratchDir> dir_;
};

// Where a tool or a test writes what it leaves in the build folder: `wanted`
// when this user may write it (a file or folder that is there and grants
// it, or one not there yet whose folder does), else `elsewhere`, in a scratch
// folder: run by another user, the build is not theirs to write.
inline std::string WritableOr(const std::string& wanted, const std::string& elsewhere) {
  const bool mayWrite = ::access(wanted.c_str(), F_OK) == 0
                            ? ::access(wanted.c_str(), W_OK) == 0
                            : ::access(std::filesystem::path(wanted).parent_path().c_str(), W_OK) == 0;
  return mayWrite ? wanted : elsewhere;
}

}  // namespace scratch
