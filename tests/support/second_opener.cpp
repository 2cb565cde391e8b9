// Another program reaching for a serial port: the process SecondOpener::Try
// starts. Usage: second_opener <path> plain|flock|link [nobody]
// Its exit status is the outcome (secondopener::Outcome). As root, "nobody" makes
// it drop to that user first (root passes TIOCEXCL by; nobody does not).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "link/ProgrammerLink.h"
#include "tests/support/SecondOpenerOutcome.h"

int main(int argc, char** argv) {
  using namespace secondopener;
  if (argc < 3) return CouldNotSetUp;
  const std::string path = argv[1], how = argv[2];
  if (argc > 3 && std::strcmp(argv[3], "nobody") == 0 && ::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) return CouldNotSetUp;
  }
  if (how == "link") {
    if (!ProgrammerLink::PortOpen(path)) return LinkRefused;
    ProgrammerLink::PortClose();  // as the program does at exit
    return GotIn;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return OpenRefused;
  if (how == "flock" && ::flock(fd, LOCK_EX | LOCK_NB) != 0) return LockRefused;
  if (how != "flock" && how != "plain") return CouldNotSetUp;
  return GotIn;
}
