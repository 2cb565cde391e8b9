#include "tests/link/PtyPeer.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

PtyPeer::PtyPeer() {
  char name[256] = {};
  // Raw from the start, as the simulator's line: no echo of what the peer writes,
  // before the link sets its own modes or after it put these back. No termios call
  // is made later, as it would reach the settings that belong to the link under test.
  termios raw{};
  cfmakeraw(&raw);
  cfsetispeed(&raw, B9600);
  cfsetospeed(&raw, B9600);
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  slavePath_ = name;
}

PtyPeer::~PtyPeer() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtyPeer::Reply(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("pty master write failed");
    done += static_cast<std::size_t>(n);
  }
}

std::string PtyPeer::Take(std::size_t count, std::chrono::milliseconds wait) {
  std::string got;
  while (got.size() < count) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0 || !(p.revents & POLLIN)) break;
    char buf[256];
    const std::size_t want = std::min(sizeof buf, count - got.size());
    const ssize_t n = read(master_, buf, want);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

std::string PtyPeer::Drain(std::chrono::milliseconds quiet) { return Take(SIZE_MAX, quiet); }
