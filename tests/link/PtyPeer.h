// A raw peer on a pseudo-terminal: the link opens the slave path, the test reads
// what the link sent and writes the programmer's replies on the master side.
#pragma once

#include <chrono>
#include <string>

class PtyPeer {
 public:
  PtyPeer();  // throws std::runtime_error when no pty can be had
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int SlaveFd() const { return slave_; }  // kept open so the pair outlives the link's close

  // Queues bytes for the link to read (they reach its input queue at once, before it asks).
  void Reply(const std::string& bytes);
  // Collects up to `count` bytes the link sent, waiting at most `wait` for each.
  std::string Take(std::size_t count, std::chrono::milliseconds wait = std::chrono::milliseconds(1000));
  // Everything the link sends within `quiet` [no more bytes for that long ends it].
  std::string Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(30));

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};
