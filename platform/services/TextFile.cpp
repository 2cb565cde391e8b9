#include "platform/services/TextFile.h"

#include "platform/services/Exceptions.h"
#include "platform/services/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kWriteBuffer = 8192;

// A path with an embedded NUL would silently name another file.
void CheckNoNul(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw EInOutError::FromErrno(EINVAL, "Cannot open file", path);
}

}  // namespace

TextReader::TextReader(const std::string& path) : path_(CutPath(path)) {
  CheckNoNul(path_);
  do {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw EInOutError::FromErrno(errno, "Cannot open file", path_);
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EInOutError::FromErrno(EISDIR, "Cannot open file", path_);
  }
}

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextReader::Fill() {
  if (pos_ < len_) return true;
  if (fd_ < 0) throw EInOutError::FromErrno(EBADF, "Cannot read file", path_);
  ssize_t n;
  do {
    n = ::read(fd_, buf_, sizeof buf_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw EInOutError::FromErrno(errno, "Cannot read file", path_);
  pos_ = 0;
  len_ = static_cast<std::size_t>(n);
  return n > 0;
}

bool TextReader::Eof() { return !Fill(); }

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (!Fill()) return false;
  for (;;) {
    while (pos_ < len_) {
      const char c = buf_[pos_++];
      if (c == '\n') return true;
      if (c == '\r') {
        // A CR LF pair may straddle two buffer fills.
        if (Fill() && buf_[pos_] == '\n') ++pos_;
        return true;
      }
      line.push_back(c);
    }
    if (!Fill()) return true;  // last line without an ending
  }
}

void TextReader::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot close file", path_);
}

TextWriter::TextWriter(const std::string& path) : path_(CutPath(path)) {
  CheckNoNul(path_);
  do {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw EInOutError::FromErrno(errno, "Cannot create file", path_);
  buf_.reserve(kWriteBuffer);
}

TextWriter::~TextWriter() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    // Reached on an error path or without Close(): nothing to report to.
  }
  if (fd_ >= 0) ::close(fd_);
}

void TextWriter::Flush() {
  if (fd_ < 0) throw EInOutError::FromErrno(EBADF, "Cannot write file", path_);
  std::size_t done = 0;
  while (done < buf_.size()) {
    const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      buf_.clear();  // do not retry the same bytes from the destructor
      throw EInOutError::FromErrno(code, "Cannot write file", path_);
    }
    done += static_cast<std::size_t>(n);
  }
  buf_.clear();
}

void TextWriter::Write(const std::string& text) {
  if (fd_ < 0) throw EInOutError::FromErrno(EBADF, "Cannot write file", path_);
  buf_ += text;
  if (buf_.size() >= kWriteBuffer) Flush();
}

void TextWriter::WriteLine(const std::string& text) {
  Write(text);
  Write("\n");
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot close file", path_);
}

}  // namespace platform
