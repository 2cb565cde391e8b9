// Text files read and written line by line with the run time's rules.
// Paths are cut to 255 bytes (CutPath); every failing open, read, write or
// close raises EInOutError naming the (cut) path. Both classes close their
// descriptor on every way out; call Close() to learn of a failing close.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class TextReader {
 public:
  // Opens an existing regular file for reading; throws EInOutError when it
  // cannot (missing, no permission, a directory).
  explicit TextReader(const std::string& path);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // True when no byte is left: an empty file is at its end at once, and a
  // file ending in a line break is at its end after its last line.
  bool Eof();
  // Next line without its ending; CR, LF and CR LF each end a line, and a
  // final line without an ending is a line. Bytes pass unchanged (NUL
  // included). False and `line` cleared at the end of the file.
  bool ReadLine(std::string& line);
  // Closes the file (idempotent); throws EInOutError when close fails.
  void Close();
  const std::string& Path() const noexcept { return path_; }

 private:
  bool Fill();  // false at the end of the file; throws on a read error

  std::string path_;
  int fd_ = -1;
  char buf_[8192];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

class TextWriter {
 public:
  // Creates the file, or truncates an existing one (permissions 0666 less
  // the umask for a new file); throws EInOutError when it cannot.
  explicit TextWriter(const std::string& path);
  // Closes without reporting errors: only Close() reports a failing final write.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Writes `text` and one LF.
  void WriteLine(const std::string& text);
  // Writes `text` as it is.
  void Write(const std::string& text);
  // Writes what is buffered and closes (idempotent); throws EInOutError on a
  // failing write or close.
  void Close();
  const std::string& Path() const noexcept { return path_; }

 private:
  void Flush();

  std::string path_;
  int fd_ = -1;
  std::string buf_;
};

}  // namespace platform
