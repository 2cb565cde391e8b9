// The simulated programmer as a process of its own (the picsim command), for tests
// that fork: a child forked while the in-process simulator's thread runs may hang
// in its exit (a lock that thread held at the fork is never let go in the child).
// The simulator keeps its side of the line open after a child that held the port
// has died, as a getty would.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace simprocess {

// True when the calling process runs no thread but the calling one: the only
// state in which a forked child may do more than exec.
inline bool OnlyThread() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return false;
  int count = 0;
  while (const dirent* e = ::readdir(tasks))
    if (e->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count == 1;
}

// Waits for `pid` to end, through signals; its wait status, or -1.
inline int WaitFor(pid_t pid) {
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  return r == pid ? status : -1;
}

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess() { Stop(); }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts `picsim device` and reads the slave path it prints; false when it
  // could not start or printed no path, or another thread runs.
  bool Start(const char* device = "16f628a") {
    if (!OnlyThread()) return false;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    std::fflush(nullptr);  // the child must not write the parent's buffers again
    pid_ = ::fork();
    if (pid_ < 0) {
      ::close(out[0]);
      ::close(out[1]);
      return false;
    }
    if (pid_ == 0) {
      // Ends with the test, however the test ends.
      const pid_t parent = ::getppid();
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(126);
      ::dup2(out[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);  // its hint for a user at a terminal is noise here
      // A port the test holds would stay held by the simulator, and its lock with it.
      ::close_range(3, ~0U, 0);
      ::execl(PICSIM_COMMAND, PICSIM_COMMAND, device, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char c;
    ssize_t n;
    while ((n = ::read(out[0], &c, 1)) == 1 && c != '\n') path_ += c;
    ::close(out[0]);
    return n == 1 && !path_.empty();
  }
  // Ends it (SIGTERM) and waits for it; true when it ended as asked.
  bool Stop() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGTERM);
    const int status = WaitFor(pid_);
    pid_ = -1;
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  const std::string& SlavePath() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

}  // namespace simprocess
