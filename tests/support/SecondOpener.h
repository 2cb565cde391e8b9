// Another program reaching for a serial port the test's program may hold: a process
// of its own (tests/support/second_opener.cpp), so that it is a different opener in
// the kernel's eyes, optionally as an unprivileged user (root passes TIOCEXCL by; the
// user nobody does not). It is spawned, not forked: the test's simulator thread may
// be running, and a forked child of a threaded process may hang on a lock another
// thread held at the fork.
#pragma once

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "tests/support/SecondOpenerOutcome.h"

extern char** environ;

namespace secondopener {

enum class How {
  PlainOpen,     // a terminal program that opens the device and nothing more
  OpenAndFlock,  // one that keeps the agreement on serial ports
  LinkPortOpen,  // a second copy of this program
};

// The outcome for a process that tries the port once and lets it go again. As root,
// `unprivileged` runs it as nobody (the slave's mode must let nobody open it).
inline int Try(const std::string& path, How how, bool unprivileged = false) {
  std::string program = SECOND_OPENER_COMMAND, way = how == How::PlainOpen      ? "plain"
                                                     : how == How::OpenAndFlock ? "flock"
                                                                                : "link";
  std::string device = path, nobody = "nobody";
  char* argv[] = {program.data(), device.data(), way.data(), unprivileged ? nobody.data() : nullptr, nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return CouldNotSetUp;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : CouldNotSetUp;
}

// Lets nobody open a pty slave the test made, as it could open a serial device of its group.
inline bool OpenToAll(const std::string& path) { return ::chmod(path.c_str(), 0666) == 0; }

}  // namespace secondopener
