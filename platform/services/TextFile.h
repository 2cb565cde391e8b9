// Text files read and written line by line with the run time's rules.
// Paths are used whole; every failing open, read, write or close raises
// EInOutError naming the path as given. Both classes close their
// descriptor on every way out; call Close() to learn of a failing close.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Opens an existing regular file for reading [descriptor, close-on-exec].
// Anything else is refused before it is opened, so that a FIFO cannot block
// the window and a device is not touched: EInOutError "Cannot open file"
// naming the path (error code ENOENT, EACCES, EISDIR ... as the system gives
// it; EINVAL for a FIFO, socket or device, whose text says what it is).
int OpenRegularFile(const std::string& path);

// Appends what is left to read of `fd` to `out`, stopping at the end of the
// file or once `out` holds more than `limit` bytes [then at most one buffer
// more]. False, errno set, on a read error.
bool ReadRest(int fd, std::string& out, std::size_t limit = std::string::npos);

// `text` becomes the whole content of the file at `path` (through symbolic
// links, the file they name, made where they point if it is not there yet;
// the links stay). It goes to a new file beside the old one, of a name drawn
// at random, readable by the user alone until it takes the old file's owner,
// group, access ACL and permissions, all read through one descriptor of the
// old file, and renamed over the old file only once it is complete and on
// the disk, and only while that is still the file judged. Where that is
// refused (a folder that takes no new file, an owner, group or ACL that
// cannot be given, a sticky folder that lets only the owner replace the file,
// a file mounted in its place) but the old file may be written, the old file
// is rewritten in place instead: only when it is still the file first looked
// at and its old text can be read first, to be put back and synced should
// the write fail. Refuses an existing file that may not be written and
// anything that is not a regular file. Every failure throws EInOutError
// naming `path` ("Cannot create file" when the file cannot be made, "Cannot
// write file" when it cannot be written) and leaves the old file as it was,
// but one: an in-place write that fails and whose put-back fails too, whose
// message says that the file may now hold part of the new text and that its
// old text could not be put back.
void SaveFileWhole(const std::string& path, const std::string& text);

class TextReader {
 public:
  // Opens the file as OpenRegularFile does.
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
  // The same, but a line is read at most `maxBytes` bytes far: a longer one
  // gives TooLong, `line` holding its first maxBytes bytes and the rest left
  // unread, so that a file without line breaks cannot fill the memory.
  enum class Read { Line, End, TooLong };
  Read ReadLine(std::string& line, std::size_t maxBytes);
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
