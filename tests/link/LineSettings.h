// A serial line's settings for the tests that check they are put back: as text,
// so that a difference shows which, and set as a terminal has them before the
// program comes.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace linesettings {

inline std::string Describe(const termios& t) {
  std::string s = "iflag " + std::to_string(t.c_iflag) + " oflag " + std::to_string(t.c_oflag) + " cflag " +
                  std::to_string(t.c_cflag) + " lflag " + std::to_string(t.c_lflag) + " speed " +
                  std::to_string(::cfgetispeed(&t)) + "/" + std::to_string(::cfgetospeed(&t)) + " cc";
  for (const cc_t c : t.c_cc) s += " " + std::to_string(c);
  return s;
}

// Canonical, echo, its own speed: what the line kept of that.
inline termios SetLikeATerminal(const std::string& path) {
  termios t{};
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, B38400);
  ::cfsetospeed(&t, B38400);
  EXPECT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  return t;
}

// The line's settings now, by a descriptor of our own; empty when it cannot be opened.
inline std::string LineSettings(const std::string& path) {
  termios t{};
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  const bool got = ::tcgetattr(fd, &t) == 0;
  ::close(fd);
  return got ? Describe(t) : std::string();
}

}  // namespace linesettings
