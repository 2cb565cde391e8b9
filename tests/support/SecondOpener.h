// Another program reaching for a serial port the test's program may hold: run in a
// child process, so that it is a different opener in the kernel's eyes, optionally as
// an unprivileged user (root passes TIOCEXCL by; the user nobody does not).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "link/ProgrammerLink.h"

namespace secondopener {

enum class How {
  PlainOpen,     // a terminal program that opens the device and nothing more
  OpenAndFlock,  // one that keeps the agreement on serial ports
  LinkPortOpen,  // a second copy of this program
};
enum Outcome { GotIn = 0, OpenRefused = 10, LockRefused = 11, LinkRefused = 12, CouldNotSetUp = 13 };

// The outcome for a child that tries the port once and lets it go again. As root,
// `unprivileged` runs the child as nobody (the slave's mode must let nobody open it).
inline int Try(const std::string& path, How how, bool unprivileged = false) {
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  const pid_t pid = ::fork();
  if (pid < 0) return CouldNotSetUp;
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
      ::_exit(CouldNotSetUp);
    if (how == How::LinkPortOpen) {
      ProgrammerLink::PortHandle = -1;  // the parent's descriptor is not this program's port
      if (!ProgrammerLink::PortOpen(path)) ::_exit(LinkRefused);
      ProgrammerLink::PortClose();  // as the program does at exit
      ::_exit(GotIn);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) ::_exit(OpenRefused);
    if (how == How::OpenAndFlock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(LockRefused);
    ::_exit(GotIn);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : CouldNotSetUp;
}

// Lets nobody open a pty slave the test made, as it could open a serial device of its group.
inline bool OpenToAll(const std::string& path) { return ::chmod(path.c_str(), 0666) == 0; }

}  // namespace secondopener
