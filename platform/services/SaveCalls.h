// The system calls through which SaveFileWhole opens, writes, cuts, syncs and
// renames a file. They are the system's own; the tests replace one for a while
// to make it fail where a disk seldom does, or to act at the moment it is made.
#pragma once

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace platform {

struct SaveCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* data, std::size_t size, off_t at)> pwrite;
  std::function<int(int fd, off_t size)> ftruncate;
  std::function<int(int fd)> fdatasync;
  std::function<int(const char* from, const char* to)> rename;
};

// The calls in use; reset by SystemSaveCalls().
SaveCalls& CurrentSaveCalls();
SaveCalls SystemSaveCalls();

}  // namespace platform
